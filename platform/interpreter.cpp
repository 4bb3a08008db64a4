/*
 * Starts a child process and blocks until it ends, changing this process's handling of two signals
 * for that time and restoring it whether or not the start succeeded.
 */
#include "platform/interpreter.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace platform {

bool run_and_wait(const char* program, const std::string& line) {
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so without this reset the command would inherit
    // the SIG_IGN set above.
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string prog(program);
    std::string dash_c = "-c";
    // "--" ends the interpreter's options: a line that begins with "-" is a
    // command, never an option.
    std::string end_of_options = "--";
    std::string text = line;
    char* argv[] = {prog.data(), dash_c.data(), end_of_options.data(), text.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns its error code rather than promising to set errno.
    if (rc != 0) errno = rc;
    if (rc == 0) {
        int status = 0;
        // A signal handled here can interrupt the wait; retrying keeps the child from being left
        // unreaped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    // Saved because the sigaction calls below may overwrite errno.
    const int e = errno;
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    errno = e;
    return rc == 0;
}

}  // namespace platform
