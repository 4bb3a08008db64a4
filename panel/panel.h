#pragma once
// The directory panel: the frame, the panel's part of the run's state
// (entries, top index, widebar slot, filter, path string, free bytes, the F8
// toggle and the command line shown on the message line), reading the
// directory, the slots, the widebar and the panel loop. F8, which flips the
// toggle, is commands/sheet.cpp.
//
// Hooks for the commands built elsewhere: `default_line` builds the default
// command line of the highlighted file (empty while it is not set); it is
// given the record the panel is part of, the shell's session. The
// command line text lives here because the panel loop shows it; its editing
// and running belong to the shell's commands.
#include <cstdint>
#include <string>
#include <vector>

#include "panel/entries.h"
#include "panel/tags.h"
#include "screen/screen.h"

namespace panel {

constexpr int kSlots = 34;
constexpr int kSlotCells = 38;
constexpr int kFirstListRow = 5;
constexpr int kLastListRow = 21;
constexpr int kPathRow = 1;
constexpr int kPathCol = 33;
constexpr int kPathCells = 45;
constexpr int kFreeRow = 2;
constexpr int kFreeCol = 69;
constexpr int kFreeCells = 8;

struct Panel;
using DefaultLineFn = std::string (*)(const Panel& s, const Entry& highlighted);

struct PanelState {
    std::vector<Entry> entries;  // in display order, every entry listed
    int top = 0;                 // index shown in slot 0; always even
    int slot = 0;                // widebar slot, 0 to 33
    std::string filter = "*.*";  // file filter
    bool f8_toggle = true;       // set: the next F8 selects "*.WK*"
    std::string dir;             // the current directory as the system names it
    std::string path;            // path_in_current(filter)
    std::uint64_t free_bytes = 0;
    std::string command_line;  // the text on the message line
    std::string notice;        // shown instead of it until the next key (then emptied)
    std::string notice_name;   // a name after the notice, cut first when the line is short
    std::string known_dir;     // the last directory that could be named (for one removed from outside)
    DefaultLineFn default_line = nullptr;
};

// The screen's and the panel's part of the run's state: what the procedures
// of panel/ and commands/ are given (one that only draws takes its screen
// part; the tag store's own procedures take the store). A record made anew is
// the panel of start-up (filter "*.*", toggle set, nothing read, no tags).
struct Panel : screen::Screen {
    PanelState panel;
    TagStore tags;
};

// Clears the screen and draws every fixed element in (07h, 70h).
void paint_frame(screen::Screen& s);
// Names the current directory into `dir` and builds the path string. When
// the current directory was removed from outside, its nearest existing
// ancestor becomes current first and the notice says so.
void build_path_string(Panel& s);
// The nearest existing ancestor of `dir` (or `dir` itself) made current when
// the current directory can no longer be named; returns the directory now
// current. An empty `dir` (no name known before either) changes nothing.
std::string settle_current_directory(const std::string& dir);
// A name inside the current directory as the path string writes it: `dir`
// (the root when the directory cannot be named) joined with the name.
std::string path_in_current(const Panel& s, const std::string& name);
// Fills the entry table from the current directory: directories, then files
// matching the filter, sorted, all of them, tags applied; and the free bytes.
// False when the directory cannot be listed (the table is then empty).
bool read_directory(Panel& s);
// The path field, the free bytes, the cleared message line, every slot.
void paint_panel(Panel& s);
// top index 0, widebar slot 0, read directory, paint panel, the widebar on
// slot 0 if there is an entry. A current directory removed from outside is
// left for its nearest existing ancestor first (build_path_string).
void re_read(Panel& s);

// Number of entries shown: the smaller of 34 and entry count - top index.
int shown_count(const Panel& s);
// The entry under the widebar, or nullptr when the list is empty.
Entry* highlighted(Panel& s);
// Draws one slot normally or with the widebar.
void draw_slot(Panel& s, int slot, bool widebar);
// Every slot normally, then the widebar slot with the widebar.
void draw_all_slots(Panel& s);

// Runs until a key arrives that the panel does not handle and returns it
// (0 when the input is gone or an operation was abandoned: check
// screen::abandoned()).
int panel_loop(Panel& s);

}  // namespace panel
