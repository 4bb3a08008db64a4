#pragma once
// The macro file: loading it into the edit buffer with every record checked,
// and saving it safely with the previous version kept as the backup.
//
// The layout is formats/mac_format.h's.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macro_editor/editor_state.h"

namespace keymix {

enum class LoadError { None, NotFound, TooBig, NotValid };
std::string_view load_message(LoadError e);  // "file not found", ...

// Checks the whole chain of records of a file image without touching the
// editor; true when it is a valid macro file.
bool valid_macro_file(std::span<const std::uint8_t> file);

// Puts a file image into the edit buffer: the whole file after the gap, the
// signature replaced by the separator word. The first record is not entered.
LoadError load_macro_bytes(Editor& ed, std::span<const std::uint8_t> file);
// Loads the file `path` stands for (links followed, once): on success
// ed.real_file names it, for the save and the rescue copy.
LoadError load_macro_file(Editor& ed, const std::string& path);

// The file image of the edit buffer: "mm" and the text after the separator.
std::vector<std::uint8_t> macro_file_bytes(const Editor& ed);

// The name up to the extension of its last component, followed by ".BAK"
// ("plan.v2.mac" gives "plan.v2.BAK", "plan" gives "plan.BAK"); cut so that
// it fits a file name's length.
std::string backup_name(const std::string& path);

enum class SaveError { None, Rename, Create };
std::string_view save_message(SaveError e);

// Saves the buffer as the file `path` stands for (its links followed, the
// links themselves left as they are). The new contents go into a temporary
// file beside that file (every write, the sync and the close checked); then
// the old backup is deleted unless it is read-only, the file is renamed to
// the backup name without ever replacing a file, and the temporary takes the
// file's place. The saved file keeps the owner and group where this user may
// set them and the old bits with the owner's write bit added; the backup
// keeps the old bits with the owner's write bit added too, so that the next
// save can delete it. On failure the temporary is removed and the old file is
// where it was.
SaveError save_macro_file(const Editor& ed, const std::string& path);

// Writes the buffer, in the macro file layout, to path + ".save" (or
// ".save1", ".save2", ... when that exists); when that directory takes no new
// file, to the file's base name + ".save" in $HOME, then in $TMPDIR, then in /tmp.
// A name too long for the file system is cut before its suffix. Gives the name
// written, or an empty string when nothing could be written anywhere.
std::string save_rescue_copy(const Editor& ed, const std::string& path);

}  // namespace keymix
