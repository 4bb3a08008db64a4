#pragma once
// F2 Path: the path string (directory, "/", filter) edited in the path field
// as one text, then taken apart and applied.
//
// The text is edited in the 45-cell path field, the cursor at its end, up to
// PATH_MAX - 1 characters; Enter takes the edited text, any other key the
// unchanged path string, and either is applied:
// - an empty text changes nothing;
// - if all of it names a directory that can be listed, that becomes the
//   current directory and the filter is kept ("dir/" too);
// - otherwise the text is split at its last "/": the part before it ("/" when
//   the slash is the first character) becomes the current directory and the
//   part after it the filter; a text without "/" is all filter.
// A directory that does not exist or cannot be listed leaves the previous one
// current and shows "Bad path name" with the error pause (the operation is
// then abandoned). The path string is built again in every case.
#include <string_view>

#include "panel/panel.h"

namespace commands {

void path_edit(panel::Panel& s);

// The applying half, on a text as if Enter had ended the editing.
void apply_path_text(panel::Panel& s, std::string_view text);

}  // namespace commands
