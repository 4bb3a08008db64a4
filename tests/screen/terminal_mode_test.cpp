// The video mode operations on a real terminal (a pseudo-terminal of 80 x 25
// cells): coming back after a command shows a cleared page, never the page
// as it was before the command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "screen/writer.h"

namespace {

class Pty {
public:
    Pty() {
        std::string cup;
        if (!platform::terminfo_string("xterm-256color", "cup", cup)) return;
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave_ < 0) return;
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ioctl(master_, TIOCSWINSZ, &ws);
        drain_ = std::thread([this] {
            char buf[65536];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 5) > 0) {
                    ssize_t n = read(master_, buf, sizeof buf);
                    if (n > 0) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        received_.append(buf, static_cast<std::size_t>(n));
                    }
                }
            }
        });
        setenv("LANG", "C.UTF-8", 1);
        platform::StartOptions options;
        options.in_fd = slave_;
        options.out_fd = slave_;
        options.term = "xterm-256color";
        std::string error;
        ok_ = platform::start(options, error);
    }
    ~Pty() {
        platform::stop();
        stop_ = true;
        if (drain_.joinable()) drain_.join();
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
        std::setlocale(LC_CTYPE, "C");
    }
    bool ok() const { return ok_; }
    // What arrived since the last call, once the output has gone quiet.
    std::string take() {
        std::size_t last = std::string::npos;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(mutex_);
            if (received_.size() == last) break;
            last = received_.size();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        out.swap(received_);
        return out;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread drain_;
    std::mutex mutex_;
    std::string received_;
};

TEST(TerminalMode, SettingTheModeAfterACommandShowsNoStalePage) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal or no terminfo entry for xterm-256color";
    screen::reset_state();
    screen::video_init();
    screen::set_write_pos(5, 5);
    screen::write_text("STALE-PAGE");
    platform::present();
    EXPECT_NE(pty.take().find("STALE-PAGE"), std::string::npos);
    screen::restore_video_mode();   // before a command
    pty.take();
    screen::set_mode_by_colour_flag();   // after it
    EXPECT_EQ(pty.take().find("STALE-PAGE"), std::string::npos);
    screen::set_write_pos(5, 5);
    screen::write_text("REPAINTED");
    platform::present();
    EXPECT_NE(pty.take().find("REPAINTED"), std::string::npos);
}

}  // namespace
