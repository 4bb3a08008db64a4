/*
 * Forks a child that gives up root, runs a test's body there and passes its exit code back.
 */
#include "tests/support/as_nobody.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {
constexpr uid_t kNobody = 65534;
}  // namespace

bool become_nobody() {
    if (::geteuid() != 0) return true;
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() != 0;
}

int run_as_nobody(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!become_nobody()) ::_exit(kCannotBecomeNobody);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace testsupport
