#pragma once
// The editor program: the file name from the command tail, start-up, the
// command table, both modes, help, the exit dialog and every way of ending.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro_editor/editor_state.h"
#include "macro_editor/macro_file.h"

namespace keymix {

// The command tail as the program would have received it: a blank, then the
// arguments joined by blanks.
std::string command_tail(const std::vector<std::string>& args);

// The macro file name of a tail, or nothing when the tail has 2 characters or
// fewer. A first character of "0" or below (the blank) is dropped; ".MAC" is
// added when the last path component has no extension.
std::optional<std::string> file_name_from_tail(std::string_view tail);

// The name to open for a tail: file_name_from_tail's, except that when ".MAC"
// was added and no such file exists, the name with ".mac" is taken if that
// exists (as CELLBRG.DEF is looked for as cellbrg.def too).
std::optional<std::string> macro_file_to_open(std::string_view tail);

// Loads the file, enters the first macro in command mode and draws the screen
// into `page` with the attributes of the adapter.
LoadError start_editor(Editor& ed, const std::string& name, bool colour, platform::Page& page);
// The same for a buffer already loaded.
void show_editor(Editor& ed, const std::string& name, bool colour, platform::Page& page);

// One pass of the main loop: the key area drawn when a redraw is due and no
// key waits, one key read and handled. False once the editor has stopped.
bool step(Editor& ed);
void run(Editor& ed);

// The keystroke commands of command mode, for the main loop and the tests.
void cmd_help(Editor& ed);
void cmd_switch_mode(Editor& ed);
void cmd_exit_dialog(Editor& ed);

struct Ending {
    int exit_code = 0;
    std::string message;  // shown after the terminal is given back
};

// Ends the run: a rescue copy of unsaved changes when the input went away,
// the screen cleared in 07h, and the exit code and message.
Ending finish_editor(Editor& ed);

// The whole program, from the arguments after the program's name.
int keymix_main(const std::vector<std::string>& args);

}  // namespace keymix
