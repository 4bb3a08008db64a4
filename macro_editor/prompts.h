#pragma once
// Prompts on the header line and the merge file name line. Each read that
// finds the input gone sets ed.stop = Stop::InputGone and cancels.
#include <cstdint>
#include <optional>
#include <string>

#include "macro_editor/editor_state.h"

namespace keymix {

constexpr int kDescriptionMax = 22;
constexpr int kMergeNameMax = 76;

// A key for a prompt, as the keyboard gives it (no Shift + keypad recoding).
// Word 0 means the input is gone.
std::uint16_t read_prompt_key(Editor& ed);

// True when some macro has the key `k` (the records are walked over the text
// without the gap).
bool find_key(const Editor& ed, std::uint16_t k);

// "Give new macro key: "; nothing on Esc.
std::optional<std::uint16_t> macro_key_prompt(Editor& ed);

// Asks until a key no macro has is given ("Macro already exists" otherwise).
// With enter_keeps, Enter is accepted at once: it keeps the present key.
std::optional<std::uint16_t> free_macro_key_prompt(Editor& ed, bool enter_keeps);

// "Give new description: "; the description field (length byte and the
// characters, padded with a blank to an odd length); nothing on Esc.
std::optional<std::string> description_prompt(Editor& ed);

// The merge file name, read with an echoed line editor at row 0 after the
// prompt; Esc or Ctrl-C give an empty line.
std::string merge_name_prompt(Editor& ed);

}  // namespace keymix
