// The command line over whole folders and many files, through the program
// itself: which files a folder gives, where the outputs go, the files left
// alone (two inputs of one output, an output that is an input), -n, -o, the
// lines on standard error, the summary and the exit status; -j against -j 1;
// an interruption in the middle of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "convert/command_line.h"
#include "platform/files.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/support/as_nobody.h"
#include "tests/support/scratch_fixture.h"

namespace {

namespace fs = std::filesystem;
using l2mtest::Bytes;
using l2mtest::Worksheet;

const std::string kProgram = CELLBRG_BINARY_DIR "/shell/cellbrg";

// A worksheet of a few cells; `n` varies them, and every seventh one has a
// cell in column IV, which the log reports.
Bytes worksheet(int n) {
    Worksheet w;
    w.number(0, 0, n);
    w.label(1, 0, "'sheet " + std::to_string(n));
    for (int i = 0; i < n % 13; ++i) w.number(2, static_cast<std::uint16_t>(i), i * 1.5);
    if (n % 7 == 0) w.number(255, 3, 1.0);
    return w.eof().bytes;
}

Bytes truncated_worksheet() {
    Worksheet w;
    w.number(0, 0, 1.0);
    return w.bytes;  // no EOF record
}

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string err;
    std::set<std::string> lines() const {
        std::set<std::string> s;
        std::istringstream in(err);
        for (std::string l; std::getline(in, l);) s.insert(l);
        return s;
    }
};

// Runs the program with `args` in the current directory (as the user nobody
// when asked and possible), standard error to a file.
Outcome run(const std::vector<std::string>& args, bool as_nobody = false, int signal_after_outputs = 0,
        const fs::path& watch = {}) {
    Outcome r;
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("err.txt", "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        if (as_nobody && !testsupport::become_nobody()) ::_exit(99);
        std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(kProgram.c_str(), argv.data());
        ::_exit(98);
    }
    if (signal_after_outputs > 0) {
        // Waits until the run has put some outputs in place, then ends it.
        for (int i = 0; i < 20000; ++i) {
            int count = 0;
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(watch, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->path().extension() == ".MRL") ++count;
            if (count >= signal_after_outputs) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(child, SIGTERM);
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.err = testsupport::read_text("err.txt");
    return r;
}

// Every file under `root` (links not followed) with its contents.
std::map<std::string, std::string> contents_of(const fs::path& root) {
    std::map<std::string, std::string> all;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) continue;
        if (it->is_regular_file()) all[it->path().string()] = testsupport::read_text(it->path());
    }
    return all;
}

class Archive : public testsupport::InScratchDirTest {
protected:
    void SetUp() override {
        InScratchDirTest::SetUp();
        if (!fs::exists(kProgram)) GTEST_SKIP() << "no program at " << kProgram;
    }
    void put(const std::string& name, const Bytes& bytes) { scratch_.make(name, bytes); }
    void put(const std::string& name, std::string_view bytes) { scratch_.make(name, bytes); }
};

// The log entries of a log, each whole, in a set: the order is the order in
// which files finished.
std::multiset<std::string> entries(const std::string& log, const std::string& head) {
    std::multiset<std::string> all;
    std::size_t at = log.find(head);
    while (at != std::string::npos) {
        const std::size_t next = log.find(head, at + 1);
        all.insert(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return all;
}

// The tree every case of the table runs on, built afresh for each.
void make_tree(const testsupport::ScratchDir& s) {
    s.make("T/a/X.WK1", worksheet(1));
    s.make("T/a/X.WKS", worksheet(2));
    s.make("T/b/lower.wk1", worksheet(3));
    s.make("T/b/Mixed.Wk1", worksheet(4));
    s.make("T/b/up.MRL", testsupport::read_text(CELLBRG_SOURCE_DIR "/examples/BUDGET.MRL"));
    s.make("T/b/notes.txt", std::string_view("not a sheet"));
    s.make("T/c d/with space.wk1", worksheet(5));
    s.make("T/c d/new\nline.wk1", worksheet(6));
    s.make("real.wk1", worksheet(7));
    fs::create_symlink("../../real.wk1", s / "T/b/link.wk1");
    fs::create_directory_symlink("..", s / "T/b/loop");
    s.make("T/locked/in.wk1", worksheet(8));
}

TEST_F(Archive, FoldersOutputsAndFilesLeftAlone) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* label;
        std::vector<std::string> args;
        bool as_nobody;  // the locked folder is then unreadable
        int status;
        std::vector<std::string> outputs;  // made by the run
        std::vector<std::string> absent;
        std::set<std::string> lines;
    };
    const std::string collide1 = "cellbrg: T/a/X.WK1: not converted: T/a/X.WKS would write the same output T/a/X.MRL";
    const std::string collide2 = "cellbrg: T/a/X.WKS: not converted: T/a/X.WK1 would write the same output T/a/X.MRL";
    // clang-format off
    const Case cases[] = {
        {"whole tree", {"--to", "mrl", "-j", "1", "T"}, true, 1,
         {"T/b/lower.MRL", "T/b/Mixed.MRL", "T/b/link.MRL", "T/c d/with space.MRL", "T/c d/new\nline.MRL"},
         {"T/a/X.MRL", "T/b/up.WKS", "T/locked/in.MRL"},
         {collide1, collide2, "cellbrg: T/locked: folder not read: Permission denied",
          "cellbrg: 7 files: 5 converted, 0 skipped, 2 not converted (see WKS2MRL.ERR)"}},
        {"options after the folder, in parallel", {"T/b", "--to", "mrl", "-j", "3"}, false, 0,
         {"T/b/lower.MRL", "T/b/Mixed.MRL", "T/b/link.MRL"}, {"T/b/up.WKS"},
         {"cellbrg: 3 files: 3 converted, 0 skipped, 0 not converted (see WKS2MRL.ERR)"}},
        {"the other kind", {"--to", "wks", "T/b"}, false, 0, {"T/b/up.WKS"}, {"T/b/lower.MRL"},
         {"cellbrg: 1 file: 1 converted, 0 skipped, 0 not converted (see MRL2WKS.ERR)"}},
        {"into a fresh folder", {"-o", "OUT", "--to", "mrl", "T/c d", "T/b/lower.wk1"}, false, 0,
         {"OUT/with space.MRL", "OUT/new\nline.MRL", "OUT/lower.MRL"}, {"T/c d/with space.MRL", "T/b/lower.MRL"},
         {"cellbrg: 3 files: 3 converted, 0 skipped, 0 not converted (see WKS2MRL.ERR)"}},
        {"a tree into a fresh folder", {"--output-dir=OUT", "--to=mrl", "-q", "T/b", "T/c d"}, false, 0,
         {"OUT/lower.MRL", "OUT/link.MRL", "OUT/with space.MRL"}, {"T/b/lower.MRL"}, {}},
        {"csv of both kinds", {"--to", "csv", "T/b"}, false, 0,
         {"T/b/lower.csv", "T/b/Mixed.csv", "T/b/link.csv", "T/b/up.csv"}, {"T/b/notes.csv"},
         {"cellbrg: 4 files: 4 converted, 0 skipped, 0 not converted"}},
        {"xlsx names collide too", {"--to", "xlsx", "-q", "T/a"}, false, 1, {}, {"T/a/X.xlsx"},
         {"cellbrg: T/a/X.WK1: not converted: T/a/X.WKS would write the same output T/a/X.xlsx",
          "cellbrg: T/a/X.WKS: not converted: T/a/X.WK1 would write the same output T/a/X.xlsx"}},
        {"a folder needs --to", {"T/b"}, false, 2, {}, {"T/b/lower.MRL", "T/b/up.WKS"},
         {"cellbrg: T/b: is a folder: give --to mrl, wks, xlsx or csv to convert the files under it "
          "(each kind in its own direction would convert the run's outputs back)"}},
        {"a file of the wrong kind", {"--to", "mrl", "T/b/up.MRL"}, false, 1, {}, {"T/b/up.WKS"},
         {"cellbrg: T/b/up.MRL: not a Lotus worksheet: --to mrl reads .WKS and .WK1 files"}},
        {"an output that is an input", {"T/b/up.MRL", "T/b/up.WKS"}, false, 1, {}, {},
         {}},
        {"plain files in their own directions", {"T/a/X.WK1", "T/b/up.MRL"}, false, 0, {"T/a/X.MRL", "T/b/up.WKS"}, {},
         {"cellbrg: 2 files: 2 converted, 0 skipped, 0 not converted (see MRL2WKS.ERR, WKS2MRL.ERR)"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scratch_.clear();
        make_tree(scratch_);
        if (std::string(c.label) == "an output that is an input") put("T/b/up.WKS", worksheet(9));
        if (c.as_nobody) {
            // The tree is the user nobody's; the locked folder is root's alone
            // (or nobody's without any permission when not run as root).
            fs::permissions("T/locked", fs::perms::owner_all);
            for (const auto& e : fs::recursive_directory_iterator("T"))
                if (root && e.path() != "T/locked" && e.path() != "T/locked/in.wk1")
                    ::lchown(e.path().c_str(), 65534, 65534);
            if (root) ::chown("T", 65534, 65534);
            if (root) ::chmod(".", 0777);
            if (!root) fs::permissions("T/locked", fs::perms::none);
        }
        const auto before = contents_of(".");
        const Outcome r = run(c.args, c.as_nobody);
        fs::permissions("T/locked", fs::perms::owner_all);
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const std::string& o : c.outputs) EXPECT_TRUE(fs::exists(o)) << o;
        for (const std::string& o : c.absent) EXPECT_FALSE(fs::exists(o)) << o;
        std::set<std::string> lines = r.lines();
        if (std::string(c.label) == "csv of both kinds") {
            // The notes of what CSV cannot carry, each on a line of the file's own.
            for (auto it = lines.begin(); it != lines.end();)
                it = it->rfind("cellbrg: T/b/up.MRL: ", 0) == 0 ? lines.erase(it) : std::next(it);
        }
        // The link to a folder was not followed: one entry for each file.
        if (c.as_nobody) {
            EXPECT_EQ(entries(testsupport::read_text("WKS2MRL.ERR"), "\r\nT/").size(), 5u);
        }
        if (std::string(c.label) == "an output that is an input") {
            EXPECT_EQ(lines, (std::set<std::string>{
                                 "cellbrg: T/b/up.MRL: not converted: its output T/b/up.WKS is an input of this run",
                                 "cellbrg: T/b/up.WKS: not converted: its output T/b/up.MRL is an input of this run",
                                 "cellbrg: 2 files: 0 converted, 0 skipped, 2 not converted"}));
        } else {
            EXPECT_EQ(lines, c.lines);
        }
        // Every file there before is as it was, but for the outputs made.
        for (const auto& [name, bytes] : before) {
            if (std::find(c.outputs.begin(), c.outputs.end(), name.substr(2)) != c.outputs.end()) continue;
            if (name == "./err.txt" || name.find(".ERR") != std::string::npos) continue;
            EXPECT_EQ(testsupport::read_text(name), bytes) << name << " changed";
        }
    }
}

TEST_F(Archive, NoClobberKeepsExistingOutputs) {
    put("T/A.WK1", worksheet(1));
    put("T/B.WK1", worksheet(2));
    put("T/A.MRL", std::string_view("kept"));
    Outcome r = run({"-n", "--to", "mrl", "T"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "cellbrg: 2 files: 1 converted, 1 skipped, 0 not converted (see WKS2MRL.ERR)\n");
    EXPECT_EQ(testsupport::read_text("T/A.MRL"), "kept");
    EXPECT_TRUE(fs::exists("T/B.MRL"));
    // Without -n a file argument's output is replaced, as it always was.
    r = run({"T/A.WK1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(testsupport::read_text("T/A.MRL"), "kept");
}

// One file under other names (a link, a hard link) is converted to each
// name's output; one name given twice, however spelled, is one input.
TEST_F(Archive, EachNameOfAFileIsConvertedOnce) {
    put("T/A.WK1", worksheet(1));
    fs::create_hard_link("T/A.WK1", "T/H.WK1");
    fs::create_symlink("A.WK1", "T/L.WK1");
    Outcome r = run({"--to", "mrl", "T"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "cellbrg: 3 files: 3 converted, 0 skipped, 0 not converted (see WKS2MRL.ERR)\n");
    for (const char* out : {"T/A.MRL", "T/H.MRL", "T/L.MRL"}) EXPECT_TRUE(fs::is_regular_file(out)) << out;
    r = run({"--to", "mrl", "T/A.WK1", "./T/A.WK1", "T/../T/A.WK1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "cellbrg: 1 file: 1 converted, 0 skipped, 0 not converted (see WKS2MRL.ERR)\n");
}

TEST_F(Archive, AFileThatEndsBeforeItsEndIsConvertedInPart) {
    put("T.WK1", truncated_worksheet());
    const Outcome r = run({"T.WK1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cellbrg: T.WK1: file ends before its end record; converted the cells before it\n");
    EXPECT_TRUE(fs::exists("T.MRL"));
}

TEST_F(Archive, ParallelWorkGivesTheSameOutputsAndEntries) {
    for (int i = 0; i < 500; ++i) put("T/d" + std::to_string(i % 10) + "/S" + std::to_string(i) + ".WK1", worksheet(i));
    fs::create_directories("one");
    fs::create_directories("eight");
    {
        testsupport::InDirectory in("one");
        const Outcome r = run({"--to", "mrl", "-q", "-j", "1", "-o", "OUT", "../T"});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    {
        testsupport::InDirectory in("eight");
        const Outcome r = run({"--to", "mrl", "-q", "-j", "8", "-o", "OUT", "../T"});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    const auto one = contents_of("one/OUT");
    const auto eight = contents_of("eight/OUT");
    ASSERT_EQ(one.size(), 500u);
    ASSERT_EQ(eight.size(), 500u);
    for (const auto& [name, bytes] : one) EXPECT_EQ(eight.at("eight" + name.substr(3)), bytes) << name;
    const auto log1 = entries(testsupport::read_text("one/WKS2MRL.ERR"), "\r\n../T/");
    const auto log8 = entries(testsupport::read_text("eight/WKS2MRL.ERR"), "\r\n../T/");
    EXPECT_EQ(log1.size(), 500u);
    EXPECT_EQ(log1, log8);
}

TEST_F(Archive, AnInterruptedRunLeavesNoTemporaryAndSaysHowFarItGot) {
    for (int i = 0; i < 1500; ++i) put("T/d" + std::to_string(i % 30) + "/S" + std::to_string(i) + ".WK1", worksheet(i));
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        fs::remove_all("OUT");
        const Outcome r = run({"--to", "mrl", "-j", jobs, "-o", "OUT", "T"}, false, 1, "OUT");
        EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
        std::vector<std::string> temporaries;
        std::size_t outputs = 0;
        for (const auto& e : fs::recursive_directory_iterator(".")) {
            const std::string n = e.path().filename().string();
            if (n.rfind(".cb", 0) == 0) temporaries.push_back(e.path().string());
            if (e.path().extension() == ".MRL") ++outputs;
        }
        EXPECT_TRUE(temporaries.empty()) << temporaries.front();
        // The last line is the summary, which says how many were done.
        const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
        EXPECT_EQ(last.rfind("cellbrg: 1500 files: " + std::to_string(outputs) + " converted, 0 skipped, ", 0), 0u)
            << last;
        EXPECT_NE(last.find(" not done: interrupted"), std::string::npos) << last;
        EXPECT_LT(outputs, 1500u);
    }
}

// A run of many files makes its outputs durable together: no output is
// renamed into place before one sync of the file system has put every byte
// of it on disk, no file is synced alone, and each folder is synced once,
// after its renames.
TEST_F(Archive, ManyOutputsAreSyncedTogetherBeforeAnyIsPutInPlace) {
    for (int i = 0; i < 5; ++i) put("A/S" + std::to_string(i) + ".WK1", worksheet(i));
    put("B/T.WK1", worksheet(9));
    std::vector<std::string> events;
    platform::files::record_file_events_for_testing(&events);
    std::FILE* err = std::tmpfile();
    const int status = convert::convert_files({"A/S0.WK1", "A/S1.WK1", "B/T.WK1", "A/S2.WK1", "A/S3.WK1", "A/S4.WK1"},
                                              err, false);
    platform::files::record_file_events_for_testing(nullptr);
    std::fclose(err);
    EXPECT_EQ(status, 0);
    std::vector<std::string> kinds;
    int renames = 0;
    for (const std::string& e : events) {
        const std::string kind = e.substr(0, e.find(' '));
        if (kind == "rename") {
            ++renames;
            EXPECT_TRUE(!kinds.empty() && kinds.front() == "syncfs") << e << " before the file system was synced";
        }
        EXPECT_NE(kind, "sync") << e;
        kinds.push_back(kind);
    }
    EXPECT_EQ(renames, 6);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "syncfs"), 1);
    const std::vector<std::string> last(events.end() - 2, events.end());
    EXPECT_EQ(std::set<std::string>(last.begin(), last.end()), (std::set<std::string>{"sync-dir A", "sync-dir B"}));
    // The log keeps the order of the files.
    const std::string log = testsupport::read_text("WKS2MRL.ERR");
    EXPECT_LT(log.find("A/S1.WK1:"), log.find("B/T.WK1:"));
    EXPECT_LT(log.find("B/T.WK1:"), log.find("A/S2.WK1:"));
}

// What the program writes to standard error when it is a terminal.
std::string on_a_terminal(const std::vector<std::string>& args) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no pseudo-terminal";
    const std::string slave = ::ptsname(master);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) ::_exit(97);
        ::dup2(fd, STDERR_FILENO);
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(kProgram.c_str(), argv.data());
        ::_exit(98);
    }
    std::string text;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
        }
        if (::waitpid(child, nullptr, WNOHANG) == child) break;
    }
    for (char buffer[4096];;) {  // what is left after the end
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    return text;
}

TEST_F(Archive, OnATerminalAProgressLineRewritesItselfAndIsCleared) {
    for (int i = 0; i < 300; ++i) put("T/S" + std::to_string(i) + ".WK1", worksheet(i));
    put("T/BAD.WK1", std::string_view("not a worksheet"));
    const std::string shown = on_a_terminal({"--to", "mrl", "-j", "2", "T"});
    EXPECT_NE(shown.find("\rcellbrg: 0/301 files, 0 not converted\033[K"), std::string::npos) << shown;
    // The line about the bad file comes on a line of its own, the progress
    // line cleared first; the summary comes after the progress line's end.
    EXPECT_NE(shown.find("\r\033[Kcellbrg: T/BAD.WK1: Not a valid Lotus file\r\n"), std::string::npos) << shown;
    const std::string summary = "cellbrg: 301 files: 300 converted, 0 skipped, 1 not converted (see WKS2MRL.ERR)\r\n";
    ASSERT_GE(shown.size(), summary.size() + 4);
    EXPECT_EQ(shown.substr(shown.size() - summary.size() - 4), "\r\033[K" + summary) << shown;
    // -q: only the line about the bad file.
    EXPECT_EQ(on_a_terminal({"--to", "mrl", "-q", "T"}), "cellbrg: T/BAD.WK1: Not a valid Lotus file\r\n");
}

TEST(CommandLine, OptionsStandAnywhereBeforeTheEndOfOptions) {
    using convert::Action;
    using convert::Target;
    struct Case {
        std::vector<const char*> args;
        Action action;
        std::vector<std::string> files;
        Target target;
        std::string output_dir;
        int jobs;
        bool no_clobber;
        bool quiet;
    };
    // clang-format off
    const Case cases[] = {
        {{"BUDGET.MRL", "--list"}, Action::List, {"BUDGET.MRL"}, Target::Natural, "", 0, false, false},
        {{"--list", "A", "--", "--list"}, Action::List, {"A", "--list"}, Target::Natural, "", 0, false, false},
        {{"A", "--to", "xlsx", "B"}, Action::Convert, {"A", "B"}, Target::Xlsx, "", 0, false, false},
        {{"--to=csv", "A"}, Action::Convert, {"A"}, Target::Csv, "", 0, false, false},
        {{"A", "-o", "OUT", "-j8", "-n", "-q"}, Action::Convert, {"A"}, Target::Natural, "OUT", 8, true, true},
        {{"--jobs", "3", "--output-dir=D", "--no-clobber", "--quiet", "--to", "wks", "--", "-o"},
         Action::Convert, {"-o"}, Target::Wks, "D", 3, true, true},
        {{"--to", "mrl", "A"}, Action::Convert, {"A"}, Target::Mrl, "", 0, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<const char*> argv{"cellbrg"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const convert::CommandLine cl = convert::parse_command_line(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(cl.action, c.action) << cl.problem;
        EXPECT_EQ(cl.files, c.files);
        EXPECT_EQ(cl.target, c.target);
        EXPECT_EQ(cl.output_dir, c.output_dir);
        EXPECT_EQ(cl.jobs, c.jobs);
        EXPECT_EQ(cl.no_clobber, c.no_clobber);
        EXPECT_EQ(cl.quiet, c.quiet);
    }

    // Usage errors say what is wrong.
    const std::pair<std::vector<const char*>, std::string> errors[] = {
        {{"-m", "A.MRL"}, "-m starts the file shell, which takes no file and no conversion option"},
        {{"--list", "--to", "xlsx", "A"}, "--list writes no file: --to has no meaning with it"},
        {{"--to", "pdf", "A"}, "--to takes xlsx, csv, mrl or wks, not pdf"},
        {{"--to", "xlsx"}, "--to needs a FILE or a FOLDER to convert"},
        {{"-j", "0", "A"}, "--jobs takes a number of files at a time from 1 to 1024, not 0"},
        {{"A", "-j"}, "-j needs a value"},
        {{"-n"}, "--no-clobber needs a FILE or a FOLDER to convert"},
    };
    for (const auto& [args, problem] : errors) {
        std::vector<const char*> argv{"cellbrg"};
        argv.insert(argv.end(), args.begin(), args.end());
        const convert::CommandLine cl = convert::parse_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(cl.action, Action::UsageError) << args[0];
        EXPECT_EQ(cl.problem, problem) << args[0];
    }
}

}  // namespace
