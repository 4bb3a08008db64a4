#pragma once
// The invariants of the edit buffer, checked by tests and the fuzz drivers
// after every key: the gap inside the current macro's keystrokes, every
// record length matching its contents, and 0 words only as separators, end
// words and the end-of-list word.
#include <string>

#include "macro_editor/editor_state.h"

namespace keymix {

// True when all invariants hold; otherwise `why` says which failed.
bool check_invariants(const Editor& ed, std::string* why = nullptr);

}  // namespace keymix
