#pragma once
// CELLBRG's command line: which way of running the arguments select, and the
// conversion of every file argument in turn with its report and exit status.
//
//   cellbrg [-m | --mono]               the file shell (also: a first argument
//                                       "/M" and the like)
//   cellbrg [--] FILE...                convert each FILE in the order given
//   cellbrg --list FILE...              list what each FILE holds
//   cellbrg -h | --help | --version
//
// Exit status of a conversion run: 0 when every named file was converted
// (messages about single cells do not count), 1 when any was not, 2 for a
// usage error. An interruption by SIGINT, SIGTERM or SIGHUP ends the program
// by that signal.
#include <cstdio>
#include <string>
#include <vector>

namespace convert {

enum class Action { Shell, Convert, Help, Version, UsageError };

struct CommandLine {
    Action action = Action::Shell;
    bool mono = false;               // the shell with monochrome attributes
    std::vector<std::string> files;  // Convert: the names, exactly as given
    std::string problem;             // UsageError: what was wrong
};

CommandLine parse_command_line(int argc, const char* const* argv);

// The usage text (ends with a line end).
const char* usage_text();

// Converts each file in turn. For each file not converted writes one line
// "cellbrg: NAME: " and the log's reason to `err`, and one line for each log
// that could not be opened; nothing else. With `handle_signals`, SIGINT,
// SIGTERM and SIGHUP (unless they were ignored) close the entry of the
// conversion in progress as interrupted, remove its temporary output and end
// the program by the signal. Returns the exit status, 0 or 1.
int convert_files(const std::vector<std::string>& files, std::FILE* err, bool handle_signals = true);

}  // namespace convert
