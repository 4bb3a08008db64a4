#pragma once
// The shell's commands: what each function key does on the screen, one file
// each in this folder. The main loop's key table calls them (shell/shell.cpp);
// the panel, the tag store and the file services they work on are the
// panel's and the platform's.
//
//   F1 Help      help.cpp (help.h)      F6 Name     name.cpp
//   F2 Path      path_edit.cpp          F7 Tag      tag.cpp (and Shift-F7)
//   F3 MkDir     mkdir.cpp              F8 Sheet    sheet.cpp
//   F4 Copy      copy.cpp               F9 Convrt   convert.cpp
//   F5 Kill      kill.cpp
#include <string>

#include "panel/panel.h"

namespace commands {

// F3 MkDir, F4 Copy, F5 Kill and F6 Name. Copy and Kill take the tagged files
// when there are any, else the highlighted entry; each command re-reads the
// panel itself. Failures go through the error pause, which abandons the
// command (tags not yet handled stay).
void mkdir_command(panel::Panel& s);  // F3
void copy_command(panel::Panel& s);   // F4
void kill_command(panel::Panel& s);   // F5
void name_command(panel::Panel& s);   // F6

// The longest name the "New Name:  " and "Name of Directory:  " prompts take,
// and the one of the "--new name: " prompt of the tagged copy.
int path_length_limit();
int name_length_limit();

// The text Name starts with: the name as shown when that maps back to the
// same bytes, else nothing.
std::string initial_name_text(const std::string& name);

// F7: tags or untags the highlighted file (a directory, or an empty list:
// nothing); the highlighted slot is drawn again with the widebar.
void tag_command(panel::Panel& s);
// Shift-F7: every file of the list, from the last to the first, toggled as
// by F7; then all slots are redrawn and the widebar drawn again.
void invert_tags_command(panel::Panel& s);

// Before F5 and F9 act on the tags: when some lie outside the shown
// directory, nothing on the screen shows them, so the user is asked first
// ("3 tagged files, 2 in other folders: go on (Yes/No) ?"). True to go on;
// false on No (the tags stay as they are, the message line is cleared) or on
// Esc (abandoned).
bool confirm_tags_elsewhere(panel::Panel& s);

// F8: switches the filter between "*.WK*" and "*.MRL" and builds the path
// string again (the main loop then re-reads).
void sheet_command(panel::Panel& s);

// F9: the highlighted file or every tagged file, then the re-read; the
// message line then tells, until the next key, what became of them.
void convert_command(panel::Panel& s);
// That text: "3 converted", "2 converted, 1 not: see WKS2MRL.ERR" (the logs
// that hold the entries of files not converted).
std::string conversion_summary(int converted, int not_converted, bool mrl_log, bool lotus_log, bool unlogged);

}  // namespace commands
