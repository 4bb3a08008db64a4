// Stand-ins for the file commands until their module exists.
#include "shell/commands.h"

namespace shell {

void mkdir_command() {}
void copy_command() {}
void kill_command() {}
void name_command() {}

}  // namespace shell
