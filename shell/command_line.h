#pragma once
// The command line: editing it on the message line and running it through
// the user's command interpreter, with the terminal handed back meanwhile.
// (edit_command_line and run_command_line themselves are in commands.h.)
//
// Running a line: the panel's entries are released, the screen cleared and
// the terminal given back in its normal modes; the line runs as
// `interpreter -c -- line` (COMSPEC if set, else SHELL, else /bin/sh). While it
// runs the shell ignores SIGINT and SIGQUIT, so Ctrl-C and Ctrl-\ stop the
// command and never the shell; the command gets their default actions back.
// The shell's own descriptors are close-on-exec. A line that is exactly `cd`,
// `cd DIR` or `cd -` is carried out by the shell itself (a child could not
// change the shell's directory). Then "Press any key to continue. ", and the
// whole state is built again: SNOW, the default command lines, the path
// string (from the nearest existing ancestor if the directory vanished), the
// frame and the re-read.
#include <string>
#include <string_view>

namespace shell {

struct Session;

// The window of the command line on the message line.
constexpr int kCommandWindow = 52;

// The interpreter's program: COMSPEC, SHELL or /bin/sh (empty values unset).
std::string interpreter();

// A line the shell carries out itself.
struct CdRequest {
    enum class Kind { None, Home, Previous, Dir } kind = Kind::None;
    std::string dir;  // for Dir: the word with its quotes removed, "~" expanded
};
// `cd`, `cd -` or `cd WORD` with surrounding blanks, WORD one shell word that
// needs no expansion but a leading "~": quotes and backslash escapes are taken
// as the shell takes them (`cd dir\ with\ space`, `cd 'it'\''s'`); anything
// else is None and goes to the interpreter.
CdRequest parse_cd(std::string_view line, const char* home);

// Carries out a cd (`cd -` goes back to the directory the session's last cd
// left); on failure writes the reason to standard error (the terminal's own
// screen while a command runs) and returns false.
bool change_directory_builtin(Session& s, const CdRequest& cd);

// Runs `interpreter -c -- line` and waits for it; false when it could not be
// started (nothing ran), after saying why on standard error.
bool run_interpreter(const std::string& line);

// Makes the nearest existing ancestor of `dir` (or `dir` itself) current when
// the current directory can no longer be named; returns the directory now
// current. An empty `dir` (the directory had no name before either) changes
// nothing.
std::string settle_current_directory(const std::string& dir);

}  // namespace shell
