// The file layer's promises that only show when something goes wrong: links
// planted by other users, dangling links, permission bits of new files, syncs
// and failures the disk gives, and the error numbers each service maps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/file_commands.h"
#include "platform/files.h"
#include "tests/platform/replace_with.h"
#include "tests/support/as_nobody.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace files = platform::files;

namespace {

// Passed to chown and lchown as a bare number, so no account with this id has to exist.
constexpr uid_t kNobody = 65534;
// Exit status by which a forked child says the limit could not be set. It must differ from 0, 1
// and 2, which carry that child's result.
constexpr int kSkipped = 77;

// Gives each test its own scratch directory. The event recorder and the injected faults live in
// the file layer, not in this object, so they would outlast a test if TearDown did not switch them
// off.
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
    // Runs even when a failed ASSERT leaves the test body early, so a fault set there cannot reach
    // the next test. The recorder is detached because it points to a vector local to the test
    // body, which is gone by now.
    void TearDown() override {
        files::record_file_events_for_testing(nullptr);
        files::set_fault_for_testing(files::Fault::write, 0);
        files::set_fault_for_testing(files::Fault::sync, 0);
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    // The chmod makes the mode exact whatever the umask is. Writing to an existing name also
    // resets its mode, to 0644 unless another is given.
    void put(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        testsupport::write_text(dir_ / name, text);
        ::chmod(at(name).c_str(), mode);
    }
    std::string get(const std::string& name) const { return testsupport::read_text(dir_ / name); }
    // Follows links, so it reports the target's bits. A file that cannot be examined gives 0,
    // which no test expects as a real mode.
    mode_t mode_of(const std::string& name) const {
        struct stat st {};
        return ::stat(at(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Names under the scratch directory that start with "." (temporaries).
    int hidden() const {
        // Subfolders are walked too, because a temporary may lie beside the target of a link
        // instead of beside the link.
        int n = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.path().filename().string()[0] == '.') ++n;
        return n;
    }
    // Must stay declared before dir_, whose initializer reads scratch_.path(); members are built
    // in the order of declaration.
    testsupport::ScratchDir scratch_{"file_layer_test"};
    const fs::path dir_ = scratch_.path();
};

using platformtest::replace_with;

// ---- Links -------------------------------------------------------------------

// A link in a shared folder is followed only as the kernel's protected-symlinks
// rule would follow it. The planted links belong to nobody, so the cases need
// root to make them.
TEST_F(FileLayer, LinksInSharedFoldersAreFollowedOnlyAsTheRuleAllows) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link owned by another user";
    struct Case {
        const char* what;
        mode_t folder_mode;
        uid_t folder_owner;
        uid_t link_owner;
        bool followed;
    };
    // The caller is root (0). In the first case the folder is sticky and writable by all, and the
    // link belongs neither to the caller nor to the folder's owner, so it is refused. Each later
    // case changes one of those conditions, and that alone makes the link followed.
    const Case cases[] = {
        {"another user's link in a sticky folder all may write", 01777, 0, kNobody, false},
        {"the user's own link there", 01777, 0, 0, true},
        {"a link of the folder's owner", 01777, kNobody, kNobody, true},
        {"a folder without the sticky bit", 0777, 0, kNobody, true},
        {"a sticky folder others may not write", 01775, 0, kNobody, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the same names, and create_symlink throws when its name is already
        // taken.
        scratch_.clear();
        fs::create_directory(dir_ / "shared");
        ASSERT_EQ(::chown(at("shared").c_str(), c.folder_owner, 0), 0);
        // Set explicitly because a directory's creation mode passes through the umask, which would
        // usually remove the write bits that the cases depend on.
        ASSERT_EQ(::chmod(at("shared").c_str(), c.folder_mode), 0);
        put("victim", "root's own", 0600);
        put("src", "planted", 0644);
        fs::create_symlink(at("victim"), dir_ / "shared/X.WKS");
        // lchown changes the link itself. A plain chown would follow it and give away the victim,
        // leaving the link owned by root.
        ASSERT_EQ(::lchown(at("shared/X.WKS").c_str(), c.link_owner, c.link_owner), 0);

        // Cleared so that the EACCES checked below can only come from this call.
        errno = 0;
        const std::string resolved = files::resolve_links(at("shared/X.WKS"));
        EXPECT_EQ(resolved, c.followed ? at("victim") : "");
        if (!c.followed) {
            EXPECT_EQ(errno, EACCES);
        }

        files::CopySource src;
        ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
        std::string replaced;
        // The look and the copy must agree: a link the rule refuses is reported as no file, and
        // the copy fails even though replacing is allowed.
        EXPECT_EQ(files::look_at_destination(at("shared/X.WKS"), src, &replaced),
                  c.followed ? files::Destination::writable : files::Destination::not_a_file);
        EXPECT_EQ(replaced, c.followed ? at("victim") : "") << "the question names the file replaced";
        EXPECT_EQ(files::copy_file(src, at("shared/X.WKS"), true),
                  c.followed ? files::CopyResult::copied : files::CopyResult::cannot_access);
        files::close_copy_source(src);
        // The source is 0644 and the victim 0600. After a followed copy the text is the source's,
        // but the mode is still the victim's.
        EXPECT_EQ(get("victim"), c.followed ? "planted" : "root's own");
        EXPECT_EQ(mode_of("victim"), 0600u) << "a replaced file keeps its mode";
        // Runs after the checks on the victim's text, since a followed link lets this second write
        // change that text again.
        EXPECT_EQ(replace_with(at("shared/X.WKS"), "replaced"), c.followed);
        // Holds for both outcomes: a followed link is written through, not swapped for a regular
        // file.
        EXPECT_TRUE(fs::is_symlink(dir_ / "shared/X.WKS"));
        EXPECT_EQ(hidden(), 0);
    }
}

TEST_F(FileLayer, NothingIsMadeThroughADanglingLink) {
    fs::create_directory(dir_ / "home");
    // The target's folder exists, so a create that followed the link would succeed. The failures
    // below therefore come from the refusal and not from a missing folder.
    fs::create_symlink(at("home/new.MRL"), dir_ / "new.MRL");
    put("src", "copy", 0644);
    files::CopySource src;
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    EXPECT_EQ(files::look_at_destination(at("new.MRL"), src), files::Destination::not_a_file);
    EXPECT_EQ(files::copy_file(src, at("new.MRL"), false), files::CopyResult::cannot_access);
    // Permission to replace makes no difference, since there is no file behind the link to
    // replace.
    EXPECT_EQ(files::copy_file(src, at("new.MRL"), true), files::CopyResult::cannot_access);
    files::close_copy_source(src);
    errno = 0;
    EXPECT_FALSE(replace_with(at("new.MRL"), "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(dir_ / "home/new.MRL"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "new.MRL"));
    EXPECT_EQ(hidden(), 0);
}

// A link to an existing file, where the rule allows, is written through and
// stays a link; the question before the replacement names the file itself.
TEST_F(FileLayer, ALinkToAFileIsWrittenThroughAndNamedInTheQuestion) {
    put("old.MRL", "old", 0600);
    // The link's text is relative, yet the name reported below is the full path, so the target is
    // resolved against the folder that holds the link.
    fs::create_symlink("old.MRL", dir_ / "new.MRL");
    put("src", "copy", 0644);
    files::CopySource src;
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    std::string replaced;
    EXPECT_EQ(files::look_at_destination(at("new.MRL"), src, &replaced), files::Destination::writable);
    EXPECT_EQ(replaced, at("old.MRL"));
    EXPECT_EQ(files::copy_file(src, at("new.MRL"), true), files::CopyResult::copied);
    files::close_copy_source(src);
    EXPECT_TRUE(fs::is_symlink(dir_ / "new.MRL"));
    EXPECT_EQ(get("old.MRL"), "copy");
    EXPECT_EQ(mode_of("old.MRL"), 0600u);

    // A name that is no link is not named again.
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    // The string still holds the path of old.MRL from the first look. Expecting it empty shows
    // that the call clears an old answer.
    EXPECT_EQ(files::look_at_destination(at("old.MRL"), src, &replaced), files::Destination::writable);
    EXPECT_EQ(replaced, "");
    files::close_copy_source(src);
}

// One's own link in a folder one may write goes, even when its file may not
// be written; the file stays.
TEST_F(FileLayer, ALinkIsDeletedByItsFoldersPermission) {
    fs::create_directory(dir_ / "mine");
    ::chmod(at("mine").c_str(), 0777);
    // Owned by the user running the test and 0644, so nobody may not write it. Deleting the link
    // must not depend on that.
    put("theirs", "keep", 0644);
    put("mine/ro", "keep", 0444);
    fs::create_symlink(at("theirs"), dir_ / "mine/link");
    fs::create_symlink(at("mine/gone"), dir_ / "mine/dangling");
    // The distinct return values tell which of the three deletions went wrong, since only a status
    // comes back from the run as nobody.
    const int code = testsupport::run_as_nobody([&] {
        if (files::delete_file(at("mine/link")) != files::DeleteResult::deleted) return 1;
        if (files::delete_file(at("mine/dangling")) != files::DeleteResult::deleted) return 2;
        if (::geteuid() != 0 && files::delete_file(at("mine/ro")) != files::DeleteResult::protected_file) return 3;
        return 0;
    });
    if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot become the user nobody";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::is_symlink(dir_ / "mine/link"));
    EXPECT_FALSE(fs::is_symlink(dir_ / "mine/dangling"));
    EXPECT_EQ(get("theirs"), "keep");
    EXPECT_EQ(get("mine/ro"), "keep");

    // A link in a folder the user may not write stays, as a read-only file does.
    fs::create_directory(dir_ / "closed");
    fs::create_symlink(at("theirs"), dir_ / "closed/link");
    ::chmod(at("closed").c_str(), 0755);
    ::chmod(at("theirs").c_str(), 0666);
    // The target is now 0666 while the folder is 0755, so a refusal can only come from the
    // folder's permissions.
    const int closed = testsupport::run_as_nobody(
        [&] { return files::delete_file(at("closed/link")) == files::DeleteResult::protected_file ? 0 : 1; });
    if (closed == testsupport::kCannotBecomeNobody || ::geteuid() != 0) return;  // the folder is the user's own otherwise
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "closed/link"));
}

// ---- Permission bits -------------------------------------------------------

TEST_F(FileLayer, NewFilesAreAsPrivateAsTheirSourceAndReplacedOnesKeepTheirMode) {
    struct Case {
        mode_t source, mask;
        bool existing;        // the destination exists, of mode 0600
        mode_t expected;
    };
    // The values for new files follow (source & 0666 | 0200) & ~umask. For 0444 with umask 022,
    // the owner's write bit gives 0644 and the mask takes nothing away; for 0644 with umask 077
    // only 0600 is left.
    const Case cases[] = {
        {0600, 022, false, 0600},  // a private file stays private
        {0640, 022, false, 0640},
        {0644, 077, false, 0600},  // the umask takes bits away
        {0444, 022, false, 0644},  // the owner's write bit is added
        {0755, 022, false, 0644},  // execute bits are not copied
        {0644, 022, true, 0600},   // a replaced file keeps its own mode
    };
    for (const Case& c : cases) {
        // The trace prints the modes in decimal: 0600 shows as 384 and umask 022 as 18.
        SCOPED_TRACE(std::to_string(c.source) + " umask " + std::to_string(c.mask));
        scratch_.clear();
        put("src", "data", c.source);
        if (c.existing) put("dst", "old", 0600);
        // Set after the fixture's files are in place, so that only the copy and the replacement
        // below run under it.
        const mode_t old_mask = ::umask(c.mask);
        files::CopySource src;
        ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
        EXPECT_EQ(files::copy_file(src, at("dst"), c.existing), files::CopyResult::copied);
        files::close_copy_source(src);
        // A replacement gets only a target and text, so the mode of the source must be handed over
        // in the options to reach the same result as the copy.
        files::ReplaceOptions from_source;
        from_source.from_source = true;
        from_source.source_mode = c.source;
        if (c.existing) put("out", "old", 0600);
        EXPECT_TRUE(replace_with(at("out"), "data", from_source));
        ::umask(old_mask);
        EXPECT_EQ(get("dst"), "data");
        EXPECT_EQ(mode_of("dst"), c.expected) << "copy";
        EXPECT_EQ(mode_of("out"), c.expected) << "replacement made from a source";
    }
}

// ---- Syncs and failures ---------------------------------------------------------

TEST_F(FileLayer, WhatIsReportedWrittenIsSyncedAndAReplacementSyncsItsFolder) {
    std::vector<std::string> events;
    files::record_file_events_for_testing(&events);
    ASSERT_TRUE(files::write_new_file(at("new"), "data", 0600));
    // The whole list is compared: a new file written under its own name gives one sync, with no
    // rename and no folder sync.
    EXPECT_EQ(events, std::vector<std::string>{"sync " + at("new")});

    events.clear();
    put("f", "old");
    // Uses the single steps instead of replace_with because the name of the temporary is needed
    // for the expected events.
    files::Replacement r;
    ASSERT_TRUE(files::begin_replace(at("f"), r));
    // Copied before the commit, so that the name is still at hand once r has been used up.
    const std::string temp = r.temp;
    ASSERT_TRUE(files::write_all(r.fd, "new"));
    ASSERT_TRUE(files::commit_replace(r));
    // The order matters. Syncing the data before the rename keeps a crash from leaving the name on
    // a file without its contents, and syncing the folder afterwards makes the rename itself last.
    const std::vector<std::string> replacement = {"sync " + temp, "rename " + temp + " " + at("f"),
                                                  "sync-dir " + dir_.string()};
    EXPECT_EQ(events, replacement);

    events.clear();
    put("src", "copy");
    files::CopySource src;
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    ASSERT_EQ(files::copy_file(src, at("copy"), false), files::CopyResult::copied);
    files::close_copy_source(src);
    // An ASSERT, because the lines below index the list. The copy does not reveal its temporary's
    // name, so only the start of the first two events can be compared.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].substr(0, 5), "sync ");
    EXPECT_EQ(events[1].substr(0, 7), "rename ");
    EXPECT_EQ(events[2], "sync-dir " + dir_.string());
}

TEST_F(FileLayer, AFailedSyncReportsFailureAndLeavesNothingNew) {
    put("f", "old");
    // The fault stays on until it is set to 0, so it hits both the new file and the replacement
    // below.
    files::set_fault_for_testing(files::Fault::sync, EIO);
    errno = 0;
    EXPECT_FALSE(files::write_new_file(at("new"), "data", 0600));
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(replace_with(at("f"), "new"));
    files::set_fault_for_testing(files::Fault::sync, 0);
    // The data was written before the sync failed, so write_new_file has to remove the file it had
    // already made.
    EXPECT_FALSE(fs::exists(dir_ / "new"));
    EXPECT_EQ(get("f"), "old");
    EXPECT_EQ(hidden(), 0);
}

// A file that outgrows the file size limit fails (EFBIG) and leaves nothing.
TEST_F(FileLayer, ANewFileThatCannotBeWrittenWholeLeavesNothing) {
    // The limit is set in a child process, because it would otherwise hold for every later test,
    // and an unprivileged process cannot raise a hard limit again.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails
        // with EFBIG instead and the error path gets to run.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kSkipped);
        errno = 0;
        // 5000 bytes against a limit of 1000 means that part of the file can be written before the
        // failure. The child leaves by _exit, so it runs neither the fixture's cleanup nor the
        // rest of the test program.
        if (files::write_new_file(at("big"), std::string(5000, 'b'), 0644)) ::_exit(1);
        ::_exit(errno == EFBIG ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only for a child that exited by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(dir_ / "big"));
}

TEST_F(FileLayer, AReadLimitOfTheFilesSizeReadsItWhole) {
    put("f", "0123456789");
    std::string text;
    // Starts as true so that the false expected below has to be written by the call.
    bool truncated = true;
    ASSERT_TRUE(files::read_file(at("f"), 10, text, truncated));
    EXPECT_EQ(text, "0123456789");
    EXPECT_FALSE(truncated);
    // One byte under the size is the nearest case that must report a cut: limit 10 on ten bytes is
    // whole, limit 9 is not.
    ASSERT_TRUE(files::read_file(at("f"), 9, text, truncated));
    EXPECT_TRUE(truncated);
}

// ---- Error numbers --------------------------------------------------------------

// The disk's errors reach the copy as "disk full" or as "cannot access"; the
// destination stays as it was and no temporary is left.
TEST_F(FileLayer, WriteErrorsOfACopyMapToDiskFullOrCannotAccess) {
    struct Case {
        int error;
        files::CopyResult result;
    };
    // A quota used up and a file grown too large count as a full disk, just like ENOSPC; EIO
    // stands for the other errors.
    const Case cases[] = {{ENOSPC, files::CopyResult::disk_full},
                          {EDQUOT, files::CopyResult::disk_full},
                          {EFBIG, files::CopyResult::disk_full},
                          {EIO, files::CopyResult::cannot_access}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        put("src", "new");
        put("dst", "keep");
        files::CopySource src;
        ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
        // Set only after the source is open and cleared before the next round, so the fault falls
        // on the copy alone.
        files::set_fault_for_testing(files::Fault::write, c.error);
        EXPECT_EQ(files::copy_file(src, at("dst"), true), c.result);
        files::set_fault_for_testing(files::Fault::write, 0);
        files::close_copy_source(src);
        EXPECT_EQ(get("dst"), "keep");
        EXPECT_EQ(hidden(), 0);
    }
}

// A path through a file (ENOTDIR) names nothing: missing for opening,
// looking and deleting, not found for renaming.
TEST_F(FileLayer, APathThroughAFileIsMissing) {
    put("file", "x");
    put("src", "y");
    files::CopySource src;
    EXPECT_EQ(files::open_copy_source(at("file/x"), src), files::SourceOpen::missing);
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    EXPECT_EQ(files::look_at_destination(at("file/x"), src), files::Destination::absent);
    files::close_copy_source(src);
    EXPECT_EQ(files::delete_file(at("file/x")), files::DeleteResult::missing);
    EXPECT_EQ(files::rename_entry(at("file/x"), at("y")), files::RenameResult::not_found);
    // Here the old name exists and only the new one leads through a file; the answer is the same.
    EXPECT_EQ(files::rename_entry(at("src"), at("file/y")), files::RenameResult::not_found);
    EXPECT_EQ(get("file"), "x");
}

TEST_F(FileLayer, EntryDetailsRefuseAnEntryWhoseKindChanged) {
    put("f", "x");
    fs::create_directory(dir_ / "d");
    std::vector<platform::DirEntry> list;
    ASSERT_TRUE(platform::list_directory(dir_.string(), list, false));
    platform::DirEntry f, d;
    // The directory holds exactly two entries, so whatever is not "f" must be "d". The two ASSERTs
    // below confirm it.
    for (const platform::DirEntry& e : list) (e.name == "f" ? f : d) = e;
    ASSERT_EQ(f.name, "f");
    ASSERT_EQ(d.name, "d");
    EXPECT_TRUE(platform::entry_details(dir_.string(), f));
    EXPECT_EQ(f.size, 1u);
    // The names swap kinds on disk, while f and d still carry the kinds that were listed. Both
    // directions must be refused: file to folder and folder to file.
    fs::remove(dir_ / "f");
    fs::create_directory(dir_ / "f");
    fs::remove(dir_ / "d");
    put("d", "now a file");
    EXPECT_FALSE(platform::entry_details(dir_.string(), f));
    EXPECT_FALSE(platform::entry_details(dir_.string(), d));
}

// ---- Copies onto what is there -------------------------------------------------

TEST_F(FileLayer, ACopyOntoAHardLinkOfItsSourceKeepsTheLink) {
    put("src", "text");
    fs::create_hard_link(dir_ / "src", dir_ / "hard");
    files::CopySource src;
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    // The two paths differ but lead to one inode, so comparing names would not find this out.
    EXPECT_EQ(files::look_at_destination(at("hard"), src), files::Destination::same_file);
    // Refused even with replacing allowed. Renaming a temporary over "hard" would split it from
    // "src" and bring the link count checked below down to 1.
    EXPECT_EQ(files::copy_file(src, at("hard"), true), files::CopyResult::cannot_access);
    files::close_copy_source(src);
    EXPECT_EQ(fs::hard_link_count(dir_ / "src"), 2u);
    EXPECT_EQ(get("hard"), "text");
    EXPECT_EQ(hidden(), 0);
}

// The destination appears while the copy is being written: the copy that was
// to make a new file refuses and keeps the file that appeared.
const char* g_appearing = nullptr;
// Called by copy_file while it works. It is a plain function without captures, so the path reaches
// it through g_appearing; clearing that pointer makes the file appear only once, however often the
// call comes.
bool make_destination_meanwhile(std::uint64_t, std::uint64_t) {
    if (g_appearing) {
        testsupport::write_text(g_appearing, "made meanwhile");
        g_appearing = nullptr;
    }
    return false;
}

TEST_F(FileLayer, ANewCopyNeverReplacesAFileThatAppearedWhileItWasWritten) {
    put("src", "new");
    files::CopySource src;
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    ASSERT_EQ(files::look_at_destination(at("dst"), src), files::Destination::absent);
    // Kept in a named string because g_appearing holds a bare pointer into it for the whole copy;
    // the temporary returned by at() would be gone too early.
    const std::string dst = at("dst");
    g_appearing = dst.c_str();
    // The destination was absent when looked at and exists by the time the copy ends. The final
    // step must therefore itself refuse an existing name, as an earlier check cannot be enough.
    EXPECT_EQ(files::copy_file(src, dst, false, make_destination_meanwhile), files::CopyResult::cannot_access);
    files::close_copy_source(src);
    EXPECT_EQ(get("dst"), "made meanwhile");
    EXPECT_EQ(hidden(), 0);
}

}  // namespace
