// Any bytes read from memory and from a file through a small window: every
// reader that walks the input's window in place must give the same result
// either way (outcome, output, log text), however the input falls across
// the windows. The first byte picks the window (1 to 256 bytes); the rest is
// the input, converted in both directions, listed and read for the export
// as both kinds of file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert/convert_file.h"
#include "convert/export/sheet_reading.h"
#include "convert/listing/listing.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"

namespace {

namespace ex = convert::exporting;
using convert::listing::Kind;

struct Converted {
    convert::Outcome outcome;
    std::vector<std::uint8_t> bytes;
    std::string log;
    bool operator==(const Converted&) const = default;
};

Converted convert_from(convert::Direction direction, formats::ByteSource& in) {
    Converted c{};
    formats::ByteSink out(c.bytes);
    convert::ConversionLog log(c.log);
    c.outcome = convert::convert_streams(direction, in, out, log);
    return c;
}

// What the export's reading makes of the input: whether it was whole, the
// error, and every cell and name held (the settings are compared through the
// listing). The CSV text is not made: the rectangle of a cell at the last
// row and column of an MRL file is millions of fields.
std::string exported(Kind kind, const convert::listing::Input& in) {
    ex::SheetReading sheet;
    std::string error;
    const bool whole = ex::read_sheet(kind, in, sheet, error);
    std::string all = (whole ? "whole\n" : "part\n") + error + "\n";
    for (const ex::HeldCell& c : sheet.cells) {
        char value[8];
        std::memcpy(value, &c.value, sizeof value);
        all += std::to_string(c.row) + "," + std::to_string(c.column) + "," + std::to_string(int(c.kind)) + "," +
               std::to_string(c.format) + "," + std::to_string(int(c.align)) + "," + std::to_string(c.flags) + ",";
        all.append(value, sizeof value);
        all += std::string(sheet.text(c)) + "\n" + std::string(sheet.result(c)) + "\n";
    }
    for (const ex::HeldName& n : sheet.names)
        all += n.name + "," + std::to_string(n.first_column) + "," + std::to_string(n.first_row) + "," +
               std::to_string(n.last_column) + "," + std::to_string(n.last_row) + "\n";
    for (const std::string& line : sheet.notes.take()) all += line + "\n";
    return all;
}

std::string listed_memory(Kind kind, const std::uint8_t* data, std::size_t size) {
    std::string text;
    convert::listing::TextOut out(text);
    const bool whole = convert::listing::list_memory(kind, data, size, out);
    return (whole ? "whole\n" : "part\n") + text;
}

std::string listed_stream(Kind kind, std::FILE* file) {
    std::string text;
    convert::listing::TextOut out(text);
    const bool whole = convert::listing::list_stream(kind, file, out);
    return (whole ? "whole\n" : "part\n") + text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    formats::set_window_for_testing(static_cast<std::size_t>(data[0]) + 1);
    ++data;
    --size;
    std::FILE* file = std::tmpfile();
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fflush(file);

    for (const auto direction : {convert::Direction::MrlToLotus, convert::Direction::LotusToMrl}) {
        formats::ByteSource memory(data, size);
        const Converted a = convert_from(direction, memory);
        std::rewind(file);
        formats::ByteSource windowed(file);
        const Converted b = convert_from(direction, windowed);
        if (!(a == b)) std::abort();
    }
    for (const auto kind : {Kind::Mrl, Kind::Lotus}) {
        if (listed_memory(kind, data, size) != listed_stream(kind, file)) std::abort();
        if (exported(kind, {data, size, nullptr}) != exported(kind, {nullptr, 0, file})) std::abort();
    }
    std::fclose(file);
    formats::set_window_for_testing(0);
    return 0;
}
