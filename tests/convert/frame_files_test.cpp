// The conversion frame on real files in a scratch current directory: inputs
// that are not regular files, read errors, interruptions, parallel runs over
// one log, links given as the log or the output, the longest names, and the
// command line's several files, exit statuses and standard error lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "convert/command_line.h"
#include "convert/convert_file.h"
#include "formats/byte_source.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/support/as_nobody.h"
#include "tests/support/scratch_fixture.h"

namespace {

namespace fs = std::filesystem;
using l2mtest::Bytes;
using l2mtest::Worksheet;

// Fixture whose tests use plain relative names, for inputs, outputs and logs alike. The logs are
// created in the current directory, so each test needs a directory to itself to compare a whole
// log exactly.
class Scratch : public testsupport::InScratchDirTest {
protected:
    // The read fault is a setting of the whole process. Clearing it here keeps a test that ends
    // early from making the reads of later tests fail.
    void TearDown() override { formats::set_read_fault_for_testing(nullptr); }
    // Replaces a file that already exists. Binary mode keeps CR LF pairs as given, and the unnamed
    // stream is closed at the end of the statement, so the data is in the file before the next
    // call looks at it.
    static void spit(const std::string& name, const std::string& data) {
        std::ofstream(name, std::ios::binary) << data;
    }
    // The length is passed explicitly because worksheet data holds zero bytes, which would end it
    // if it were written as a C string.
    static void spit(const std::string& name, const Bytes& data) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    // Names in the directory that start like the temporary of a replacement.
    static std::vector<std::string> temporaries(const fs::path& where = ".") {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(where)) {
            const std::string n = e.path().filename().string();
            // rfind with position 0 tries the start of the name alone, so it is a prefix test:
            // ".cb" elsewhere in a name does not count.
            if (n.rfind(".cb", 0) == 0) found.push_back(n);
        }
        return found;
    }
};

// A worksheet of two cells with records of padding between them that no
// handler takes, so that reading it takes more than one read of the source.
Bytes big_worksheet() {
    // The padding is 130,000 bytes in two records, since a record's length field has 16 bits and
    // one record could not hold it. The tests that act on read index 1 depend on this size: if the
    // whole file came in with the first read, their fault or signal would not happen.
    Worksheet w;
    w.number(0, 0, 1.0);
    w.record(0x63, Bytes(65000, 0));
    w.record(0x63, Bytes(65000, 0));
    w.number(0, 1, 2.0);
    return w.eof().bytes;
}

// A worksheet whose entry is long: each cell in column IV is left out with
// two log lines.
Bytes noisy_worksheet(int cells) {
    // Column 255 is IV when counted from 0. With cells = 0 the sheet holds just the number in A1,
    // and its log entry is then "No errors.", which several tests use as the plain good input.
    Worksheet w;
    for (int i = 0; i < cells; ++i) w.number(255, static_cast<std::uint16_t>(i), 1.0);
    w.number(0, 0, 3.0);
    return w.eof().bytes;
}

// The log text that noisy_worksheet(cells) must produce. Rows count from 0 in the worksheet and
// from 1 in the log, so i = 0 is reported as IV1.
std::string column_lines(int cells) {
    std::string s;
    for (int i = 0; i < cells; ++i)
        s += "Error: the cell column is equal to IU or IV\r\nin cell IV" + std::to_string(i + 1) + "\r\n";
    return s;
}

// Each input would do harm if it were simply opened and read: opening a pipe waits for a writer,
// /dev/zero has no end, and a directory cannot be read as a file. The symbolic link shows that it
// is the target's kind that counts.
TEST_F(Scratch, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo("PIPE.MRL", 0600), 0);
    fs::create_symlink("/dev/zero", "ZERO.WK1");
    fs::create_directory("DIR.WK1");
    // This is the output name that PIPE.MRL would be converted to, so it shows that a refused
    // input leaves an existing output alone.
    spit("PIPE.WKS", "the user's own work");
    ::alarm(20);  // a wait for a writer would end the test here
    for (const std::string name : {"PIPE.MRL", "ZERO.WK1", "DIR.WK1"}) {
        const convert::FileResult r = convert::convert_one_file(name);
        EXPECT_FALSE(r.converted) << name;
        EXPECT_EQ(r.reason, "Cannot open " + name);
    }
    ::alarm(0);
    // The direction chooses the log: .MRL inputs go to MRL2WKS.ERR, worksheets to WKS2MRL.ERR. An
    // entry begins with its own CR LF, and one that ends in "Cannot open" has none after it, so
    // the two worksheet entries are parted by a single line break.
    EXPECT_EQ(testsupport::read_text("MRL2WKS.ERR"), "\r\nPIPE.MRL:\r\nCannot open PIPE.MRL");
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"),
              "\r\nZERO.WK1:\r\nCannot open ZERO.WK1\r\nDIR.WK1:\r\nCannot open DIR.WK1");
    EXPECT_EQ(testsupport::read_text("PIPE.WKS"), "the user's own work");
    EXPECT_FALSE(fs::exists("ZERO.MRL"));
    EXPECT_TRUE(temporaries().empty());
}

// A sparse worksheet of `size` bytes: BOF, a short record, zero bytes (records
// of type 0 and length 0, which no handler takes) and EOF as its last 4 bytes.
void sparse_worksheet(const std::string& name, off_t size) {
    // The size must be a multiple of 4. The head takes 12 bytes and the zeros after it are read as
    // records of 4 bytes each, so with any other size the reader would not arrive exactly at the
    // EOF record. The function returns void because ASSERT needs that; a failure leaves this
    // helper, not the test that called it.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::uint8_t head[] = {0, 0, 2, 0, 6, 4, 0x63, 0, 2, 0, 0, 0};
    const std::uint8_t eof[] = {1, 0, 0, 0};
    ASSERT_EQ(::pwrite(fd, head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
    // Writing at size - 4 leaves a hole that reads as zeros and takes almost no disk space, so a
    // 64 MiB input is made at once.
    ASSERT_EQ(::pwrite(fd, eof, sizeof eof, size - 4), static_cast<ssize_t>(sizeof eof));
    ::close(fd);
}

TEST_F(Scratch, LotusInputEndsAt64MiB) {
    // Both sides of the limit are tried: a file of exactly 64 MiB converts, and one 8 bytes longer
    // is refused. The second already has an output, which must survive the refusal although most
    // of the input had been acceptable.
    constexpr off_t kLimit = 64 * 1024 * 1024;
    sparse_worksheet("FITS.WK1", kLimit);
    EXPECT_TRUE(convert::convert_one_file("FITS.WK1").converted);
    sparse_worksheet("HUGE.WK1", kLimit + 8);  // one record ends 4 bytes past the limit
    spit("HUGE.MRL", "the old output");
    const convert::FileResult r = convert::convert_one_file("HUGE.WK1");
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.reason, "Overflow in Spreadsheet size . . . Fatal Error");
    // Unlike the "Cannot open" entries, the overflow entry ends with CR LF.
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"),
              "\r\nFITS.WK1:\r\nNo errors.\r\n"
              "\r\nHUGE.WK1:\r\nOverflow in Spreadsheet size . . . Fatal Error\r\n");
    EXPECT_EQ(testsupport::read_text("HUGE.MRL"), "the old output");
}

// The fault function is given just the index of the read, so the index that must fail reaches it
// through this global. -1 matches no read.
int g_fail_at = -1;
// Called with the number of the read, from 0. A result other than 0 is the errno that the read
// fails with, and 0 lets it go ahead.
int fail_read(unsigned index) { return static_cast<int>(index) == g_fail_at ? EIO : 0; }

// Failing at index 1 is the harder case: part of the worksheet has been taken in by then, and
// treating the error as the end of the file would write a shortened output over the old one. Index
// 0 fails before there is any data.
TEST_F(Scratch, AReadErrorIsNotTheEndOfTheInput) {
    struct Case {
        const char* input;
        int fail_at;
    };
    spit("BIG.WK1", big_worksheet());
    // These bytes are no valid spreadsheet either, but the read error must be the one reported.
    spit("SMALL.MRL", std::string(100, 'x'));
    for (const Case c : {Case{"BIG.WK1", 1}, Case{"BIG.WK1", 0}, Case{"SMALL.MRL", 0}}) {
        const std::string output = convert::output_name_for(c.input, convert::direction_of(c.input));
        spit(output, "the old output");
        // Both logs are removed each round, so the log compared below holds the entry of this
        // conversion alone.
        std::remove("MRL2WKS.ERR");
        std::remove("WKS2MRL.ERR");
        g_fail_at = c.fail_at;
        formats::set_read_fault_for_testing(fail_read);
        const convert::FileResult r = convert::convert_one_file(c.input);
        formats::set_read_fault_for_testing(nullptr);
        const std::string log = testsupport::read_text(convert::log_name(convert::direction_of(c.input)));
        EXPECT_FALSE(r.converted) << c.input << " " << c.fail_at;
        EXPECT_EQ(r.reason, std::string("Error reading ") + c.input);
        EXPECT_EQ(log, std::string("\r\n") + c.input + ":\r\nError reading " + c.input) << c.fail_at;
        EXPECT_EQ(testsupport::read_text(output), "the old output");
        EXPECT_TRUE(temporaries().empty());
    }
    // Without the fault the same file converts.
    EXPECT_TRUE(convert::convert_one_file("BIG.WK1").converted);
    // Shows that the old output stayed because of the fault, and not because this file could not
    // be converted at all.
    EXPECT_NE(testsupport::read_text("BIG.MRL"), "the old output");
}

// Raises the signal in the middle of a conversion, when the first part of the input has been read.
// It returns 0, so if the process lived on, the read would succeed and the test would notice the
// normal exit.
int terminate_at_second_read(unsigned index) {
    if (index == 1) std::raise(SIGTERM);
    return 0;
}

TEST_F(Scratch, AnInterruptedConversionLeavesNoTemporaryAndAWholeEntry) {
    spit("BIG.WK1", big_worksheet());
    spit("BIG.MRL", "the old output");
    spit("WKS2MRL.ERR", "earlier entries");
    // The conversion runs in a child because the signal must really end the process, which here
    // would be the test program itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard error goes to a file, so that the parent can compare the line
        // written during the interruption.
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        formats::set_read_fault_for_testing(terminate_at_second_read);
        // If the signal does not end the child, it leaves by _exit, which runs no destructors or
        // test framework code: the child has a copy of the fixture, and the directory is still
        // needed by the parent.
        convert::convert_files({"BIG.WK1"}, stderr);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The process must die of SIGTERM itself, so that whoever started it can see the interruption.
    // Catching the signal and leaving with an exit status would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // The log keeps what it held before and gains one complete entry, closed with CR LF so that a
    // later entry starts cleanly.
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"),
              "earlier entries\r\nBIG.WK1:\r\nError: conversion interrupted\r\n");
    EXPECT_EQ(testsupport::read_text("stderr.txt"), "cellbrg: BIG.WK1: Error: conversion interrupted\n");
    EXPECT_EQ(testsupport::read_text("BIG.MRL"), "the old output");
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(Scratch, ParallelConversionsAppendWholeEntries) {
    // 400 entries in all, each of about 7 KB or more. Entries this long would show pieces of one
    // another if they were written in several steps without a lock.
    constexpr int kProcesses = 20, kRounds = 20, kCells = 120;
    std::vector<std::string> entries;
    for (int p = 0; p < kProcesses; ++p) {
        const std::string name = "P" + std::to_string(p) + ".WK1";
        spit(name, noisy_worksheet(kCells + p));
        // The colon after the name keeps entries apart: "P1.WK1:" cannot match the start of an
        // entry for P10.WK1.
        entries.push_back("\r\n" + name + ":\r\n" + column_lines(kCells + p));
    }
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child checks nothing itself, as a failed expectation in it would not reach the
            // parent's results. The parent judges by the exit status and by the log.
            for (int round = 0; round < kRounds; ++round) convert::convert_one_file("P" + std::to_string(p) + ".WK1");
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string log = testsupport::read_text("WKS2MRL.ERR");
    std::map<int, int> seen;
    std::size_t at = 0;
    // Takes the log apart from its start: at each position one of the expected entries must match
    // in full, and the position then moves on by its length. Entries may come in any order, but a
    // torn or mixed one matches nothing and stops the test.
    while (at < log.size()) {
        int which = -1;
        for (int p = 0; p < kProcesses && which < 0; ++p)
            if (log.compare(at, entries[p].size(), entries[p]) == 0) which = p;
        ASSERT_GE(which, 0) << "torn entry at byte " << at;
        ++seen[which];
        at += entries[which].size();
    }
    // A process whose entries are all missing is counted too, since looking up an absent key in
    // the map gives 0.
    for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(seen[p], kRounds) << p;
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(Scratch, ALogThatIsALinkIsNeverWrittenThrough) {
    spit("victim", "not a log");
    fs::create_symlink("victim", "WKS2MRL.ERR");
    spit("A.WK1", noisy_worksheet(1));
    const convert::FileResult r = convert::convert_one_file("A.WK1");
    // The conversion counts as done although its log could not be written: log_failed is a
    // separate result and does not turn converted to false.
    EXPECT_TRUE(r.converted);
    EXPECT_TRUE(r.log_failed);
    EXPECT_EQ(r.log_error, "WKS2MRL.ERR: log not written: it is a symbolic link");
    EXPECT_EQ(testsupport::read_text("victim"), "not a log");
    EXPECT_TRUE(fs::is_symlink("WKS2MRL.ERR"));
    EXPECT_TRUE(fs::exists("A.MRL"));
}

// A log that takes no more (a full disk; here a file size limit the log is
// already at) is told, as one that cannot be opened: the cell messages that
// were to go there are not lost without a word.
TEST_F(Scratch, ALogThatCannotBeAppendedToIsTold) {
    // Exactly as long as the limit set below, so the first byte appended is already too much,
    // while the small output A.MRL stays well under it.
    spit("WKS2MRL.ERR", std::string(1 << 20, 'x'));
    spit("A.WK1", noisy_worksheet(1));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    // Just the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    limit.rlim_cur = 1 << 20;
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG instead,
    // which is the error the message must name.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const convert::FileResult r = convert::convert_one_file("A.WK1");
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(r.converted);
    EXPECT_TRUE(r.log_failed);
    EXPECT_EQ(r.log_error, std::string("WKS2MRL.ERR: log not written: ") + std::strerror(EFBIG));
    // The size is unchanged, so no part of the entry was written.
    EXPECT_EQ(fs::file_size("WKS2MRL.ERR"), 1u << 20);
}

TEST_F(Scratch, TheLongestNamesConvert) {
    // 251 characters and ".WK1" make 255, the longest file name that common Linux file systems
    // take. A temporary file named by adding something to the output's name would be too long to
    // create.
    const std::string stem(251, 'n');
    spit(stem + ".WK1", noisy_worksheet(0));
    const convert::FileResult r = convert::convert_one_file(stem + ".WK1");
    EXPECT_TRUE(r.converted) << r.reason;
    EXPECT_TRUE(fs::exists(stem + ".MRL"));
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"), "\r\n" + stem + ".WK1:\r\nNo errors.\r\n");
}

TEST_F(Scratch, AnOutputThatIsALinkUpdatesItsTargetAndStaysALink) {
    fs::create_directory("real");
    spit("real/T.MRL", "old target");
    // A link's target is resolved from the link's own directory, so real/T.MRL is found from the
    // scratch directory.
    fs::create_symlink("real/T.MRL", "S.MRL");
    fs::create_symlink("real/U.MRL", "D.MRL");  // dangling
    const Bytes sheet = noisy_worksheet(0);
    spit("S.WK1", sheet);
    spit("D.WK1", sheet);
    EXPECT_TRUE(convert::convert_one_file("S.WK1").converted);
    // Nothing is made through a dangling link.
    const convert::FileResult dangling = convert::convert_one_file("D.WK1");
    EXPECT_FALSE(dangling.converted);
    EXPECT_EQ(dangling.reason, "Error creating D.MRL");
    for (const char* link : {"S.MRL", "D.MRL"}) EXPECT_TRUE(fs::is_symlink(link)) << link;
    // The first 11 characters are the MRL signature, read here through the real file: the new data
    // reached the target, and the link was not replaced by a file.
    EXPECT_EQ(testsupport::read_text("real/T.MRL").substr(0, 11), "VORT V 1.00");
    EXPECT_FALSE(fs::exists("real/U.MRL"));
    EXPECT_TRUE(temporaries().empty());
    // The target's directory is searched as well, since a replacement for the target may be
    // prepared beside it and not beside the link.
    EXPECT_TRUE(temporaries("real").empty());
}

TEST_F(Scratch, AReplacedOutputKeepsItsOwnerAndMode) {
    // Giving a file to another user needs root. The test matters for root too: a replacement file
    // made by root would belong to root unless the owner is set again.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the output another owner";
    spit("O.WK1", noisy_worksheet(0));
    spit("O.MRL", "someone else's");
    ASSERT_EQ(::chown("O.MRL", 65534, 65534), 0);
    ASSERT_EQ(::chmod("O.MRL", 0640), 0);
    EXPECT_TRUE(convert::convert_one_file("O.WK1").converted);
    struct stat st {};
    ASSERT_EQ(::stat("O.MRL", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The mask drops the file type bits from st_mode and keeps the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A new output is as private as its input: 0600 stays 0600 (umask 022).
TEST_F(Scratch, ANewOutputIsAsPrivateAsItsInput) {
    spit("P.WK1", noisy_worksheet(0));
    ASSERT_EQ(::chmod("P.WK1", 0600), 0);
    // With this mask a file created in the ordinary way gets 0666 & ~022 = 0644, readable by
    // everyone, so 0600 can come just from the input's mode. The mask belongs to the whole process
    // and is put back after the conversion.
    const mode_t old_mask = ::umask(022);
    EXPECT_TRUE(convert::convert_one_file("P.WK1").converted);
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat("P.MRL", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// In a sticky folder all may write, another user's link as the output is not
// followed: the file it names stays as it was.
TEST_F(Scratch, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link owned by another user";
    fs::create_directory("shared");
    // Set by chmod because the mode of a new directory is cut by the umask and would lack the
    // write permission for others.
    ASSERT_EQ(::chmod("shared", 01777), 0);
    spit("victim", "only root may read this");
    ASSERT_EQ(::chmod("victim", 0600), 0);
    spit("shared/X.MRL", std::string(40, 'x'));
    // The target is absolute, as a relative one would be looked up inside shared/ and the link
    // would dangle. The refusal would then have another cause than the link's owner.
    fs::create_symlink(fs::absolute("victim"), "shared/X.WKS");
    // lchown changes the owner of the link itself; chown would follow it and give away the victim.
    ASSERT_EQ(::lchown("shared/X.WKS", 65534, 65534), 0);
    const convert::FileResult r = convert::convert_one_file("shared/X.MRL");
    EXPECT_FALSE(r.converted);
    // The same 40 bytes are reported as "Not a valid Mirel spreadsheet" in a later test, so here
    // the refusal of the output comes before the content is judged.
    EXPECT_EQ(r.reason, "Error creating shared/X.WKS");
    EXPECT_EQ(testsupport::read_text("victim"), "only root may read this");
    EXPECT_TRUE(fs::is_symlink("shared/X.WKS"));
}

TEST_F(Scratch, OutputInADirectoryThatMayNotBeWritten) {
    fs::create_directory("ro");
    spit("ro/R.WK1", noisy_worksheet(0));
    ASSERT_EQ(::chmod("ro", 0555), 0);
    // The log is created in the current directory, not beside the input, so the other user must be
    // able to write here for the entry checked below.
    ASSERT_EQ(::chmod(".", 0777), 0);
    // As another user, root's way past permissions is gone.
    const int code = testsupport::run_as_nobody([] {
        // Just a number comes back from the other user's run, so both conditions are folded into
        // it: 0 when they hold, 1 when not.
        const convert::FileResult r = convert::convert_one_file("ro/R.WK1");
        return !r.converted && r.reason == "Error creating ro/R.MRL" ? 0 : 1;
    });
    if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot become the user nobody";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"), "\r\nro/R.WK1:\r\nError creating ro/R.MRL");
    ::chmod("ro", 0755);
}

// Reads everything written to a temporary stream.
std::string contents(std::FILE* f) {
    // The stream was written to last, and C requires a flush or a change of position before the
    // same stream is read.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) s.append(buffer, n);
    return s;
}

TEST_F(Scratch, EveryFileIsConvertedInTurnAndFailuresAreReported) {
    spit("A.WK1", noisy_worksheet(1));
    spit("B.MRL", std::string(40, 'x'));
    spit("C.WK1", noisy_worksheet(0));
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // The status is 1 as soon as one file fails, and the files after it are still converted: C.WK1
    // comes last and has its output.
    EXPECT_EQ(convert::convert_files({"A.WK1", "MISSING.WK1", "B.MRL", "C.WK1"}, err, false), 1);
    // The cell left out of A.WK1 is not mentioned here. Standard error gets the files that failed,
    // while cell messages go to the log alone.
    EXPECT_EQ(contents(err),
              "cellbrg: MISSING.WK1: Cannot open MISSING.WK1\n"
              "cellbrg: B.MRL: Not a valid Mirel spreadsheet\n");
    // B.MRL is missing from this log because its direction writes to MRL2WKS.ERR.
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"), "\r\nA.WK1:\r\n" + column_lines(1) +
                                                         "\r\nMISSING.WK1:\r\nCannot open MISSING.WK1"
                                                         "\r\nC.WK1:\r\nNo errors.\r\n");
    EXPECT_TRUE(fs::exists("A.MRL") && fs::exists("C.MRL"));
    EXPECT_FALSE(fs::exists("B.WKS"));
    std::fclose(err);

    // A name's control characters (DEL too) reach standard error and the log
    // as "?": a hostile name neither breaks its line nor sends a terminal
    // sequence, and cannot forge an entry of the log.
    const std::string hostile = "a\x1b]0;title\x07\x7f\r\nNo errors.\r\nb.WK1";
    err = std::tmpfile();
    // The log already holds the entries checked above, so the new one is compared as an addition
    // to them.
    const std::string before = testsupport::read_text("WKS2MRL.ERR");
    EXPECT_EQ(convert::convert_files({hostile}, err, false), 1);
    // One "?" stands for each byte replaced: BEL, DEL, CR and LF after "title" give four, the CR
    // LF after "No errors." gives two. Printable characters such as "]" stay.
    const std::string shown = "a?]0;title????No errors.??b.WK1";
    EXPECT_EQ(contents(err), "cellbrg: " + shown + ": Cannot open " + shown + "\n");
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"), before + "\r\n" + shown + ":\r\nCannot open " + shown);
    std::fclose(err);

    // Cell messages are not failures: every file converted gives 0 and silence.
    err = std::tmpfile();
    EXPECT_EQ(convert::convert_files({"A.WK1", "C.WK1"}, err, false), 0);
    EXPECT_EQ(contents(err), "");
    std::fclose(err);

    // A log that cannot be opened is said once; the files still convert.
    std::remove("WKS2MRL.ERR");
    // A pipe as the log would make an ordinary open for writing wait for a reader, so it must be
    // recognised and refused. Two files are converted below, yet the message appears once.
    ASSERT_EQ(::mkfifo("WKS2MRL.ERR", 0600), 0);
    err = std::tmpfile();
    EXPECT_EQ(convert::convert_files({"A.WK1", "C.WK1"}, err, false), 0);
    EXPECT_EQ(contents(err), "cellbrg: WKS2MRL.ERR: log not written: it is not a regular file\n");
    std::fclose(err);
}

TEST(CommandLine, ArgumentsSelectTheWayOfRunning) {
    using convert::Action;
    // mono is compared for Action::Shell and files for Action::Convert; in the other rows these
    // fields are fillers.
    struct Case {
        std::vector<const char*> args;
        Action action;
        bool mono;
        std::vector<std::string> files;
    };
    // The first argument decides about the mono option: "/M" in front starts the shell and the
    // file after it is dropped, while "/M" behind a file name changes nothing. A help option or an
    // unknown one wins even after a file name. After "--" everything is a file name, another "--"
    // included.
    const Case cases[] = {
        {{}, Action::Shell, false, {}},
        {{"/M"}, Action::Shell, true, {}},
        {{"/M", "A.WK1"}, Action::Shell, true, {}},
        {{"-m"}, Action::Shell, true, {}},
        {{"--mono"}, Action::Shell, true, {}},
        {{"A.WK1"}, Action::Convert, false, {"A.WK1"}},
        {{"A.WK1", "/M"}, Action::Convert, false, {"A.WK1"}},
        {{"A.WK1", "B.MRL", "c"}, Action::Convert, false, {"A.WK1", "B.MRL", "c"}},
        {{"/tmp/A.MRL"}, Action::Convert, false, {"/tmp/A.MRL"}},
        {{"--", "-x", "--"}, Action::Convert, false, {"-x", "--"}},
        {{"A.WK1", "--", "/M"}, Action::Convert, false, {"A.WK1", "/M"}},  // after --, a file name
        {{"A", "-h"}, Action::Help, false, {}},
        {{"--help"}, Action::Help, false, {}},
        {{"--version"}, Action::Version, false, {}},
        {{"-x"}, Action::UsageError, false, {}},
        {{"A.WK1", "--nope"}, Action::UsageError, false, {}},
        {{"-"}, Action::UsageError, false, {}},
    };
    for (const Case& c : cases) {
        // The parser gets the program's name as its first argument, as main would, so the options
        // of each case start at index 1.
        std::vector<const char*> argv{"cellbrg"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const convert::CommandLine cl = convert::parse_command_line(static_cast<int>(argv.size()), argv.data());
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(cl.action, c.action) << label;
        if (cl.action == Action::Shell) {
            EXPECT_EQ(cl.mono, c.mono) << label;
        }
        if (cl.action == Action::Convert) {
            EXPECT_EQ(cl.files, c.files) << label;
        }
    }
}

// The program itself: exit statuses, where the usage goes, what is printed.
TEST_F(Scratch, TheProgramsExitStatusAndOutput) {
    const std::string program = CELLBRG_BINARY_DIR "/shell/cellbrg";
    if (!fs::exists(program)) GTEST_SKIP() << "no program at " << program;
    spit("A.WK1", noisy_worksheet(0));
    // The statuses tell the outcomes apart: 0 for success, 1 when a file failed, 2 when the
    // command line itself was wrong. "-x" and "-- -x" differ in just this, an unknown option
    // against a file that does not exist.
    struct Case {
        std::string args;
        int status;
        bool out_empty;
        bool err_empty;
    };
    // clang-format off
    const Case cases[] = {
        {"A.WK1", 0, true, true},
        {"-x", 2, true, false},
        {"-- -x", 1, true, false},
        {"A.WK1 MISSING.WK1", 1, true, false},
        {"--help", 0, false, true},
        {"--version", 0, false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The arguments go through the shell, which splits them at spaces and sends the two
        // streams to separate files, so each can be checked for being empty.
        const int raw = std::system((program + " " + c.args + " >out.txt 2>err.txt").c_str());
        // system returns a wait status, not the exit status. WEXITSTATUS has a meaning just when
        // the program left normally, so that is asserted first.
        ASSERT_TRUE(WIFEXITED(raw)) << c.args;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
        EXPECT_EQ(testsupport::read_text("out.txt").empty(), c.out_empty) << c.args;
        EXPECT_EQ(testsupport::read_text("err.txt").empty(), c.err_empty) << c.args;
    }
    std::system((program + " -x 2>err.txt").c_str());
    // Compares the beginning of the text and leaves the rest of the usage free to change.
    EXPECT_EQ(testsupport::read_text("err.txt").rfind("cellbrg: unknown option -x\nusage: cellbrg", 0), 0u);
    // "-x" was never taken for a file: only "-- -x" logged it.
    EXPECT_EQ(testsupport::read_text("MRL2WKS.ERR"), "\r\n-x:\r\nCannot open -x");
}

}  // namespace
