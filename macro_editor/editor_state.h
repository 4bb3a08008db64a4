#pragma once
// The one record of editor state: the edit buffer with its gap and current
// macro, the deleted-keys ring, the macro clipboard, the mode and the screen
// attributes. The program holds one instance for the whole run; tests and the
// fuzz drivers make their own.
//
// Edit buffer. It holds the macro file word for word, the signature replaced
// by a 0 word, so that every record is preceded by a 0 word (the separator):
// the first record by the former signature, every later one by the end word of
// the record before it; the text ends with the end-of-list word. The free part
// (the gap) lies at the cursor: text before the gap runs from 0 up to
// gap_start, text after it from gap_end up to the end of the buffer. The gap only moves by whole
// words, and every word strictly inside a record is non-zero, so scanning for
// a 0 word finds record boundaries.
//
// Current macro: its record starts at macro_head (before the gap), its fields
// at the offsets of formats/mac_format.h from there; its end word is at
// macro_end (after the gap). Between commands its first keystroke position
// (macro_head + mac::first_keystroke(n)) <= gap_start and gap_end <=
// macro_end, and the record length matches the contents.
#include <array>
#include <cstdint>
#include <string>

#include "platform/page.h"

namespace keymix {

// The edit buffer's capacity, which is also the largest file that loads. A
// build may make it smaller (KEYMIX_BUFFER_SIZE) so that the tests reach the
// paths of a full buffer with small files.
#ifndef KEYMIX_BUFFER_SIZE
#define KEYMIX_BUFFER_SIZE 50000
#endif
constexpr int kBufferSize = KEYMIX_BUFFER_SIZE;
static_assert(kBufferSize % 2 == 0 && kBufferSize >= 64 && kBufferSize <= 65534,
              "whole words, room for a record, and lengths that fit a word");
constexpr int kDeletedSlots = 2500;  // ring of deleted keystrokes
constexpr int kDeletedMax = kDeletedSlots - 1;
constexpr int kClipboardSize = 65535;

// Key area cells (cell = row * 80 + column).
constexpr int kKeyAreaFirstCell = 10 * 80;  // names before the cursor stop here
constexpr int kCursorFirstCell = 11 * 80;   // the cursor cell stays in rows 11..21
constexpr int kCursorEndCell = 22 * 80;
constexpr int kCursorHomeCell = 16 * 80 + 40;
constexpr int kKeyAreaEndCell = 24 * 80;  // no name starts at row 24 or below

struct DeletedKeys {
    std::array<std::uint16_t, kDeletedSlots> slots{};
    int slot = 0;   // the slot written next
    int count = 0;  // 0 to 2499
};

// A stack of whole records (key word through end word), most recent first.
struct Clipboard {
    std::array<std::uint8_t, kClipboardSize> bytes{};
    int size = 0;
};

enum class Mode { Command, Type };

// Why the main loop stopped.
enum class Stop {
    None,
    Saved,      // exit dialog, Y, the save worked
    Quit,       // exit dialog, N
    Corrupt,    // a record failed the end-word check
    InputGone,  // end of input, hang-up or a terminating signal
};

// The five screen attributes chosen by adapter.
struct Attributes {
    std::array<std::uint8_t, 5> index{};
};

struct Editor {
    std::array<std::uint8_t, kBufferSize> bytes{};
    int gap_start = 0;
    int gap_end = kBufferSize;
    int macro_head = 0;
    int macro_end = 0;
    int cursor_cell = kCursorFirstCell;  // the cursor's cell in the key area
    bool redraw = false;
    bool modified = false;  // any change since loading or the last save

    DeletedKeys deleted;
    Clipboard clipboard;

    Mode mode = Mode::Command;
    Attributes attrs;
    std::string file_name;  // as formed at start-up
    std::string real_file;  // the file loaded: file_name with its links followed
    platform::Page* page = nullptr;
    Stop stop = Stop::None;
};

}  // namespace keymix
