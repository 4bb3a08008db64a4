#pragma once
// Fixtures for the editor's tests: macro files built from readable records,
// a scratch directory, and a headless session that drives the editor with a
// key script and reads the page back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "macro_editor/editor.h"
#include "macro_editor/editor_state.h"
#include "tests/support/byte_golden.h"
#include "tests/support/scratch_dir.h"

namespace keymix::test {

struct Macro {
    std::uint16_t key;
    std::string description;  // padded to odd length when written
    std::vector<std::uint16_t> keys;
    bool operator==(const Macro&) const = default;
};

// Readable failure output.
void PrintTo(const Macro& m, std::ostream* os);

// The file image of the macros ("mm", records, end of list).
std::vector<std::uint8_t> macro_file(const std::vector<Macro>& macros);
// Keys typed as text: each character as a word with scan code 0.
std::vector<std::uint16_t> text_keys(const std::string& text);
// The keystrokes (all "a") of a macro described "X" that, loaded beside other
// records of `other_bytes` in all, leave `room` bytes of the edit buffer free;
// so the tests of a full buffer follow the buffer's capacity.
std::vector<std::uint16_t> keys_leaving(int room, int other_bytes = 0);

// The macros of the edit buffer, read over the text without the gap.
std::vector<Macro> buffer_macros(const Editor& ed);
// The current macro's keystrokes as one string of names, and the cursor's
// index among them.
std::string current_names(const Editor& ed);
int cursor_index(const Editor& ed);

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& p) { return testsupport::read_bytes(p); }
inline void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    testsupport::write_bytes(p, bytes);
}

// Two whole macro files compared byte for byte; a failure names the macro
// record where they part.
inline ::testing::AssertionResult same_macro_file(const std::vector<std::uint8_t>& actual,
                                                  const std::vector<std::uint8_t>& expected) {
    return testsupport::same_bytes(actual, expected, testsupport::Layout::Mac);
}

using ScratchDir = testsupport::ScratchDir;

// A headless editor on a file of the given macros (or of given bytes).
class Session {
public:
    explicit Session(const std::vector<Macro>& macros, bool colour = true);
    explicit Session(const std::vector<std::uint8_t>& file, bool colour = true);
    // Runs the script to its end (the input is then gone; the stop is
    // cleared again so that more keys can follow).
    void keys(const std::string& script);
    // Runs the script and returns why the editor stopped.
    Stop keys_until_stop(const std::string& script);
    Editor& ed() { return *ed_; }
    const std::filesystem::path& file() const { return file_; }
    const ScratchDir& dir() const { return dir_; }
    std::string row(int r) const;  // CP437 bytes of one page row
    std::string key_area() const;  // rows 10 to 24 without trailing blanks, '|' between rows
    std::string header() const;    // the header field, trailing blanks cut
    LoadError load_error() const { return load_; }

private:
    void start(const std::vector<std::uint8_t>& file, bool colour);
    ScratchDir dir_;
    std::filesystem::path file_;
    std::unique_ptr<Editor> ed_;
    LoadError load_ = LoadError::None;
};

// Checks the edit buffer's invariants and fails the test with the reason.
void expect_invariants(const Editor& ed);

}  // namespace keymix::test
