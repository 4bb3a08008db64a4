// Editing text whose bytes the page cannot show one for one: what the user
// left alone keeps its bytes, what was typed becomes UTF-8.
#include <gtest/gtest.h>

#include "panel/text_edit.h"

namespace {

struct Case {
    const char* what;
    std::string before;
    std::string glyphs;  // the edited glyphs (code page 437)
    std::string want;
};

const Case kCases[] = {
    {"unchanged keeps invalid bytes", "ed \xff\xfe.txt", "ed ??.txt", "ed \xff\xfe.txt"},
    {"unchanged keeps characters without a glyph", "ed \xe4\xb8\xad.txt", "ed ?.txt", "ed \xe4\xb8\xad.txt"},
    {"typing at the end", "ed \xe4\xb8\xad.txt", "ed ?.txt x", "ed \xe4\xb8\xad.txt x"},
    {"typing in front", "ed \xff.txt", "sudo ed ?.txt", "sudo ed \xff.txt"},
    {"a typed glyph becomes UTF-8", "ed a", "ed \x82", "ed \xc3\xa9"},
    {"replacing the middle", "a \xff b", "a x b", "a x b"},
    {"deleting all", "\xff\xff", "", ""},
    {"repeated glyphs: end kept", "aa\xff", "a?", "a\xff"},
};

TEST(TextEdit, BytesAfterEdit) {
    for (const auto& c : kCases) {
        EXPECT_EQ(panel::glyph_text(c.before).glyphs.size(), panel::glyph_text(c.before).starts.size() - 1);
        EXPECT_EQ(panel::bytes_after_edit(c.before, c.glyphs), c.want) << c.what;
    }
}

}  // namespace
