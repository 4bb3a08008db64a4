#pragma once
// The shell in-process: a scratch directory tree, the shell run there on the
// headless back end with a key script, and the page read back cell by cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/session.h"
#include "tests/support/scratch_dir.h"

namespace cellbrg::test {

namespace fs = std::filesystem;

// 4 December 1993 0:05 local time: files made by the fixtures carry it.
std::time_t fixture_time();

inline void write_file(const fs::path& p, const std::string& bytes) { testsupport::write_text(p, bytes); }
inline std::string read_file(const fs::path& p) { return testsupport::read_text(p); }

class ScratchDir : public testsupport::ScratchDir {
public:
    ScratchDir() : testsupport::ScratchDir("cellbrg-shell") {}
    // A file (or a directory when the name ends with "/") with the fixture time.
    fs::path make(const std::string& name, const std::string& bytes = "");
};

// The session the shell runs of this test program share, as one run of the
// program would: run_shell starts its screen and keys afresh, the shell its
// panel, tags and main loop; tests that drive the panel or a command
// directly use it too.
shell::Session& session();

// Runs the shell in `dir` (the current directory is restored afterwards); an
// empty `dir` runs it where the process is (and then returns to $HOME).
struct ShellRun {
    int exit_code = -1;
    int keys_left = 0;  // keys of the script the shell did not read
};
ShellRun run_shell(const fs::path& dir, const std::string& script, bool mono = false, bool colour_adapter = true);

// The page: one row as UTF-8 text, one slot's 38 cells as UTF-8 text, one
// cell's attribute; the slot that shows the widebar (-1: none).
std::string row(int r);
std::string slot_text(int slot);
std::string slot_name(int slot);  // the name field without trailing blanks
std::uint8_t attr(int r, int c);
int widebar_slot();
std::string message_line();  // without trailing blanks

// A golden page: 25 rows of text (UTF-8; "~" matches any cell) and 25 rows of
// attribute letters (see support.cpp; "~" matches any attribute). Gives ""
// when the page matches, else the first differing cell, readably.
std::string page_difference(const std::vector<std::string>& text, const std::vector<std::string>& attrs);

}  // namespace cellbrg::test
