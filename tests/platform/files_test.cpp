/*
 * Checks how paths are split and joined, how descriptors and streams are owned, which files may be
 * opened, and how files are read, created, replaced and appended to. The tests of names and owners
 * need no directory; the others work in a scratch directory and then look at the text, modes and
 * entries left there. Replacements run either whole, through replace_with, or in steps, where a
 * files::Replacement carries the state from begin_replace to its end. Where an error number
 * matters, errno is set before the call so that an old value cannot pass for the result.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "tests/platform/replace_with.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace files = platform::files;

namespace {

class Scratch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    void put(const std::string& name, const std::string& text) const { testsupport::write_text(dir_ / name, text); }
    std::string get(const std::string& name) const { return testsupport::read_text(dir_ / name); }
    // Counts the top level only, but includes names starting with a dot, so a temporary left
    // beside its target raises the number.
    int entries() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++n;
        return n;
    }
    testsupport::ScratchDir scratch_{"files_test"};
    // Reads scratch_, so it has to be declared after it.
    const fs::path dir_ = scratch_.path();
};

TEST(FileNames, ExtensionIsAfterTheLastDotOfTheLastComponent) {
    struct Case {
        const char* name;
        const char* extension;
        const char* rest;
    };
    // Only the last component is searched, so the dot in "OLD.DIR/SHEET" starts no extension. A
    // dot that begins the component starts none either, and a final dot gives an empty extension
    // but is still removed from the rest.
    const Case cases[] = {
        {"BUDGET.WK1", "WK1", "BUDGET"},
        {"a.b.wk1", "wk1", "a.b"},
        {"x.wk1.bak", "bak", "x.wk1"},
        {"README", "", "README"},
        {".profile", "", ".profile"},
        {"OLD.DIR/SHEET", "", "OLD.DIR/SHEET"},
        {"OLD.DIR/SHEET.WKS", "WKS", "OLD.DIR/SHEET"},
        {"dir/.hidden", "", "dir/.hidden"},
        {"NAME.", "", "NAME"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files::extension(c.name), c.extension) << c.name;
        EXPECT_EQ(files::without_extension(c.name), c.rest) << c.name;
    }
    EXPECT_EQ(files::directory_of("a"), ".");
    EXPECT_EQ(files::directory_of("/a"), "/");
    EXPECT_EQ(files::directory_of("x/y/a"), "x/y");
    EXPECT_EQ(files::base_of("x/y/a"), "a");
}

TEST(FileNames, PathsSplitAndJoinByOneRule) {
    struct Split {
        const char* path;
        const char* dir;
        const char* base;
    };
    // The cut is at the last slash, and doubled slashes are not merged: "a//b" gives "a/" and "b".
    // Without a slash the directory is ".", and the root keeps its slash instead of becoming
    // empty.
    const Split splits[] = {
        {"", ".", ""},       {"/", "/", ""},    {".", ".", "."},     {"a/", "a", ""},
        {"a//b", "a/", "b"}, {"-x", ".", "-x"}, {"d/-x", "d", "-x"}, {"/a/b", "/a", "b"},
    };
    for (const Split& c : splits) {
        EXPECT_EQ(files::directory_of(c.path), c.dir) << c.path;
        EXPECT_EQ(files::base_of(c.path), c.base) << c.path;
    }
    struct Join {
        const char* dir;
        const char* name;
        const char* joined;
    };
    // A slash is added only when the directory is not empty and does not end in one. An empty
    // directory gives the bare name, while "." is kept, so splitting "x" and joining it again
    // gives "./x".
    const Join joins[] = {
        {"", "x", "x"},     {"/", "x", "/x"},     {".", "x", "./x"},
        {"a/", "x", "a/x"}, {"a//", "x", "a//x"}, {"a", "-x", "a/-x"},
        {"", "-x", "-x"},   {"a", "", "a/"},      {"/a/b", "c.MAC", "/a/b/c.MAC"},
    };
    for (const Join& c : joins) EXPECT_EQ(files::join(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

TEST(FileOwners, CloseOnceAndKeepTheReasonOfAFailure) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        files::Descriptor owner(fd);
        files::Descriptor moved(std::move(owner));
        EXPECT_FALSE(owner);  // NOLINT(bugprone-use-after-move): the moved-from owner holds nothing
        EXPECT_EQ(moved.get(), fd);
        // Stands for a failure that is being handled while the owner closes its descriptor.
        errno = ENOENT;
        moved.reset();
        EXPECT_EQ(errno, ENOENT) << "closing keeps the reason of the failure being handled";
    }
    // Asking about the old number works only because nothing has been opened since; a new
    // descriptor could take the same number.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed";
    EXPECT_EQ(errno, EBADF);

    std::FILE* f = std::fopen("/dev/null", "rb");
    ASSERT_NE(f, nullptr);
    // Fetched while the stream is open, because fileno may not be used on a stream that has been
    // closed.
    const int stream_fd = ::fileno(f);
    {
        files::Stream owner(f);
        files::Stream other;
        other = std::move(owner);
        EXPECT_FALSE(owner);  // NOLINT(bugprone-use-after-move): the moved-from owner holds nothing
        // Closing by hand reports whether it worked and empties the owner, so its destructor has
        // nothing left to close.
        EXPECT_TRUE(other.close());
        EXPECT_FALSE(other);
    }
    EXPECT_EQ(::fcntl(stream_fd, F_GETFD), -1);

    std::FILE* dup = files::duplicate_stream(STDERR_FILENO, "w");
    ASSERT_NE(dup, nullptr);
    EXPECT_NE(::fileno(dup), STDERR_FILENO);
    // The duplicate must not be inherited by programs started later.
    EXPECT_NE(::fcntl(::fileno(dup), F_GETFD) & FD_CLOEXEC, 0);
    std::fclose(dup);
    EXPECT_NE(::fcntl(STDERR_FILENO, F_GETFD), -1) << "closing the duplicate leaves the original open";
}

TEST_F(Scratch, OnlyAMissingNameHasVanished) {
    put("file", "x");
    ASSERT_EQ(::symlink("nowhere", at("dangling").c_str()), 0);
    EXPECT_TRUE(files::vanished(at("gone")));
    // Here the folder itself is missing. That counts as vanished just like a missing last
    // component.
    EXPECT_TRUE(files::vanished(at("gone/x")));
    EXPECT_TRUE(files::vanished(at("file/x"))) << "ENOTDIR";
    EXPECT_FALSE(files::vanished(at("file")));
    EXPECT_FALSE(files::vanished(at("dangling"))) << "the link itself is still there";
}

TEST_F(Scratch, ReadOnlyFilesAndTheOwnersWriteBit) {
    put("rw", "x");
    put("ro", "x");
    ASSERT_EQ(::chmod(at("ro").c_str(), 0444), 0);
    ASSERT_EQ(::symlink("nowhere", at("dangling").c_str()), 0);
    // exists follows links and vanished does not, so a dangling link neither exists nor has
    // vanished.
    EXPECT_TRUE(files::exists(at("ro")));
    EXPECT_FALSE(files::exists(at("dangling"))) << "links are followed";
    EXPECT_TRUE(files::writable_entry(at("rw")));
    EXPECT_FALSE(files::writable_entry(at("ro"))) << "no write bit, even for root";
    EXPECT_FALSE(files::writable_entry(at("dangling")));
    EXPECT_FALSE(files::writable_entry(at("gone")));
    files::add_owner_write(at("ro"));
    struct stat st {};
    ASSERT_EQ(::stat(at("ro").c_str(), &st), 0);
    // 0444 with the owner's write bit 0200 added gives 0644; the other bits are untouched.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_TRUE(files::writable_entry(at("ro")));
}

TEST_F(Scratch, OnlyRegularFilesOpenForReadingAndNothingWaits) {
    put("plain", "abc");
    // Nobody opens the other end, so an open that waits for a writer would hang the test here.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "sub");
    fs::create_symlink("plain", dir_ / "link");

    int fd = files::open_regular(at("plain"));
    ASSERT_GE(fd, 0);
    ::close(fd);
    fd = files::open_regular(at("link"));
    ASSERT_GE(fd, 0);
    ::close(fd);

    struct Refused {
        const char* name;
        int error;
    };
    // A non-blocking open for reading succeeds on a FIFO, and a read-only open succeeds on a
    // directory. ENXIO and EISDIR are therefore set by open_regular after it has seen what kind of
    // file it got.
    for (const Refused& r : {Refused{"fifo", ENXIO}, Refused{"sub", EISDIR}, Refused{"missing", ENOENT}}) {
        errno = 0;
        EXPECT_EQ(files::open_regular(at(r.name)), -1) << r.name;
        EXPECT_EQ(errno, r.error) << r.name;
    }
    EXPECT_EQ(files::open_regular_stream(at("fifo")), nullptr);
}

TEST_F(Scratch, ReadFileStopsAtItsLimit) {
    put("f", "0123456789");
    std::string text;
    bool truncated = true;
    ASSERT_TRUE(files::read_file(at("f"), 100, text, truncated));
    EXPECT_EQ(text, "0123456789");
    EXPECT_FALSE(truncated);
    ASSERT_TRUE(files::read_file(at("f"), 4, text, truncated));
    // The string held ten characters from the read before, so this also shows that the text is
    // replaced and not appended to.
    EXPECT_EQ(text, "0123");
    EXPECT_TRUE(truncated);
    EXPECT_FALSE(files::read_file(at("none"), 4, text, truncated));
}

TEST_F(Scratch, AStreamHasASizeOnlyWhenItReadsARegularFile) {
    put("f", "0123456789");
    const files::Stream file(files::open_regular_stream(at("f")));
    ASSERT_NE(file.get(), nullptr);
    unsigned long long size = 0;
    EXPECT_TRUE(files::regular_file_size(file.get(), size));
    EXPECT_EQ(size, 10u);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The stream takes over the reading end and closes it; the writing end stays with the test and
    // is closed by hand.
    const files::Stream pipe(::fdopen(ends[0], "rb"));
    ::close(ends[1]);
    ASSERT_NE(pipe.get(), nullptr);
    // Only the return value is checked, since size still holds 10 from the file above.
    EXPECT_FALSE(files::regular_file_size(pipe.get(), size));
}

using platformtest::replace_with;

TEST_F(Scratch, ReplacementMakesNewFilesWithTheUmaskMode) {
    // Fixed here so that the result does not depend on the caller's environment: 0666 without 022
    // is 0644.
    const mode_t old_mask = ::umask(022);
    EXPECT_TRUE(replace_with(at("new"), "data"));
    ::umask(old_mask);
    EXPECT_EQ(get("new"), "data");
    struct stat st {};
    ASSERT_EQ(::stat(at("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(), 1) << "no temporary left";
}

TEST_F(Scratch, ReplacementKeepsModeAndWritesThroughLinks) {
    fs::create_directory(dir_ / "real");
    put("real/f", "old");
    ::chmod(at("real/f").c_str(), 0640);
    fs::create_symlink("real/f", dir_ / "link");
    EXPECT_TRUE(replace_with(at("link"), "new"));
    // The link is still a link, so the new file was put in place at real/f and not over the name
    // that was passed in.
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(get("real/f"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(at("real/f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Nothing is made through a dangling link.
    fs::create_symlink("real/g", dir_ / "dangling");
    errno = 0;
    // The folder "real" exists, so a replacement that followed the link could have made real/g;
    // the failure is a refusal.
    EXPECT_FALSE(replace_with(at("dangling"), "g"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(dir_ / "real/g"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
}

TEST_F(Scratch, ReadOnlyTargetsAreRefusedUnlessAllowed) {
    put("ro", "keep");
    ::chmod(at("ro").c_str(), 0444);
    if (::geteuid() != 0) {  // root may write any file
        errno = 0;
        EXPECT_FALSE(replace_with(at("ro"), "lost"));
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(get("ro"), "keep");
    }
    // With require_writable off the missing write bit no longer stops the replacement, and
    // owner_writable adds that bit to the kept mode, so 0444 becomes 0644.
    files::ReplaceOptions editor;
    editor.require_writable = false;
    editor.owner_writable = true;
    EXPECT_TRUE(replace_with(at("ro"), "saved", editor));
    struct stat st {};
    ASSERT_EQ(::stat(at("ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(Scratch, AbandonedReplacementLeavesTheOldFileAndNoTemporary) {
    put("f", "old");
    files::Replacement r;
    ASSERT_TRUE(files::begin_replace(at("f"), r));
    // A dot and eight more characters. The length does not grow with the target's name, so a
    // target of 255 bytes can still have a temporary beside it.
    EXPECT_EQ(files::base_of(r.temp).size(), 9u) << "short temporary name of fixed length";
    EXPECT_EQ(files::base_of(r.temp)[0], '.');
    ASSERT_TRUE(files::write_all(r.fd, "new"));
    files::abandon_replace(r);
    // A second abandon of the same replacement must do no harm; the checks below cover both calls.
    files::abandon_replace(r);
    EXPECT_EQ(get("f"), "old");
    EXPECT_EQ(entries(), 1);

    ASSERT_TRUE(files::begin_replace(at("f"), r));
    // Takes no argument, so the file layer itself has to remember the temporary of the replacement
    // in progress.
    files::unlink_pending_temporary();
    EXPECT_EQ(entries(), 1) << "the signal-time cleanup removes the temporary";
    // Ends the replacement although its temporary is already gone.
    files::abandon_replace(r);
}

TEST_F(Scratch, TheLongestNameCanBeReplaced) {
    const std::string name(255, 'n');
    EXPECT_TRUE(replace_with(at(name), "x"));
    // The first call makes the file and this one replaces it, so both ways are tried with a name
    // of 255 bytes, the usual limit for one component.
    EXPECT_TRUE(replace_with(at(name), "y"));
    EXPECT_EQ(get(name), "y");
}

TEST(FileNames, SuffixesFitTheLongestName) {
    const std::string n251(251, 'n');
    const std::string u = "\xC3\xA9";  // two-byte UTF-8 character
    struct Case {
        std::string path, suffix, expected;
    };
    // In the third case 251 + 4 + 5 is 260 bytes, so five go from the end of the name, taking
    // ".MAC" and one n. In the fourth, 254 + 2 is 256; cutting one byte would split the two-byte
    // character, so both of its bytes go and 254 remain.
    const Case cases[] = {
        {"PLAN.MAC", ".save", "PLAN.MAC.save"},
        {"/d.x/plan", ".save1", "/d.x/plan.save1"},
        {"d/" + n251 + ".MAC", ".save", "d/" + std::string(250, 'n') + ".save"},     // 260 cut to 255
        {std::string(252, 'a') + u, ".s", std::string(252, 'a') + ".s"},             // never half a character
        {std::string(300, 'a') + "/x", ".save", std::string(300, 'a') + "/x.save"},  // only the last component counts
    };
    for (const Case& c : cases) {
        const std::string got = files::with_suffix(c.path, c.suffix);
        EXPECT_EQ(got, c.expected) << c.path;
        EXPECT_LE(files::base_of(got).size(), 255u) << c.path;
    }
}

TEST_F(Scratch, NewFilesNeverReplaceOrFollowLinks) {
    const mode_t old_mask = ::umask(022);
    // The mode is passed in, and umask 022 takes nothing from 0600.
    EXPECT_TRUE(files::write_new_file(at("new"), "data", 0600));
    ::umask(old_mask);
    EXPECT_EQ(get("new"), "data");
    struct stat st {};
    ASSERT_EQ(::stat(at("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    errno = 0;
    EXPECT_FALSE(files::write_new_file(at("new"), "lost", 0600));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(get("new"), "data");
    fs::create_symlink("elsewhere", dir_ / "link");
    // The link dangles, so a create that followed it would make "elsewhere". The name counts as
    // taken even though nothing is behind it.
    EXPECT_FALSE(files::write_new_file(at("link"), "lost", 0600));
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
    EXPECT_FALSE(files::write_new_file(at("missing/new"), "lost", 0600));
    // These are "new" and "link"; the three failed calls added nothing.
    EXPECT_EQ(entries(), 2);
}

TEST_F(Scratch, ADirectoryIsNeverReplaced) {
    fs::create_directory(dir_ / "d");
    files::Replacement r;
    errno = 0;
    // Refused at the first step, before any text is written, so a caller does not learn of it only
    // at the commit.
    EXPECT_FALSE(files::begin_replace(at("d"), r));
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(Scratch, LogsAppendOnlyToRegularFilesNamedDirectly) {
    put("log", "old\n");
    put("victim", "keep");
    fs::create_symlink("victim", dir_ / "link");
    fs::create_symlink("nowhere", dir_ / "dangling");
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "sub");

    int fd = files::open_append_regular(at("log"));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(files::append_once(fd, "new\n", 4));
    ::close(fd);
    EXPECT_EQ(get("log"), "old\nnew\n");

    fd = files::open_append_regular(at("fresh"));
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(at("fresh").c_str(), &st), 0);
    // Compared with new_file_mode() and not with a fixed number, because this test leaves the
    // umask as it found it.
    EXPECT_EQ(st.st_mode & 07777, files::new_file_mode());

    struct Refused {
        const char* name;
        int error;
    };
    // Links are refused whether or not their target exists, unlike in open_regular, which follows
    // them. The FIFO has no reader, so an open that waited for one would hang here instead of
    // failing with ENXIO.
    for (const Refused& r :
         {Refused{"link", ELOOP}, Refused{"dangling", ELOOP}, Refused{"fifo", ENXIO}, Refused{"sub", EISDIR}}) {
        errno = 0;
        EXPECT_EQ(files::open_append_regular(at(r.name)), -1) << r.name;
        EXPECT_EQ(errno, r.error) << r.name;
    }
    EXPECT_EQ(get("victim"), "keep");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

}  // namespace
