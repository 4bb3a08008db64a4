#pragma once
// The file shell: start-up, the main loop with its key table and the
// recovery point, and every way of ending with its exit code.
//
// Exit codes: 0 after F10 and when the input ends (end of a key script, end
// of file); 128 plus the signal's number after SIGINT, SIGTERM or SIGHUP;
// 1 when memory runs out ("Out of Memory" on the message line).
#include "screen/screen.h"

namespace shell {

struct Session;

// Runs the shell on the back end in force (the headless one in tests): the
// start-up sequence from the video initialisation on, the main loop until an
// ending, and the ending. `mono` clears the colour flag after the video
// initialisation. The panel, the tags and the main loop of `s` start afresh;
// the rest of the shell's state (the directory `cd -` goes back to, the files
// already said to be passed over) is kept from an earlier session. Returns
// the exit code; does not start or stop the terminal.
int shell_session(Session& s, bool mono);

// The program's shell: takes the terminal, runs a session of its own, gives
// the terminal back as it was. A terminal that cannot be used is reported on
// standard error with exit code 1.
int run_shell(bool mono);

// Sets the snow flag from the first character of SNOW, when it is set (at
// start-up and after every command).
void set_snow_flag(screen::Screen& s);

}  // namespace shell
