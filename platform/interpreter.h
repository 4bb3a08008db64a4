#pragma once
// Running one command line through the command interpreter and waiting for
// it, as the shell's command line does.
#include <string>

namespace platform {

// Runs `program -c -- line` and waits for it to end. While it runs, SIGINT
// and SIGQUIT are ignored here (the command takes them); in the command every
// signal a terminal sends is at its default and none is blocked. The "--"
// makes a line that begins with "-" a command, never an option. False with
// errno set when the program could not be started; the command's own result
// is not looked at.
bool run_and_wait(const char* program, const std::string& line);

}  // namespace platform
