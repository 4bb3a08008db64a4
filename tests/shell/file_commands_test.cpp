// F3 MkDir, F4 Copy, F5 Kill and F6 Name in the shell, in process: each
// command's main path, its prompts and messages, the tagged loops with Yes,
// No, All and Esc, and the failures that must leave every file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/headless.h"
#include "support.h"
#include "tests/support/as_nobody.h"

namespace cellbrg::test {
namespace {

// Root: <PARENT> (slot 0), SUB (1), A.TXT (2), B.TXT (3); SUB holds one file.
void small_tree(ScratchDir& d) {
    d.make("SUB/inside.txt", "inside");
    d.make("A.TXT", "alpha");
    d.make("B.TXT", "beta");
}

// Root: <PARENT>, DST, SRC; SRC: <PARENT>, s1.TXT, s2.TXT, s3.TXT.
void two_dirs(ScratchDir& d) {
    d.make("DST/");
    for (const char* f : {"s1.TXT", "s2.TXT", "s3.TXT"}) d.make(std::string("SRC/") + f, std::string("text of ") + f);
}
// From the root's slot 0: into SRC and tag its three files; back to the root.
constexpr const char* kTagSrc = "Down Enter Shift-F7 Enter ";
// From the root's slot 0: into DST.
constexpr const char* kIntoDst = "Right Enter ";

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::time_t mtime_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// Names beginning with "." anywhere in the tree: temporaries left behind.
int hidden_files(const ScratchDir& d) {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(d.path()))
        if (e.path().filename().string()[0] == '.') ++n;
    return n;
}

TEST(MkDir, MakesTheTypedDirectoryAndSaysNothingWhenItExists) {
    struct Case {
        const char* what;
        const char* script;
        const char* made;
    };
    const Case cases[] = {
        {"a new name", "F3 \"New dir\" Enter", "New dir"},
        {"typed text is UTF-8 on disk", "F3 \"café\" Enter", "café"},
        {"an existing name", "F3 \"SUB\" Enter", "SUB"},
        {"Esc", "F3 \"X\" Esc Esc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        small_tree(d);
        const ShellRun run = run_shell(d.path(), c.script);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(message_line(), "");
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(d / c.made));
        }
        EXPECT_EQ(read_file(d / "SUB/inside.txt"), "inside");
        EXPECT_FALSE(fs::exists(d / "X"));
    }
}

// A directory that cannot be made is said, with the name as typed.
TEST(MkDir, AFailureIsSaid) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"F3 \"x/y/z\" Enter", "Can't create x/y/z"},
        {"F3 \"A.TXT\" Enter", "Can't create A.TXT"},  // a file of that name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScratchDir d;
        small_tree(d);
        run_shell(d.path(), c.script);  // the script ends at the error pause
        EXPECT_EQ(message_line(), c.message);
        EXPECT_FALSE(fs::exists(d / "x"));
        EXPECT_EQ(read_file(d / "A.TXT"), "alpha");
    }
}

TEST(Copy, TheHighlightedFile) {
    struct Case {
        const char* what;
        const char* script;
        const char* message;  // the message line at the end of the script
        const char* b_after;  // B.TXT afterwards
        bool copy_made;       // COPY.TXT holds alpha
    };
    const Case cases[] = {
        {"a new name", "Down F4 \"COPY.TXT\" Enter", "", "beta", true},
        {"the prompt", "Down F4", "New Name:", "beta", false},
        {"onto itself", "Down F4 \"A.TXT\" Enter", "Can't access A.TXT", "beta", false},
        {"onto itself by another path", "Down F4 \"SUB/../A.TXT\" Enter", "Can't access SUB/../A.TXT", "beta", false},
        {"Kill previous asks", "Down F4 \"B.TXT\" Enter", "Kill previous B.TXT (Yes/No) ?", "beta", false},
        {"Kill previous N", "Down F4 \"B.TXT\" Enter N", "", "beta", false},
        {"Kill previous Esc", "Down F4 \"B.TXT\" Enter Esc", "", "beta", false},
        {"Kill previous Y", "Down F4 \"B.TXT\" Enter Y", "", "alpha", false},
        {"on a directory", "Right F4", "Can't copy a directory", "beta", false},
        {"an empty name", "Down F4 Enter", "", "beta", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        small_tree(d);
        run_shell(d.path(), c.script);
        EXPECT_EQ(message_line(), c.message);
        EXPECT_EQ(read_file(d / "A.TXT"), "alpha");
        EXPECT_EQ(read_file(d / "B.TXT"), c.b_after);
        EXPECT_EQ(fs::exists(d / "COPY.TXT"), c.copy_made);
        if (c.copy_made) {
            EXPECT_EQ(read_file(d / "COPY.TXT"), "alpha");
            EXPECT_EQ(mtime_of(d / "COPY.TXT"), fixture_time()) << "the date and time are carried";
            EXPECT_EQ(slot_name(4), "COPY.TXT") << "the panel is read again";
        }
        EXPECT_EQ(hidden_files(d), 0);
    }
}

// A destination that is a link: the question names the file that will be
// replaced, and the link stays; nothing is made through a dangling link.
TEST(Copy, ThroughALink) {
    ScratchDir d;
    small_tree(d);
    fs::create_symlink("B.TXT", d / "new.TXT");
    fs::create_symlink("SUB/none.TXT", d / "dang.TXT");
    run_shell(d.path(), "Down F4 \"new.TXT\" Enter");
    EXPECT_EQ(message_line(), "Kill previous B.TXT (Yes/No) ?");
    run_shell(d.path(), "Down F4 \"new.TXT\" Enter Y");
    EXPECT_EQ(read_file(d / "B.TXT"), "alpha");
    EXPECT_TRUE(fs::is_symlink(d / "new.TXT"));
    run_shell(d.path(), "Down F4 \"dang.TXT\" Enter");  // the script ends at the error pause
    EXPECT_EQ(message_line(), "Can't access dang.TXT");
    EXPECT_FALSE(fs::exists(d / "SUB/none.TXT"));
    EXPECT_EQ(hidden_files(d), 0);
}

// A directory as the destination takes the copy under the source's own name,
// asking first when that name is taken there.
TEST(Copy, IntoADirectoryUnderTheSameName) {
    struct Case {
        const char* what;
        const char* script;
        const char* old_copy;  // SUB/A.TXT before, or nullptr
        const char* message;
        const char* copy_after;  // SUB/A.TXT afterwards, or nullptr
    };
    const Case cases[] = {
        {"by its name", "Down F4 \"SUB\" Enter", nullptr, "", "alpha"},
        {"with a final /", "Down F4 \"SUB/\" Enter", nullptr, "", "alpha"},
        {"the current one", "Down F4 \".\" Enter", nullptr, "Can't access ./A.TXT", nullptr},
        {"the name taken: asked", "Down F4 \"SUB\" Enter", "old", "Kill previous SUB/A.TXT (Yes/No) ?", "old"},
        {"the name taken: Yes", "Down F4 \"SUB\" Enter Y", "old", "", "alpha"},
        {"the name taken: No", "Down F4 \"SUB\" Enter N", "old", "", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        small_tree(d);
        if (c.old_copy) d.make("SUB/A.TXT", c.old_copy);
        run_shell(d.path(), c.script);
        EXPECT_EQ(message_line(), c.message);
        EXPECT_EQ(read_file(d / "A.TXT"), "alpha");
        EXPECT_EQ(fs::exists(d / "SUB/A.TXT"), c.copy_after != nullptr);
        if (c.copy_after) {
            EXPECT_EQ(read_file(d / "SUB/A.TXT"), c.copy_after);
        }
        EXPECT_EQ(hidden_files(d), 0);
    }

    // Tagged files of the current directory: a directory typed as the new
    // name takes each under its own name.
    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), "Down Enter Shift-F7 F4 A \"../DST\" Enter Wait-1 \"../DST/\" Enter Wait-1 Enter");
    EXPECT_EQ(read_file(d / "DST/s1.TXT"), "text of s1.TXT");
    EXPECT_EQ(read_file(d / "DST/s2.TXT"), "text of s2.TXT");
    EXPECT_FALSE(fs::exists(d / "DST/s3.TXT"));
    EXPECT_TRUE(panel::tags_empty(session().tags));
}

constexpr int kSkipped = 77;

// Runs the shell in a child process after `prepare` (which answers false
// when the child cannot be set up) and gives the message line it ended with,
// or nothing when the child was skipped.
std::optional<std::string> message_in_child(bool (*prepare)(), const fs::path& dir, const std::string& script) {
    int fds[2];
    if (::pipe(fds) != 0) return std::string("(no pipe)");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!prepare()) ::_exit(kSkipped);
        run_shell(dir, script);
        const std::string m = message_line();
        ::_exit(::write(fds[1], m.data(), m.size()) == static_cast<ssize_t>(m.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::string("(child failed)");
    if (WEXITSTATUS(status) == kSkipped) return std::nullopt;
    return got;
}

TEST(Copy, AReadOnlyDestinationIsProtected) {
    ScratchDir d;
    small_tree(d);
    fs::permissions(d / "B.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root may write any file: the shell then runs as a user without privileges.
    const auto got = message_in_child(testsupport::become_nobody, d.path(), "Down F4 \"B.TXT\" Enter");
    if (!got) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(*got, "File B.TXT is protected.");
    EXPECT_EQ(read_file(d / "B.TXT"), "beta");
}

// Kill answered Yes on a file the user may not change: it stays, and the
// message line says so; in a tagged loop that ends the loop, the rest tagged.
TEST(Kill, AReadOnlyFileIsSaid) {
    ScratchDir d;
    small_tree(d);
    d.make("RO.TXT", "kept");
    fs::permissions(d / "RO.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The user nobody may delete the other files.
    fs::permissions(d.path(), fs::perms::all);
    for (const char* f : {"A.TXT", "B.TXT"})
        fs::permissions(d / f,
                        fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    // slots: <PARENT>, SUB, A.TXT, B.TXT, RO.TXT
    auto got = message_in_child(testsupport::become_nobody, d.path(), "Down Down F5 Y");
    if (!got) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(*got, "RO.TXT is read-only");
    EXPECT_EQ(read_file(d / "RO.TXT"), "kept");
    // Tagged with All: A.TXT and B.TXT go, RO.TXT stops the loop.
    got = message_in_child(testsupport::become_nobody, d.path(), "Shift-F7 F5 A");
    EXPECT_TRUE(got && ends_with(*got, "/RO.TXT is read-only")) << got.value_or("(skipped)");
    EXPECT_FALSE(fs::exists(d / "A.TXT"));
    EXPECT_FALSE(fs::exists(d / "B.TXT"));
    EXPECT_EQ(read_file(d / "RO.TXT"), "kept");
}

TEST(Copy, DiskFullLeavesNothingBehind) {
    ScratchDir d;
    small_tree(d);
    d.make("A.TXT", std::string(300000, 'a'));
    const auto small_files = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {100000, 100000};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    auto got = message_in_child(small_files, d.path(), "Down F4 \"BIG.TXT\" Enter");
    if (!got) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_EQ(*got, "Disk Full");
    EXPECT_FALSE(fs::exists(d / "BIG.TXT"));
    got = message_in_child(small_files, d.path(), "Down F4 \"B.TXT\" Enter Y");
    EXPECT_EQ(got, std::optional<std::string>("Disk Full"));
    EXPECT_EQ(read_file(d / "B.TXT"), "beta");
    EXPECT_EQ(hidden_files(d), 0);
}

TEST(Copy, TaggedFilesFromAnotherDirectory) {
    struct Case {
        const char* what;
        const char* answers;
        std::vector<const char*> copied;
        int tags_left;
    };
    const Case cases[] = {
        {"Yes, No, Yes", "Y Wait-1 N Wait-1 Y", {"s1.TXT", "s3.TXT"}, 0},
        {"All", "A", {"s1.TXT", "s2.TXT", "s3.TXT"}, 0},
        {"Esc at the second", "Y Wait-1 Esc", {"s1.TXT"}, 2},
        {"Esc waiting after the first", "Y Esc", {"s1.TXT"}, 2},
        {"Esc at the first", "Esc", {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        two_dirs(d);
        run_shell(d.path(), std::string(kTagSrc) + kIntoDst + "F4 " + c.answers);
        for (const char* f : {"s1.TXT", "s2.TXT", "s3.TXT"}) {
            const bool want = std::find(c.copied.begin(), c.copied.end(), std::string(f)) != c.copied.end();
            EXPECT_EQ(fs::exists(d / "DST" / f), want) << f;
            if (want) {
                EXPECT_EQ(read_file(d / "DST" / f), std::string("text of ") + f);
            }
            EXPECT_TRUE(fs::exists(d / "SRC" / f));
        }
        EXPECT_EQ(panel::tag_count(session().tags), c.tags_left);
        EXPECT_EQ(message_line(), "");
    }

    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), std::string(kTagSrc) + kIntoDst + "F4");
    EXPECT_TRUE(ends_with(message_line(), "/SRC/s1.TXT (Yes/No/All) ?")) << message_line();
    run_shell(d.path(), std::string(kTagSrc) + kIntoDst + "F4 N");
    EXPECT_TRUE(ends_with(message_line(), "/SRC/s2.TXT (Yes/No/All) ?")) << message_line();
    EXPECT_EQ(panel::tag_count(session().tags), 2) << "No still takes the tag";

    // With All no key is read until the end, yet the page is sent before each
    // copy: "Copying " and the file show while it is copied, not the question.
    ScratchDir e;
    two_dirs(e);
    run_shell(e.path(), std::string(kTagSrc) + kIntoDst + "F4");
    const int at_the_question = platform::headless::update_count();
    run_shell(e.path(), std::string(kTagSrc) + kIntoDst + "F4 A");
    EXPECT_GE(platform::headless::update_count() - at_the_question, 3);
}

// Esc typed during a copy of more than one block stops it: a new destination
// is never made, an existing one stays as it was, a tagged loop ends with the
// file's tag kept, and the panel says so. (Between the files of a tagged loop
// Esc is read as before; a copy of one block reads no key.)
TEST(Copy, EscStopsALargeCopyWithTheDestinationAsItWas) {
    struct Case {
        const char* what;
        const char* script;
        const char* dest;    // relative to the root
        const char* before;  // its contents before, or nullptr when absent
        int tags_left;
    };
    const Case cases[] = {
        {"a new name", "Down F4 \"COPY.TXT\" Enter Esc", "COPY.TXT", nullptr, 0},
        {"Kill previous Y", "Down F4 \"B.TXT\" Enter Y Esc", "B.TXT", "beta", 0},
        {"tagged, All", "Shift-F7 Right Enter F4 A Esc", "SUB/A.TXT", nullptr, 2},
    };
    const std::string big(2 * 1024 * 1024 + 100, 'a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        small_tree(d);
        d.make("A.TXT", big);
        run_shell(d.path(), c.script);
        EXPECT_EQ(message_line(), "Copy stopped");
        if (c.before)
            EXPECT_EQ(read_file(d / c.dest), c.before);
        else
            EXPECT_FALSE(fs::exists(d / c.dest));
        EXPECT_EQ(read_file(d / "A.TXT"), big);
        EXPECT_EQ(panel::tag_count(session().tags), c.tags_left);
        EXPECT_EQ(hidden_files(d), 0);
    }
    // Without Esc the same copy runs to its end.
    ScratchDir d;
    small_tree(d);
    d.make("A.TXT", big);
    run_shell(d.path(), "Down F4 \"COPY.TXT\" Enter");
    EXPECT_EQ(read_file(d / "COPY.TXT"), big);
    EXPECT_EQ(message_line(), "");
}

TEST(Copy, TaggedOntoExistingFiles) {
    ScratchDir d;
    two_dirs(d);
    d.make("DST/s1.TXT", "old s1");
    d.make("DST/s2.TXT", "old s2");
    run_shell(d.path(), std::string(kTagSrc) + kIntoDst + "F4 A");
    EXPECT_EQ(message_line(), "Kill previous s1.TXT (Yes/No) ?");
    run_shell(d.path(), std::string(kTagSrc) + kIntoDst + "F4 A Y Wait-1 N");
    EXPECT_EQ(read_file(d / "DST/s1.TXT"), "text of s1.TXT");
    EXPECT_EQ(read_file(d / "DST/s2.TXT"), "old s2");
    EXPECT_EQ(read_file(d / "DST/s3.TXT"), "text of s3.TXT");
    EXPECT_TRUE(panel::tags_empty(session().tags));

    // Esc at "Kill previous" stops the loop with that file's tag kept.
    d.make("DST/s3.TXT", "old s3");
    run_shell(d.path(), std::string(kTagSrc) + kIntoDst + "F4 A Y Wait-1 N Wait-1 Esc");
    EXPECT_EQ(read_file(d / "DST/s3.TXT"), "old s3");
    EXPECT_EQ(panel::tag_count(session().tags), 1);
    EXPECT_EQ(hidden_files(d), 0);
}

TEST(Copy, TaggedFilesInTheCurrentDirectoryAskForNewNames) {
    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), "Down Enter Shift-F7 F4 Y");
    EXPECT_EQ(message_line(), "Copying s1.TXT--new name:");
    // s1 under a new name; s2 left with an empty name (untagged); s3 onto
    // itself is refused and stays tagged.
    run_shell(d.path(), "Down Enter Shift-F7 F4 A \"n1.TXT\" Enter Wait-1 Enter Wait-1 \"s3.TXT\" Enter");
    EXPECT_EQ(message_line(), "Can't access s3.TXT");
    EXPECT_EQ(read_file(d / "SRC/n1.TXT"), "text of s1.TXT");
    EXPECT_EQ(read_file(d / "SRC/s3.TXT"), "text of s3.TXT");
    EXPECT_EQ(panel::tag_count(session().tags), 1);
    EXPECT_TRUE(panel::find_name(session().tags, (d / "SRC").string(), "s3.TXT"));
}

TEST(Kill, TheHighlightedFile) {
    ScratchDir d;
    small_tree(d);
    run_shell(d.path(), "Down F5");
    EXPECT_TRUE(ends_with(message_line(), "/A.TXT (Yes/No) ?")) << message_line();
    run_shell(d.path(), "Down F5 N");
    EXPECT_TRUE(fs::exists(d / "A.TXT"));
    EXPECT_EQ(message_line(), "");
    run_shell(d.path(), "Down F5 Y");
    EXPECT_FALSE(fs::exists(d / "A.TXT"));
    EXPECT_EQ(slot_name(2), "B.TXT");
}

TEST(Kill, TaggedFiles) {
    struct Case {
        const char* what;
        const char* answers;
        std::vector<const char*> kept;
        int tags_left;
    };
    const Case cases[] = {
        {"Yes, No, Yes", "Y Wait-1 N Wait-1 Y", {"s2.TXT"}, 0},
        {"All", "A", {}, 0},
        {"Esc at the second", "Y Wait-1 Esc", {"s2.TXT", "s3.TXT"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        two_dirs(d);
        run_shell(d.path(), std::string(kTagSrc) + "F5 Y " + c.answers);
        for (const char* f : {"s1.TXT", "s2.TXT", "s3.TXT"}) {
            const bool want = std::find(c.kept.begin(), c.kept.end(), std::string(f)) != c.kept.end();
            EXPECT_EQ(fs::exists(d / "SRC" / f), want) << f;
        }
        EXPECT_EQ(panel::tag_count(session().tags), c.tags_left);
    }
}

// Tags that lie outside the shown directory are not on the screen: F5 asks
// about them before it kills anything; No and Esc leave every tag.
TEST(Kill, TagsInOtherFoldersAreAskedAboutFirst) {
    // Root: <PARENT>, DST, SRC, R.TXT (slot 3); SRC: <PARENT>, s1..s3.
    constexpr const char* kTagS1 = "Down Enter Right F7 Left Enter ";
    struct Case {
        const char* what;
        std::string script;
        const char* message;  // the start of the message line
        int tags_left;
        bool s1_kept;
    };
    const Case cases[] = {
        {"none outside", "Down Enter Right F7 F5", "Kill ", 1, true},
        {"one outside", std::string(kTagS1) + "F5", "1 tagged file, 1 in another folder: go on (Yes/No) ?", 1, true},
        {"many outside, one here", std::string(kTagSrc) + "Down Right F7 F5",
         "4 tagged files, 3 in other folders: go on (Yes/No) ?", 4, true},
        {"No", std::string(kTagS1) + "F5 N", "", 1, true},
        {"Esc", std::string(kTagS1) + "F5 Esc", "", 1, true},
        {"Yes", std::string(kTagS1) + "F5 Y", "Kill ", 1, true},
        {"Yes, then Yes", std::string(kTagS1) + "F5 Y Y", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        two_dirs(d);
        d.make("R.TXT", "r");
        run_shell(d.path(), c.script);
        EXPECT_EQ(message_line().rfind(c.message, 0), 0u) << message_line();
        EXPECT_EQ(panel::tag_count(session().tags), c.tags_left);
        EXPECT_EQ(fs::exists(d / "SRC/s1.TXT"), c.s1_kept);
        EXPECT_TRUE(fs::exists(d / "R.TXT"));
    }
}

TEST(Kill, RemoveADirectory) {
    struct Case {
        const char* what;
        const char* fill;  // a file to put in SUB, or nullptr; SUB/ for a subdirectory
        const char* answer;
        const char* message;
        bool removed;
    };
    const Case cases[] = {
        {"with a file", "SUB/inside.txt", "Y", "Directory contains files", false},
        {"with only a hidden file", "SUB/.hidden", "Y", "", false},
        {"with only a subdirectory", "SUB/deeper/", "Y", "", false},
        {"empty", nullptr, "Y", "", true},
        {"empty, answered No", nullptr, "N", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        d.make("SUB/");
        d.make("A.TXT", "alpha");
        if (c.fill) d.make(c.fill, "x");
        run_shell(d.path(), std::string("Right F5 ") + c.answer);
        EXPECT_EQ(message_line(), c.message);
        EXPECT_EQ(fs::exists(d / "SUB"), !c.removed);
        if (c.fill) {
            EXPECT_TRUE(fs::exists(d / c.fill));
        }
    }

    // <PARENT>: asks about the path ending in "/..", removes nothing.
    ScratchDir d;
    small_tree(d);
    run_shell(d.path(), "F5");
    EXPECT_TRUE(ends_with(message_line(), "/.. (Yes/No) ?")) << message_line();
    run_shell(d.path(), "F5 Y");
    EXPECT_TRUE(fs::exists(d.path()));
}

// In a directory whose path does not fit the message line, a question keeps
// its verb and its end; only the path between them is cut behind the marker.
TEST(Messages, ALongPathKeepsTheVerbAndTheQuestion) {
    ScratchDir d;
    const fs::path deep = d.path() / std::string(70, 'd');
    d.make(std::string(70, 'd') + "/SUB/");
    d.make(std::string(70, 'd') + "/A.TXT", "alpha");
    const std::string long_name = "a_file_with_a_long_name_of_forty_chars.TXT";
    d.make(std::string(70, 'd') + "/" + long_name, "long");
    // slots: 0 <PARENT>, 1 SUB, 2 A.TXT, 3 the long name
    struct Case {
        const char* script;
        const char* head;  // up to the marker
        const char* tail;
    };
    const Case cases[] = {
        {"Down F5", "Kill «", "/A.TXT (Yes/No) ?"},
        {"Down F7 F5", "Kill «", "/A.TXT (Yes/No/All) ?"},
        {"Right F5", "Remove «", "/SUB (Yes/No) ?"},
        {"Down Right F7 F4", "Copy «", "_chars.TXT (Yes/No/All) ?"},
        {"Down Right F7 F4 Y", "Copying «", "_chars.TXT--new name:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run_shell(deep, c.script);
        const std::string m = message_line();
        EXPECT_EQ(m.rfind(c.head, 0), 0u) << m;
        EXPECT_TRUE(ends_with(m, c.tail)) << m;
        EXPECT_LE(m.size(), 53u + 1u) << m;  // 53 cells, « is two bytes
    }
    EXPECT_EQ(read_file(deep / "A.TXT"), "alpha");
}

TEST(Name, RenamesAndItsThreeFailures) {
    struct Case {
        const char* what;
        const char* script;
        const char* message;
        const char* a_now;  // where alpha is afterwards
    };
    const Case cases[] = {
        {"a new name", "Down F6 Esc \"Z.TXT\" Enter", "", "Z.TXT"},
        {"into a directory", "Down F6 Esc \"SUB/A.TXT\" Enter", "", "SUB/A.TXT"},
        {"the prompt with the name", "Down F6", "New Name:  A.TXT", "A.TXT"},
        {"the name unchanged", "Down F6 Enter", "", "A.TXT"},
        {"Esc", "Down F6 Esc Esc", "", "A.TXT"},
        {"an existing file", "Down F6 Esc \"B.TXT\" Enter", "File already exists", "A.TXT"},
        {"into a directory by its name", "Down F6 Esc \"SUB\" Enter", "", "SUB/A.TXT"},
        {"into a directory by its name and /", "Down F6 Esc \"SUB/\" Enter", "", "SUB/A.TXT"},
        {"a missing directory", "Down F6 Esc \"NONE/A.TXT\" Enter", "File not found", "A.TXT"},
        {"<PARENT>", "F6 Enter", "Bad path name", "A.TXT"},
        {"a directory into itself", "Right F6 Esc \"SUB/SUB\" Enter", "Bad path name", "A.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        small_tree(d);
        run_shell(d.path(), c.script);
        EXPECT_EQ(message_line(), c.message);
        EXPECT_EQ(read_file(d / c.a_now), "alpha");
        EXPECT_EQ(read_file(d / "B.TXT"), "beta");
        EXPECT_EQ(read_file(d / "SUB/inside.txt"), "inside");
    }
}

// A directory as the new name takes the entry in under its own name and
// never replaces one there.
TEST(Name, IntoADirectoryNeverReplacing) {
    ScratchDir d;
    small_tree(d);
    d.make("SUB/A.TXT", "old");
    run_shell(d.path(), "Down F6 Esc \"SUB\" Enter");
    EXPECT_EQ(message_line(), "File already exists");
    EXPECT_EQ(read_file(d / "A.TXT"), "alpha");
    EXPECT_EQ(read_file(d / "SUB/A.TXT"), "old");

    ScratchDir e;
    e.make("OTHER/x.txt", "x");
    e.make("SUB/");
    run_shell(e.path(), "Right F6 Esc \"SUB\" Enter");  // OTHER
    EXPECT_EQ(message_line(), "");
    EXPECT_EQ(read_file(e / "SUB/OTHER/x.txt"), "x");
    run_shell(e.path(), "Right F6 Enter");  // SUB to itself: nothing to do
    EXPECT_EQ(message_line(), "");
    EXPECT_TRUE(fs::exists(e / "SUB/OTHER/x.txt"));
}

TEST(Name, ARenamedFileLosesItsTagAndNamesAreBytes) {
    ScratchDir d;
    small_tree(d);
    run_shell(d.path(), "Down F7 F6 Esc \"Z.TXT\" Enter");
    EXPECT_TRUE(fs::exists(d / "Z.TXT"));
    EXPECT_TRUE(panel::tags_empty(session().tags));

    EXPECT_EQ(commands::initial_name_text("caf\xC3\xA9"), "caf\x82");
    EXPECT_EQ(commands::initial_name_text("bad\xFF"), "") << "a name shown with ? does not map back";

    ScratchDir u;
    u.make("caf\xC3\xA9.txt", "x");
    run_shell(u.path(), "Right F6 End \"2\" Enter");
    EXPECT_TRUE(fs::exists(u / "caf\xC3\xA9.txt2"));
}

}  // namespace
}  // namespace cellbrg::test
