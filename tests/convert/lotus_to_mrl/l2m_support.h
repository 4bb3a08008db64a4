#pragma once
// Test support for the Lotus to MRL direction: a builder of Lotus worksheets
// (records framed by their lengths, cell records, formula bytecode), a runner
// that converts in memory, and a bounded walker over the cell records of an
// MRL file, which checks their framing as it goes.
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

namespace l2mtest {

using converttest::Bytes;
using converttest::put16;
using converttest::put_double;
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}
inline Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Formula bytecode pieces.
namespace op = converttest::lotus_code;

class Worksheet {
public:
    explicit Worksheet(std::uint16_t version = 0x0406) {
        put16(bytes, 0);
        put16(bytes, 2);
        put16(bytes, version);
    }
    Worksheet& record(std::uint16_t type, const Bytes& body) {
        put16(bytes, type);
        put16(bytes, static_cast<std::uint16_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
    static Bytes cell_head(std::uint8_t format, std::uint16_t column, std::uint16_t row) {
        Bytes b{format};
        put16(b, column);
        put16(b, row);
        return b;
    }
    Worksheet& integer(std::uint16_t column, std::uint16_t row, std::int16_t v, std::uint8_t format = 0xFF) {
        Bytes b = cell_head(format, column, row);
        put16(b, static_cast<std::uint16_t>(v));
        return record(13, b);
    }
    Worksheet& number(std::uint16_t column, std::uint16_t row, double v, std::uint8_t format = 0xFF) {
        Bytes b = cell_head(format, column, row);
        put_double(b, v);
        return record(14, b);
    }
    // text holds the prefix and the characters; the 0 byte is added.
    Worksheet& label(std::uint16_t column, std::uint16_t row, std::string_view text, std::uint8_t format = 0xFF) {
        Bytes b = cat({cell_head(format, column, row), text_bytes(text)});
        b.push_back(0);
        return record(15, b);
    }
    // code is the bytecode without the end opcode, which is added.
    Worksheet& formula(std::uint16_t column, std::uint16_t row, const Bytes& code, double value = 0.0,
                       std::uint8_t format = 0xFF, bool end = true) {
        Bytes b = cell_head(format, column, row);
        put_double(b, value);
        put16(b, static_cast<std::uint16_t>(code.size() + (end ? 1 : 0)));
        b.insert(b.end(), code.begin(), code.end());
        if (end) b.push_back(0x03);
        return record(16, b);
    }
    Worksheet& name(std::string_view n, std::uint16_t c1, std::uint16_t r1, std::uint16_t c2, std::uint16_t r2,
                    std::uint16_t type = 11, bool long_form = false) {
        Bytes b(16, 0);
        std::memcpy(b.data(), n.data(), std::min<std::size_t>(n.size(), 16));
        put16(b, c1);
        put16(b, r1);
        put16(b, c2);
        put16(b, r2);
        if (long_form) b.push_back(0xEE);
        return record(type, b);
    }
    Worksheet& page_text(std::uint16_t type, std::string_view text) {
        Bytes b(242, 0);
        std::memcpy(b.data(), text.data(), std::min<std::size_t>(text.size(), 242));
        return record(type, b);
    }
    Worksheet& eof() {
        put16(bytes, 1);
        put16(bytes, 0);
        return *this;
    }
    Bytes bytes;
};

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
