// Stand-ins for the command line, the default command lines, help and the
// path edit until their modules exist.
#include "screen/keys.h"
#include "shell/commands.h"

namespace shell {

void help_command() {}
void path_command() {}
void load_default_command_lines() {}
std::string default_command_line(const panel::Entry&) { return {}; }
void run_command_line() {}
// No editor yet: the key is ignored.
int edit_command_line(int, EditStart) { return screen::kEnter; }

}  // namespace shell
