// Loading with its checks, the backup name, saving safely and the rescue copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>

#include "macro_editor/edit_buffer.h"
#include "macro_editor/macro_file.h"
#include "platform/files.h"
#include "support.h"
#include "tests/support/as_nobody.h"

namespace keymix::test {
namespace {

namespace fs = std::filesystem;

// One macro on Alt M, "Go", typing A and Enter.
const std::vector<std::uint8_t> kGoOnAltM = {0x6D, 0x6D, 0x00, 0x32, 0x0A, 0x00, 0x03, 0x47, 0x6F,
                                             0x20, 0x41, 0x1E, 0x0D, 0x1C, 0x00, 0x00, 0x00, 0x00};

// The bytes written by hand pin the format down, and the first check ties macro_file, which later
// tests use to build their files, to them. Words are stored low byte first: signature at 0, key
// 3200h at 2, record length 10 at 4. The description length 3 is at 6, followed by "Go" padded to
// an odd length. The keystrokes are at 10 and 12, the end word at 14 and the end-of-list word at
// 16.
TEST(MacroFile, OneMacroOnAltMIsItsLayoutLoadedAndSaved) {
    EXPECT_TRUE(same_macro_file(macro_file({{0x3200, "Go", {0x1E41, 0x1C0D}}}), kGoOnAltM));
    auto ed = std::make_unique<Editor>();
    ASSERT_EQ(load_macro_bytes(*ed, kGoOnAltM), LoadError::None);
    // After a load nothing stands before the gap, and the 18 bytes of the file fill the end of the
    // buffer, so the gap runs from 0 to kBufferSize - 18.
    EXPECT_EQ(ed->gap_start, 0);
    EXPECT_EQ(ed->gap_end, kBufferSize - 18);
    EXPECT_EQ(word_at(*ed, ed->gap_end), 0);  // the signature became the separator
    // Writing has to turn the separator at the start of the text back into the signature, or this
    // round trip would differ in its first two bytes.
    EXPECT_TRUE(same_macro_file(macro_file_bytes(*ed), kGoOnAltM));
}

// A failed comparison of two macro files says where in the layout they part.
TEST(MacroFile, AComparisonNamesTheRecordAndItsField) {
    // Offsets count from the start of the file, while the byte in the message counts from the
    // start of the record at offset 2. Offset 13, the high byte of the second keystroke, is
    // therefore byte 11. The signature and the end-of-list word belong to no record and are named
    // without one.
    const struct {
        std::size_t offset;
        const char* where;
    } cases[] = {
        {1, "the signature"},
        {2, "macro record 0 (key 3200h, length 10) at offset 2, byte 0, in its key"},
        {5, "macro record 0 (key 3200h, length 10) at offset 2, byte 3, in its record length"},
        {6, "macro record 0 (key 3200h, length 10) at offset 2, byte 4, in its description length"},
        {9, "macro record 0 (key 3200h, length 10) at offset 2, byte 7, in its description"},
        {13, "macro record 0 (key 3200h, length 10) at offset 2, byte 11, in its keystrokes"},
        {14, "macro record 0 (key 3200h, length 10) at offset 2, byte 12, in its end word"},
        {16, "the end-of-list word at offset 16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testsupport::locate(kGoOnAltM, c.offset, testsupport::Layout::Mac), c.where) << c.offset;
    }
    auto other = kGoOnAltM;
    // Offset 10 is the low byte of the first keystroke, so 1E41h becomes 1E42h and the two files
    // still have the same size and record structure.
    other[10] = 0x42;
    const auto result = same_macro_file(other, kGoOnAltM);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("in its keystrokes"), std::string::npos) << result.message();
}

// The vector is taken by value, so the caller's good file stays intact and calls can be nested to
// change two bytes. The position must lie inside the file, since the index is not checked.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> v, std::size_t at, std::uint8_t b) {
    v[at] = b;
    return v;
}

// Each case breaks one rule of the layout and leaves as much as possible of the rest valid, so
// that a check dropped from the loader shows up under its own name.
TEST(MacroFile, DamagedFilesAreRefused) {
    const auto good = kGoOnAltM;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> odd = good;
    odd.push_back(0);
    std::vector<std::uint8_t> no_record = {'m', 'm', 0, 0};
    // The added words are 0041h and 0, so the size stays even and the last word is still 0. What
    // gives the file away is that its list already ended at offset 16.
    std::vector<std::uint8_t> tail_garbage = good;
    tail_garbage.insert(tail_garbage.end(), {0x41, 0x00, 0x00, 0x00});
    // Twelve bytes are enough for a smallest file, and both the signature and the last word are
    // right, but the first record would have the key 0.
    std::vector<std::uint8_t> mm_then_zero = {'m', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The record length leads from its own word at offset 4 to the end word: 4 + 10 = 14. With 12
    // the end word would fall on offset 16, leaving no end-of-list word after it, and with 40h it
    // would lie at 68, past the 18 bytes. For the description length n = 3 the smallest length is
    // 3 + 3 = 6, so 4 is refused.
    const Case cases[] = {
        {"wrong signature", patched(good, 0, 'M')},
        {"last word not 0", patched(good, 17, 1)},
        {"odd size", odd},
        {"no record", no_record},
        {"shorter than the smallest file", {'m', 'm', 0, 0, 0, 0}},
        {"record length 0", patched(good, 4, 0)},
        {"odd record length", patched(good, 4, 9)},
        {"record length below 3 + n", patched(good, 4, 4)},
        {"record length past the end", patched(good, 4, 0x40)},
        {"end word on the last word", patched(good, 4, 12)},
        {"even description length", patched(good, 6, 2)},
        {"0 keystroke inside a record", patched(patched(good, 10, 0), 11, 0)},
        {"end word not 0", patched(good, 14, 7)},
        {"words after the end of list", tail_garbage},
        {"key 0 everywhere", mm_then_zero},
    };
    // A new Editor for each case keeps the outcome from depending on what an earlier load left
    // behind.
    for (const Case& c : cases) {
        auto ed = std::make_unique<Editor>();
        EXPECT_EQ(load_macro_bytes(*ed, c.bytes), LoadError::NotValid) << c.what;
    }
}

TEST(MacroFile, SizeLimitsAndUnreadableFiles) {
    ScratchDir dir;
    auto ed = std::make_unique<Editor>();
    // Exactly the buffer's capacity (50000 bytes: one macro of 24994
    // keystrokes); no room is left.
    const auto full = macro_file({{0x3200, "X", keys_leaving(0)}});
    // The sum is 2 for the signature, 2 + 2 for key and length, 1 + 1 for the description "X", 2 *
    // 24994 = 49988 for the keystrokes, and 2 + 2 for the end word and the end-of-list word:
    // 50000.
    ASSERT_EQ(full.size(), static_cast<std::size_t>(kBufferSize));
    write_file(dir / "FULL.MAC", full);
    EXPECT_EQ(load_macro_file(*ed, (dir / "FULL.MAC").string()), LoadError::None);
    EXPECT_EQ(free_space(*ed), 0);

    // One byte more makes the size odd as well as too large. The expected answer is TooBig, so the
    // size limit has to be tested before the layout.
    auto bigger = full;
    bigger.push_back(0);
    write_file(dir / "BIG.MAC", bigger);
    EXPECT_EQ(load_macro_file(*ed, (dir / "BIG.MAC").string()), LoadError::TooBig);
    EXPECT_EQ(load_macro_file(*ed, (dir / "NONE.MAC").string()), LoadError::NotFound);
    // A directory exists under the name but is no file to read, and it is reported in the same way
    // as a missing one.
    fs::create_directory(dir / "DIR.MAC");
    EXPECT_EQ(load_macro_file(*ed, (dir / "DIR.MAC").string()), LoadError::NotFound);
    EXPECT_EQ(load_message(LoadError::NotValid), "Not a valid macro file.");
}

// Opening a pipe for reading normally blocks until some process opens it for writing, and here
// none does. If the load blocks, the alarm ends the child by a signal after 5 seconds, which does
// not count as an exit with code 0.
TEST(MacroFile, NamedPipeIsNotFoundWithoutWaitingForAWriter) {
    ScratchDir dir;
    const std::string fifo = (dir / "PIPE.MAC").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child, so that a load that waits for a writer fails the test
    // instead of hanging it.
    EXPECT_EXIT(
        {
            ::alarm(5);
            auto ed = std::make_unique<Editor>();
            std::_Exit(load_macro_file(*ed, fifo) == LoadError::NotFound ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MacroFile, BackupNameReplacesTheLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"PLAN.MAC", "PLAN.BAK"},
        {"/home/j.doe/plan.mac", "/home/j.doe/plan.BAK"},
        {"plan.v2.mac", "plan.v2.BAK"},
        {"A.B.C", "A.B.BAK"},
        {"PLAN.", "PLAN.BAK"},
        {"./plan", "./plan.BAK"},
        {"dir.d/.plan", "dir.d/.plan.BAK"},
    };
    for (const auto& [name, backup] : cases) EXPECT_EQ(backup_name(name), backup) << name;
}

class SaveTest : public ::testing::Test {
protected:
    // Leaves the disk and the editor deliberately different: the file holds `original`, the editor
    // holds `changed`. A test can then tell from the bytes alone which version ended up in the
    // file, the backup or a rescue copy.
    void SetUp() override {
        original = macro_file({{0x3200, "Go", {0x1E41, 0x1C0D}}, {0x1F00, "Second", {0x0061}}});
        path = dir / "PLAN.MAC";
        write_file(path, original);
        ed = std::make_unique<Editor>();
        ASSERT_EQ(load_macro_file(*ed, path.string()), LoadError::None);
        changed = macro_file_bytes(*ed);
        // The first record has the same layout as kGoOnAltM, so offset 10 is the low byte of its
        // first keystroke: 1E41h becomes 1E42h. The second record only moves what follows, not
        // this offset.
        changed[10] = 'B';  // the first keystroke becomes "B"
        ASSERT_EQ(load_macro_bytes(*ed, changed), LoadError::None);
    }
    ScratchDir dir;
    fs::path path;
    std::vector<std::uint8_t> original, changed;
    std::unique_ptr<Editor> ed;
};

TEST_F(SaveTest, UnchangedRoundTripIsByteIdentical) {
    // Loading again discards the change made in SetUp, so the save writes what the file already
    // holds. A backup is still made.
    ASSERT_EQ(load_macro_file(*ed, path.string()), LoadError::None);
    ASSERT_EQ(save_macro_file(*ed, path.string()), SaveError::None);
    EXPECT_TRUE(same_macro_file(read_file(path), original));
    EXPECT_TRUE(same_macro_file(read_file(dir / "PLAN.BAK"), original));
}

TEST_F(SaveTest, OldBackupIsReplacedAndPermissionsKept) {
    // The old backup has contents that are no macro file, so finding `original` there afterwards
    // proves that it was replaced. The mode 0640 is set explicitly because a newly created file
    // would rather get its mode from the umask.
    write_file(dir / "PLAN.BAK", {1, 2, 3});
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(save_macro_file(*ed, path.string()), SaveError::None);
    EXPECT_TRUE(same_macro_file(read_file(path), changed));
    EXPECT_TRUE(same_macro_file(read_file(dir / "PLAN.BAK"), original));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only the file and its backup are left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(SaveTest, ReadOnlyBackupStopsTheSaveAndKeepsTheFile) {
    // Renaming over a file needs write permission on the directory, not on the file replaced, so
    // the system itself would not object to the 0444 backup. The save has to look at the mode and
    // stop before it touches anything.
    write_file(dir / "PLAN.BAK", {1, 2, 3});
    ::chmod((dir / "PLAN.BAK").c_str(), 0444);
    EXPECT_EQ(save_macro_file(*ed, path.string()), SaveError::Rename);
    EXPECT_EQ(save_message(SaveError::Rename), "Strange delete error on old file!");
    EXPECT_TRUE(same_macro_file(read_file(path), original));
    EXPECT_TRUE(same_macro_file(read_file(dir / "PLAN.BAK"), (std::vector<std::uint8_t>{1, 2, 3})));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The old file is already the backup when the new one is put in its place: if
// that last rename fails, the old file goes back under its name.
TEST_F(SaveTest, AFailedFinalRenameGivesTheOldFileBackAndLeavesNoBackup) {
    // The fault is cleared right after the save and before any check, so that it cannot reach
    // later saves in this process. The result is kept in `e` meanwhile.
    platform::files::set_install_fault_for_testing(EIO);
    const SaveError e = save_macro_file(*ed, path.string());
    platform::files::set_install_fault_for_testing(0);
    EXPECT_EQ(e, SaveError::Create);
    EXPECT_TRUE(same_macro_file(read_file(path), original));
    EXPECT_FALSE(fs::exists(dir / "PLAN.BAK"));
    // One entry means that the backup was renamed back rather than copied, and that the temporary
    // file with the new contents was removed too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// With the old file gone there is no previous version to keep, so the save succeeds without making
// a backup.
TEST_F(SaveTest, DeletedMacroFileIsWrittenAnew) {
    fs::remove(path);
    ASSERT_EQ(save_macro_file(*ed, path.string()), SaveError::None);
    EXPECT_TRUE(same_macro_file(read_file(path), changed));
    EXPECT_FALSE(fs::exists(dir / "PLAN.BAK"));
}

TEST_F(SaveTest, UncreatableFileKeepsEverything) {
    // A directory that cannot take a new file: the temporary file fails first.
    const fs::path gone = dir / "missing" / "PLAN.MAC";
    EXPECT_EQ(save_macro_file(*ed, gone.string()), SaveError::Create);
    EXPECT_EQ(save_message(SaveError::Create), "Couldn't create output file");
    EXPECT_TRUE(same_macro_file(read_file(path), original));
}

// A link is followed only as the protected-symlinks rule allows: another
// user's link in a sticky folder all may write is neither loaded nor saved
// through, and nothing is made through a dangling link.
TEST(MacroFileSave, PlantedAndDanglingLinksAreNotFollowed) {
    ScratchDir dir;
    const auto victim = macro_file({{0x3200, "Go", text_keys("A")}});
    write_file(dir / "victim.MAC", victim);
    ::chmod((dir / "victim.MAC").c_str(), 0600);
    auto ed = std::make_unique<Editor>();
    ASSERT_EQ(load_macro_bytes(*ed, macro_file({{0x3200, "Go", text_keys("B")}})), LoadError::None);

    // The target of this link does not exist. Creating the file through the link would make
    // none.MAC, and renaming over the link would replace it, so the test checks that neither has
    // happened.
    fs::create_symlink(dir / "none.MAC", dir / "dangling.MAC");
    EXPECT_EQ(save_macro_file(*ed, (dir / "dangling.MAC").string()), SaveError::Create);
    EXPECT_FALSE(fs::exists(dir / "none.MAC"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.MAC"));

    // The skip stands after the dangling link's checks so that those run for every user. Below,
    // the link's owner is neither the user following it nor the owner of the sticky folder, which
    // is the combination the rule refuses.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link owned by another user";
    fs::create_directory(dir / "shared");
    ::chmod((dir / "shared").c_str(), 01777);
    fs::create_symlink(dir / "victim.MAC", dir / "shared/PLAN.MAC");
    // lchown changes the owner of the link itself; chown would follow it and give victim.MAC away
    // instead.
    ASSERT_EQ(::lchown((dir / "shared/PLAN.MAC").c_str(), 65534, 65534), 0);
    auto loaded = std::make_unique<Editor>();
    EXPECT_EQ(load_macro_file(*loaded, (dir / "shared/PLAN.MAC").string()), LoadError::NotFound);
    EXPECT_EQ(save_macro_file(*ed, (dir / "shared/PLAN.MAC").string()), SaveError::Create);
    EXPECT_TRUE(same_macro_file(read_file(dir / "victim.MAC"), victim));
    EXPECT_TRUE(fs::is_symlink(dir / "shared/PLAN.MAC"));
}

// Each save loads the file by the name given, changes the first keystroke to
// the save's letter and saves as the exit dialog does.
TEST(MacroFileSave, ThroughLinksLongNamesReadOnlyAndOtherUsersFiles) {
    // 251 characters and a four-character extension make 255 bytes, the usual limit for one name.
    // The backup fits as well because .BAK is as long as .MAC, but a temporary name made by adding
    // to the full name would not.
    const std::string n251(251, 'n');
    struct Case {
        const char* what;
        std::string given;        // the name the editor is started with
        std::string real;         // the file itself
        std::string link_target;  // "" or: `given` is a link with this target
        mode_t mode;
        int saves;
        std::string backup;  // where the previous version must be
        mode_t saved_mode, backup_mode;
        bool other_owner;  // the file belongs to another user (root only)
    };
    // Relative targets count from the directory of the link: a/PLAN.MAC leads to b/L.MAC, and that
    // to real/x.v2.mac. In the 0444 case both the file and its backup must end up as 0644, because
    // a read-only backup would stop the second save.
    const Case cases[] = {
        {"link to a file elsewhere", "PLAN.MAC", "real/PLAN.MAC", "real/PLAN.MAC", 0640, 1, "real/PLAN.BAK", 0640, 0640,
         false},
        {"chain of relative links", "a/PLAN.MAC", "real/x.v2.mac", "../b/L.MAC", 0644, 2, "real/x.v2.BAK", 0644, 0644,
         false},
        {"a 255-byte name", n251 + ".MAC", n251 + ".MAC", "", 0644, 2, n251 + ".BAK", 0644, 0644, false},
        {"a 0444 file saved twice", "RO.MAC", "RO.MAC", "", 0444, 2, "RO.BAK", 0644, 0644, false},
        {"another user's file", "THEIRS.MAC", "THEIRS.MAC", "", 0664, 1, "THEIRS.BAK", 0664, 0664, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.other_owner && ::geteuid() != 0) continue;  // only root may save another user's file
        [&] {                                             // an ASSERT ends this case only
            ScratchDir dir;
            for (const char* d : {"a", "b", "real"}) fs::create_directory(dir / d);
            const auto first = macro_file({{0x3200, "Go", text_keys("A")}});
            write_file(dir / c.real, first);
            ::chmod((dir / c.real).c_str(), c.mode);
            if (c.other_owner) {
                ASSERT_EQ(::chown((dir / c.real).c_str(), 65534, 65534), 0);
            }
            if (!c.link_target.empty()) fs::create_symlink(c.link_target, dir / c.given);
            // The second link of the chain, which only that case needs; the first has just been
            // made from link_target.
            if (c.link_target == "../b/L.MAC") fs::create_symlink("../real/x.v2.mac", dir / "b/L.MAC");

            // `previous` is what the backup must hold after the next save. It starts as the file
            // on disk and moves on with each save, so two saves leave A, then B in the backup, and
            // C in the file.
            std::vector<std::uint8_t> previous = first, saved;
            for (int i = 0; i < c.saves; ++i) {
                auto ed = std::make_unique<Editor>();
                ASSERT_EQ(load_macro_file(*ed, (dir / c.given).string()), LoadError::None);
                // Loading has to record the file at the end of the links. The save below goes to
                // real_file, which is why the backup lands beside the real file and not beside the
                // link.
                EXPECT_EQ(fs::canonical(ed->real_file), fs::canonical(dir / c.real));
                saved = macro_file({{0x3200, "Go", text_keys(std::string(1, static_cast<char>('B' + i)))}});
                ASSERT_EQ(load_macro_bytes(*ed, saved), LoadError::None);
                ASSERT_EQ(save_macro_file(*ed, ed->real_file), SaveError::None) << "save " << i + 1;
                EXPECT_TRUE(same_macro_file(read_file(dir / c.backup), previous));
                previous = saved;
            }
            EXPECT_TRUE(same_macro_file(read_file(dir / c.real), saved));
            if (!c.link_target.empty()) {
                EXPECT_TRUE(fs::is_symlink(dir / c.given));
                // symlink_status looks at the name without following it, so even a dangling link
                // left under the backup name would count as existing.
                EXPECT_FALSE(fs::exists(fs::symlink_status(dir / backup_name(c.given))));
            }
            struct stat st {};
            ASSERT_EQ(::stat((dir / c.real).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.saved_mode);
            if (c.other_owner) {
                EXPECT_EQ(st.st_uid, 65534u);
            }
            ASSERT_EQ(::stat((dir / c.backup).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.backup_mode);
            // Nothing else beside the file itself: no temporary left, no backup of a link.
            const fs::path real_dir = (dir / c.real).parent_path();
            // Where the file lies directly in the scratch directory, the folders a, b and real are
            // counted along with the file and its backup, making 5. In real/ there are just the
            // two.
            EXPECT_EQ(std::distance(fs::directory_iterator(real_dir), fs::directory_iterator()),
                      real_dir == dir.path() ? 5 : 2);
        }();
    }
}

// The second call finds .save taken and moves on to .save1, so an earlier rescue copy is kept.
TEST_F(SaveTest, RescueCopyNeverTakesTheFileOrItsBackup) {
    const std::string first = save_rescue_copy(*ed, path.string());
    const std::string second = save_rescue_copy(*ed, path.string());
    EXPECT_EQ(first, path.string() + ".save");
    EXPECT_EQ(second, path.string() + ".save1");
    EXPECT_TRUE(same_macro_file(read_file(first), changed));
    EXPECT_TRUE(same_macro_file(read_file(path), original));
}

// Sets HOME and TMPDIR for one case ("" unsets) and gives them back after.
class Environment {
public:
    // Both old values are copied before either variable is changed, since setenv may invalidate
    // the text that getenv points to. An empty optional records that a variable was not set, which
    // differs from being set to "". The environment belongs to the whole process, so the object
    // must live until the call under test has returned.
    Environment(const std::string& home, const std::string& tmpdir) {
        for (const char* name : {"HOME", "TMPDIR"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
        set("HOME", home);
        set("TMPDIR", tmpdir);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }

private:
    static void set(const char* name, const std::string& value) {
        if (value.empty()) ::unsetenv(name);
        else ::setenv(name, value.c_str(), 1);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SaveTest, RescueCopyLandsInHomeThenTmpdirWhenTheDirectoryTakesNoFile) {
    fs::create_directory(dir / "home");
    fs::create_directory(dir / "tmp");
    write_file(dir / "file", {1});
    const std::string n251(251, 'n');
    const std::string home = (dir / "home").string(), tmp = (dir / "tmp").string();
    const std::string gone = (dir / "missing").string(), a_file = (dir / "file").string();
    // /tmp is shared, and a leftover from another run would push the copy on to .save1. The
    // process number keeps the expected name free.
    const std::string own = "keymix-rescue-" + std::to_string(::getpid()) + ".MAC";  // a name of this run in /tmp
    struct Case {
        const char* what;
        std::string file, home, tmpdir;
        std::string expected;  // "" when nothing can be written
    };
    // The directories are tried in the order file's own, HOME, TMPDIR, /tmp. A name too long for
    // the suffix loses its end: 250 characters and the 5 of ".save" make 255, so the extension and
    // one n are dropped.
    const Case cases[] = {
        {"beside the file", path.string(), home, tmp, path.string() + ".save"},
        {"no such directory: home", gone + "/PLAN.MAC", home, tmp, home + "/PLAN.MAC.save"},
        {"a file where the directory should be: home", a_file + "/PLAN.MAC", home, tmp, home + "/PLAN.MAC.save"},
        {"home unusable: TMPDIR", gone + "/PLAN.MAC", gone, tmp, tmp + "/PLAN.MAC.save"},
        {"no home: TMPDIR", gone + "/PLAN.MAC", "", tmp, tmp + "/PLAN.MAC.save"},
        {"TMPDIR unusable: /tmp", gone + "/" + own, gone, gone, "/tmp/" + own + ".save"},
        {"a 255-byte name is cut to fit", (dir / (n251 + ".MAC")).string(), home, tmp,
         (dir / std::string(250, 'n')).string() + ".save"},
        {"cut in home too", gone + "/" + n251 + ".MAC", home, tmp, home + "/" + std::string(250, 'n') + ".save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Environment env(c.home, c.tmpdir);
        const std::string got = save_rescue_copy(*ed, c.file);
        EXPECT_EQ(got, c.expected);
        if (!got.empty()) {
            EXPECT_TRUE(same_macro_file(read_file(got), changed));
            // Several cases expect the same name, such as PLAN.MAC.save in home. Without the
            // removal the next of them would get .save1.
            fs::remove(got);
        }
    }
}

// A directory that is really read-only: only for a user other than root, so
// the case runs in a child that gives up root where it can.
TEST_F(SaveTest, RescueCopyOfAnUnprivilegedUserLeavesAReadOnlyDirectoryForHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kNobody = 65534;
    fs::create_directory(dir / "home");
    fs::create_directory(dir / "tmp");
    // Only home is handed to the child's user; the file's directory stays root's with mode 0755,
    // which lets the child pass through it but not create anything there.
    ASSERT_EQ(::chown((dir / "home").c_str(), kNobody, kNobody), 0);
    ::chmod(dir.path().c_str(), 0755);  // the file's directory: root's, not writable to the child
    const Environment env((dir / "home").string(), (dir / "tmp").string());
    // The child reports through its exit code, because a failed expectation there would not reach
    // this process. The environment is set beforehand so that the child inherits it.
    const int code = testsupport::run_as_nobody([&] {
        const std::string got = save_rescue_copy(*ed, path.string());
        return got == (dir / "home" / "PLAN.MAC.save").string() ? 0 : 1;
    });
    if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot act as another user here";
    EXPECT_EQ(code, 0);
    // The file is read again here, after the child has ended, to show that the copy is complete on
    // disk and not merely named correctly.
    EXPECT_TRUE(same_macro_file(read_file(dir / "home" / "PLAN.MAC.save"), changed));
    EXPECT_FALSE(fs::exists(path.string() + ".save"));
}

}  // namespace
}  // namespace keymix::test
