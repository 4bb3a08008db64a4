#pragma once
// End-to-end tests in a real terminal: one tmux server of its own per
// session (never the user's), an 80 x 25 pane that runs a command inside a
// wrapper recording the terminal settings before and after and the exit
// status, keys sent as tmux names them, the screen read back, and waits that
// end on the program's idle announcement (CELLBRG_TEST_IDLE sets the pane's
// title to "PREFIX N" at each wait for a key), never on a quiet spell.
#include <filesystem>
#include <string>

namespace testsupport {

// Runs a shell command and gives its standard output.
std::string run_output(const std::string& command);
// One word for the shell: the text in single quotes (none when it needs none).
std::string shell_word(const std::string& text);

class TmuxSession {
public:
    // tmux is installed and, when `term` is given, its terminfo entry exists.
    static bool available(const std::string& term = "");

    // `tag` makes the server's socket name unique within the test program.
    explicit TmuxSession(const std::string& tag);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Runs the shell command `command` in a new pane; the wrapper keeps its
    // records in `record_dir` (.tmux-before, .tmux-after, .tmux-status).
    // Without a `record_dir` the command runs as it is, with no wrapper.
    bool start(const std::string& command, const std::filesystem::path& record_dir = {});

    // A tmux command on this server ("display-message -p ..."), its output.
    std::string tmux(const std::string& args) const;
    void send(const std::string& keys) const;          // send-keys names: "F7 Down"
    void send_literal(const std::string& text) const;  // send-keys -l
    std::string screen() const;                        // capture-pane -p
    std::string title() const;                         // the pane's title
    std::string program_pid() const;                   // the wrapper's child

    // The counter of the last announcement "PREFIX N" (0 before the first).
    long idle_count(const std::string& prefix) const;
    // Waits (at most about 10 s) until the counter is above `after`.
    bool wait_idle(const std::string& prefix, long after = 0) const;
    // Sends keys, waits for the next announcement, gives the screen.
    std::string send_and_wait(const std::string& keys, const std::string& prefix) const;

    // The exit status the wrapper recorded, as text ("" when the command has
    // not ended within about 10 s).
    std::string wait_exit() const;
    // The settings recorded before and after (both empty before the end).
    std::string settings_before() const;
    std::string settings_after() const;

private:
    std::string socket_;
    std::filesystem::path records_;
    bool started_ = false;
};

}  // namespace testsupport
