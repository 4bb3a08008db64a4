#pragma once
// The shell's file commands on the panel: F3 MkDir, F4 Copy, F5 Kill and
// F6 Name. Copy and Kill take the tagged files when there are any, else the
// highlighted entry; each command re-reads the panel itself. Failures go
// through the error pause, which abandons the command (tags not yet handled
// stay); the file services of platform/file_commands.h make sure that no
// failure loses or damages a file.
//
// Typed names are code page 437 on the screen and UTF-8 on disk: they are
// converted when they are used.
#include <string>

namespace panel {

// The longest name the "New Name:  " and "Name of Directory:  " prompts take,
// and the one of the "--new name: " prompt of the tagged copy.
int path_length_limit();
int name_length_limit();

void mkdir_command();  // F3
void copy_command();   // F4
void kill_command();   // F5
void name_command();   // F6

// The text Name starts with: the name as shown when that maps back to the
// same bytes, else nothing.
std::string initial_name_text(const std::string& name);

}  // namespace panel
