#pragma once
// Commands on whole macros (Rename, Split, Join, Cut, Copy, Paste through the
// macro clipboard) and merging a text file into the current macro.
#include <cstdint>
#include <string>

#include "macro_editor/editor_state.h"

namespace keymix {

void cmd_rename(Editor& ed);
void cmd_split(Editor& ed);
void cmd_join(Editor& ed);
void cmd_cut(Editor& ed);
void cmd_copy(Editor& ed);
void cmd_paste(Editor& ed);
void cmd_merge(Editor& ed);

// Pushes the current macro on the clipboard; the gap ends with the current
// macro's separator at gap_end. False (with the beep) when the clipboard is full.
bool push_current_macro(Editor& ed);

// Inserts the printable bytes (tab, CR, 20h-FFh) of a regular file at the
// cursor. False when the merge was cut short (full buffer, read error).
bool merge_file(Editor& ed, const std::string& path);

}  // namespace keymix
