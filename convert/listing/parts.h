#pragma once
// Pieces shared by the two readers of the listing: the input (memory or a
// seekable stream, which the Lotus listing reads twice so that names and
// settings can follow the cells without being held), the format words, and
// the settings both formats carry, printed in one order by both.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "convert/listing/text_out.h"
#include "formats/byte_source.h"

namespace convert::listing {

struct Input {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = nullptr;
};

// Runs f with a fresh byte source over the whole input.
template <class F>
auto with_source(const Input& in, F&& f) {
    if (in.file) {
        std::rewind(in.file);
        formats::ByteSource source(in.file);
        return f(source);
    }
    formats::ByteSource source(in.data, in.size);
    return f(source);
}

// A Lotus format byte in words: "fixed 2", "general", "date dmy", ...
void append_format(std::string& out, std::uint8_t lotus_format);

// The start of a cell line: address, kind, format.
void cell_head(TextOut& out, std::uint16_t column, std::uint16_t row, std::string_view kind, std::uint8_t lotus_format);

// A range name line.
void name_line(TextOut& out, std::string_view name, std::uint16_t c1, std::uint16_t r1, std::uint16_t c2,
               std::uint16_t r2);

struct Titles {
    unsigned count;
    std::uint16_t first;  // 0-based row or column
};
struct Margins {
    unsigned left, right, top, bottom, page_length;
};

// Every field is optional: a worksheet may lack the record that carries it.
// Texts are in the Lotus notation (# page number, @ date), as file bytes.
struct Settings {
    std::optional<std::uint8_t> default_format;
    std::optional<unsigned> default_width;
    std::array<int, 256> widths;  // -1: no width of its own
    // A Lotus COLW1 record for a column word past IV, which names no column
    // of the worksheet: nothing prints it; the MRL file gives it IT's place.
    std::optional<std::uint8_t> width_past_last_column;
    std::optional<Titles> title_rows;
    std::optional<Titles> title_columns;
    std::optional<Margins> margins;
    std::optional<std::string> header;
    std::optional<std::string> footer;
    std::optional<bool> automatic;
    std::optional<std::uint8_t> order;
    std::optional<unsigned> iterations;
    std::optional<std::uint8_t> protection;
    std::optional<std::uint8_t> label_prefix;
    Settings() { widths.fill(-1); }
};

void print_settings(const Settings& s, TextOut& out);

}  // namespace convert::listing
