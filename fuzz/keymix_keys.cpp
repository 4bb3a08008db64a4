// Random key sequences through the editor's main loop, headless. After every
// key the edit buffer's invariants must hold (the gap inside the current
// macro, record lengths matching their contents, 0 words only at record
// boundaries), and at the end the buffer must save as a valid file that
// loads back to the same bytes.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "macro_editor/editor.h"
#include "macro_editor/invariants.h"
#include "macro_editor/macro_file.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/page.h"

namespace {

struct KeyChoice {
    std::uint16_t word;
    std::uint8_t shift;
};

// Every command key, keys for prompts and dialogs, and keys that Type mode
// inserts (Shift + keypad among them).
constexpr std::uint8_t S = platform::kShiftLeft;
// clang-format off
constexpr std::array<KeyChoice, 48> kKeys = {{
    {0x011B, 0}, {0x0E08, 0}, {0x1749, S}, {0x1769, 0}, {0x3B00, 0}, {0x3C00, 0},
    {0x3D00, 0}, {0x3E00, 0}, {0x3F00, 0}, {0x4000, 0}, {0x4100, 0}, {0x4200, 0},
    {0x4300, 0}, {0x4400, 0}, {0x4800, 0}, {0x4A2D, 0}, {0x4B00, 0}, {0x4D00, 0},
    {0x4E2B, 0}, {0x5000, 0}, {0x5200, 0}, {0x5300, 0}, {0x6E00, 0}, {0x7600, 0},
    {0x8400, 0}, {0x1C0D, 0}, {0x1E41, S}, {0x1E61, 0}, {0x3200, 0}, {0x1F00, 0},
    {0x2E00, 0}, {0x1000, 0}, {0x4838, S}, {0x4E2B, S}, {0x5032, S}, {0x3920, 0},
    {0x1579, 0}, {0x3166, 0}, {0x0F09, 0}, {0x2E03, 0}, {0x4B00, 0}, {0x4D00, 0},
    {0x5300, 0}, {0x5200, 0}, {0x0231, 0}, {0x00FF, 0}, {0x4D00, 0}, {0x5300, 0},
}};
// clang-format on

using fuzzsupport::put_word;

// Three small macros, or (when asked) one more that nearly fills the buffer
// so that the full-buffer paths are reached.
std::vector<std::uint8_t> start_file(bool nearly_full) {
    std::vector<std::uint8_t> f{'m', 'm'};
    const std::uint16_t keys[] = {0x3200, 0x1F00, 0x2E00};
    for (int m = 0; m < 3; ++m) {
        put_word(f, keys[m]);
        put_word(f, 2 + 1 + 3 + 2 * 4);
        f.push_back(3);
        f.push_back(static_cast<std::uint8_t>('A' + m));
        f.push_back('x');
        f.push_back(' ');
        for (int k = 0; k < 4; ++k) put_word(f, static_cast<std::uint16_t>(0x1E61 + k + m));
        put_word(f, 0);
    }
    if (nearly_full) {
        const int k = (keymix::kBufferSize - 40 - static_cast<int>(f.size()) - 12) / 2;
        put_word(f, 0x1300);
        put_word(f, static_cast<std::uint16_t>(2 + 1 + 1 + 2 * k));
        f.push_back(1);
        f.push_back('F');
        for (int i = 0; i < k; ++i) put_word(f, 0x1E41);
        put_word(f, 0);
    }
    put_word(f, 0);
    return f;
}

using fuzzsupport::check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saves and merges stay inside a private directory.
    fuzzsupport::enter_private_directory("keymix-fuzz", {"FUZZ.MAC", "FUZZ.BAK"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    static auto ed = std::make_unique<keymix::Editor>();
    const std::string name = "FUZZ.MAC";
    // One input in eight starts nearly full (those check 25000 words a key).
    static const auto small_file = start_file(false);
    static const auto full_file = start_file(true);
    const auto& file = (data[0] & 7) == 7 ? full_file : small_file;
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    std::remove("FUZZ.BAK");
    platform::headless::reset();
    platform::headless::set_colour(data[0] & 8);
    check(keymix::start_editor(*ed, name, true, platform::page()) == keymix::LoadError::None, "load");
    for (std::size_t i = 1; i < size; ++i) {
        const KeyChoice& k = kKeys[data[i] % kKeys.size()];
        platform::headless::push_key(k.word, k.shift);
    }
    std::string why;
    while (keymix::step(*ed)) check(keymix::check_invariants(*ed, &why), "invariant", why);
    check(ed->stop != keymix::Stop::Corrupt, "a record went corrupt");
    check(keymix::check_invariants(*ed, &why), "invariant at the end", why);

    const auto bytes = keymix::macro_file_bytes(*ed);
    check(keymix::valid_macro_file(bytes), "the buffer does not save as a valid file");
    static auto again = std::make_unique<keymix::Editor>();
    check(keymix::load_macro_bytes(*again, bytes) == keymix::LoadError::None, "reload");
    check(keymix::macro_file_bytes(*again) == bytes, "save then load");
    if (ed->stop == keymix::Stop::Saved) {
        check(keymix::load_macro_file(*again, name) == keymix::LoadError::None, "saved file");
        check(keymix::macro_file_bytes(*again) == bytes, "saved file differs");
    }
    return 0;
}
