/*
 * Runs copying, renaming, deletion and directory handling against real files in a scratch
 * directory and compares both the returned result and what is left on disk. A copy goes in steps
 * that share one CopySource: open_copy_source fills it, look_at_destination compares a destination
 * with it, copy_file writes the bytes and close_copy_source ends it. Most tests walk a table of
 * cases, and several rebuild the scratch directory before each case so that one cannot affect the
 * next. Permission checks run as an unprivileged user and the file size limit is set in a child
 * process, because neither may change the test process itself.
 */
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
#include <optional>
#include <string>
#include <vector>

#include "platform/file_commands.h"
#include "platform/files.h"
#include "tests/support/as_nobody.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace files = platform::files;

namespace {

// Exit status of the child that cannot set its size limit. It must differ from 0 to 3, which that
// child uses for success and for its failing steps.
constexpr int kSkipped = 77;

// Gives each test a scratch directory and short helpers that take names relative to it. Table
// tests call TearDown and SetUp themselves between cases; this works because dir_ stays the same
// path for the life of the fixture.
class FileCommands : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
    void TearDown() override { scratch_.clear(); }
    // Joining does not normalise, so a name such as "dir/../file" reaches the tested function with
    // its ".." intact. Names must be relative: one starting with a slash would replace the scratch
    // directory instead of extending it.
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    void put(const std::string& name, const std::string& text) const { testsupport::write_text(dir_ / name, text); }
    std::string get(const std::string& name) const { return testsupport::read_text(dir_ / name); }
    // Names in the scratch directory that start with "." (temporaries).
    int hidden() const {
        // The walk is recursive, so a temporary left in a subdirectory counts too. Tests that
        // expect 0 must not create dot files of their own.
        int n = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.path().filename().string()[0] == '.') ++n;
        return n;
    }
    void set_mtime(const std::string& name, long sec, long nsec) const {
        // The first element is the access time, the second the modification time; both get the
        // same value.
        const struct timespec t[2] = {{sec, nsec}, {sec, nsec}};
        // A failed assertion returns from this helper only, and the calling test goes on with the
        // failure recorded.
        ASSERT_EQ(::utimensat(AT_FDCWD, at(name).c_str(), t, 0), 0);
    }
    // Must stay declared before dir_, because members are initialised in declaration order and
    // dir_ takes its value from here.
    testsupport::ScratchDir scratch_{"file_commands_test"};
    const fs::path dir_ = scratch_.path();
};

// Every copy case starts from "src" holding kText (mode 0444, an old time
// stamp with nanoseconds) and "old" holding "old".
constexpr const char* kText = "the contents\0 of the source\n";

// Takes each case through open, look and copy, going only as far as the optional expectations
// allow. Whatever the outcome, the source must be unchanged, "old" must be unchanged unless it was
// the destination, and no temporary may remain.
TEST_F(FileCommands, CopyCases) {
    struct Case {
        const char* what;
        std::function<void(FileCommands&)> setup;
        const char* source;
        const char* dest;
        // The three expected results build on each other: looked is set only where opening
        // succeeds, and copied only where the destination is absent or writable. An empty one
        // means that step is not run.
        files::SourceOpen opened;
        std::optional<files::Destination> looked;  // when opened
        std::optional<files::CopyResult> copied;   // when it may be copied
        const char* dest_after;                    // nullptr: absent
    };
    // The length is given because the text holds a zero byte: 12 characters, the zero, then 15
    // more make 28. Built from the pointer alone, the string would end after "the contents" and a
    // copy cut at the zero would go unnoticed.
    const std::string text(kText, 28);
    // clang-format off
    const Case cases[] = {
        {"a new file", nullptr, "src", "new", files::SourceOpen::opened, files::Destination::absent,
         files::CopyResult::copied, kText},
        {"replacing a writable file", nullptr, "src", "old", files::SourceOpen::opened,
         files::Destination::writable, files::CopyResult::copied, kText},
        {"the source under its own name", nullptr, "src", "src", files::SourceOpen::opened,
         files::Destination::same_file, std::nullopt, kText},
        {"the source by another path", [](FileCommands& t) { fs::create_directory(t.dir_ / "sub"); }, "src",
         "sub/../src", files::SourceOpen::opened, files::Destination::same_file, std::nullopt, kText},
        {"the source through a hard link",
         [](FileCommands& t) { fs::create_hard_link(t.dir_ / "src", t.dir_ / "hard"); }, "src", "hard",
         files::SourceOpen::opened, files::Destination::same_file, std::nullopt, kText},
        {"the source through a symbolic link",
         [](FileCommands& t) { fs::create_symlink("src", t.dir_ / "soft"); }, "soft", "src",
         files::SourceOpen::opened, files::Destination::same_file, std::nullopt, kText},
        {"a directory as destination", [](FileCommands& t) { fs::create_directory(t.dir_ / "dir"); }, "src",
         "dir", files::SourceOpen::opened, files::Destination::not_a_file, std::nullopt, nullptr},
        {"into a missing directory", nullptr, "src", "none/new", files::SourceOpen::opened,
         files::Destination::absent, files::CopyResult::cannot_access, nullptr},
        {"a FIFO source", [](FileCommands& t) { ASSERT_EQ(::mkfifo(t.at("fifo").c_str(), 0600), 0); }, "fifo",
         "new", files::SourceOpen::cannot_access, std::nullopt, std::nullopt, nullptr},
        {"a directory source", [](FileCommands& t) { fs::create_directory(t.dir_ / "dir"); }, "dir", "new",
         files::SourceOpen::cannot_access, std::nullopt, std::nullopt, nullptr},
        {"a source that vanished", nullptr, "gone", "new", files::SourceOpen::missing, std::nullopt,
         std::nullopt, nullptr},
    };
    // clang-format on
    const mode_t old_mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the case afresh, since an earlier one may have left "new", "dir" or links behind.
        TearDown();
        SetUp();
        put("src", text);
        ::chmod(at("src").c_str(), 0444);
        // Has to follow the writing of "src", which would set the time stamp to now.
        set_mtime("src", 1000000000, 123456789);
        put("old", "old");
        if (c.setup) c.setup(*this);

        files::CopySource src;
        ASSERT_EQ(files::open_copy_source(at(c.source), src), c.opened);
        if (c.looked) {
            const files::Destination d = files::look_at_destination(at(c.dest), src);
            EXPECT_EQ(d, *c.looked);
            if (c.copied) {
                // The last argument permits replacing, and is true only when the look found a
                // writable file. For an absent destination it is false, so the copy may only
                // create.
                EXPECT_EQ(files::copy_file(src, at(c.dest), d == files::Destination::writable), *c.copied);
            }
        }
        files::close_copy_source(src);
        // Closing is repeated, so it has to tolerate a source already closed and, in the cases
        // whose open fails, one that was never opened.
        files::close_copy_source(src);

        EXPECT_EQ(get("src"), text) << "the source is never touched";
        if (std::string(c.dest) != "old") {
            EXPECT_EQ(get("old"), "old");
        }
        if (c.dest_after) {
            EXPECT_EQ(get(c.dest), std::string(c.dest_after, 28));
        } else {
            // Asks for a regular file rather than for existence, because in the case with a
            // directory as destination "dir" is there and must remain a directory.
            EXPECT_FALSE(fs::is_regular_file(dir_ / c.dest));
        }
        // An empty optional compares unequal to a value, so cases that never reach the copy skip
        // this block.
        if (c.copied == files::CopyResult::copied) {
            struct stat st {};
            ASSERT_EQ(::stat(at(c.dest).c_str(), &st), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
            EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
            // The source is 0444, yet the copy is expected to have 0644, which is what 0666 leaves
            // under the mask 022 set above.
            EXPECT_EQ(st.st_mode & 07777, 0644u) << "a copy of a read-only file is writable";
        }
        EXPECT_EQ(hidden(), 0) << "no temporary left";
    }
    ::umask(old_mask);
}

// The file appears between the look and the copy, so the earlier answer "absent" is out of date.
// With replacing not permitted, copy_file has to notice this itself and leave the other file
// alone.
TEST_F(FileCommands, ACopyNeverReplacesAFileThatAppearedMeanwhile) {
    put("src", "new");
    files::CopySource src;
    ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
    ASSERT_EQ(files::look_at_destination(at("dst"), src), files::Destination::absent);
    put("dst", "made by someone else");
    EXPECT_EQ(files::copy_file(src, at("dst"), false), files::CopyResult::cannot_access);
    files::close_copy_source(src);
    EXPECT_EQ(get("dst"), "made by someone else");
    EXPECT_EQ(hidden(), 0);
}

// A copy asked to stop (Esc, or the shell's end signal) gives up, whether it
// is at its second block or has copied every byte and only waits to be put in
// place: the file it would have replaced stays whole, a new one is never made,
// no temporary is left. The progress it reports counts up block by block.
TEST_F(FileCommands, ACopyAskedToStopLeavesTheDestinationAsItWas) {
    constexpr std::uint64_t kSize = 2 * files::kCopyBlock + 12345;  // three blocks
    struct Case {
        const char* what;
        bool existing;
        // Three blocks give four reports: 0, one block, two blocks and the full size. A value of 1
        // stops at the second report, with one block copied; 3 stops at the last, when the bytes
        // are complete but the destination is not yet in place.
        int stop_at;  // the report that asks to stop (0 is the first)
    };
    const Case cases[] = {{"new, second block", false, 1},
                          {"existing, second block", true, 1},
                          {"new, every byte copied", false, 3},
                          {"existing, every byte copied", true, 3}};
    put("src", std::string(kSize, 'n'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Cases share one "src" and do not rebuild the directory, so an earlier "dst" is removed
        // here. The error code form keeps a failure from throwing.
        fs::remove(dir_ / "dst", ec);
        if (c.existing) put("dst", "the old file");
        files::CopySource src;
        ASSERT_EQ(files::open_copy_source(at("src"), src), files::SourceOpen::opened);
        std::vector<std::uint64_t> reports;
        const auto stop = [&](std::uint64_t copied, std::uint64_t size) {
            EXPECT_EQ(size, kSize);
            reports.push_back(copied);
            // The report is stored before the comparison, so with stop_at 1 the first call
            // compares 1 > 1 and goes on, and the second compares 2 > 1 and stops.
            return static_cast<int>(reports.size()) > c.stop_at;
        };
        EXPECT_EQ(files::copy_file(src, at("dst"), c.existing, stop), files::CopyResult::stopped);
        files::close_copy_source(src);
        const std::vector<std::uint64_t> all = {0, files::kCopyBlock, 2 * files::kCopyBlock, kSize};
        // The end of the range is exclusive, hence the + 1: stop_at 1 expects {0, kCopyBlock}. A
        // further report after the request to stop would make the lists differ.
        EXPECT_EQ(reports, std::vector<std::uint64_t>(all.begin(), all.begin() + c.stop_at + 1));
        if (c.existing)
            EXPECT_EQ(get("dst"), "the old file");
        else
            EXPECT_FALSE(fs::exists(dir_ / "dst"));
        EXPECT_EQ(hidden(), 0);
    }
}

// A file the kernel will not copy between file systems, and whose size its
// file system does not tell (the kernel's own files report 0), is copied
// through the buffer as far as a read goes: neither refused nor left empty.
TEST_F(FileCommands, AFileOfUnknownSizeIsCopiedWhole) {
    const std::string status = "/proc/self/status";
    files::CopySource src;
    if (files::open_copy_source(status, src) != files::SourceOpen::opened) GTEST_SKIP() << status << " cannot be read";
    // Confirms the premise of the test: the size says 0 although reading yields text.
    EXPECT_EQ(src.st.st_size, 0);
    EXPECT_EQ(files::copy_file(src, at("copy"), false), files::CopyResult::copied);
    files::close_copy_source(src);
    EXPECT_NE(get("copy").find("Name:"), std::string::npos) << get("copy");
}

TEST_F(FileCommands, ReadOnlyDestinationIsProtected) {
    // Root may write any file, so the check runs as a user without privileges.
    ::chmod(dir_.c_str(), 0777);
    put("src", "new");
    put("ro", "keep");
    ::chmod(at("src").c_str(), 0644);
    ::chmod(at("ro").c_str(), 0444);
    // The returned number names the step that went wrong: 1 for opening, 2 for the look, 3 for the
    // copy; 0 means that each behaved as expected.
    const int code = testsupport::run_as_nobody([&] {
        files::CopySource src;
        if (files::open_copy_source(at("src"), src) != files::SourceOpen::opened) return 1;
        // The directory is open to everyone, so putting another file in place of "ro" would be
        // allowed there. The refusal must come from the permissions of the file itself.
        if (files::look_at_destination(at("ro"), src) != files::Destination::protected_file) return 2;
        // Even when asked to replace, the copy refuses a file the user may not write.
        if (files::copy_file(src, at("ro"), true) != files::CopyResult::cannot_access) return 3;
        return 0;
    });
    if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot drop privileges to check write permission";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(get("ro"), "keep");
    EXPECT_EQ(hidden(), 0);
}

TEST_F(FileCommands, DiskFullLeavesTheDestinationAndNoTemporary) {
    const std::string big(300000, 'x');
    put("src", big);
    put("dst", "keep");
    // The limit is set in a child because it cannot be raised again without privileges and would
    // hamper later tests. The child leaves through _exit, so it does not run the fixture's cleanup
    // on the directory the parent still checks.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Going over the limit raises this signal, which by default kills the process. Ignored, it
        // lets the write fail with an error that copy_file can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The source has 300000 bytes, so the copy runs into the limit after a third of them, when
        // part of the data is already written.
        const struct rlimit limit = {100000, 100000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kSkipped);
        files::CopySource src;
        if (files::open_copy_source(at("src"), src) != files::SourceOpen::opened) ::_exit(1);
        if (files::look_at_destination(at("dst"), src) != files::Destination::writable) ::_exit(2);
        ::_exit(files::copy_file(src, at("dst"), true) == files::CopyResult::disk_full ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(get("dst"), "keep");
    EXPECT_EQ(get("src"), big);
    EXPECT_EQ(hidden(), 0);
}

// Renaming must never replace anything, although the system's rename would silently replace a file
// or, with a directory as source, an empty directory. After each case the contents of all the
// entries are checked, not just the result.
TEST_F(FileCommands, RenameCases) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        files::RenameResult result;
        bool moved;  // "from" is gone and "to" holds what it held
    };
    const Case cases[] = {
        {"a free name", "file", "free", files::RenameResult::renamed, true},
        {"a directory to a free name", "dir", "free", files::RenameResult::renamed, true},
        {"into another directory", "file", "dir/file", files::RenameResult::renamed, true},
        {"an existing file", "file", "other", files::RenameResult::exists, false},
        {"the same file by another name", "file", "hard", files::RenameResult::exists, false},
        {"an existing empty directory", "file", "empty", files::RenameResult::exists, false},
        {"a directory onto an empty one", "dir", "empty", files::RenameResult::exists, false},
        {"a missing source", "gone", "free", files::RenameResult::not_found, false},
        {"a missing target directory", "file", "none/free", files::RenameResult::not_found, false},
        {"a directory into itself", "dir", "dir/sub", files::RenameResult::bad_path, false},
        {"the same name", "file", "file", files::RenameResult::same_entry, false},
        {"the same name by another path", "file", "dir/../file", files::RenameResult::same_entry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        put("file", "file");
        put("other", "other");
        // A second name for the same data: the system's rename between two such names reports
        // success and does nothing, so "exists" has to be found out separately.
        fs::create_hard_link(dir_ / "file", dir_ / "hard");
        fs::create_directory(dir_ / "dir");
        put("dir/inside", "inside");
        fs::create_directory(dir_ / "empty");

        EXPECT_EQ(files::rename_entry(at(c.from), at(c.to)), c.result);
        if (c.moved) {
            EXPECT_FALSE(fs::exists(dir_ / c.from));
            EXPECT_TRUE(fs::exists(dir_ / c.to));
        }
        // Works out under which name the contents must now be found: after "file" moves to
        // "dir/file" they are read there, otherwise still at "file".
        const bool file_moved = c.moved && std::string(c.from) == "file";
        EXPECT_EQ(get(file_moved ? c.to : "file"), "file");
        EXPECT_EQ(get("other"), "other");
        EXPECT_EQ(get("hard"), "file");
        EXPECT_TRUE(fs::is_directory(dir_ / "empty"));
        const bool dir_moved = c.moved && std::string(c.from) == "dir";
        // A renamed directory takes its contents along, so "dir/inside" is expected as
        // "free/inside".
        EXPECT_EQ(get(dir_moved ? std::string(c.to) + "/inside" : "dir/inside"), "inside");
    }
}

TEST_F(FileCommands, DeleteOnlyWhatTheUserMayWrite) {
    put("file", "x");
    fs::create_directory(dir_ / "dir");
    fs::create_symlink("file", dir_ / "link");
    EXPECT_EQ(files::delete_file(at("gone")), files::DeleteResult::missing);
    EXPECT_EQ(files::delete_file(at("dir")), files::DeleteResult::failed);
    EXPECT_TRUE(fs::is_directory(dir_ / "dir"));
    // Deleting works on the link itself and does not follow it.
    EXPECT_EQ(files::delete_file(at("link")), files::DeleteResult::deleted);
    EXPECT_TRUE(fs::exists(dir_ / "file")) << "a link goes, its file stays";
    EXPECT_EQ(files::delete_file(at("file")), files::DeleteResult::deleted);
    EXPECT_FALSE(fs::exists(dir_ / "file"));

    // A read-only file in a directory that would let it go stays.
    ::chmod(dir_.c_str(), 0777);
    put("ro", "keep");
    ::chmod(at("ro").c_str(), 0444);
    // The system asks only for write permission on the directory when a file is removed, so this
    // refusal depends on delete_file looking at the file's own mode.
    const int code = testsupport::run_as_nobody(
        [&] { return files::delete_file(at("ro")) == files::DeleteResult::protected_file ? 0 : 1; });
    if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot drop privileges to check write permission";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(get("ro"), "keep");
}

TEST_F(FileCommands, DirectoriesAndTheFilesTheyHold) {
    struct Case {
        const char* what;
        std::function<void(FileCommands&)> fill;
        // Independent of removable: a hidden file, a subdirectory or a FIFO does not count as a
        // file held, yet still keeps the directory from being removed.
        bool holds_files;
        bool removable;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", nullptr, false, true},
        {"a file", [](FileCommands& t) { t.put("d/FILE", "x"); }, true, false},
        {"a link to a file", [](FileCommands& t) { t.put("target", "x"); fs::create_symlink("../target", t.dir_ / "d/l"); },
         true, false},
        {"only a hidden file", [](FileCommands& t) { t.put("d/.hidden", "x"); }, false, false},
        {"only a subdirectory", [](FileCommands& t) { fs::create_directory(t.dir_ / "d/sub"); }, false, false},
        {"only a FIFO", [](FileCommands& t) { ::mkfifo(t.at("d/fifo").c_str(), 0600); }, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(files::make_directory(at("d")));
        EXPECT_FALSE(files::make_directory(at("d")));
        // Read directly after the failed call, before another call can change errno.
        EXPECT_EQ(errno, EEXIST);
        if (c.fill) c.fill(*this);
        // Asked before the removal, which takes the empty directory away.
        EXPECT_EQ(files::directory_holds_files(at("d")), c.holds_files);
        EXPECT_EQ(files::remove_directory(at("d")), c.removable);
        EXPECT_EQ(fs::exists(dir_ / "d"), !c.removable);
    }
    // A directory that does not exist holds no files; the answer is false, not an error.
    EXPECT_FALSE(files::directory_holds_files(at("none")));
}

}  // namespace
