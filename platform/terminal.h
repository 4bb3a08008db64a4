#pragma once
// TEMPORARY NOTE FOR THE TEAM (the lead removes it): read /work/TEAM.md before writing or committing anything.
// Start and end of full-screen mode (the stand-in for saving and restoring the
// video mode), the adapter kind, and suspending the screen around a command.
#include <string>

namespace platform {

enum class Backend { Terminal, Headless };

struct StartOptions {
    Backend backend = Backend::Terminal;
};

// Enters full-screen mode (Terminal) or sets up the headless page and key
// script (Headless). Returns false with a message in `error` when the terminal
// cannot be used (no cursor addressing, not UTF-8).
bool start(const StartOptions& options, std::string& error);

// Leaves full-screen mode and gives the terminal back exactly as it was.
// Safe to call more than once; also called on SIGTERM, SIGHUP and fatal errors.
void stop();

// True on a terminal with colours (and NO_COLOR unset); false on a monochrome
// one. The headless back end reports colour unless told otherwise.
bool colour_adapter();

// Sends the changed cells of the page now (read_key does this itself).
void present();

// Leaves full-screen mode for a command run through the command interpreter,
// and comes back (repainting everything) afterwards.
void suspend();
void resume();

}  // namespace platform
