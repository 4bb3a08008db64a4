#pragma once
// The commands the main loop's table calls. Defined here: Convert (F9,
// convert_command.cpp); the default command lines, F1 help, F2 path edit and
// the command line (command_line.cpp). F3 to F6 are the panel's
// (panel/file_commands.h).
#include <string>

#include "panel/entries.h"

namespace shell {

// F9: the highlighted file or every tagged file, then the re-read; the
// message line then tells, until the next key, what became of them.
void convert_command();
// That text: "3 converted", "2 converted, 1 not: see WKS2MRL.ERR" (the logs
// that hold the entries of files not converted).
std::string conversion_summary(int converted, int not_converted, bool mrl_log, bool lotus_log, bool unlogged);

// F1: the help screens (the main loop then paints the frame and re-reads).
void help_command();
// F2: the path edit (the main loop then re-reads).
void path_command();

// Reads the default command lines (at start-up, and again after each command,
// which may have changed CELLBRG.DEF).
void load_default_command_lines();
// The default command line of the highlighted file (panel hook).
std::string default_command_line(const panel::Entry& highlighted);

// Enter: runs the command line with its current text, also when empty.
void run_command_line();

// How an edit of the command line starts.
enum class EditStart {
    WithKey,  // `k` is pushed back and becomes the editor's first key
    AtEnd,    // End: `k` is not passed on; the cursor starts at the end
};
// Edits the command line and returns the key that ended the edit (the command
// has run already if that is Enter). Returning Enter ends the main loop's pass
// with nothing pushed back.
int edit_command_line(int k, EditStart how);

}  // namespace shell
