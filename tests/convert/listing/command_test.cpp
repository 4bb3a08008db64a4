// cellbrg --list as a command: its exit status, standard output and error,
// and that it leaves the directory as it was (no output file, no log).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "tests/support/mrl_builder.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status;
    std::string out;
};

class ListCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        mrltest::MrlBuilder b;
        b.number(1, 1, "42");
        write("GOOD.MRL", b.build());
        const converttest::Bytes ws = {0x00, 0x00, 0x02, 0x00, 0x06, 0x04, 0x01, 0x00, 0x00, 0x00};
        write("EMPTY.WK1", ws);
        write("CUT.WKS", converttest::Bytes(ws.begin(), ws.begin() + 7));
        mkfifo((dir_ / "PIPE.MRL").c_str(), 0600);
    }

    void write(const std::string& name, const converttest::Bytes& b) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::set<std::string> names() const {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(dir_)) s.insert(e.path().filename().string());
        return s;
    }
    // Runs cellbrg with the arguments in the scratch directory; standard
    // error goes to the file ERR there, which is removed afterwards.
    Ran run(const std::string& args) {
        const std::string cmd = "cd " + dir_.string() + " && " + std::string(CELLBRG_BINARY_DIR) + "/shell/cellbrg " +
                                args + " 2>" + (dir_ / "ERR").string();
        Ran r{-1, {}};
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        err_ = testsupport::read_text(dir_ / "ERR");
        fs::remove(dir_ / "ERR");
        return r;
    }
    testsupport::ScratchDir scratch_{"cellbrg-list"};
    const fs::path dir_ = scratch_.path();
    std::string err_;
};

TEST_F(ListCommand, ExitStatusOutputAndNoFilesWritten) {
    const std::set<std::string> before = names();
    struct Case {
        const char* args;
        int status;
        const char* out;  // the whole standard output
        bool message;     // something on standard error
    } cases[] = {
        {"--list GOOD.MRL EMPTY.WK1", 0,
         "file\tGOOD.MRL\tMRL spreadsheet\nA1\tnumber\tdefault\t42\nfile\tEMPTY.WK1\tLotus worksheet\n", false},
        {"--list CUT.WKS GOOD.MRL", 1,
         "file\tCUT.WKS\tLotus worksheet\nerror: file ends before its EOF record\nfile\tGOOD.MRL\tMRL spreadsheet\n"
         "A1\tnumber\tdefault\t42\n",
         false},
        {"--list MISSING.MRL", 1, "file\tMISSING.MRL\tMRL spreadsheet\nerror: Cannot open MISSING.MRL\n", false},
        {"--list PIPE.MRL", 1, "file\tPIPE.MRL\tMRL spreadsheet\nerror: Cannot open PIPE.MRL\n", false},
        {"--list .", 1, "file\t.\tMRL spreadsheet\nerror: Cannot open .\n", false},
        {"--list", 2, "", true},
        {"--list -x GOOD.MRL", 2, "", true},
        {"--list -- -x", 1, "file\t-x\tMRL spreadsheet\nerror: Cannot open -x\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        // Settings lines are the listing's own business here; the framing is checked.
        std::string shown;
        std::size_t from = 0;
        while (from < r.out.size()) {
            const std::size_t end = r.out.find('\n', from);
            const std::string line = r.out.substr(from, end - from + 1);
            if (line.compare(0, 8, "setting\t") != 0) shown += line;
            from = end + 1;
        }
        EXPECT_EQ(shown, c.out);
        EXPECT_EQ(!err_.empty(), c.message) << err_;
    }
    EXPECT_EQ(names(), before);
}

// A worksheet is listed up to the conversion's input limit of 64 MiB, not read
// to its end (a sparse file of 20 GB took minutes, twice over): BOF, a short
// record, zero bytes (records of type 0 and length 0) and EOF as the last 4.
TEST_F(ListCommand, AWorksheetIsReadUpTo64MiB) {
    constexpr off_t kLimit = 64 * 1024 * 1024;
    for (const auto& [name, size] : {std::pair<const char*, off_t>{"FITS.WK1", kLimit}, {"HUGE.WK1", kLimit + 8}}) {
        const int fd = ::open((dir_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::uint8_t head[] = {0, 0, 2, 0, 6, 4, 0x63, 0, 2, 0, 0, 0};
        const std::uint8_t eof[] = {1, 0, 0, 0};
        ASSERT_EQ(::pwrite(fd, head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
        ASSERT_EQ(::pwrite(fd, eof, sizeof eof, size - 4), static_cast<ssize_t>(sizeof eof));
        ::close(fd);
    }
    const Ran r = run("--list FITS.WK1 HUGE.WK1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(r.out.find("file\tHUGE.WK1")),
              "file\tHUGE.WK1\tLotus worksheet\nerror: Overflow in Spreadsheet size . . . Fatal Error\n");
    const std::string fits = r.out.substr(0, r.out.find("file\tHUGE.WK1"));
    EXPECT_EQ(fits.rfind("file\tFITS.WK1\tLotus worksheet\n", 0), 0u) << fits;
    EXPECT_EQ(fits.find("error"), std::string::npos) << fits;
}

}  // namespace
