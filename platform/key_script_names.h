#pragma once
// Readable key names, as key scripts and test programs write them:
// a key of pc_keys.h by its name ("F7", "PgDn", "KP+", "Esc", "Enter"),
// optionally with prefixes "Shift-", "Ctrl-", "Alt-" in any order
// ("Alt-F7", "Shift-Up", "Ctrl-PgDn"), a letter or digit with prefixes
// ("Alt-M", "Ctrl-A", "Alt-1"), "Space", "NUL" (Ctrl-Space, 0300h), a single
// character standing for itself ("y", "?"), or a raw word in hex ("0x3B00",
// with no shift state).
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace platform {

std::optional<Key> key_from_name(std::string_view name);

// A readable name for a word (the word in hex when it has no name of its own).
std::string key_name(Key key);

}  // namespace platform
