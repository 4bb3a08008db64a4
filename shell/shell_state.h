#pragma once
// The shell's own state for the whole run, in one record: what the main loop
// keeps between passes, the directory `cd -` goes back to, the default
// command lines, and the CELLBRG.DEF files already said to be passed over.
// The screen, the keys, the panel and the tag store keep theirs (screen/,
// panel/).
#include <set>
#include <string>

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

// The one state of the run.
ShellState& shell_state();

}  // namespace shell
