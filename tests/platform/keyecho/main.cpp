// keyecho LOGFILE: a small full-screen program for the end-to-end test. It
// draws a box with attributes, then for every key appends "WORD SHIFT" in hex
// to LOGFILE and shows it on the page; Ctrl-X (2D18h) or the end of input ends it.
// Its process id goes to LOGFILE.pid, so a test can send it signals.
// Ctrl-E runs a command with the screen suspended ("echo" of a marker, then
// the continue text on the terminal's own screen and one key); Ctrl-K aborts
// (a fatal error, after which the terminal must still be restored).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/key_script_names.h"
#include "platform/keyboard.h"
#include "platform/page.h"
#include "platform/terminal.h"

namespace {

void put(int row, int col, const std::string& text, std::uint8_t attr) {
    for (unsigned char c : text) {
        if (col >= platform::kCols) break;
        platform::page().cells[row][col++] = {c, attr};
    }
}

void draw_box() {
    constexpr std::uint8_t kFrame = 0x1F;  // bright white on blue
    put(0, 0, "\xC9" + std::string(38, '\xCD') + "\xBB", kFrame);
    for (int r = 1; r < 4; ++r) put(r, 0, "\xBA" + std::string(38, ' ') + "\xBA", kFrame);
    put(4, 0, "\xC8" + std::string(38, '\xCD') + "\xBC", kFrame);
    put(2, 2, " KEYECHO ", 0x4E);  // yellow on red
    put(2, 12, "\xDA\xC4\xBF\xB3\xC0\xD9", 0x70);
    put(24, 79, "\xD9", 0x1F);  // the last cell, which must not scroll the page
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: keyecho LOGFILE\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[1], "w");
    if (!log) return 2;
    if (std::FILE* pid = std::fopen((std::string(argv[1]) + ".pid").c_str(), "w")) {
        std::fprintf(pid, "%ld\n", static_cast<long>(getpid()));
        std::fclose(pid);
    }
    std::string error;
    if (!platform::start({}, error)) {
        std::fprintf(stderr, "keyecho: %s\n", error.c_str());
        return 1;
    }
    draw_box();
    put(5, 0, platform::colour_adapter() ? "colour" : "monochrome", 0x07);
    int n = 0;
    for (;;) {
        platform::Key k = platform::read_key();
        if (k.word == 0 || k.word == 0x2D18) break;
        if (k.word == 0x250B) std::abort();
        if (k.word == 0x1205) {
            platform::suspend();
            if (std::system("echo hello-from-command") != 0) break;
            platform::pause_key("Press any key to continue. ");
            platform::resume();
            continue;
        }
        char line[32];
        std::snprintf(line, sizeof line, "%04X %02X", k.word, k.shift);
        std::fprintf(log, "%s\n", line);
        std::fflush(log);
        int row = 6 + n++ % 18;
        put(row, 0, std::string(40, ' '), 0x07);
        put(row, 0, std::string(line) + " " + platform::key_name(k), 0x07);
    }
    platform::stop();
    std::fclose(log);
    return 0;
}
