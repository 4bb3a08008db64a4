// The Esc time on a real terminal (a pseudo-terminal): Esc followed by a
// letter within it is Alt with the letter; Esc, a pause longer than it while
// the program waits for a key, then the letter, are two keys.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "tests/support/pseudo_terminal.h"

namespace {

// Every read has a deadline: a broken Esc split (a key lost or joined to the
// next) fails at once instead of leaving the test waiting for a key that
// never comes.
constexpr int kDeadlineMs = 3000;

platform::Key read_within_deadline() {
    bool timed_out = false;
    const platform::Key k = platform::read_key_timeout(kDeadlineMs, timed_out);
    EXPECT_FALSE(timed_out) << "no key within " << kDeadlineMs << " ms";
    return k;
}

TEST(EscTime, EscThenAPauseThenALetterAreTwoKeys) {
    testsupport::PseudoTerminal pty;
    if (!pty.start_platform()) GTEST_SKIP() << "no pseudo-terminal or no terminfo entry for xterm-256color";

    ASSERT_TRUE(pty.send("\x1bm"));
    EXPECT_EQ(read_within_deadline().word, 0x3200);  // Alt M

    // The letter comes ten Esc times (25 ms each) after the Esc, while the
    // program is already waiting.
    ASSERT_TRUE(pty.send("\x1b"));
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        pty.send("m");
    });
    const platform::Key esc = read_within_deadline();
    const platform::Key letter = read_within_deadline();
    late.join();
    EXPECT_EQ(esc.word, 0x011B);
    EXPECT_EQ(letter.word, 0x326D);
}

}  // namespace
