#pragma once
// What the file commands (F3 MkDir, F4 Copy, F5 Kill, F6 Name) share: how a
// name is shown and typed, the failure that abandons, the deletion a user
// asked for, and the Yes/No/All question of a tagged loop.
//
// Typed names are code page 437 on the screen and UTF-8 on disk: they are
// converted when they are used. Failures go through the error pause, which
// abandons the command (tags not yet handled stay); the file services of
// platform/file_commands.h make sure that no failure loses or damages a file.
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace commands {

// The window of the "New Name:  " prompt of Copy and Name.
constexpr int kNewNameWindow = 43;

// A name or path as the message line shows it.
std::string shown(const std::string& bytes);

// The name typed on the screen as the bytes of the file system.
std::string on_disk(const std::string& typed);

// Shows a message and waits in the error pause, which abandons.
void fail(screen::Screen& s, std::string_view message);
// The same for a message about a file: its name is what is cut when the
// message is too long for the line.
void fail(screen::Screen& s, std::string_view head, const std::string& name, std::string_view tail = {});

// A destination that names a directory stands for `name` inside it.
std::string into_directory(const std::string& dest, const std::string& name);

// Deletes a file the user asked to lose; one that stays is said.
void delete_or_say(screen::Screen& s, const std::string& p);

// The Yes/No/All question of a tagged loop. `ask` and `last` are the loop's
// state; false when the user abandoned.
bool ask_yes_no_all(screen::Screen& s, std::string_view verb, const std::string& path, bool& ask, int& last);

}  // namespace commands
