// End to end: keyecho runs in a real terminal under tmux; keys sent with
// tmux send-keys must arrive as the right keystroke words, and the pane must
// show the box drawing characters in their colours. Skipped without tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal.h"
#include "tests/support/tmux.h"

namespace {

// One row of the key table. The test sends the rows in order and compares line i of the log with
// row i, so a row must stand for a key that logs exactly one line.
struct KeyCase {
    const char* tmux_key;  // as send-keys names it (-l for literal text)
    bool literal;
    // The second part matters as much as the first: F12 and M-F7 both give 6E00, and only 00
    // against 08 tells them apart. In the table S- rows carry 02, C- rows 04 and M- rows 08.
    const char* word;  // "WORD SHIFT" as keyecho logs it
};

// clang-format off
const KeyCase kKeys[] = {
    {"F1", false, "3B00 00"},      {"F2", false, "3C00 00"},      {"F5", false, "3F00 00"},
    {"F7", false, "4100 00"},      {"F10", false, "4400 00"},     {"S-F7", false, "5A00 02"},
    {"M-F7", false, "6E00 08"},    {"F12", false, "6E00 00"},     {"Up", false, "4800 00"},
    {"Down", false, "5000 00"},    {"Left", false, "4B00 00"},    {"Right", false, "4D00 00"},
    {"Home", false, "4700 00"},    {"End", false, "4F00 00"},     {"PPage", false, "4900 00"},
    {"NPage", false, "5100 00"},   {"IC", false, "5200 00"},      {"DC", false, "5300 00"},
    {"C-Left", false, "7300 04"},  {"C-Right", false, "7400 04"}, {"C-Home", false, "7700 04"},
    {"C-End", false, "7500 04"},   {"C-PPage", false, "8400 04"}, {"C-NPage", false, "7600 04"},
    {"KP+", false, "4E2B 00"},     {"KP-", false, "4A2D 00"},     {"S-Up", false, "4838 02"},
    {"S-Left", false, "4B34 02"},  {"S-Home", false, "4737 02"},  {"S-DC", false, "532E 02"},
    {"Escape", false, "011B 00"},  {"Enter", false, "1C0D 00"},   {"Tab", false, "0F09 00"},
    {"BTab", false, "0F00 02"},    {"BSpace", false, "0E08 00"},  {"M-m", false, "3200 08"},
    {"M-1", false, "7800 08"},     {"C-a", false, "1E01 04"},     {"C-s", false, "1F13 04"},
    {"C-c", false, "2E03 04"},     {"a", true, "1E61 00"},        {"Z", true, "2C5A 02"},
    {"/", true, "352F 00"},        {"\xC3\xA9", true, "0082 00"}, {"\xE2\x94\x80", true, "00C4 00"},
};
// clang-format on

class TmuxSession {
protected:
    // Runs keyecho in a new tmux server; the shell around it records the
    // terminal settings before and after, and the exit status.
    // With `job_control` the pane runs an interactive bash, and keyecho is
    // started from it as a job of its own (so that it can really be stopped).
    bool start_session(const std::string& term, const std::string& env, bool job_control = false) {
        // A false return makes SetUp skip the test, so a machine without the tools reports a skip
        // and not a failure.
        if (!testsupport::TmuxSession::available(term)) return false;
        if (job_control && std::system("bash --version >/dev/null 2>&1") != 0) return false;
        // The process id keeps test programs running at the same time apart, and the suffixes keep
        // the variants apart: process 4711 with NO_COLOR gets "4711-xterm-256color-env". Tests in
        // one process can still share a tag.
        std::string tag = std::to_string(getpid()) + "-" + term + (env.empty() ? "" : "-env") +
                          (job_control ? "-job" : "");
        session_ = std::make_unique<testsupport::TmuxSession>(tag);
        log_ = ::testing::TempDir() + "keyecho-" + tag + ".log";
        // Files of an earlier test with the same tag must go first. An old .rc would make
        // wait_exit() return the old status at once.
        for (const char* ext : {"", ".rc", ".pid", ".before", ".after"}) std::remove((log_ + ext).c_str());
        std::string program = std::string(CELLBRG_BINARY_DIR) + "/tests/platform/keyecho";
        // The order in this command line matters. $? is saved before the second stty overwrites
        // it, and .rc is written last, so once wait_exit() sees it the .after file is complete.
        std::string inner = "stty -g > " + log_ + ".before; env TERM=" + term +
                            " LANG=C.UTF-8 LC_ALL= CELLBRG_TEST_IDLE=idle " + env + " " + program + " " + log_ +
                            "; rc=$?; stty -g > " + log_ + ".after; echo $rc > " + log_ + ".rc";
        if (job_control) {
            // A process group with no parent in the same session but another group is orphaned,
            // and the default stop of SIGTSTP does not work there. Under an interactive bash the
            // job has such a parent. The parentheses make the whole list one job.
            if (!session_->start("env PS1=$ bash --norc --noprofile -i")) return false;
            session_->send_literal("(" + inner + ")");
            session_->send("Enter");
        } else if (!session_->start(inner)) {
            return false;
        }
        return true;
    }
    // Also runs after a skipped SetUp, when session_ is still null; reset() does nothing then. The
    // results of remove() are ignored because a test need not have produced every file.
    void end_session() {
        session_.reset();
        for (const char* ext : {"", ".rc", ".pid", ".before", ".after"}) std::remove((log_ + ext).c_str());
    }
    std::string tmux(const std::string& args) { return session_ ? session_->tmux(args) : std::string(); }
    // The single quotes keep the shell from touching the #{...} in the format. Line ends are
    // trimmed so that callers can compare the bare value.
    std::string display(const char* format) {
        std::string s = tmux(std::string("display-message -p -t t '") + format + "'");
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    // keyecho announces its waits in the pane title, as "idle 12"; the number starts after the
    // five characters of "idle ". Any other title counts as 0, so wait_idle(0) also covers the
    // time before the program has started.
    long idle_count() {
        std::string t = display("#{pane_title}");
        if (t.rfind("idle ", 0) != 0) return 0;
        return std::atol(t.c_str() + 5);
    }
    // Waits until the program has announced more idle waits than `after`.
    bool wait_idle(long after) {
        // 1000 tries with 10 ms between them give at least ten seconds, and the loop returns as
        // soon as the count has risen.
        for (int i = 0; i < 1000; ++i) {
            if (idle_count() > after) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A file that cannot be opened reads as "", which lets wait_exit() poll for a file that does
    // not exist yet.
    static std::string read_file(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Waits for keyecho's exit status ("" when it did not end).
    std::string wait_exit() {
        for (int i = 0; i < 1000; ++i) {
            std::string rc = read_file(log_ + ".rc");
            // The newline from echo comes last, so its presence shows that the whole number was
            // written. "134\n" becomes "134".
            if (!rc.empty() && rc.back() == '\n') return rc.substr(0, rc.size() - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    // The terminal settings were given back exactly as they were.
    void expect_settings_restored() {
        // Without this check two missing files would both read as "" and compare equal.
        std::string before = read_file(log_ + ".before");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(read_file(log_ + ".after"), before);
    }
    std::unique_ptr<testsupport::TmuxSession> session_;
    // The path of the key log itself; the side files add .rc, .pid, .before and .after to it.
    std::string log_;
};

// The parameter is the TERM value. TmuxSession has no gtest base of its own, so it can be joined
// with either TestWithParam or the plain Test.
class Tmux : public TmuxSession, public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!start_session(GetParam(), "")) GTEST_SKIP() << "tmux or the terminal's terminfo entry is missing";
    }
    void TearDown() override { end_session(); }
};

class TmuxLinux : public TmuxSession, public ::testing::Test {
protected:
    void SetUp() override {
        if (!start_session("linux", "")) GTEST_SKIP() << "tmux or the terminal's terminfo entry is missing";
    }
    void TearDown() override { end_session(); }
};

// The third argument turns job control on, which the stop and continue test needs.
class TmuxJob : public TmuxSession, public ::testing::Test {
protected:
    void SetUp() override {
        if (!start_session("xterm-256color", "", true)) GTEST_SKIP() << "tmux, bash or the terminfo entry is missing";
    }
    void TearDown() override { end_session(); }
};

// NO_COLOR=1 goes into the env command in front of the program, so only keyecho and what it starts
// see it.
class TmuxMono : public TmuxSession, public ::testing::Test {
protected:
    void SetUp() override {
        if (!start_session("xterm-256color", "NO_COLOR=1"))
            GTEST_SKIP() << "tmux or the terminal's terminfo entry is missing";
    }
    void TearDown() override { end_session(); }
};

TEST_P(Tmux, KeysArriveAsWordsAndTheBoxShowsInColour) {
    ASSERT_TRUE(wait_idle(0)) << "keyecho did not start: " << tmux("capture-pane -p -t t");
    std::vector<std::string> expected;
    for (const KeyCase& k : kKeys) {
        // The count is taken before the key is sent. Read afterwards, it could already include the
        // answer, and the wait would then run out.
        long before = idle_count();
        // Row F1 becomes send-keys -t t 'F1' and row a becomes send-keys -t t -l 'a'. A single
        // quote in the table would end the quoting early.
        tmux(std::string("send-keys -t t ") + (k.literal ? "-l '" : "'") + k.tmux_key + "'");
        ASSERT_TRUE(wait_idle(before)) << "no answer to " << k.tmux_key;
        expected.push_back(k.word);
    }
    // -e keeps the colour sequences and -N the trailing spaces; the captures without them are for
    // comparing plain text.
    std::string screen = tmux("capture-pane -p -e -N -t t");
    EXPECT_NE(screen.find("\u2554\u2550\u2550"), std::string::npos) << screen;  // double-line box
    EXPECT_NE(screen.find("\u2551"), std::string::npos);
    EXPECT_NE(screen.find("\u250C\u2500\u2510\u2502\u2514\u2518"), std::string::npos);  // single lines
    // These sequences are the ones tmux writes in its capture: foreground first, then background,
    // then the text they colour.
    EXPECT_NE(screen.find("\x1b[97m\x1b[44m"), std::string::npos) << "bright white on blue";
    EXPECT_NE(screen.find("\x1b[93m\x1b[41m KEYECHO "), std::string::npos) << "yellow on red";
    EXPECT_NE(screen.find("\x1b[30m\x1b[47m\u250C"), std::string::npos) << "black on grey";
    EXPECT_NE(screen.find("colour"), std::string::npos);
    // The last cell shows, and the page did not scroll.
    std::string plain = tmux("capture-pane -p -t t");
    // The corner character takes three bytes in UTF-8 and the newline one, hence size minus 4.
    EXPECT_EQ(plain.rfind("\u2518\n"), plain.size() - 4);
    EXPECT_EQ(plain.find("\u2554"), 0u);
    // The words shown on the page, the last key's last.
    EXPECT_NE(screen.find("00C4 00"), std::string::npos);
    // Both words come from the last two rows of kKeys, the two characters outside ASCII. Their
    // high byte is 00 and the low byte is the code page 437 character.
    EXPECT_NE(screen.find("0082 00"), std::string::npos);

    // A smaller window shows the notice; the old size repaints the page.
    long before = idle_count();
    // 60 x 20 is too small in both directions. A resize is answered by a new idle wait just as a
    // key is, so the same wait works here.
    tmux("resize-window -t t -x 60 -y 20");
    ASSERT_TRUE(wait_idle(before));
    EXPECT_NE(tmux("capture-pane -p -t t").find("The screen needs 80 x 25 cells."), std::string::npos);
    before = idle_count();
    tmux("resize-window -t t -x 80 -y 25");
    ASSERT_TRUE(wait_idle(before));
    std::string again = tmux("capture-pane -p -t t");
    EXPECT_EQ(again.find("The screen needs"), std::string::npos);
    EXPECT_NE(again.find("KEYECHO"), std::string::npos);

    // C-x ends keyecho and is not in `expected`, so the size check below also shows that it leaves
    // no line in the log.
    tmux("send-keys -t t C-x");
    EXPECT_EQ(wait_exit(), "0");
    std::ifstream in(log_);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) got.push_back(line);
    // This has to stop the test on a mismatch, because the loop indexes `expected` and kKeys by
    // the lines read.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << kKeys[i].tmux_key;
    // The terminal was given back: the alternate screen is left, so the box is gone.
    EXPECT_EQ(tmux("capture-pane -p -t t").find("KEYECHO"), std::string::npos);
    expect_settings_restored();
}

// C-e makes keyecho leave its page, run a command and pause. The second idle wait is the one of
// that pause, so the capture after it shows the command's output and the prompt together.
TEST_P(Tmux, SuspendRunsACommandOnTheTerminalsOwnScreen) {
    ASSERT_TRUE(wait_idle(0));
    long before = idle_count();
    tmux("send-keys -t t C-e");
    ASSERT_TRUE(wait_idle(before));
    std::string shown = tmux("capture-pane -p -t t");
    EXPECT_NE(shown.find("hello-from-command"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Press any key to continue."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("KEYECHO"), std::string::npos);
    before = idle_count();
    tmux("send-keys -t t Up");  // one key ends the pause, and is not echoed
    ASSERT_TRUE(wait_idle(before));
    EXPECT_NE(tmux("capture-pane -p -t t").find("KEYECHO"), std::string::npos);
    before = idle_count();
    tmux("send-keys -t t F1");
    ASSERT_TRUE(wait_idle(before));
    tmux("send-keys -t t C-x");
    EXPECT_EQ(wait_exit(), "0");
    // Only F1 is logged. Had the Up that ended the pause been passed on, "4800 00" would stand
    // before it.
    EXPECT_EQ(read_file(log_), "3B00 00\n");
    expect_settings_restored();
}

TEST_P(Tmux, AFatalErrorStillRestoresTheTerminal) {
    ASSERT_TRUE(wait_idle(0));
    tmux("send-keys -t t C-k");
    // The shell reports a death by signal as 128 plus its number, and SIGABRT is 6.
    EXPECT_EQ(wait_exit(), "134");  // SIGABRT
    EXPECT_EQ(tmux("capture-pane -p -t t").find("KEYECHO"), std::string::npos);
    expect_settings_restored();
}

// Stopped from outside (SIGTSTP), keyecho gives the terminal back; continued,
// it takes it again and repaints.
TEST_F(TmuxJob, StopAndContinueGiveTheTerminalBackAndRepaint) {
    ASSERT_TRUE(wait_idle(0));
    // The pid file is read once, without polling, so keyecho must have written it by its first
    // idle wait.
    std::string pid = read_file(log_ + ".pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    // With an empty pid the kill command below would have no target.
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -TSTP " + pid).c_str()), 0);
    bool left = false;
    // A stopped program cannot announce an idle wait, so the screen itself is polled, for at least
    // five seconds.
    for (int i = 0; i < 500 && !left; ++i) {
        left = tmux("capture-pane -p -t t").find("KEYECHO") == std::string::npos;
        if (!left) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(left) << "the page stayed while stopped";
    // Read while keyecho is stopped, so a higher count can only come from after the continue.
    long before = idle_count();
    ASSERT_EQ(std::system(("kill -CONT " + pid).c_str()), 0);
    ASSERT_TRUE(wait_idle(before));
    EXPECT_NE(tmux("capture-pane -p -t t").find("KEYECHO"), std::string::npos);
    before = idle_count();
    tmux("send-keys -t t F2");
    ASSERT_TRUE(wait_idle(before));
    tmux("send-keys -t t C-x");
    EXPECT_EQ(wait_exit(), "0");
    EXPECT_EQ(read_file(log_), "3C00 00\n");
    expect_settings_restored();
}

// The Linux console has 8 colours: bright foregrounds are bold.
TEST_F(TmuxLinux, EightColoursShowBrightAsBold) {
    ASSERT_TRUE(wait_idle(0));
    std::string screen = tmux("capture-pane -p -e -N -t t");
    EXPECT_NE(screen.find("\u2554\u2550"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\x1b[97m"), std::string::npos) << "no bright colours";
    std::size_t box = screen.find("\u2554");
    ASSERT_NE(box, std::string::npos);
    // All that precedes the first corner is what sets its look, so the attributes are searched for
    // there only.
    std::string before_box = screen.substr(0, box);
    EXPECT_NE(before_box.find("1m"), std::string::npos) << "1Fh is bold white";
    EXPECT_NE(before_box.find("44m"), std::string::npos) << "on blue";
    // Both keys go out in one call with no wait between them; F7 must still be logged before C-x
    // ends the program.
    tmux("send-keys -t t F7 C-x");
    EXPECT_EQ(wait_exit(), "0");
    EXPECT_EQ(read_file(log_), "4100 00\n");
    expect_settings_restored();
}

TEST_F(TmuxMono, MonochromeUsesReverseAndBold) {
    ASSERT_TRUE(wait_idle(0));
    std::string screen = tmux("capture-pane -p -e -N -t t");
    EXPECT_NE(screen.find("monochrome"), std::string::npos) << screen;
    // The attributes in force between " KEYECHO " and the single-line box (70h).
    std::size_t name = screen.find("KEYECHO");
    std::size_t box = screen.find("\u250C");
    // The order is checked too: if the box came first, box - name would wrap round to a huge
    // length.
    ASSERT_TRUE(name != std::string::npos && box != std::string::npos && name < box);
    EXPECT_NE(screen.substr(name, box - name).find("7m"), std::string::npos) << "70h is reverse video";
    // Position 0 means that bold is the only thing set before the corner.
    EXPECT_EQ(screen.find("\x1b[1m\u2554"), 0u) << "1Fh is bold";
    EXPECT_EQ(screen.find("\x1b[44m"), std::string::npos) << "no colours";
    tmux("send-keys -t t C-x");
    EXPECT_EQ(wait_exit(), "0");
}

TEST_P(Tmux, SigtermEndsTheProgramWithTheTerminalRestored) {
    ASSERT_TRUE(wait_idle(0));
    std::string pid = read_file(log_ + ".pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    // Status 0, and not 143 (128 + 15), shows that keyecho catches the signal and ends in its
    // normal way.
    EXPECT_EQ(wait_exit(), "0");
    EXPECT_EQ(tmux("capture-pane -p -t t").find("KEYECHO"), std::string::npos);
    expect_settings_restored();
}

// gtest allows only letters, digits and underscores in these names, so xterm-256color becomes
// xterm_256color.
INSTANTIATE_TEST_SUITE_P(Terminals, Tmux, ::testing::Values("xterm-256color", "tmux-256color"), [](const auto& info) {
    std::string n = info.param;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

}  // namespace
