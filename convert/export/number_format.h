#pragma once
// Lotus format bytes in the number-format codes of today's spreadsheets.
//
// Every format a cell can carry has one row in a fixed table: the format code
// written into the workbook, and, where the format has no equal there, what
// the cell shows instead (the cell keeps its value and gets the general
// format). A cell with the "default" special format takes the worksheet's
// default format; a worksheet default that is itself "default" is general.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace convert::exporting {

// What a date or time format shows, for the CSV text of its value.
enum class Shown : std::uint8_t { Number, Date, Time };

struct NumberFormat {
    std::string code;       // "0.00", "General", "dd-mmm-yy", ";;;"
    std::string_view lost;  // empty, or what has no equal and what stands for it, for the note
    Shown shown = Shown::Number;
};

// The format of a cell whose Lotus format byte is `cell`, in a worksheet
// whose default format byte is `worksheet_default`. The protection bit is
// not looked at.
NumberFormat number_format(std::uint8_t cell, std::uint8_t worksheet_default);

// number_format of every format byte in one worksheet, worked out once.
class FormatTable {
public:
    explicit FormatTable(std::uint8_t worksheet_default) {
        for (unsigned b = 0; b < 256; ++b) formats_[b] = number_format(static_cast<std::uint8_t>(b), worksheet_default);
    }
    const NumberFormat& operator[](std::uint8_t cell) const { return formats_[cell]; }

private:
    std::array<NumberFormat, 256> formats_;
};

// The format byte a cell shows with: its own, or the worksheet's default.
std::uint8_t effective_format(std::uint8_t cell, std::uint8_t worksheet_default);

}  // namespace convert::exporting
