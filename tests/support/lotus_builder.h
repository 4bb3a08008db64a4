#pragma once
// Builds Lotus worksheets for the tests and the benchmarks: the BOF record,
// records framed by their type and length, the cell records, range names,
// page texts and EOF; formula bytecode comes from converttest::lotus_code.
// Any record can be written raw, so a test can write damaged input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "tests/support/byte_builders.h"

namespace lotustest {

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

}  // namespace lotustest
