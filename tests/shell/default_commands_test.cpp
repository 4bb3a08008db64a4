// CELLBRG.DEF as a table: the reader (lines to entries), the finder (current
// directory, MIREL, the lower-case name) and the builder (file names to
// command lines), whose quoting is checked by running the result through sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shell/default_commands.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using shell::DefaultCommandTable;

// Flattens the table in its stored order, so one comparison checks order, keys and texts. The
// brackets and the bar make stray blanks visible.
std::string entries_text(const DefaultCommandTable& t) {
    std::string s;
    for (const auto& e : t.entries) s += "[" + e.key + "|" + e.text + "]";
    return s;
}

struct ReadCase {
    const char* what;
    // A std::string and not a char pointer, because one row holds a NUL byte in the middle.
    std::string bytes;
    std::string want;
};

const std::string k1023(1023 - 4, 'x');  // with "TXT:" a line of 1023 characters

// Keys come out upper-cased and sorted, while texts keep their case. The limit of 1023 leaves out
// the line end, so a full line followed by CR LF is still kept. One character more drops the line,
// and its rest must be consumed too, or the tail would be read as a line of its own. The row with
// the NUL gives its length, 4 + 6 + 4 = 14, since the string would otherwise end at that byte.
const ReadCase kReadCases[] = {
    {"sorted by key, case of the text kept", "mrl:mirel ?.*\r\nMAC:KEYMIX ?.*\n", "[MAC|KEYMIX ?.*][MRL|mirel ?.*]"},
    {"blanks around the text removed", "TXT:   edit ?   \t\n", "[TXT|edit ?]"},
    {"no colon, empty text: skipped", "TXT edit\nDOC:   \nBAK:\nWKS:x\n", "[WKS|x]"},
    {"leading colon: the empty key", ":run ?\n", "[|run ?]"},
    {"a blank before the key stays", " MRL:x\n", "[ MRL|x]"},
    {"long keys are kept whole", "html:browse ?.*\nMrL:m\n", "[HTML|browse ?.*][MRL|m]"},
    {"catch-all", "*:b ?.*\n", "[*|b ?.*]"},
    {"the first colon ends the key", "A:b:c\n", "[A|b:c]"},
    {"last line without a line end", "A:1\nB:2", "[A|1][B|2]"},
    {"Ctrl-Z ends the file", "A:1\nB:2\x1a\nC:3\n", "[A|1][B|2]"},
    {"a NUL byte drops its line", std::string("A:1\nB:x\0y\nC:3\n", 14), "[A|1][C|3]"},
    {"a line of 1023 characters is kept", "TXT:" + k1023 + "\r\n", "[TXT|" + k1023 + "]"},
    {"a longer line is read to its end and dropped", "TXT:" + k1023 + "y\nA:1\n", "[A|1]"},
    {"a long last line without a line end", "A:1\nTXT:" + k1023 + "yy", "[A|1]"},
    {"a lone CR is part of the line", "A:1\r2\n", "[A|1\r2]"},
    {"same key twice: the first stays first", "A:first\nB:x\nA:second\n", "[A|first][A|second][B|x]"},
};

TEST(DefaultCommandReader, Lines) {
    for (const auto& c : kReadCases) {
        DefaultCommandTable t;
        // This entry must be gone from the result: the parser replaces the table and does not add
        // to it.
        t.entries.push_back({"OLD", "replaced"});
        shell::parse_default_commands(c.bytes, t);
        EXPECT_EQ(entries_text(t), c.want) << c.what;
    }
}

TEST(DefaultCommandReader, TakesAtMost100Lines) {
    std::string bytes;
    // Numbering from 1000 gives every key the same width, so sorted order equals line order. The
    // 101 lines run from E1000 to E1100, and only the last is dropped.
    for (int i = 0; i < 101; ++i) bytes += "E" + std::to_string(1000 + i) + ":cmd\n";
    DefaultCommandTable t;
    shell::parse_default_commands(bytes, t);
    ASSERT_EQ(t.entries.size(), 100u);
    EXPECT_EQ(t.entries.back().key, "E1099");
}

// def is the text of a whole definition file, and an empty want means that no default command is
// offered.
struct BuildCase {
    const char* what;
    const char* def;
    const char* name;
    const char* want;
    bool runnable = false;  // the file has execute permission
};

// In a definition ? stands for the name up to the last dot and * for what follows it, and each is
// quoted on its own: "my file.txt" gives 'my file'.txt. An entry for the file's own extension
// comes first, then the built-in ./NAME line for a runnable file, and the catch-all last. A .COM,
// .EXE or similar name without execute permission stops before the catch-all. The built-in line
// ends in a blank so that arguments can follow.
const BuildCase kBuildCases[] = {
    {"text keeps its case, the name its own", "mrl:mirel ?.*", "SAMPLE.MRL", "mirel SAMPLE.MRL"},
    {"extension matched upper-cased", "MAC:KEYMIX ?.*", "plan.mac", "KEYMIX plan.mac"},
    {"the name part is everything before the last dot", "WK1:v ?.*", "a.b.wk1", "v a.b.wk1"},
    {"long names are not cut", "DOCUMENT:ed ? *", "quarterly_report.document", "ed quarterly_report document"},
    {"no extension: the dot is dropped", "*:ed ?.*", "Makefile", "ed Makefile"},
    {"no extension: trailing blank removed", ":ed ? *", "README", "ed README"},
    {"a name ending in a dot keeps it", "*:ed ?.*", "odd.", "ed odd."},
    {"a leading dot starts no extension", ":ed ?.*", ".profile", "ed .profile"},
    {"a key with a blank matches nothing", " MRL:x ?", "A.MRL", ""},
    {"no entry, no catch-all", "MRL:x ?", "A.TXT", ""},
    {"catch-all for other extensions", "MRL:x ?\n*:b ?.*", "README.TXT", "b README.TXT"},
    {"runnable program file: ./NAME", "*:b ?.*", "PROG.COM", "./PROG.COM ", true},
    {"program file that may not run: nothing, not the catch-all", "*:b ?.*", "PROG.COM", ""},
    {"program file, lower case, not runnable", "", "run.exe", ""},
    {"any runnable file is a program file", "*:b ?.*", "configure", "./configure ", true},
    {"a runnable file with its own line", "SH:bash ?.*", "make.sh", "bash make.sh", true},
    {"program file with its own line", "EXE:wine ?.*", "PROG.EXE", "wine PROG.EXE"},
    {"empty table: nothing", "", "A.MRL", ""},
    {"blank name quoted", "TXT:ed ?.*", "my file.txt", "ed 'my file'.txt"},
    {"quote in the name", "TXT:ed ?.*", "it's.txt", "ed 'it'\\''s'.txt"},
    {"blank in the extension", "*:ed ?.*", "a.b c", "ed a.'b c'"},
    {"inside double quotes", "TXT:ed \"?.*\"", "$HOME x.txt", "ed \"\\$HOME x.txt\""},
    {"inside single quotes", "TXT:ed '?.*'", "it's.txt", "ed 'it'\\''s.txt'"},
    {"a quote inside double quotes is a plain character", "TXT:ed \"it's ?\"", "$x.txt", "ed \"it's \\$x\""},
    {"a tilde in a name is quoted", "TXT:ed ?.*", "~root.txt", "ed '~root'.txt"},
    {"inside $( )", "TXT:ed $(cat ?)", "a b.txt", "ed $(cat 'a b')"},
    {"inside backquotes", "TXT:ed \"`cat '?'`\"", "a\\`b.txt", "ed \"`cat 'a\\\\\\`b'`\""},
    {"program file with a blank", "", "my prog.bat", "'./my prog.bat' ", true},
    {"runnable name with a leading dash", "", "-x", "./-x ", true},
    {"a leading dash is no option", "MAC:KEYMIX ?.*", "-plan.MAC", "KEYMIX ./-plan.MAC"},
    {"a dash inside a word stays", "Y:cp '?.*' /b/?.*", "-x.y", "cp './-x.y' /b/-x.y"},
};

TEST(DefaultCommandBuilder, Names) {
    for (const auto& c : kBuildCases) {
        DefaultCommandTable t;
        shell::parse_default_commands(c.def, t);
        EXPECT_EQ(shell::build_default_command_line(t, c.name, c.runnable), c.want) << c.what;
    }
}

TEST(DefaultCommandBuilder, LineThatWouldNotFitIsLeftEmpty) {
    DefaultCommandTable t;
    // The text before the name takes 1000 + 1 = 1001 characters, and ".txt" takes 4.
    shell::parse_default_commands("TXT:" + std::string(1000, 'e') + " ?.*\n", t);
    // 1023 - 1001 - 4 leaves 18 characters for the name. With 18 the line is exactly 1023 long;
    // with 19 it would be 1024, and the result is empty rather than cut short.
    const std::string fits(1023 - 1001 - 4, 'n');
    EXPECT_EQ(shell::build_default_command_line(t, fits + ".txt", false).size(), 1023u);
    EXPECT_EQ(shell::build_default_command_line(t, fits + "n.txt", false), "");
    // The built-in line of a program file ("./" NAME " ") is held to the same length.
    EXPECT_EQ(shell::build_default_command_line(t, std::string(1016, 'p') + ".EXE", true).size(), 1023u);
    // "./" + 1017 + ".EXE" + " " is 2 + 1017 + 4 + 1 = 1024, one over the limit, where 1016 just
    // fitted.
    EXPECT_EQ(shell::build_default_command_line(t, std::string(1017, 'p') + ".EXE", true), "");
}

// The output of sh running `cmd`.
std::string run_sh(const std::string& cmd) {
    // The exit status is not reported, so a failing command shows up only through what it did or
    // did not print.
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return "popen failed";
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose waits for the command to end, so files it created can be checked as soon as this
    // function returns.
    pclose(p);
    return out;
}

TEST(DefaultCommandBuilder, ShellGivesBackTheName) {
    // clang-format off
    const char* names[] = {"plain.txt", "two  blanks.txt", "it's.txt", "say \"hi\".txt", "$HOME.txt",
                           "back\\slash.txt", "`date`.txt", "semi;colon&amp.txt", "tab\there.txt",
                           "line\nbreak.txt", "star*?.txt", "-dash.txt", "caf\xc3\xa9 \xff.txt", "noext",
                           "sp ace", "dot.", "a.b c"};
    // clang-format on
    const char* defs[] = {"*:printf '<%s>' ?.*", "*:printf '<%s>' \"?.*\"", "*:printf '<%s>' '?.*'",
                          "*:printf '<%s>' x\\?.*"};
    // Each definition prints its argument in angle brackets, so a name that was split or expanded
    // would show as several bracketed pieces or as different text.
    for (const char* def : defs) {
        DefaultCommandTable t;
        shell::parse_default_commands(def, t);
        for (const char* name : names) {
            const std::string cmd = shell::build_default_command_line(t, name, false);
            // Only the last definition holds x and a backslash. There the name continues a word
            // that has already begun, so a leading dash cannot be taken for an option and no "./"
            // is expected.
            const bool joined = std::string(def).find("x\\") != std::string::npos;
            const std::string want = joined           ? std::string("<x") + name + ">"
                                     : name[0] == '-' ? std::string("<./") + name + ">"  // not an option
                                                      : std::string("<") + name + ">";
            EXPECT_EQ(run_sh(cmd), want) << def << " on " << name << ": " << cmd;
        }
    }
    // The issue's own form: each word of the result one argument.
    EXPECT_EQ(run_sh("sh -c 'printf %s\\\\n \"$@\"' x " + shell::shell_quote("a 'b' \"c\" $d")), "a 'b' \"c\" $d\n");
}

// A fresh scratch directory, the current one for its lifetime.
class ScratchDir {
public:
    const fs::path& path() const { return dir_.path(); }
    void write(const std::string& rel, const std::string& text) const { dir_.make(rel, text); }

private:
    testsupport::ScratchDir dir_{"cellbrg-def"};

    // Built from dir_, so it has to be declared after it; it is also destroyed first.
    testsupport::InDirectory here_{dir_.path()};
};

// A substituted name reaches the command as exactly its bytes in every
// context a line can hold, under dash and under bash: no name runs anything.
TEST(DefaultCommandBuilder, HostileNamesStayNamesInEveryContext) {
    ScratchDir d;
    // With this file present, an unquoted "a b*.MRL" would expand to a real name, and the output
    // would differ from the name given.
    d.write("a b.MRL", "");  // something for a glob to find
    // clang-format off
    const char* contexts[] = {
        "*:printf '<%s>' ?.*",                                 // top level
        "*:printf '<%s>' '?.*'",                               // single quotes
        "*:printf '<%s>' \"?.*\"",                             // double quotes
        "*:printf '<%s>' \"${u:-?.*}\"",                       // ${...} in double quotes
        "*:printf '<%s>' ${u:-?.*}",                           // ${...} at the top level
        "*:printf '<%s>' \"$(printf %s ?.*)\"",                // $( ), the name at its top level
        "*:printf '<%s>' \"$(printf %s \"?.*\")\"",            // $( ) in double quotes, inner double quotes
        "*:printf '<%s>' \"$(printf %s '?.*')\"",              // $( ) with inner single quotes
        "*:printf '<%s>' \"$(printf %s \"$(printf %s ?.*)\")\"", // nested $( )
        "*:printf '<%s>' \"$(printf %s \"${u:-?.*}\")\"",      // ${...} inside $( )
        "*:printf '<%s>' \"`printf %s ?.*`\"",                 // backquotes
        "*:printf '<%s>' \"`printf %s '?.*'`\"",               // backquotes, inner single quotes
        "*:printf '<%s>' `printf %s \"?.*\"`",                 // unquoted backquotes, inner double quotes
        "*:printf '<%s>' \"$(printf %s \"`printf %s ?.*`\")\"",  // backquotes inside $( )
    };
    // Each name carrying a command touches a different file, so the PWN file found afterwards
    // tells which name was executed. The others hold characters that could end a quote, a group or
    // a word early.
    const char* names[] = {
        "a;touch PWN1;.MRL", "$(touch PWN2).MRL", "`touch PWN3`.MRL", "x'$(touch PWN4)'.MRL",
        "\"$(touch PWN5)\".MRL", "it's \"q\".MRL", "new\nline.MRL", "back\\slash}{.MRL",
        "~root.MRL", "a b*.MRL", "$HOME.MRL", "-x.MRL", "a)b(c.MRL", "q\\`x.MRL",
    };
    // clang-format on
    for (const char* shell_name : {"dash", "bash"}) {
        // The same line is tried under both shells, as they parse nested quotes and substitutions
        // with different code.
        for (const char* def : contexts) {
            DefaultCommandTable t;
            shell::parse_default_commands(def, t);
            for (const char* name : names) {
                const std::string cmd = shell::build_default_command_line(t, name, false);
                // For the context with unquoted backquotes the output is not compared, so an empty
                // line would otherwise pass there without testing anything.
                ASSERT_FALSE(cmd.empty()) << def << " on " << name;
                // run_sh already goes through sh, so the whole line is quoted once more to reach
                // the named shell unchanged. Error output is merged in, which makes a syntax error
                // spoil the comparison and appear in the message.
                const std::string got = run_sh(std::string(shell_name) + " -c " + shell::shell_quote(cmd) + " 2>&1");
                const bool plain = got == std::string("<") + name + ">";
                const bool dashed = got == std::string("<./") + name + ">";  // names the same file
                // The pattern matches only the definition whose backquote directly follows the
                // printf format and a blank. The shell splits that result into fields and expands
                // globs in it, so its exact text cannot be required, only that nothing was
                // executed.
                const bool split = std::string(def).find("' `") != std::string::npos;  // unquoted: fields
                EXPECT_TRUE(plain || (name[0] == '-' && dashed) || split)
                    << shell_name << ": " << def << " on " << name << ": " << cmd << " gave " << got;
                for (const char* pwn : {"PWN1", "PWN2", "PWN3", "PWN4", "PWN5"})
                    EXPECT_FALSE(fs::exists(pwn)) << shell_name << ": " << def << " on " << name << ": " << cmd;
            }
        }
    }
}

// Where a backquote layer holds backslashes that the builder cannot follow,
// a name that needs quoting gets no default command rather than a guess.
TEST(DefaultCommandBuilder, AContextThatCannotBeFollowedGetsNoCommandForAHostileName) {
    DefaultCommandTable t;
    // The name sits two backquote layers deep, where the inner pair is written with backslashes.
    shell::parse_default_commands("*:echo `echo \\`echo ?.*\\``", t);
    EXPECT_EQ(shell::build_default_command_line(t, "a;touch PWN.MRL", false), "");
    // A name without special characters needs no quoting, so it is still accepted in the same
    // place.
    EXPECT_NE(shell::build_default_command_line(t, "plain.MRL", false), "");
    // Two more such contexts: in the first, the ) of the case pattern does not close the $( ), and
    // in the second, $'...' has escape rules unlike those of plain single quotes.
    for (const char* def : {"*:echo \"$(case x in x) echo \"?.*\";; esac)\"", "*:echo $'?.*'"}) {
        // The table can be reused because each parse replaces its entries.
        shell::parse_default_commands(def, t);
        EXPECT_EQ(shell::build_default_command_line(t, "$(touch PWN).MRL", false), "") << def;
        EXPECT_NE(shell::build_default_command_line(t, "plain.MRL", false), "") << def;
    }
}

// A program file's built-in line runs it from the current directory, whatever
// its name; only files with execute permission are runnable.
TEST(DefaultCommandBuilder, RunnableFileRunsFromTheCurrentDirectory) {
    ScratchDir d;
    // With no entries at all, the only line that can come out is the built-in one for a runnable
    // file.
    const DefaultCommandTable empty;
    for (const char* name : {"say hi.BAT", "-opt", "it's", "plain"}) {
        d.write(name, "#!/bin/sh\necho \"ran $0 $1\"\n");
        // The file has just been written without execute permission, so at first there must be no
        // command; the same file gets one after the permission is added below.
        EXPECT_FALSE(platform::files::is_runnable_file(name)) << name;
        EXPECT_EQ(shell::build_default_command_line(empty, name, false), "") << name;
        fs::permissions(name, fs::perms::owner_exec, fs::perm_options::add);
        ASSERT_TRUE(platform::files::is_runnable_file(name)) << name;
        const std::string cmd = shell::build_default_command_line(empty, name, true);
        // The word "arg" is appended directly, which works only because the built-in line ends in
        // a blank. For "say hi.BAT" the script must report ./say hi.BAT as its own name and arg as
        // its first argument.
        EXPECT_EQ(run_sh(cmd + "arg"), std::string("ran ./") + name + " arg\n") << cmd;
    }
    // Directories normally carry execute bits, meaning permission to search them, so testing the
    // bits alone would accept this one.
    fs::create_directory("dir.EXE");
    EXPECT_FALSE(platform::files::is_runnable_file("dir.EXE")) << "a directory is no program";
}

TEST(DefaultCommandFinder, CurrentDirectoryThenMirelInOrder) {
    ScratchDir d;
    d.write("one/cellbrg.def", "A:one\n");
    d.write("two/CELLBRG.DEF", "A:two\n");
    d.write("Three/CELLBRG.DEF", "A:three\n");
    DefaultCommandTable t;
    // The list mixes what the finder has to cope with: empty elements at the front, a directory
    // that does not exist, a trailing slash, and both : and ; as separators.
    const std::string mirel = "::" + (d.path() / "none").string() + ";one/;two:Three";
    // The first directory holding a usable file wins, and the slash already present after "one" is
    // not doubled in the returned path.
    EXPECT_EQ(shell::find_and_read_default_commands(mirel.c_str(), t), "one/cellbrg.def");
    EXPECT_EQ(entries_text(t), "[A|one]");
    // The order of the list decides, so with the two names swapped the other file is found.
    EXPECT_EQ(shell::find_and_read_default_commands("two;one", t), "two/CELLBRG.DEF");
    EXPECT_EQ(shell::find_and_read_default_commands("three;Three", t), "Three/CELLBRG.DEF") << "case is kept";
    d.write("cellbrg.def", "A:here lower\n");
    // A file in the current directory goes before every MIREL directory, even under its lower-case
    // name.
    EXPECT_EQ(shell::find_and_read_default_commands(mirel.c_str(), t), "cellbrg.def");
    d.write("CELLBRG.DEF", "A:here\n");
    // With both spellings in one directory the upper-case one is preferred. The test needs a file
    // system that keeps the two names apart.
    EXPECT_EQ(shell::find_and_read_default_commands(mirel.c_str(), t), "CELLBRG.DEF");
    EXPECT_EQ(entries_text(t), "[A|here]");
}

// Only a CELLBRG.DEF of the user's own (or root's) that group and others may
// not write is used; one passed over counts as absent, so MIREL's is next.
TEST(DefaultCommandFinder, AFileOthersMayChangeIsPassedOver) {
    ScratchDir d;
    // This file is the fallback, so a rejected file shows as a different result and not merely as
    // an empty one.
    d.write("mirel/CELLBRG.DEF", "A:from mirel\n");
    struct Case {
        const char* what;
        fs::perms mode;
        bool nobodys;  // owned by the user nobody (needs root)
        bool used;
    };
    // Write permission for group or for others is enough to reject a file, even one that belongs
    // to the user. Read permission for them does no harm, as the first row shows.
    const Case cases[] = {
        {"the user's own", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, false, true},
        {"group may write", fs::perms::owner_all | fs::perms::group_write, false, false},
        {"others may write", fs::perms::owner_read | fs::perms::others_write, false, false},
        {"another user's", fs::perms::owner_read | fs::perms::others_read, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only this row is left out: GTEST_SKIP would return from the function and lose the
        // remaining checks.
        if (c.nobodys && ::geteuid() != 0) {
            std::printf("[  SKIPPED ] %s: needs root to give the file to another user\n", c.what);
            continue;
        }
        // The file is removed and not overwritten, so that no owner or mode carries over from the
        // row before.
        fs::remove("CELLBRG.DEF");
        d.write("CELLBRG.DEF", "A:here\n");
        // Set explicitly after writing, since the umask would otherwise have a say in the mode.
        fs::permissions("CELLBRG.DEF", c.mode);
        if (c.nobodys) {
            ASSERT_EQ(::chown("CELLBRG.DEF", 65534, 65534), 0);
        }
        DefaultCommandTable t;
        std::vector<std::string> passed_over;
        const std::string found = shell::find_and_read_default_commands("mirel", t, &passed_over);
        EXPECT_EQ(found, c.used ? "CELLBRG.DEF" : "mirel/CELLBRG.DEF");
        EXPECT_EQ(entries_text(t), c.used ? "[A|here]" : "[A|from mirel]");
        // The file passed over is reported by name, so a caller can tell a rejected file from one
        // that was never there.
        EXPECT_EQ(passed_over, c.used ? std::vector<std::string>{} : std::vector<std::string>{"CELLBRG.DEF"});
    }
    // Root's own file is used by every user.
    if (::geteuid() != 0) return;
    fs::remove("CELLBRG.DEF");
    d.write("CELLBRG.DEF", "A:root's\n");
    // Others need read permission here, as the child below opens the file as another user.
    fs::permissions("CELLBRG.DEF", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    // The child must also be able to enter the scratch directory once it is no longer root.
    fs::permissions(d.path(), fs::perms::all);
    // Giving up root cannot be undone, so it happens in a child, and the test process keeps its
    // identity.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first: after setuid the process would no longer have the right
        // to change it. _exit leaves without running destructors, so the child does not remove the
        // directory its parent still uses.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        DefaultCommandTable t;
        ::_exit(shell::find_and_read_default_commands(nullptr, t) == "CELLBRG.DEF" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 3 means the identity could not be changed, which says nothing about the finder, so
    // the test is skipped and not failed.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DefaultCommandFinder, AHugeFileIsReadOnlyAsFarAsTheBound) {
    ScratchDir d;
    // A line, a hole of 20 GiB (zero bytes: one endless line), a line at the end.
    const std::string head = "TXT:first ?\n";
    // The leading newline ends the endless line, so a reader that went through the whole hole
    // would find WK1 as a valid entry.
    const std::string tail = "\nWK1:late ?\n";
    const int fd = ::open("CELLBRG.DEF", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // The cast comes before the shift because 20 << 30 does not fit in a 32-bit int.
    const off_t end = off_t{20} << 30;
    // Writing far past the end leaves a hole that takes up almost no disk space. A file system
    // that refuses so large an offset makes the write fail, and the test is skipped.
    const bool sparse = ::pwrite(fd, tail.data(), tail.size(), end) == static_cast<ssize_t>(tail.size());
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse files here";
    DefaultCommandTable t;
    EXPECT_TRUE(shell::read_default_command_file("CELLBRG.DEF", t));  // before: the whole 20 GiB was read
    // The line before the hole is kept although the rest is given up, and WK1 must be missing.
    EXPECT_EQ(entries_text(t), "[TXT|first ?]");
}

TEST(DefaultCommandFinder, NoFileKeepsTheTableAndPipesAreNotWaitedFor) {
    ScratchDir d;
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a finder that simply opened it would hang the test.
    ASSERT_EQ(mkfifo("CELLBRG.DEF", 0600), 0);
    fs::create_directory("cellbrg.def");
    DefaultCommandTable t;
    // Unlike parsing, which replaces the entries, a search that finds no usable file must leave
    // the table as it was.
    t.entries.push_back({"A", "kept"});
    EXPECT_EQ(shell::find_and_read_default_commands(nullptr, t), "");
    EXPECT_EQ(shell::find_and_read_default_commands("", t), "");
    EXPECT_EQ(entries_text(t), "[A|kept]");
}

}  // namespace
