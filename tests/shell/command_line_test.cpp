// Running commands: the built-in cd forms, the interpreter and its
// arguments, the signals while a command runs, and a vanished directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/directories.h"
#include "shell/command_line.h"
#include "shell/session.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using shell::CdRequest;
using Kind = shell::CdRequest::Kind;

// The expected dir is compared in every row, so the rows for Home, Previous and None also require
// that the parser leaves the directory empty.
struct CdCase {
    const char* line;
    Kind kind;
    const char* dir;
};

// Kind::None marks a line that is not taken as a built-in cd: more than one word after the
// options, an unknown option, or something the interpreter would have to expand, such as $HOME or
// *. Quotes and backslashes are resolved here, and inside double quotes a backslash goes only
// where it escapes something: "a\"b\\c\d" gives a"b\c\d, with the one before d kept.
const CdCase kCdCases[] = {
    {"cd", Kind::Home, ""},
    {"  cd  ", Kind::Home, ""},
    {"cd -", Kind::Previous, ""},
    {"cd sub", Kind::Dir, "sub"},
    {"cd ..", Kind::Dir, ".."},
    {"cd /tmp/a-b_c.d", Kind::Dir, "/tmp/a-b_c.d"},
    {"cd 'my dir'", Kind::Dir, "my dir"},
    {"cd \"my dir\"", Kind::Dir, "my dir"},
    {"cd ~", Kind::Dir, "/home/u"},
    {"cd ~/src", Kind::Dir, "/home/u/src"},
    {"cd ~other", Kind::None, ""},
    {"cd a b", Kind::None, ""},
    {"cd x && make", Kind::None, ""},
    {"cd $HOME", Kind::None, ""},
    {"cd \"$HOME\"", Kind::None, ""},
    {"cd *", Kind::None, ""},
    {"cd a;ls", Kind::None, ""},
    {"cd -P /", Kind::Dir, "/"},
    {"cd -L -P sub", Kind::Dir, "sub"},
    {"cd -P", Kind::Home, ""},
    {"cd -Px", Kind::None, ""},
    {"cdrom", Kind::None, ""},
    {"echo cd", Kind::None, ""},
    {"cd 'a'b'", Kind::None, ""},
    {"cd dir\\ with\\ space", Kind::Dir, "dir with space"},
    {"cd it\\'s", Kind::Dir, "it's"},
    {"cd 'it'\\''s'", Kind::Dir, "it's"},
    {"cd \"a\\\"b\\\\c\\d\"", Kind::Dir, "a\"b\\c\\d"},
    {"cd ~/my\\ dir", Kind::Dir, "/home/u/my dir"},
    {"cd '~'", Kind::Dir, "~"},
    {"cd a#b", Kind::Dir, "a#b"},
    {"cd #a", Kind::None, ""},
    {"cd a\\", Kind::None, ""},
    {"cd ''", Kind::None, ""},
    {"cd \"a$b\"", Kind::None, ""},
};

// The home directory is passed in as an argument, so "cd ~/src" must give /home/u/src whatever
// HOME holds where the tests run.
TEST(BuiltinCd, Forms) {
    for (const auto& c : kCdCases) {
        const CdRequest r = shell::parse_cd(c.line, "/home/u");
        EXPECT_EQ(r.kind, c.kind) << c.line;
        EXPECT_EQ(r.dir, c.dir) << c.line;
    }
}

// A fresh scratch directory, the current one for its lifetime.
class ScratchDir {
public:
    const fs::path& path() const { return dir_.path(); }

private:
    // The order of these two members matters: here_ is built from dir_.path(), and as members are
    // destroyed in reverse, it is gone before the directory it refers to.
    testsupport::ScratchDir dir_{"cellbrg-cmd"};
    testsupport::InDirectory here_{dir_.path()};
};

// The tests on this fixture overwrite COMSPEC and SHELL, so both are recorded before each test and
// put back after it, even when an assertion ends the test early.
class Interpreter : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"COMSPEC", "SHELL"}) {
            const char* s = std::getenv(v);
            // The value is copied into a string because a later setenv may invalidate the pointer
            // getenv returned. An unset variable is kept as nullopt, which TearDown must tell
            // apart from one set to nothing.
            saved_.emplace_back(v, s ? std::optional<std::string>(s) : std::nullopt);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(Interpreter, ComspecThenShellThenBinSh) {
    ScratchDir d;
    std::ofstream("rec") << "#!/bin/sh\nprintf '<%s>' \"$0\" \"$@\" > args.txt\n";
    fs::permissions("rec", fs::perms::owner_all);
    const std::string rec = (d.path() / "rec").string();
    setenv("COMSPEC", rec.c_str(), 1);
    setenv("SHELL", "/nonexistent", 1);
    EXPECT_EQ(shell::interpreter(), rec);
    ASSERT_TRUE(shell::run_interpreter("ls 'my file' > x"));
    // The whole line must arrive as one argument, with its quotes and its > untouched. The "--"
    // after -c is what keeps a line beginning with a dash from being read as an option.
    EXPECT_EQ(testsupport::read_text("args.txt"), "<" + rec + "><-c><--><ls 'my file' > x>");
    ASSERT_TRUE(shell::run_interpreter(""));
    EXPECT_EQ(testsupport::read_text("args.txt"), "<" + rec + "><-c><--><>");

    // An empty COMSPEC counts as unset, so the choice falls to SHELL. The path is returned even
    // though nothing exists there; the failure shows only when it is run.
    setenv("COMSPEC", "", 1);
    EXPECT_EQ(shell::interpreter(), "/nonexistent");
    {
        // Why it did not run is said before the pause.
        std::fflush(stderr);
        // Descriptor 2 itself is redirected, not just the stderr stream, so a message written by a
        // child process would land in err.txt too. The copy is needed to put the real one back.
        const int saved = ::dup(2);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        EXPECT_FALSE(shell::run_interpreter("echo hi > made.txt")) << "an interpreter that cannot start runs nothing";
        ::dup2(saved, 2);
        ::close(saved);
        ::close(err);
    }
    // A failed start must not fall back to /bin/sh, which would have made this file.
    EXPECT_FALSE(fs::exists("made.txt"));
    EXPECT_EQ(testsupport::read_text("err.txt"), "cellbrg: cannot run /nonexistent: No such file or directory\n");
    unsetenv("COMSPEC");
    unsetenv("SHELL");
    EXPECT_EQ(shell::interpreter(), "/bin/sh");
    ASSERT_TRUE(shell::run_interpreter("echo hi > made.txt"));
    EXPECT_EQ(testsupport::read_text("made.txt"), "hi\n");
    // A line that begins with "-" is a command for the interpreter, never its option.
    std::ofstream("-x") << "#!/bin/sh\necho ran > ran.txt\n";
    fs::permissions("-x", fs::perms::owner_all);
    ASSERT_TRUE(shell::run_interpreter("./-x"));
    EXPECT_EQ(testsupport::read_text("ran.txt"), "ran\n");
    // 127 is the status sh gives for a command it cannot find. The result of run_interpreter is
    // still true, because the interpreter itself ran.
    ASSERT_TRUE(shell::run_interpreter("-x > out.txt 2>&1; echo $? > status.txt"));
    EXPECT_EQ(testsupport::read_text("status.txt"), "127\n") << "-x is looked for as a command";
}

volatile sig_atomic_t g_caught = 0;
void on_int(int) { g_caught = 1; }

TEST_F(Interpreter, CtrlCAndQuitReachTheCommandNotTheShell) {
    ScratchDir d;
    unsetenv("COMSPEC");
    setenv("SHELL", "/bin/sh", 1);
    struct sigaction sa {
    }, before{};
    sa.sa_handler = on_int;
    sigemptyset(&sa.sa_mask);
    // A handler is installed so that the three states can be told apart: ignored during the
    // command, default inside it, and on_int again afterwards.
    sigaction(SIGINT, &sa, &before);
    g_caught = 0;
    // The shell's process gets both signals while the command runs: ignored.
    ASSERT_TRUE(shell::run_interpreter("kill -INT $PPID; kill -QUIT $PPID; echo survived > a.txt"));
    EXPECT_EQ(testsupport::read_text("a.txt"), "survived\n");
    // This also rules out signals that were merely blocked: those would be delivered once
    // unblocked and would set the flag.
    EXPECT_EQ(g_caught, 0);
    // The command has the default actions: it ends at its own Ctrl-C.
    ASSERT_TRUE(shell::run_interpreter("kill -INT $$; echo not ended > b.txt"));
    // An ignored signal stays ignored across exec, so b.txt would appear if the child kept the
    // shell's setting.
    EXPECT_FALSE(fs::exists("b.txt"));
    // Afterwards the shell's own handler is in force again.
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, on_int);
    sigaction(SIGINT, &before, nullptr);
}

TEST(BuiltinCd, ChangesTheShellsDirectory) {
    ScratchDir d;
    fs::create_directories("sub/deeper");
    const char* home = std::getenv("HOME");
    // Copied before the setenv below, which may invalidate the pointer.
    const std::string saved_home = home ? home : "";
    setenv("HOME", (d.path() / "sub/deeper").c_str(), 1);

    shell::Session s;
    EXPECT_TRUE(shell::change_directory_builtin(s, shell::parse_cd("cd -P sub", nullptr)));
    EXPECT_EQ(platform::current_directory(), (d.path() / "sub").string());
    EXPECT_TRUE(shell::change_directory_builtin(s, shell::parse_cd("cd ..", nullptr)));
    EXPECT_EQ(platform::current_directory(), d.path().string());
    // The directory left by the "cd .." above was sub, so that is where "cd -" returns.
    EXPECT_TRUE(shell::change_directory_builtin(s, shell::parse_cd("cd -", nullptr)));
    EXPECT_EQ(platform::current_directory(), (d.path() / "sub").string());
    EXPECT_TRUE(shell::change_directory_builtin(s, shell::parse_cd("cd", nullptr)));
    EXPECT_EQ(platform::current_directory(), (d.path() / "sub/deeper").string());
    EXPECT_EQ(std::string(std::getenv("PWD")), (d.path() / "sub/deeper").string());
    // A failed change must leave the current directory as it was.
    EXPECT_FALSE(shell::change_directory_builtin(s, shell::parse_cd("cd nowhere", nullptr)));
    EXPECT_EQ(platform::current_directory(), (d.path() / "sub/deeper").string());
    unsetenv("HOME");
    EXPECT_FALSE(shell::change_directory_builtin(s, shell::parse_cd("cd", nullptr)));
    if (!saved_home.empty()) setenv("HOME", saved_home.c_str(), 1);
}

TEST(VanishedDirectory, NearestExistingAncestor) {
    ScratchDir d;
    fs::create_directories("a/b/c");
    fs::current_path("a/b/c");
    // While the directory still exists the call changes nothing and returns the same path.
    EXPECT_EQ(shell::settle_current_directory((d.path() / "a/b/c").string()), (d.path() / "a/b/c").string());
    // The process now stands in a deleted directory and cannot ask the system for its path, which
    // is why the last known path is handed in as text. With both c and b gone, a is the nearest
    // one left.
    fs::remove_all(d.path() / "a/b");
    EXPECT_EQ(shell::settle_current_directory((d.path() / "a/b/c").string()), (d.path() / "a").string());
    EXPECT_EQ(platform::current_directory(), (d.path() / "a").string());
}

}  // namespace
