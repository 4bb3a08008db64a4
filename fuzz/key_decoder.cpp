// Terminal input is outside bytes: the decoder must consume every input in
// steps of at least one byte, never read past it, and deliver only words of
// the original keyboard service (never 0, never the recoded 85xxh-93xxh).
#include "platform/key_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        platform::Decoded d = platform::decode_key(rest, true);
        if (d.kind == platform::Decoded::Kind::NeedMore) d = platform::decode_key(rest, false);
        if (d.kind == platform::Decoded::Kind::NeedMore || d.length == 0 || d.length > rest.size()) std::abort();
        if (d.kind == platform::Decoded::Kind::Key) {
            std::uint16_t w = d.key.word;
            if (w == 0 || (w >= 0x8500 && w < 0x9400)) std::abort();
        }
        rest.remove_prefix(d.length);
    }
    return 0;
}
