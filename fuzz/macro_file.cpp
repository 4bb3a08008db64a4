// The macro file loader takes outside bytes: it must refuse every damaged
// file without reading past it, and a file it accepts must walk cleanly from
// the first macro to the last with the edit buffer's invariants holding, and
// save back byte for byte.
#include "macro_editor/macro_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "fuzz/support.h"
#include "macro_editor/edit_buffer.h"
#include "macro_editor/invariants.h"
#include "platform/page.h"

namespace {

using fuzzsupport::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto ed = std::make_unique<keymix::Editor>();
    static platform::Page page;
    const std::span<const std::uint8_t> file(data, size);
    const keymix::LoadError err = keymix::load_macro_bytes(*ed, file);
    check((err == keymix::LoadError::None) == keymix::valid_macro_file(file), "loader and checker disagree");
    if (err != keymix::LoadError::None) return 0;
    ed->page = &page;
    ed->stop = keymix::Stop::None;
    check(keymix::enter_macro(*ed), "first macro refused");
    std::string why;
    for (int i = 0; i < 30000; ++i) {
        check(keymix::check_invariants(*ed, &why), "invariant", why);
        if (keymix::word_at(*ed, ed->macro_end + 2) == 0) break;
        keymix::cmd_next_macro(*ed);
        check(ed->stop == keymix::Stop::None, "macro refused while paging");
    }
    const auto saved = keymix::macro_file_bytes(*ed);
    check(saved.size() == size && std::equal(saved.begin(), saved.end(), data), "round trip");
    return 0;
}
