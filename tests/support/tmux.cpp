/*
 * Drives tmux entirely through shell commands: each action or query starts a new client that finds
 * its server by socket_, and the waits poll by repeating such queries or rereading a file. start()
 * must come first, since the other calls address the session named t that it creates. The exit
 * status and terminal settings come back through files in records_, not through tmux.
 */
#include "tests/support/tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/terminal.h"
#include "tests/support/scratch_dir.h"

namespace testsupport {

std::string run_output(const std::string& command) {
    std::string out;
    // Only standard output is caught, and the command's exit status is dropped; a failed start
    // gives an empty string.
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string shell_word(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789._,+@%=/-:") == std::string::npos;
    if (plain) return text;
    std::string out = "'";
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word reopened: it's becomes 'it'\''s'. Empty text becomes ''.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool TmuxSession::available(const std::string& term) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) return false;
    std::string cup;
    return term.empty() || platform::terminfo_string(term.c_str(), "cup", cup);
}

// The process id keeps test programs running at the same time on separate servers.
TmuxSession::TmuxSession(const std::string& tag) : socket_("cellbrg-test-" + std::to_string(::getpid()) + "-" + tag) {}

TmuxSession::~TmuxSession() {
    if (started_) tmux("kill-server");
}

std::string TmuxSession::tmux(const std::string& args) const {
    // Dropping TMUX lets this work from inside a tmux session, and /dev/null replaces the user's
    // configuration. Error messages are part of the returned text. `args` goes through the shell,
    // so the caller must quote it.
    return run_output("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1");
}

bool TmuxSession::start(const std::string& command, const std::filesystem::path& record_dir) {
    records_ = record_dir;
    const std::string r = records_.string() + "/.tmux-";
    // rc is saved at once, before stty replaces $?. The status is written last, so once
    // wait_exit() returns it the settings after the run are already on disk.
    const std::string wrapped = records_.empty()
                                    ? command
                                    : "stty -g > " + shell_word(r + "before") + "; " + command + "; rc=$?; stty -g > " +
                                          shell_word(r + "after") + "; echo $rc > " + shell_word(r + "status");
    // Set before the attempt, so the destructor sends kill-server even if the start fails.
    started_ = true;
    // remain-on-exit keeps the pane, so the screen can still be read after the command ends. The
    // escaped semicolon reaches tmux as its own command separator.
    return std::system(("env -u TMUX tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 -s t " +
                        shell_word(wrapped) + " \\; set-option -t t remain-on-exit on >/dev/null 2>&1")
                           .c_str()) == 0;
}

// Left unquoted on purpose of the key list: "F7 Down" must reach tmux as two names.
void TmuxSession::send(const std::string& keys) const { tmux("send-keys -t t " + keys); }

void TmuxSession::send_literal(const std::string& text) const { tmux("send-keys -t t -l " + shell_word(text)); }

std::string TmuxSession::screen() const { return tmux("capture-pane -p -t t"); }

std::string TmuxSession::title() const {
    std::string t = tmux("display-message -p -t t '#{pane_title}'");
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

std::string TmuxSession::program_pid() const {
    std::string shell = tmux("display-message -p -t t '#{pane_pid}'");
    while (!shell.empty() && shell.back() == '\n') shell.pop_back();
    // The shell's process id is the parent to search for; the result keeps pgrep's newline.
    return run_output("pgrep -P " + shell);
}

long TmuxSession::idle_count(const std::string& prefix) const {
    const std::string t = title();
    // rfind at position 0 tests for a leading prefix. With "pty-idle" and the title "pty-idle 12",
    // the number is read from offset 9 and gives 12.
    if (t.rfind(prefix + " ", 0) != 0) return 0;
    return std::atol(t.c_str() + prefix.size() + 1);
}

bool TmuxSession::wait_idle(const std::string& prefix, long after) const {
    for (int i = 0; i < 1000; ++i) {
        if (idle_count(prefix) > after) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string TmuxSession::send_and_wait(const std::string& keys, const std::string& prefix) const {
    // Read before the keys go out; otherwise a quick announcement would already be in the count
    // and the wait would run to its limit. The screen is returned even after a timeout.
    const long before = idle_count(prefix);
    send(keys);
    wait_idle(prefix, before);
    return screen();
}

std::string TmuxSession::wait_exit() const {
    for (int i = 0; i < 1000; ++i) {
        // The line counts once it is complete: the shell creates the file first.
        const std::string s = read_text(records_ / ".tmux-status");
        if (!s.empty() && s.back() == '\n') return s.substr(0, s.size() - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

// Text from stty -g, which can be compared directly with settings_after() to see whether the
// program restored the terminal.
std::string TmuxSession::settings_before() const { return read_text(records_ / ".tmux-before"); }
std::string TmuxSession::settings_after() const { return read_text(records_ / ".tmux-after"); }

}  // namespace testsupport
