#pragma once
// Running part of a test as a user without privileges. Root may read, write
// and enter everything, so a test of a refusal (a read-only file, a directory
// that may not be listed) runs that part in a child process as the user
// nobody (uid and gid 65534) when the tests run as root, and as the user
// itself otherwise.
#include <functional>

namespace testsupport {

// The exit code of a child that could not give up root.
inline constexpr int kCannotBecomeNobody = 77;

// In the calling process: gives up root for the user nobody. True when the
// process now runs without root (or never had it).
bool become_nobody();

// Runs `body` in a child process that has given up root and gives the
// child's exit code (body's result): kCannotBecomeNobody when it could not,
// -1 when the child did not end normally.
int run_as_nobody(const std::function<int()>& body);

}  // namespace testsupport
