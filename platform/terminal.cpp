// The terminal back end: the presenter (ncursesw), raw keyboard input through
// the key decoder, signals, suspend and resume, resize.
//
// This is the only file that includes the curses headers; their macros stay
// here. ncurses sets the terminal up, clears it, reads its terminfo entry and
// gives it back; the page's cells are sent by the screen writer
// (screen_update.h) from the capabilities of that entry, in one write per
// update. Keys are read from the input descriptor directly and decoded by
// key_decoder (ncurses' keypad decoding depends on TERM and loses modified
// keys).
//
// Limitations: the terminal must use UTF-8; a terminal smaller than 80 x 25
// shows the top-left part of the page and a notice on its last row.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <string>

#include "platform/cp437.h"
#include "platform/detail.h"
#include "platform/files.h"
#include "platform/key_decoder.h"
#include "platform/page.h"
#include "platform/screen_update.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace platform {
namespace {

constexpr const char* kSmallNotice = "The screen needs 80 x 25 cells.";

struct Term {
    bool active = false;
    bool suspended = false;
    SCREEN* screen = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
    int in_fd = 0;
    int out_fd = 1;
    termios saved{};  // as the terminal was found
    termios raw{};    // while the page is shown
    bool colour = false;
    bool colours16 = false;
    short pairs[16][16] = {};  // allocated colour pair per (fg, bg), 0 none
    int next_pair = 1;
    std::string keypad_on, keypad_off;
    std::string leave_clear;    // after leaving full-screen mode where no alternate screen takes the page away
    std::string restore_seq;    // written from signal handlers: keypad off, insert mode off, attributes, cursor, leave
    std::string enter_seq;      // after a stop signal: enter, keypad on
    detail::Shown shown;        // what the terminal shows
    detail::TerminalCaps caps;  // what the screen writer may send
    int rows = kRows;
    int cols = kCols;
    std::string input;  // bytes not yet decoded
    long long last_byte_ms = 0;
    std::deque<Key> keys;
    bool gone = false;
    int esc_ms = 25;
    std::string idle_prefix;
    long idle_count = 0;
    long updates = 0;
};

Term g_terminal;  // the one terminal this process drives
volatile std::sig_atomic_t g_end_signal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
int g_wake[2] = {-1, -1};  // self-pipe: signal handlers wake the input wait

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_actions[NSIG];

long long mono_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

void write_str(int fd, const std::string& s) { write_all(fd, s.data(), s.size()); }

// A terminfo string without its padding marks ("$<5>"), or "" when absent.
std::string cap(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void wake() {
    if (g_wake[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t r = ::write(g_wake[1], &c, 1);
    }
}

void on_end_signal(int sig) {
    // While a command runs with the screen suspended, Ctrl-C is for the command.
    if (sig == SIGINT && g_terminal.suspended) return;
    g_end_signal = sig;
    wake();
}

void on_resize(int) {
    g_resized = 1;
    wake();
}

// Gives the terminal back from inside a signal handler: only write() and
// tcsetattr(), which are safe there.
void restore_from_handler() {
    write_all(g_terminal.out_fd, g_terminal.restore_seq.data(), g_terminal.restore_seq.size());
    tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.saved);
}

void on_fatal(int sig) {
    if (g_terminal.active && !g_terminal.suspended) restore_from_handler();
    // The handler in force before (the default, or a sanitizer's) takes over.
    sigaction(sig, &g_old_actions[sig], nullptr);
    std::raise(sig);
}

void on_stop(int) {
    int saved_errno = errno;
    bool shown = g_terminal.active && !g_terminal.suspended;
    if (shown) restore_from_handler();
    // Stop for real: the default action, with the signal let through (it is
    // blocked while its handler runs).
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(SIGTSTP);
    // Continued.
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    if (shown) {
        tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.raw);
        write_all(g_terminal.out_fd, g_terminal.enter_seq.data(), g_terminal.enter_seq.size());
    }
    g_continued = 1;
    wake();
    errno = saved_errno;
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &g_old_actions[sig]);
}

void install_signals() {
    if (g_wake[0] < 0 && pipe(g_wake) == 0) {
        for (int fd : g_wake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int fd : g_wake) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    for (int sig : kEndSignals) install(sig, on_end_signal);
    for (int sig : kFatalSignals) install(sig, on_fatal);
    install(SIGTSTP, on_stop);
}

void remove_signals() {
    for (int sig : kEndSignals) sigaction(sig, &g_old_actions[sig], nullptr);
    for (int sig : kFatalSignals) sigaction(sig, &g_old_actions[sig], nullptr);
    sigaction(SIGTSTP, &g_old_actions[SIGTSTP], nullptr);
    sigaction(SIGWINCH, &g_old_actions[SIGWINCH], nullptr);
}

void on_terminate() {
    stop();
    std::abort();
}

// A parameterised terminfo capability, or an empty function when the
// terminal lacks it.
std::string formatted(const char* s) { return s ? std::string(s) : std::string(); }

detail::TerminalCaps::Param1 param1(const char* name) {
    const std::string raw = cap(name);
    if (raw.empty()) return {};
    return [raw](int a) { return formatted(tiparm(raw.c_str(), a)); };
}

// The capabilities the screen writer uses, from the terminal's entry.
void load_caps() {
    detail::TerminalCaps& c = g_terminal.caps;
    c = detail::TerminalCaps{};
    const std::string cup = cap("cup");
    c.cup = [cup](int row, int col) { return formatted(tiparm(cup.c_str(), row, col)); };
    const std::string csr = cap("csr");
    if (!csr.empty()) c.csr = [csr](int top, int bottom) { return formatted(tiparm(csr.c_str(), top, bottom)); };
    c.ind = cap("ind");
    c.ri = cap("ri");
    c.hpa = param1("hpa");
    c.vpa = param1("vpa");
    c.cuf = param1("cuf");
    c.cub = param1("cub");
    c.cuu = param1("cuu");
    c.cud = param1("cud");
    c.cuf1 = cap("cuf1");
    c.cub1 = cap("cub1");
    c.cuu1 = cap("cuu1");
    // The repeat takes the character and the count, and is used in the form
    // that writes the character and then repeats it.
    const std::string rep = cap("rep");
    if (!rep.empty()) {
        const std::string probe = formatted(tiparm(rep.c_str(), 'x', 3));
        if (probe.size() > 1 && probe[0] == 'x' && probe.find('x', 1) == std::string::npos)
            c.rep = [rep](int n) { return formatted(tiparm(rep.c_str(), 'x', n + 1)).substr(1); };
    }
    c.ich = param1("ich");
    c.dch = param1("dch");
    c.ech = param1("ech");
    c.il = param1("il");
    c.dl = param1("dl");
    c.il1 = cap("il1");
    c.dl1 = cap("dl1");
    // On a terminal with an insert mode, ich1 may only be meant inside it.
    if (cap("smir").empty()) c.ich1 = cap("ich1");
    c.smir = cap("smir");
    c.rmir = cap("rmir");
    c.insert_moves = tigetflag("mir") > 0;
    c.dch1 = cap("dch1");
    c.setaf = param1("setaf");
    c.setab = param1("setab");
    c.el = cap("el");
    c.sgr0 = cap("sgr0");
    c.bold = cap("bold");
    c.rev = cap("rev");
    c.smul = cap("smul");
    c.civis = cap("civis");
    c.cnorm = cap("cnorm");
    c.colour = g_terminal.colour && c.setaf && c.setab;
    c.colours16 = g_terminal.colours16;
    c.bce = tigetflag("bce") > 0;
    c.last_cell_safe = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
    c.auto_margins = tigetflag("am") > 0;
    c.newline_returns = (g_terminal.raw.c_oflag & OPOST) && (g_terminal.raw.c_oflag & ONLCR);
    c.screen_cols = g_terminal.cols;
    c.screen_rows = g_terminal.rows;
}

// Sends the changed cells; true when anything was sent.
bool present_page() {
    if (!g_terminal.active || g_terminal.suspended) return false;
    const Page& p = page();
    const bool small = g_terminal.rows < kRows || g_terminal.cols < kCols;
    const int vis_rows = std::min(kRows, small ? g_terminal.rows - 1 : g_terminal.rows);
    const int vis_cols = std::min(kCols, g_terminal.cols);
    const bool fresh = !g_terminal.shown.valid;
    std::string out;
    g_terminal.caps.screen_cols = g_terminal.cols;
    g_terminal.caps.screen_rows = g_terminal.rows;
    bool changed = detail::update_screen(p, g_terminal.shown, g_terminal.caps, vis_rows, vis_cols, out);
    if (small && fresh && g_terminal.rows > 0) {
        std::string notice = out;
        detail::move_cursor(g_terminal.shown, g_terminal.caps, g_terminal.rows - 1, 0, notice);
        notice += g_terminal.caps.sgr0 + g_terminal.caps.rev;
        notice.append(kSmallNotice,
                      std::min<std::size_t>(static_cast<std::size_t>(g_terminal.cols), std::strlen(kSmallNotice)));
        notice += g_terminal.caps.sgr0;
        g_terminal.shown.style_known = false;
        g_terminal.shown.row = g_terminal.shown.col = -1;
        if (p.cursor_row >= 0 && p.cursor_row < vis_rows && p.cursor_col >= 0 && p.cursor_col < vis_cols)
            detail::move_cursor(g_terminal.shown, g_terminal.caps, p.cursor_row, p.cursor_col, notice);
        out = std::move(notice);
        changed = true;
    }
    write_str(g_terminal.out_fd, out);
    if (changed) ++g_terminal.updates;
    return changed;
}

// Curses is told nothing of what the screen writer sends; before curses
// writes again (leaving full-screen mode), the cursor goes back where curses
// left it, with normal attributes and a visible cursor.
void hand_back_to_curses() {
    std::string out = g_terminal.caps.sgr0 + g_terminal.caps.cnorm;
    if (g_terminal.caps.cup) out += g_terminal.caps.cup(getcury(curscr), getcurx(curscr));
    write_str(g_terminal.out_fd, out);
    g_terminal.shown.style_known = false;
    g_terminal.shown.row = g_terminal.shown.col = -1;
    g_terminal.shown.cursor_on = -1;
}

// Clears the screen through curses (which also enters full-screen mode again
// after a command) and has the next present write every cell.
void repaint_all() {
    werase(stdscr);
    clearok(curscr, TRUE);
    leaveok(stdscr, FALSE);
    wmove(stdscr, 0, 0);
    wnoutrefresh(stdscr);
    doupdate();
    g_terminal.shown = detail::Shown{};
}

void handle_signals() {
    if (g_resized) {
        g_resized = 0;
        winsize ws{};
        if (ioctl(g_terminal.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            resize_term(ws.ws_row, ws.ws_col);
        }
        g_terminal.rows = LINES;
        g_terminal.cols = COLS;
        repaint_all();
    }
    if (g_continued) {
        g_continued = 0;
        repaint_all();
    }
}

void announce_idle() {
    if (g_terminal.idle_prefix.empty() || g_terminal.suspended) return;
    ++g_terminal.idle_count;
    std::string title = "\033]2;" + g_terminal.idle_prefix + " " + std::to_string(g_terminal.idle_count) + "\007";
    write_str(g_terminal.out_fd, title);
}

// Reads what the input holds within timeout_ms (-1: until something happens).
void fill(int timeout_ms) {
    pollfd fds[2] = {{g_terminal.in_fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    int r = poll(fds, g_wake[0] >= 0 ? 2 : 1, timeout_ms);
    if (r <= 0) return;
    if (g_wake[0] >= 0 && (fds[1].revents & POLLIN)) {
        char buf[64];
        while (::read(g_wake[0], buf, sizeof buf) > 0) {}
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
        char buf[4096];
        ssize_t n = ::read(g_terminal.in_fd, buf, sizeof buf);
        if (n > 0) {
            g_terminal.input.append(buf, static_cast<std::size_t>(n));
            g_terminal.last_byte_ms = mono_ms();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            g_terminal.gone = true;
        }
    }
}

void decode_input() {
    while (!g_terminal.input.empty()) {
        bool more = !g_terminal.gone && mono_ms() - g_terminal.last_byte_ms < g_terminal.esc_ms;
        Decoded d = decode_key(g_terminal.input, more);
        if (d.kind == Decoded::Kind::NeedMore) return;
        if (d.kind == Decoded::Kind::Key) g_terminal.keys.push_back(d.key);
        if (d.kind == Decoded::Kind::Unheld) {
            if (unheld_as_key()) g_terminal.keys.push_back(Key{kUnheldWord, 0});
            else if (bell_for_unheld()) detail::terminal_bell();
        }
        g_terminal.input.erase(0, d.length);
    }
}

void set_raw_mode() {
    termios t = g_terminal.saved;
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | PARMRK);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    g_terminal.raw = t;
    tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.raw);
}

}  // namespace

namespace detail {

bool terminal_start(const StartOptions& options, std::string& error) {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
        error = "The terminal must use UTF-8 (for instance LANG=C.UTF-8).";
        return false;
    }
    if (!isatty(options.in_fd) || !isatty(options.out_fd)) {
        error = "Input and output must be a terminal.";
        return false;
    }
    const char* term = options.term ? options.term : std::getenv("TERM");
    if (term == nullptr || *term == 0) {
        error = "TERM is not set.";
        return false;
    }
    g_terminal = Term{};
    g_terminal.in_fd = options.in_fd;
    g_terminal.out_fd = options.out_fd;
    if (tcgetattr(g_terminal.in_fd, &g_terminal.saved) != 0) {
        error = "Cannot read the terminal settings.";
        return false;
    }
    install(SIGWINCH, on_resize);  // before curses, which then keeps its own away
    // Curses' own copies of the descriptors are not passed to commands.
    files::Stream out(files::duplicate_stream(g_terminal.out_fd, "w"));
    files::Stream in(files::duplicate_stream(g_terminal.in_fd, "r"));
    g_terminal.screen = (out && in) ? newterm(term, out.get(), in.get()) : nullptr;
    if (g_terminal.screen == nullptr) {
        sigaction(SIGWINCH, &g_old_actions[SIGWINCH], nullptr);
        tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.saved);
        error = std::string("Unknown terminal type ") + term + ".";
        return false;
    }
    if (cap("cup").empty()) {
        endwin();
        delscreen(g_terminal.screen);
        sigaction(SIGWINCH, &g_old_actions[SIGWINCH], nullptr);
        tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.saved);
        error = std::string("The terminal ") + term + " cannot place the cursor.";
        return false;
    }
    // The screen is up: its streams are closed when it ends (terminal_stop).
    g_terminal.out = out.release();
    g_terminal.in = in.release();
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    set_raw_mode();
    def_prog_mode();
    g_terminal.colour = has_colors() && !options.monochrome && std::getenv("NO_COLOR") == nullptr;
    if (g_terminal.colour) {
        start_color();
        g_terminal.colours16 = COLORS >= 16;
    }
    g_terminal.rows = LINES;
    g_terminal.cols = COLS;
    g_terminal.keypad_on = cap("smkx");
    set_console_keypad(cap("kf1") == "\x1b[[A");
    g_terminal.keypad_off = cap("rmkx");
    // A terminal without an alternate screen (the Linux console) keeps what
    // was drawn when the program leaves: it is cleared then instead.
    g_terminal.leave_clear = cap("rmcup").empty() ? cap("clear") : std::string();
    // Insert mode off too: a signal may come while an update that uses it is
    // being written.
    g_terminal.restore_seq = g_terminal.keypad_off + cap("rmir") + cap("sgr0") + cap("cnorm") + cap("rmcup") +
                             g_terminal.leave_clear;
    g_terminal.enter_seq = cap("smcup") + g_terminal.keypad_on;
    if (const char* ms = std::getenv("CELLBRG_ESC_MS"); ms && *ms) {
        g_terminal.esc_ms = std::clamp(std::atoi(ms), 1, 5000);
    }
    if (const char* idle = std::getenv("CELLBRG_TEST_IDLE"); idle && *idle) g_terminal.idle_prefix = idle;
    g_terminal.active = true;
    install_signals();
    static bool hooks = false;
    if (!hooks) {
        hooks = true;
        std::atexit(stop);
        std::set_terminate(on_terminate);
    }
    load_caps();
    repaint_all();
    write_str(g_terminal.out_fd, g_terminal.keypad_on);
    return true;
}

void terminal_stop() {
    if (!g_terminal.active) return;
    if (!g_terminal.suspended) {
        hand_back_to_curses();
        write_str(g_terminal.out_fd, g_terminal.keypad_off);
        endwin();
        write_str(g_terminal.out_fd, g_terminal.leave_clear);
    }
    delscreen(g_terminal.screen);
    g_terminal.screen = nullptr;
    std::fclose(g_terminal.out);
    std::fclose(g_terminal.in);
    tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.saved);
    remove_signals();
    g_terminal.active = false;
    g_terminal.suspended = false;
}

bool terminal_key_waiting() {
    if (!g_terminal.active) return false;
    fill(0);
    decode_input();
    return !g_terminal.keys.empty();
}

Key terminal_read_key(int timeout_ms, bool* timed_out) {
    if (timed_out) *timed_out = false;
    if (!g_terminal.active) return Key{};
    long long deadline = timeout_ms < 0 ? -1 : mono_ms() + timeout_ms;
    bool announced = false;
    for (;;) {
        if (g_end_signal) return Key{};
        if (!g_terminal.suspended) handle_signals();
        fill(0);
        decode_input();
        if (!g_terminal.keys.empty()) {
            Key k = g_terminal.keys.front();
            g_terminal.keys.pop_front();
            return k;
        }
        if (g_terminal.gone) return Key{};
        bool sent = present_page();
        if (sent || !announced) {
            announce_idle();
            announced = true;
        }
        int wait = -1;
        long long now = mono_ms();
        if (deadline >= 0) {
            if (now >= deadline) {
                if (timed_out) *timed_out = true;
                return Key{};
            }
            wait = static_cast<int>(deadline - now);
        }
        if (!g_terminal.input.empty()) {
            int esc_wait = static_cast<int>(std::max<long long>(1, g_terminal.last_byte_ms + g_terminal.esc_ms - now));
            wait = wait < 0 ? esc_wait : std::min(wait, esc_wait);
        }
        fill(wait);
    }
}

void terminal_bell() {
    if (!g_terminal.active) return;
    if (g_terminal.suspended) {
        write_all(g_terminal.out_fd, "\a", 1);
    } else {
        beep();
    }
}

void terminal_present() { present_page(); }

void terminal_suspend() {
    if (!g_terminal.active || g_terminal.suspended) return;
    hand_back_to_curses();
    write_str(g_terminal.out_fd, g_terminal.keypad_off);
    endwin();
    write_str(g_terminal.out_fd, g_terminal.leave_clear);  // the command's output starts on a clear screen
    tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.saved);
    g_terminal.suspended = true;
}

void terminal_resume() {
    if (!g_terminal.active || !g_terminal.suspended) return;
    g_terminal.suspended = false;
    tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.raw);
    reset_prog_mode();
    write_str(g_terminal.out_fd, g_terminal.keypad_on);
    g_resized = 1;  // the size may have changed meanwhile
    handle_signals();
    present_page();
}

bool terminal_colour() { return g_terminal.active && g_terminal.colour; }

long terminal_update_count() { return g_terminal.updates; }

bool terminal_suspended() { return g_terminal.active && g_terminal.suspended; }

Key terminal_pause_key(std::string_view text) {
    if (!g_terminal.active) return Key{};
    if (!g_terminal.suspended) return terminal_read_key(-1, nullptr);
    // On the terminal's own screen, below what the command wrote.
    tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.raw);
    winsize ws{};
    int cols = ioctl(g_terminal.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : kCols;
    int indent = std::max(0, (cols - static_cast<int>(text.size())) / 2);
    write_str(g_terminal.out_fd, "\r\n" + std::string(static_cast<std::size_t>(indent), ' ') + std::string(text));
    if (!g_terminal.idle_prefix.empty()) {
        ++g_terminal.idle_count;
        write_str(g_terminal.out_fd,
                  "\033]2;" + g_terminal.idle_prefix + " " + std::to_string(g_terminal.idle_count) + "\007");
    }
    Key k;
    for (;;) {
        if (g_end_signal) break;
        fill(0);
        decode_input();
        if (!g_terminal.keys.empty()) {
            k = g_terminal.keys.front();
            g_terminal.keys.pop_front();
            break;
        }
        if (g_terminal.gone) break;
        int wait = -1;
        if (!g_terminal.input.empty())
            wait = static_cast<int>(std::max<long long>(1, g_terminal.last_byte_ms + g_terminal.esc_ms - mono_ms()));
        fill(wait);
    }
    // The line of the pause is ended, so that what the next command writes on
    // this screen starts on a line of its own.
    write_str(g_terminal.out_fd, "\r\n");
    tcsetattr(g_terminal.in_fd, TCSADRAIN, &g_terminal.saved);
    return k;
}

}  // namespace detail

int end_signal() { return g_end_signal; }

bool terminfo_string(const char* term, const char* capname, std::string& out) {
    out.clear();
    TERMINAL* previous = cur_term;
    int err = 0;
    int fd = ::open("/dev/null", O_WRONLY);
    bool ok = setupterm(term, fd >= 0 ? fd : 1, &err) == OK;
    if (fd >= 0) ::close(fd);
    if (ok) {
        char* s = tigetstr(capname);
        ok = s != nullptr && s != reinterpret_cast<char*>(-1);
        if (ok) out = s;
        del_curterm(cur_term);
    }
    set_curterm(previous);
    return ok;
}

}  // namespace platform
