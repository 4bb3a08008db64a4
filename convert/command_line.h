#pragma once
// CELLBRG's command line: which way of running the arguments select, and the
// conversion of every file argument in turn with its report and exit status.
//
//   cellbrg [-m | --mono]                    the file shell (also: a first
//                                            argument "/M" and the like)
//   cellbrg [OPTION...] [--] FILE|DIR...     convert each FILE, and every
//                                            file under each DIR
//   cellbrg --list FILE...                   list what each FILE holds
//   cellbrg -h | --help | --version
//
// Options are taken wherever they stand until "--"; every argument after it
// is a name. An option that means nothing with the others (-m with files,
// --to with --list) is a usage error that says so.
//
// Exit status of a conversion run: 0 when every named file was converted
// (messages about single cells do not count, nor files kept by -n), 1 when
// any was not or was converted only in part, 2 for a usage error. An
// interruption by SIGINT, SIGTERM or SIGHUP ends the program by that signal.
#include <cstdio>
#include <string>
#include <vector>

namespace convert {

enum class Action { Shell, Convert, List, Help, Version, UsageError };

// What --to asks for; Natural: the direction the extension gives.
enum class Target { Natural, Mrl, Wks, Xlsx, Csv };

struct CommandLine {
    Action action = Action::Shell;
    bool mono = false;               // the shell with monochrome attributes
    std::vector<std::string> files;  // Convert, List: the names, exactly as given
    std::string problem;             // UsageError: what was wrong

    Target target = Target::Natural;  // --to
    std::string output_dir;           // -o, --output-dir ("" : beside each input)
    bool no_clobber = false;          // -n, --no-clobber
    int jobs = 0;                     // -j, --jobs (0: the default)
    bool quiet = false;               // -q, --quiet
};

CommandLine parse_command_line(int argc, const char* const* argv);

// The usage text (ends with a line end).
const char* usage_text();

// Converts each file in turn, in the natural direction of each. For each file
// not converted writes one line "cellbrg: NAME: " and the reason to `err`,
// and one line for each log that could not be opened; nothing else. With
// `handle_signals`, SIGINT, SIGTERM and SIGHUP (unless they were ignored)
// close the entry of the conversion in progress as interrupted, remove its
// temporary output and end the program by the signal. Returns the exit
// status, 0 or 1.
int convert_files(const std::vector<std::string>& files, std::FILE* err, bool handle_signals = true);

// Runs a parsed Convert command line (see convert/batch_run.h): the exit
// status.
int run_conversions(const CommandLine& cl, std::FILE* err, bool handle_signals = true);

}  // namespace convert
