// Fuzz target for the MRL reader: any bytes are converted in memory. The
// conversion must end (never read past the input, never loop), and when it
// runs to its end the worksheet must be whole: its records chain from BOF to
// a final EOF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/mrl_to_lotus/mrl_to_lotus.h"

namespace {

bool records_chain(const std::vector<std::uint8_t>& ws) {
    std::size_t at = 0;
    while (at + 4 <= ws.size()) {
        const unsigned type = ws[at] | (ws[at + 1] << 8);
        const std::size_t length = ws[at + 2] | (ws[at + 3] << 8);
        at += 4 + length;
        if (type == 1) return length == 0 && at == ws.size();
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats::ByteSource in(data, size);
    std::vector<std::uint8_t> out;
    formats::ByteSink sink(out);
    std::string text;
    convert::ConversionLog log(text);
    const convert::Outcome outcome = convert::convert_mrl_to_lotus(in, sink, log);
    if (outcome == convert::Outcome::Completed && !records_chain(out)) std::abort();
    if (outcome == convert::Outcome::Rejected && (!out.empty() || !text.ends_with("Not a valid Mirel spreadsheet")))
        std::abort();
    return 0;
}
