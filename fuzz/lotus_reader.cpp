// Any bytes as a Lotus worksheet. The conversion must end (rejected, fatal or
// completed) without reading past its input, and a completed conversion must
// leave a well-formed MRL file: cell records framed by equal lengths at both
// ends, at most 55000 bytes of them, the end marker last, the directory's end
// words matching the file, and the MRL reader taking it back without a
// framing complaint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/lotus_to_mrl/lotus_to_mrl.h"
#include "convert/mrl_to_lotus/mrl_to_lotus.h"
#include "formats/mrl_format.h"

namespace {

std::uint16_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) std::abort();
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void check_mrl(const std::vector<std::uint8_t>& f) {
    constexpr std::size_t dir = mrl::kSignatureSize;
    if (f.size() < dir + mrl::kDirectorySize) std::abort();
    const std::uint16_t first = word(f, dir + 2 * mrl::kDirFirstCell);
    if (first != word(f, dir + 2 * mrl::kDirBeginMarker) + mrl::kMarkerSize) std::abort();
    if (word(f, dir + mrl::kCalcSettingsOffset + mrl::calc::kFirstCell) != first) std::abort();
    std::size_t at = dir + first, total = 0;
    for (;;) {
        const std::uint16_t length = word(f, at);
        if (length == 0) break;
        if (length < 8 || at + length > f.size() || word(f, at + length - 2) != length) std::abort();
        const std::uint16_t column = f[at + 4];
        if (column == 0 || column > mrl::kMaxColumn) std::abort();
        total += length;
        at += length;
    }
    if (total > mrl::kMaxCellBytes) std::abort();
    if (at + mrl::kMarkerSize != f.size()) std::abort();
    if (word(f, dir + 2 * mrl::kDirEnd) != f.size() - dir) std::abort();
    if (word(f, dir + 2 * mrl::kDirEndPlusOne) != f.size() - dir + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> mrl_file;
    std::string log_text;
    convert::Outcome outcome;
    {
        formats::ByteSource in(data, size);
        formats::ByteSink out(mrl_file);
        convert::ConversionLog log(log_text);
        outcome = convert::convert_lotus_to_mrl(in, out, log);
    }
    if (outcome == convert::Outcome::Rejected && !mrl_file.empty()) std::abort();
    if (outcome != convert::Outcome::Completed) return 0;
    check_mrl(mrl_file);

    std::vector<std::uint8_t> lotus;
    std::string back_text;
    formats::ByteSource in(mrl_file.data(), mrl_file.size());
    formats::ByteSink out(lotus);
    convert::ConversionLog back(back_text);
    if (convert::convert_mrl_to_lotus(in, out, back) != convert::Outcome::Completed) std::abort();
    // A formula may still be refused there: its Lotus code can outgrow the
    // 2048-byte code buffer (a short number literal becomes nine bytes).
    if (back_text.find("framing") != std::string::npos || back_text.find("end of file") != std::string::npos)
        std::abort();
    return 0;
}
