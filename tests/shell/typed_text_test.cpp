// Typed text in the shell: a character that code page 437 cannot hold is
// refused aloud at every prompt and on the command line (the bell, a message
// until the next key, the keys typed ahead with it dropped), never left out of
// the text without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/headless.h"
#include "screen/prompts.h"
#include "support.h"

namespace cellbrg::test {
namespace {

// Root: <PARENT> (slot 0), SUB (1), A.TXT (2), B.TXT (3).
void small_tree(ScratchDir& d) {
    d.make("SUB/inside.txt", "inside");
    d.make("A.TXT", "alpha");
    d.make("B.TXT", "beta");
}

TEST(TypedText, ACharacterOutsideTheCodePageIsRefusedAtEveryPrompt) {
    struct Case {
        const char* where;
        std::string to_the_prompt;
        const char* after;  // the message line (or its end) once a key followed the refusal ("x")
    };
    const Case cases[] = {
        {"the command line", "Right \"ls \"", "ls x"},
        {"a default command line", "Down \"A\"", "Ax"},
        {"F2", "F2", ""},
        {"F3", "F3", "Name of Directory:  x"},
        {"F4", "Down F4", "New Name:  x"},
        {"F6", "Down F6", "New Name:  A.TXTx"},
        {"Yes/No", "Down F5", "/A.TXT (Yes/No) ?"},
        {"Yes/No/All", "Down F7 F5", "/A.TXT (Yes/No/All) ?"},
        {"--new name", "Down F7 F4 Y", "Copying A.TXT--new name: x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ScratchDir d;
        small_tree(d);
        // 新 is refused; the ".txt" typed ahead with it goes too.
        run_shell(d.path(), c.to_the_prompt + " \"新.txt\"");
        EXPECT_EQ(platform::headless::bell_count(), 1);
        EXPECT_EQ(message_line(), screen::kUnheldMessage);

        // The next key takes the message away and acts as ever.
        run_shell(d.path(), c.to_the_prompt + " \"新.txt\" Wait-1 \"x\"");
        const std::string m = message_line();
        EXPECT_EQ(m.substr(m.size() - std::min(m.size(), std::string(c.after).size())), c.after) << m;
        EXPECT_EQ(read_file(d / "A.TXT"), "alpha");
        EXPECT_FALSE(fs::exists(d / ".txt"));
        EXPECT_FALSE(fs::exists(d / "x"));
    }
}

// What the refused character would have become never runs: renaming to
// "新.txt" renames nothing, and a command with it is not run without it.
TEST(TypedText, TheTextWithoutTheCharacterIsNeverUsed) {
    ScratchDir d;
    small_tree(d);
    d.make(".txt", "hidden");
    run_shell(d.path(), "Down F6 Ctrl-Home \"新.txt\" Enter");
    EXPECT_EQ(read_file(d / "A.TXT"), "alpha");
    EXPECT_EQ(read_file(d / ".txt"), "hidden");
    run_shell(d.path(), "Right \"rm 日本語.txt\" Enter");
    EXPECT_EQ(read_file(d / ".txt"), "hidden");
    EXPECT_EQ(session().panel.command_line, "rm ");
    EXPECT_EQ(platform::headless::bell_count(), 1);
}

}  // namespace
}  // namespace cellbrg::test
