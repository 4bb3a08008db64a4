/*
 * Asks the user for a macro key, a description or a file name and collects the reply one keystroke
 * at a time. Keys come in through read_prompt_key, which records the end of input in ed.stop, so
 * the loops here only need to give up when they see a 0 word. Giving up yields nullopt, or an
 * empty string for the file name, and the calling command then changes no macro. A new key is
 * looked up by walking the records in the buffer before it is accepted.
 */
#include "macro_editor/prompts.h"

#include "formats/mac_format.h"
#include "macro_editor/command_keys.h"
#include "macro_editor/edit_buffer.h"
#include "macro_editor/screen.h"
#include "platform/keyboard.h"

namespace keymix {
namespace {

// Bytes of console input (the character of a keystroke word).
constexpr std::uint8_t kEscByte = 0x1B;
constexpr std::uint8_t kEnterByte = 0x0D;
constexpr std::uint8_t kBackspaceByte = 0x08;
constexpr std::uint8_t kCtrlCByte = 0x03;

// The word at a text position, the text read without the gap.
std::uint16_t text_word(const Editor& ed, int t) {
    // Positions from gap_start on lie behind the gap: with a gap from 100 to 300, text position
    // 100 is read at 300.
    return word_at(ed, t < ed.gap_start ? t : t + (ed.gap_end - ed.gap_start));
}

// The cursor waits where the first typed character goes.
void show_prompt(Editor& ed, std::string_view text) {
    clear_header_field(ed);
    write_text(ed, kHeaderRow, kPromptCol, text, kHeaderAttr);
    set_cursor(ed, kHeaderRow, kPromptCol + static_cast<int>(text.size()));
}

}  // namespace

std::uint16_t read_prompt_key(Editor& ed) {
    const platform::Key k = platform::read_key();
    if (k.word == 0) ed.stop = Stop::InputGone;
    return k.word;
}

bool find_key(const Editor& ed, std::uint16_t k) {
    const int text_end = kBufferSize - (ed.gap_end - ed.gap_start);
    // The bound keeps the key word inside the text before it is read.
    for (int sep = 0; sep + mac::kSeparatorToKey + mac::kWordSize <= text_end;) {
        const int key_pos = sep + mac::kSeparatorToKey;
        const std::uint16_t key = text_word(ed, key_pos + mac::kKey);
        // A 0 where a key belongs marks the end of the list.
        if (key == 0) return false;
        if (key == k) return true;
        // A record's end word is also the separator before the next record, so the walk resumes
        // there.
        sep = key_pos + mac::end_word(text_word(ed, key_pos + mac::kLength));
    }
    return false;
}

std::optional<std::uint16_t> macro_key_prompt(Editor& ed) {
    show_prompt(ed, "Give new macro key: ");
    const std::uint16_t k = read_prompt_key(ed);
    if (k == 0 || k == keys::kEsc) return std::nullopt;
    return k;
}

std::optional<std::uint16_t> free_macro_key_prompt(Editor& ed, bool enter_keeps) {
    for (;;) {
        const std::optional<std::uint16_t> k = macro_key_prompt(ed);
        if (!k) return std::nullopt;
        // Enter is tested before the lookup, so with enter_keeps it is returned even if a macro
        // has that key; cmd_rename then leaves the key alone.
        if ((enter_keeps && *k == keys::kEnter) || !find_key(ed, *k)) return k;
        clear_header_field(ed);
        write_text(ed, kHeaderRow, kPromptCol, "Macro already exists", kHeaderAttr);
        beep();
        // Holds the message until a key is pressed; that key is discarded, even Esc, and the
        // question is asked again.
        if (read_prompt_key(ed) == 0) return std::nullopt;
    }
}

std::optional<std::string> description_prompt(Editor& ed) {
    constexpr std::string_view kPrompt = "Give new description: ";
    show_prompt(ed, kPrompt);
    int col = kPromptCol + static_cast<int>(kPrompt.size());
    std::string text;
    for (;;) {
        const std::uint16_t k = read_prompt_key(ed);
        if (k == 0) return std::nullopt;
        const auto c = static_cast<std::uint8_t>(k & 0xFF);
        if (c == kEscByte) return std::nullopt;
        if (c == kEnterByte) break;
        if (c == kBackspaceByte) {
            if (!text.empty()) {
                text.pop_back();
                --col;
                put_char(ed, kHeaderRow * 80 + col, ' ', kHeaderAttr);
                set_cursor(ed, kHeaderRow, col);
            }
        } else if (c != 0 && static_cast<int>(text.size()) < kDescriptionMax) {
            text += static_cast<char>(c);
            put_char(ed, kHeaderRow * 80 + col, c, kHeaderAttr);
            set_cursor(ed, kHeaderRow, ++col);
        }
    }
    // An odd text length plus the count byte fills whole words: "ab" becomes 3, 'a', 'b', ' '.
    // Empty input gives 1 and a space, a two-byte field that cmd_rename takes as no new
    // description.
    if (text.size() % 2 == 0) text += ' ';
    return std::string(1, static_cast<char>(text.size())) + text;
}

std::string merge_name_prompt(Editor& ed) {
    constexpr std::string_view kPrompt = "Give filename to merge: ";
    clear_screen(ed);
    write_text(ed, 0, 0, kPrompt, ed.attrs.index[0]);
    int col = static_cast<int>(kPrompt.size());
    set_cursor(ed, 0, col);
    std::string name;
    for (;;) {
        const std::uint16_t k = read_prompt_key(ed);
        if (k == 0) return {};
        const auto c = static_cast<std::uint8_t>(k & 0xFF);
        if (c == kEscByte || c == kCtrlCByte) return {};
        // Enter on an empty name returns the same value as a cancel, so cmd_merge merges nothing.
        if (c == kEnterByte) return name;
        if (c == kBackspaceByte) {
            if (!name.empty()) {
                name.pop_back();
                put_char(ed, --col, ' ', ed.attrs.index[0]);
            }
        } else if (c >= 0x20 && static_cast<int>(name.size()) < kMergeNameMax) {
            name += static_cast<char>(c);
            put_char(ed, col++, c, ed.attrs.index[0]);
        }
        // col counts cells from the top left of the screen, so a long name runs on to the next
        // row: 85 is row 1, column 5.
        set_cursor(ed, col / 80, col % 80);
    }
}

}  // namespace keymix
