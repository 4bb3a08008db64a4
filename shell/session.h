#pragma once
// The state of one run of the shell, in one record: the screen's part
// (screen/screen.h), the panel's and the tag store (panel/panel.h), and the
// shell's own: what the main loop keeps between passes, the directory `cd -`
// goes back to, the default command lines, and the CELLBRG.DEF files already
// said to be passed over. run_shell makes one and hands it down by reference
// to every procedure that needs it; nothing reaches it any other way.
#include <set>
#include <string>

#include "panel/panel.h"
#include "shell/default_commands.h"

namespace shell {

// What the main loop keeps between passes; an abandoned operation does not
// reset it.
struct MainLoop {
    int last_ending_key = 0;  // 0: none
    bool ended = false;       // F10
};

struct ShellState {
    MainLoop loop;                           // set anew by each session
    std::string previous_dir;                // empty until a cd of the shell's own
    DefaultCommandTable default_commands;    // empty at start-up
    std::set<std::string> passed_over_said;  // each file passed over is said once in the run
};

struct Session : panel::Panel {
    ShellState shell;
};

}  // namespace shell
