#pragma once
// The editor's screen: cells written into the page, the attribute table by
// adapter, the frames of both modes with the header field and the file name
// line, the help pages and the exit dialog's text.
//
// Frames and help pages are templates of code page 437 text with three
// control codes: 0 ends the text, 0Dh fills the rest of the row with blanks
// (nothing at the start of a row), FFh n switches to attribute n of the table.
#include <cstdint>
#include <string>
#include <string_view>

#include "macro_editor/editor_state.h"

namespace keymix {

constexpr std::uint8_t kHeaderAttr = 0x07;  // header field and file name line
constexpr int kHeaderRow = 6;
constexpr int kHeaderCol = 46;
constexpr int kHeaderWidth = 33;
constexpr int kPromptCol = 33;
constexpr int kFileNameRow = 8;

Attributes attributes_for(bool colour);

void put_char(Editor& ed, int cell, std::uint8_t ch, std::uint8_t attr);
void fill_cells(Editor& ed, int first_cell, int count, std::uint8_t ch, std::uint8_t attr);
// Writes bytes from (row, col) on, wrapping at the row's end, stopping at the
// page's end; returns the cell after the last one written.
int write_text(Editor& ed, int row, int col, std::string_view text, std::uint8_t attr);
void set_cursor(Editor& ed, int row, int col);
void clear_screen(Editor& ed);  // attribute 0 of the table

// Writes a template from (0, 0) starting in attribute `start_attr` of the table.
void write_template(Editor& ed, std::string_view tmpl, int start_attr);

enum class Template { CommandFrame, TypeFrame, Help1, Help2 };
const std::string& template_text(Template t);  // code page 437 with control codes

void clear_header_field(Editor& ed);
void draw_header(Editor& ed);  // key name " = " description, in the header field
void draw_screen(Editor& ed);  // frame of the mode, header field, file name line
void draw_exit_dialog(Editor& ed);

// The refusal beep: the terminal bell.
void beep();

}  // namespace keymix
