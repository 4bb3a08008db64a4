// The macro editor's two speed targets:
// - loading a 50000-byte macro file, paging through all its macros and saving
//   it (the safe save: temporary file, fsync, renames) in under 5 ms in all;
// - a burst of 1000 keys typed ahead in Type mode reaching the screen as one
//   update (the "updates" counter), since the page is presented only when no
//   key is waiting.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "macro_editor/edit_buffer.h"
#include "macro_editor/editor.h"
#include "macro_editor/macro_file.h"
#include "platform/headless.h"
#include "platform/page.h"
#include "platform/terminal.h"
#include "tests/support/scratch_dir.h"

namespace {

void put_word(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

// Macros of 20 keystrokes and a 9-character description until the file is
// exactly 50000 bytes (the last macro takes up the rest).
std::vector<std::uint8_t> full_file(int& macros) {
    std::vector<std::uint8_t> f{'m', 'm'};
    macros = 0;
    constexpr int kRecord = 2 + 2 + 10 + 40 + 2;
    while (f.size() + 2 * kRecord + 2 <= 50000) {
        put_word(f, static_cast<std::uint16_t>(0x0100 + macros));
        put_word(f, 2 + 10 + 40);
        f.push_back(9);
        for (char c : std::string("Macro    ")) f.push_back(static_cast<std::uint8_t>(c));
        for (int k = 0; k < 20; ++k) put_word(f, static_cast<std::uint16_t>(0x1E41 + k));
        put_word(f, 0);
        ++macros;
    }
    const int k = static_cast<int>(50000 - f.size() - 2 - 2 - 2 - 2 - 2) / 2;  // key, L, n + "X", end, end of list
    put_word(f, 0x7F00);
    put_word(f, static_cast<std::uint16_t>(2 + 2 + 2 * k));
    f.push_back(1);
    f.push_back('X');
    for (int i = 0; i < k; ++i) put_word(f, 0x1C0D);
    put_word(f, 0);
    put_word(f, 0);
    ++macros;
    return f;
}

struct ScratchFile {
    testsupport::ScratchDir scratch{"keymix-bench"};
    std::string dir = scratch.path().string();
    std::string path = dir + "/BENCH.MAC";
};

void BM_LoadPageThroughAndSave(benchmark::State& state) {
    int macros = 0;
    const auto file = full_file(macros);
    ScratchFile scratch;
    if (FILE* f = std::fopen(scratch.path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    auto ed = std::make_unique<keymix::Editor>();
    platform::Page page;
    for (auto _ : state) {
        if (keymix::start_editor(*ed, scratch.path, true, page) != keymix::LoadError::None) {
            state.SkipWithError("load failed");
            break;
        }
        int seen = 1;
        while (keymix::word_at(*ed, ed->macro_end + 2) != 0) {
            keymix::cmd_next_macro(*ed);
            ++seen;
        }
        if (seen != macros || keymix::save_macro_file(*ed, scratch.path) != keymix::SaveError::None) {
            state.SkipWithError("paging or saving failed");
            break;
        }
    }
    state.counters["macros"] = macros;
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_LoadPageThroughAndSave)->Unit(benchmark::kMillisecond);

void BM_TypeAheadBurst(benchmark::State& state) {
    ScratchFile scratch;
    std::vector<std::uint8_t> file{'m', 'm', 0x00, 0x32, 0x04, 0x00, 0x01, 'X', 0x00, 0x00, 0x00, 0x00};
    if (FILE* f = std::fopen(scratch.path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    auto ed = std::make_unique<keymix::Editor>();
    int updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::headless::reset();
        if (keymix::start_editor(*ed, scratch.path, true, platform::page()) != keymix::LoadError::None) {
            state.SkipWithError("load failed");
            break;
        }
        platform::present();  // the start-up screen is on the terminal
        const int before = platform::headless::update_count();
        platform::headless::push_key(0x4100);                                 // F7: Type mode
        for (int i = 0; i < 1000; ++i) platform::headless::push_key(0x1071);  // q
        state.ResumeTiming();
        keymix::run(*ed);
        updates = platform::headless::update_count() - before;
    }
    state.counters["updates"] = updates;
    state.counters["keys"] = 1000;
}
BENCHMARK(BM_TypeAheadBurst)->Unit(benchmark::kMillisecond);

}  // namespace
