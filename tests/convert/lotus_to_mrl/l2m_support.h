#pragma once
// Test support for the Lotus to MRL direction: the Lotus worksheet builder
// (tests/support/lotus_builder.h), a runner that converts in memory, and a
// bounded walker over the cell records of an MRL file, which checks their
// framing as it goes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/lotus_to_mrl/lotus_to_mrl.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/mrl_format.h"
#include "tests/support/byte_builders.h"
#include "tests/support/lotus_builder.h"

namespace l2mtest {

using converttest::Bytes;
using converttest::put16;
using converttest::put_double;
using lotustest::cat;
using lotustest::text_bytes;
using lotustest::Worksheet;

// Formula bytecode pieces.
namespace op = converttest::lotus_code;

struct Result {
    convert::Outcome outcome;
    Bytes mrl;
    std::string log;
};

inline Result convert_bytes(const Bytes& lotus) {
    Result r{convert::Outcome::Rejected, {}, {}};
    formats::ByteSource in(lotus.data(), lotus.size());
    formats::ByteSink out(r.mrl);
    convert::ConversionLog log(r.log);
    r.outcome = convert::convert_lotus_to_mrl(in, out, log);
    return r;
}

inline std::uint16_t word_at(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// A directory word of an MRL file.
inline std::uint16_t dir_word(const Bytes& mrl_file, int word) {
    return word_at(mrl_file, mrl::kSignatureSize + 2 * static_cast<std::size_t>(word));
}
// Bytes at a section offset.
inline Bytes section(const Bytes& mrl_file, std::size_t offset, std::size_t size) {
    const std::size_t at = mrl::kSignatureSize + offset;
    if (at + size > mrl_file.size()) return {};
    return Bytes(mrl_file.begin() + static_cast<std::ptrdiff_t>(at),
                 mrl_file.begin() + static_cast<std::ptrdiff_t>(at + size));
}

struct MrlCell {
    std::uint16_t row;    // 1-based
    std::uint8_t column;  // 1-based
    std::uint8_t type;
    Bytes body;  // between the type byte and the second length
};

// Walks the cell records from directory word 2 to the end marker. Returns
// nothing when a record is not framed by equal lengths at both ends, runs past
// the file, or the end marker and the directory's end words do not agree.
inline std::optional<std::vector<MrlCell>> read_cells(const Bytes& f) {
    if (f.size() < mrl::kSignatureSize + mrl::kDirectorySize) return std::nullopt;
    if (!std::equal(mrl::kSignature.begin(), mrl::kSignature.end(), f.begin())) return std::nullopt;
    std::size_t at = mrl::kSignatureSize + dir_word(f, mrl::kDirFirstCell);
    if (dir_word(f, mrl::kDirFirstCell) != dir_word(f, mrl::kDirBeginMarker) + 7) return std::nullopt;
    std::vector<MrlCell> cells;
    for (;;) {
        if (at + 2 > f.size()) return std::nullopt;
        const std::uint16_t length = word_at(f, at);
        if (length == 0) break;
        if (length < 8 || at + length > f.size()) return std::nullopt;
        if (word_at(f, at + length - 2) != length) return std::nullopt;
        MrlCell c{word_at(f, at + 2), f[at + 4], f[at + 5],
                  Bytes(f.begin() + static_cast<std::ptrdiff_t>(at + 6),
                        f.begin() + static_cast<std::ptrdiff_t>(at + length - 2))};
        cells.push_back(std::move(c));
        at += length;
    }
    if (at + mrl::kMarkerSize != f.size()) return std::nullopt;
    if (!std::equal(mrl::kEndMarker.begin(), mrl::kEndMarker.end(), f.begin() + static_cast<std::ptrdiff_t>(at)))
        return std::nullopt;
    if (dir_word(f, mrl::kDirEnd) != f.size() - mrl::kSignatureSize) return std::nullopt;
    if (dir_word(f, mrl::kDirEndPlusOne) != f.size() - mrl::kSignatureSize + 1) return std::nullopt;
    return cells;
}

}  // namespace l2mtest
