// Start-up from the command tail, saving through the exit dialog, and every
// way of ending with its exit code and message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "macro_editor/edit_buffer.h"
#include "platform/headless.h"
#include "support.h"

namespace keymix::test {
namespace {

namespace fs = std::filesystem;

// A dot marks an extension when it follows other characters of the last path component. The dots
// in ../PLAN and /home/j.doe/plan belong to directories and .plan begins with its dot, so these
// still get .MAC, while PLAN. ends in an empty extension and stays as it is.
TEST(StartUp, FileNameFromTheCommandTail) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {" PLAN", "PLAN.MAC"},          {" PLAN.", "PLAN."},
        {" ../PLAN", "../PLAN.MAC"},    {" ./plan", "./plan.MAC"},
        {" plan.v2.mac", "plan.v2.mac"}, {" /home/j.doe/plan", "/home/j.doe/plan.MAC"},
        {" my plan", "my plan.MAC"},    {" .plan", ".plan.MAC"},
        {"XPLAN", "XPLAN"},             // a first character above "0" is kept, no extension added
    };
    // clang-format on
    for (const auto& [tail, name] : cases) EXPECT_EQ(file_name_from_tail(tail), name) << tail;
    // One character is too short for a name and a lone blank holds none. Both give nullopt here;
    // keymix_main tells them apart in its message, as the next test shows.
    EXPECT_EQ(file_name_from_tail(" a"), std::nullopt);
    EXPECT_EQ(file_name_from_tail(" "), std::nullopt);
    // The tail begins with a blank even without arguments, and arguments are joined by single
    // blanks, so an unquoted my plan names one file, "my plan.MAC".
    EXPECT_EQ(command_tail({}), " ");
    EXPECT_EQ(command_tail({"my", "plan"}), " my plan");
    const std::string long_name(200, 'n');
    EXPECT_EQ(file_name_from_tail(command_tail({long_name})), long_name + ".MAC");  // never cut at 80
}

TEST(StartUp, RefusalsPrintTheirMessageAndExitWith1) {
    ScratchDir dir;
    // The signature is right, but the next word is 0x0001 instead of the zero that ends the list,
    // and the file stops before the length such a record needs.
    write_file(dir / "BAD.MAC", {'m', 'm', 1, 0});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // A lone -- counts as no name at all. A path ending in /. is taken as the name ".", whose
    // leading dot is no extension, so the file looked for is "..MAC".
    const Case cases[] = {
        {{}, "keymix: needs the name of a macro file in the command line\nusage: keymix FILE\n"},
        {{"--"}, "keymix: needs the name of a macro file in the command line\nusage: keymix FILE\n"},
        {{"a"}, "keymix: a: a macro file name needs at least two characters\n"},
        {{(dir / "NONE").string()}, "keymix: " + (dir / "NONE.MAC").string() + ": file not found\n"},
        {{(dir / "BAD").string()}, "keymix: " + (dir / "BAD.MAC").string() + ": Not a valid macro file.\n"},
        {{dir.path().string() + "/."}, "keymix: " + dir.path().string() + "/..MAC: file not found\n"},
        {{"--", "-x"}, "keymix: -x.MAC: file not found\n"},  // after -- a name may begin with -
    };
    // GoogleTest allows one stderr capture at a time, so each round takes its text back before the
    // next begins. The text is compared whole: an extra line would fail the test too.
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(keymix_main(c.args), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(keymix_main({"--version"}), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("keymix"), std::string::npos);
}

TEST(StartUp, LowerCaseExtensionIsTriedWhenTheAddedOneIsMissing) {
    ScratchDir dir;
    const std::string d = dir.path().string() + "/";
    // One zero byte makes a file that exists but is no macro file. The lookup cases need no more
    // than the names, and the last check relies on the refusal.
    for (const char* f : {"plan.mac", "BOTH.MAC", "both.mac", "only.MAC.mac"}) write_file(dir / f, {0});
    const std::pair<std::string, std::string> cases[] = {
        {" " + d + "plan", d + "plan.mac"},      // only plan.mac exists
        {" " + d + "BOTH", d + "BOTH.MAC"},      // .MAC first
        {" " + d + "none", d + "none.MAC"},      // neither: the message names nothing else
        {" " + d + "plan.MAC", d + "plan.MAC"},  // an extension given is kept
        {" " + d + "only.MAC", d + "only.MAC"},
    };
    // only.MAC comes back unchanged although only.MAC.mac exists: the lower-case fallback belongs
    // to an extension the program added itself, not to one the user gave.
    for (const auto& [tail, name] : cases) EXPECT_EQ(macro_file_to_open(tail), name) << tail;
    EXPECT_EQ(macro_file_to_open(" a"), std::nullopt);
    // The program opens it: plan.mac is found (and refused for what it holds).
    ::testing::internal::CaptureStderr();
    // The message names plan.mac, not plan.MAC, which shows that keymix_main opens the name the
    // fallback chose.
    EXPECT_EQ(keymix_main({d + "plan"}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "keymix: " + d + "plan.mac: Not a valid macro file.\n");
}

TEST(StartUp, OptionsHelpAndUsageErrors) {
    for (const char* help : {"-h", "--help"}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(keymix_main({help}), 0) << help;
        const std::string out = ::testing::internal::GetCapturedStdout();
        // rfind with position 0 can match at the start alone, so this asks whether the text begins
        // with the usage line.
        EXPECT_EQ(out.rfind("usage: keymix FILE\n", 0), 0u) << help;
        EXPECT_NE(out.find("F12"), std::string::npos) << "the second way out of Type mode";
        EXPECT_NE(out.find(".save"), std::string::npos) << "the rescue copies";
    }
    // Options count wherever they stand before "--", as in cellbrg: the
    // first of --help and --version wins, an unknown option before it is a
    // usage error.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out_starts;  // on standard output, or on standard error for a usage error
    };
    // The order of the arguments decides: in PLAN -x --help the unknown option comes first and
    // gives 2, whereas --help followed by --version prints the usage and gives 0.
    const Case cases[] = {
        {{"-x"}, 2, "keymix: unknown option -x\nusage: keymix FILE\n"},
        {{"--bogus"}, 2, "keymix: unknown option --bogus\n"},
        {{"-"}, 2, "keymix: unknown option -\n"},
        {{"PLAN", "-x", "--help"}, 2, "keymix: unknown option -x\n"},
        {{"PLAN", "-h"}, 0, "usage: keymix FILE\n"},
        {{"--help", "extra"}, 0, "usage: keymix FILE\n"},
        {{"--version", "extra"}, 0, "keymix 1"},
        {{"--help", "--version"}, 0, "usage: keymix FILE\n"},
    };
    // Both streams are captured, though one is compared, so that a failure can show where the text
    // went instead.
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(keymix_main(c.args), c.status) << c.args[0];
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ((c.status == 2 ? err : out).rfind(c.out_starts, 0), 0u) << c.args[0] << ": " << out << err;
    }
}

// 0x3200 is Alt M and 0x1F00 is Alt S. "Go" has an even length, so the file holds it as "Go ";
// "Two" is odd already and is stored unpadded.
const std::vector<Macro> kMacros = {{0x3200, "Go", text_keys("ab")}, {0x1F00, "Two", text_keys("c")}};

TEST(Ending, SaveThroughTheExitDialog) {
    Session s(kMacros);
    const auto before = read_file(s.file());
    // Alt-F7 has to come before Esc: in Type mode Esc would be inserted into the macro instead of
    // opening the exit dialog.
    EXPECT_EQ(s.keys_until_stop("F7 x Alt-F7 Esc Y"), Stop::Saved);
    const Ending end = finish_editor(s.ed());
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.message, "");
    EXPECT_TRUE(same_macro_file(read_file(s.dir() / "TEST.BAK"), before));
    auto expected = kMacros;
    expected[0].keys = {0x2D78, 0x61, 0x62};  // x as typed on its key
    // The editor reads the padded description from the file and writes it back with its blank.
    expected[0].description = "Go ";
    EXPECT_TRUE(same_macro_file(read_file(s.file()), macro_file(expected)));
}

TEST(Ending, FailedSaveKeepsFileAndEditsAndCanBeRetried) {
    Session s(kMacros);
    const auto before = read_file(s.file());
    // The two bytes resemble no macro file, so finding the original in TEST.BAK at the end proves
    // that the retry replaced them.
    write_file(s.dir() / "TEST.BAK", {1, 2});
    ::chmod((s.dir() / "TEST.BAK").c_str(), 0444);
    s.keys("Del F10 y");
    EXPECT_EQ(s.ed().stop, Stop::None);
    // The message is 33 characters long and starts at column 33, over the "Now editing:" label and
    // the first part of the header field.
    EXPECT_EQ(s.row(6).substr(33, 33), "Strange delete error on old file!");
    EXPECT_EQ(platform::headless::bell_count(), 1);
    EXPECT_TRUE(same_macro_file(read_file(s.file()), before));
    EXPECT_EQ(current_names(s.ed()), "b");
    ::chmod((s.dir() / "TEST.BAK").c_str(), 0644);
    // The same session saves once the backup is writable again. The backup must then hold the file
    // as it was before the edit, not the result of the failed attempt.
    EXPECT_EQ(s.keys_until_stop("F10 y"), Stop::Saved);
    EXPECT_TRUE(same_macro_file(read_file(s.dir() / "TEST.BAK"), before));
    EXPECT_EQ(buffer_macros(s.ed())[0].keys, text_keys("b"));
}

TEST(Ending, InputGoneWithUnsavedChangesWritesARescueCopy) {
    Session s(kMacros);
    const auto before = read_file(s.file());
    // The script ends after Del with no exit dialog answered, which the editor sees as its input
    // being gone while the buffer differs from the file.
    EXPECT_EQ(s.keys_until_stop("Del"), Stop::InputGone);
    const Ending end = finish_editor(s.ed());
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(end.message, "Unsaved changes written to " + s.file().string() + ".save");
    EXPECT_TRUE(same_macro_file(read_file(s.file()), before));
    auto* ed = new Editor;
    // Loading the copy into a second editor shows that it is a well-formed macro file, not merely
    // that something was written.
    EXPECT_EQ(load_macro_file(*ed, s.file().string() + ".save"), LoadError::None);
    delete ed;
}

TEST(Ending, InputGoneWithoutChangesIsAQuit) {
    Session s(kMacros);
    // Moving the cursor, paging and opening help leave the keystrokes as they were, so none of
    // them may count as a change that calls for a rescue copy.
    EXPECT_EQ(s.keys_until_stop("Right KP+ F1 Esc"), Stop::InputGone);
    const Ending end = finish_editor(s.ed());
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_FALSE(fs::exists(s.file().string() + ".save"));
}

TEST(Ending, CorruptRecordEndsWithoutSaving) {
    Session s(kMacros);
    // Damage the second record's length behind the loader's back.
    const int second_length = s.ed().macro_end + 4;
    // macro_end is the zero word closing the first record; the next key lies 2 bytes on and its
    // length 4. The true length is 2 + 1 + 3 + 2 = 8, so 0x0100 puts the end of the record 248
    // bytes too far.
    set_word(s.ed(), second_length, 0x0100);
    // Del makes an unsaved change first, so the missing .save file below shows that a corrupt
    // buffer is not rescued. KP+ then pages onto the damaged record.
    EXPECT_EQ(s.keys_until_stop("Del KP+"), Stop::Corrupt);
    const Ending end = finish_editor(s.ed());
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(end.message, "Macro file corrupt!!\a");
    EXPECT_FALSE(fs::exists(s.file().string() + ".save"));
    EXPECT_EQ(platform::headless::attr_at(12, 12), 0x07);
}

}  // namespace
}  // namespace keymix::test
