#pragma once
// The shell's own hooks of the main loop's table: the default command lines
// and the command line (command_line.cpp). The function keys' commands are
// in commands/.
#include <string>

#include "panel/entries.h"
#include "panel/panel.h"

namespace shell {

struct Session;

// Reads the default command lines (at start-up, and again after each command,
// which may have changed CELLBRG.DEF).
void load_default_command_lines(Session& s);
// The default command line of the highlighted file (the panel's hook; the
// panel it is given is the shell's session).
std::string default_command_line(const panel::Panel& s, const panel::Entry& highlighted);

// Enter: runs the command line with its current text, also when empty.
void run_command_line(Session& s);

// How an edit of the command line starts.
enum class EditStart {
    WithKey,  // `k` is pushed back and becomes the editor's first key
    AtEnd,    // End: `k` is not passed on; the cursor starts at the end
};
// Edits the command line and returns the key that ended the edit (the command
// has run already if that is Enter). Returning Enter ends the main loop's pass
// with nothing pushed back.
int edit_command_line(Session& s, int k, EditStart how);

}  // namespace shell
