// Any bytes as the text file that KEYMIX's Merge inserts, into a small macro
// file and into one that is nearly full. The merge must keep the edit
// buffer's invariants, insert one keystroke for each byte it keeps (Tab, CR,
// a printable byte, and an LF that no CR comes before), say it was cut
// short exactly when the room ran out, and leave a buffer that saves as a
// valid file.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "macro_editor/edit_buffer.h"
#include "macro_editor/editor.h"
#include "macro_editor/invariants.h"
#include "macro_editor/macro_commands.h"
#include "macro_editor/macro_file.h"
#include "platform/headless.h"
#include "platform/page.h"

namespace {

using fuzzsupport::put_word;

// One macro of `keys` keystrokes.
std::vector<std::uint8_t> macro_file(int keys) {
    std::vector<std::uint8_t> f{'m', 'm'};
    put_word(f, 0x3200);
    put_word(f, static_cast<std::uint16_t>(2 + 1 + 1 + 2 * keys));
    f.push_back(1);
    f.push_back('M');
    for (int i = 0; i < keys; ++i) put_word(f, 0x1E61);
    put_word(f, 0);
    put_word(f, 0);
    return f;
}

using fuzzsupport::check;

bool write_file(const char* name, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

constexpr const char* kMacros = "FUZZ.MAC";
constexpr const char* kText = "MERGE.TXT";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The files stay inside a private directory.
    fuzzsupport::enter_private_directory("keymix-merge-fuzz", {kMacros, kText});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto ed = std::make_unique<keymix::Editor>();
    static const auto small_file = macro_file(3);
    // Room for a few hundred keystrokes at most (in a small build's buffer, a
    // macro of one keystroke).
    static const auto full_file = macro_file(std::max(1, (keymix::kBufferSize - 40 - 8 - 400) / 2));
    for (const auto* file : {&small_file, &full_file}) {
        check(write_file(kMacros, file->data(), file->size()), "write macro file");
        check(write_file(kText, data, size), "write text");
        platform::headless::reset();
        check(keymix::start_editor(*ed, kMacros, true, platform::page()) == keymix::LoadError::None, "load");
        const int room = keymix::free_space(*ed);
        std::size_t kept = 0;
        bool after_cr = false;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t b = data[i];
            kept += b == 0x09 || b == 0x0D || b >= 0x20 || (b == 0x0A && !after_cr);
            after_cr = b == 0x0D;
        }
        const bool whole = keymix::merge_file(*ed, kText);
        std::string why;
        check(keymix::check_invariants(*ed, &why), "invariant", why);
        const std::size_t fits = static_cast<std::size_t>(room) / 2;
        check(whole == (kept <= fits && size <= static_cast<std::size_t>(room)), "cut short when it fitted");
        if (whole) check(room - keymix::free_space(*ed) == static_cast<int>(2 * kept), "a kept byte is not one key");
        const auto bytes = keymix::macro_file_bytes(*ed);
        check(keymix::valid_macro_file(bytes), "the buffer does not save as a valid file");
    }
    return 0;
}
