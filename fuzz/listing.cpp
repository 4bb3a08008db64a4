// Any bytes listed as an MRL file and as a Lotus worksheet. The listing must
// end without reading past its input, print whole lines only, end a damaged
// file's listing with its error line and nothing else, and never report a
// formula it cannot print other than with "?" and a reason.
#include "convert/listing/listing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(const std::string& text, bool whole) {
    if (!text.empty() && text.back() != '\n') std::abort();
    const std::size_t last = text.rfind('\n', text.size() < 2 ? 0 : text.size() - 2);
    const std::string last_line = text.substr(last == std::string::npos ? 0 : last + 1);
    const bool error_line = last_line.compare(0, 7, "error: ") == 0;
    if (whole == error_line) std::abort();
    // Only the last line may be an error line.
    if (text.find("\nerror: ") != std::string::npos && text.find("\nerror: ") + 1 != text.size() - last_line.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto kind : {convert::listing::Kind::Mrl, convert::listing::Kind::Lotus}) {
        std::string text;
        bool whole;
        {
            convert::listing::TextOut out(text);
            whole = convert::listing::list_memory(kind, data, size, out);
        }
        check(text, whole);
    }
    return 0;
}
