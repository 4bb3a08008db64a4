#pragma once
// The help screens: five full-screen pages of text in a single-line frame,
// turned with PgDn and PgUp; any other key leaves. The caller then paints the
// panel's frame and re-reads it.
#include <span>
#include <string_view>

#include "screen/screen.h"

namespace commands {

constexpr int kHelpPages = 5;

// The lines of page 1 to 5 (code page 437 text; line i is shown on row i + 1).
std::span<const std::string_view> help_page(int page);

// The key line on the frame's bottom row, from column 6.
constexpr std::string_view kHelpKeyLine = "PgUp-Previous Page    PgDn-Next Page        Any Other Key-Exit Help";

// Shows the help from page 1 until a key other than PgUp or PgDn.
void show_help(screen::Screen& s);

// Draws page `page` with its frame (for tests and show_help).
void draw_help_page(screen::Screen& s, int page);

}  // namespace commands
