// The sample macro file in examples/ is made here: the test keeps it equal to
// what this generator makes (CELLBRG_WRITE_SAMPLES=1 rewrites it) and loads it
// in the editor to show that every macro is well formed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_script_names.h"
#include "platform/pc_keys.h"
#include "tests/macro_editor/support.h"

namespace keymix::test {
namespace {

namespace fs = std::filesystem;

// A macro's keystrokes written as text, where <Name> is a named key
// ("<Enter>", "<Up>") and every other character is typed on its US key.
std::vector<std::uint16_t> strokes(std::string_view text) {
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && text.find('>', i) != std::string_view::npos && text.find('>', i) > i + 1) {
            const std::size_t end = text.find('>', i);
            out.push_back(platform::key_from_name(text.substr(i + 1, end - i - 1)).value().word);
            i = end;
        } else {
            out.push_back(platform::char_word(static_cast<std::uint8_t>(text[i])).word);
        }
    }
    return out;
}

std::uint16_t key(std::string_view name) { return platform::key_from_name(name).value().word; }

std::vector<Macro> sample_macros() {
    return {
        {key("Alt-S"), "Save this worksheet", strokes("/FS<Enter>R")},
        {key("Alt-T"), "Total of the five cells above", strokes("@SUM(<Up>.<Up><Up><Up><Up>)<Enter>")},
        {key("Alt-W"), "Widen this column to 12", strokes("/WCS12<Enter>")},
        {key("Alt-D"), "Today's date, shown as a date", strokes("@TODAY<Enter>/RFD1<Enter>")},
        {key("Alt-P"), "Print cells A1..H40", strokes("/PPRA1..H40<Enter>GQ")},
        {key("Alt-M"), "*Manual recalculation (hidden in menus)", strokes("/WGRM<Esc><Esc>")},
    };
}

TEST(MacroSamples, ExampleIsWhatTheGeneratorMakesAndLoads) {
    const fs::path path = fs::path(CELLBRG_SOURCE_DIR) / "examples" / "SAMPLE.MAC";
    const std::vector<std::uint8_t> bytes = macro_file(sample_macros());
    if (const char* w = std::getenv("CELLBRG_WRITE_SAMPLES"); w && std::string(w) == "1") write_file(path, bytes);
    EXPECT_TRUE(same_macro_file(read_file(path), bytes));

    Session s(bytes);
    ASSERT_EQ(s.load_error(), LoadError::None);
    EXPECT_EQ(buffer_macros(s.ed()), sample_macros());
    EXPECT_EQ(s.header(), "<Alt S> = Save this worksheet");
}

}  // namespace
}  // namespace keymix::test
