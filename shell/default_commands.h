#pragma once
// Default command lines: the ready-made command the shell shows for the
// highlighted file, from the user's CELLBRG.DEF.
//
// CELLBRG.DEF is a text file of lines "EXT:command". The key is everything
// before the first ":" (blanks count), upper-cased; a line that begins with
// the colon has the empty key and applies to files without an extension, and
// the key "*" is the catch-all for every extension without a line of its own
// (but not for program files, see build_default_command_line). The command is the rest of the line without
// its leading and trailing blanks; in it "?" stands for the file's name part
// and "*" for its extension.
//
// The file is looked for in the current directory, then in each directory of
// MIREL (separated by ";" or ":", empty elements skipped, case kept), each time
// as "CELLBRG.DEF" and then as "cellbrg.def". Only a file of the user's own
// (or root's) that group and others may not write is used. CR LF and LF end a line, Ctrl-Z
// ends the file; lines without a ":", with an empty command, longer than the
// command line or holding a NUL byte are skipped. At most 100 lines are taken.
//
// On names: the name part is everything before the last dot of the name, the
// extension everything after it (a leading dot starts no extension), never
// cut. Each substitution is quoted for the shell where the command text has
// it, so that the command always names exactly the highlighted file.
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ShellState;

// The command line holds at most this many characters.
constexpr int kCommandLineMax = 1023;
constexpr int kMaxDefaultCommands = 100;

struct DefaultCommand {
    std::string key;   // upper-cased, as written
    std::string text;  // never empty
};

// Sorted by key (byte order); of two entries with the same key the one that
// came first in the file is found.
struct DefaultCommandTable {
    std::vector<DefaultCommand> entries;
};

// Reads the lines of a CELLBRG.DEF held in memory into `table` (emptied first).
void parse_default_commands(std::string_view bytes, DefaultCommandTable& table);

// Reads one file through the file services; false when it cannot be opened
// (the table is then untouched) or a read fails partway (what was read stays).
// Only the first 16 MiB are read, and an end signal (hang-up, termination)
// stops the reading. A file that neither the user nor root owns, or that its
// group or others may write, is not used: false, the table untouched, and
// `passed_over` (when given) set.
bool read_default_command_file(const std::string& path, DefaultCommandTable& table, bool* passed_over = nullptr);

// Finds and reads CELLBRG.DEF as described above, `mirel` being the value of
// MIREL (nullptr: unset); a file passed over (see read_default_command_file)
// counts as absent, and its path is added to `passed_over`. When no file
// opens the table keeps what it held. Returns the path read, or "" when none
// opened.
std::string find_and_read_default_commands(const char* mirel, DefaultCommandTable& table,
                                           std::vector<std::string>* passed_over = nullptr);

// The same on the session's table with the environment's MIREL. Returns the
// message line's notice for a file passed over that was not yet told of in
// this run ("CELLBRG.DEF passed over: others may change it"), else "".
// Running out of memory ends the program with "Not enough memory!" and exit
// code 2.
std::string read_default_commands(ShellState& shell);

// The command line for a file of the list (a name, not a path), or "" when
// there is none or it would not fit in the command line. `runnable` tells
// that the file may be run (execute permission): such a file, and a name
// ending in .BAT, .COM or .EXE, is a program file, which the catch-all does
// not cover. A program file without a line of its own gets "./NAME " (the
// name quoted for the shell) when it is runnable and nothing otherwise: the
// name alone would run nothing here.
std::string build_default_command_line(const DefaultCommandTable& table, std::string_view name, bool runnable);

// `text` as one shell word: as it stands when it holds only letters, digits
// and ._,+@%=/- (and is not empty), otherwise in single quotes ('\'' for a
// quote inside).
std::string shell_quote(std::string_view text);

// Ends the program because memory ran out: the terminal given back,
// "Not enough memory!" and a newline on standard output, exit code 2.
[[noreturn]] void not_enough_memory();

}  // namespace shell
