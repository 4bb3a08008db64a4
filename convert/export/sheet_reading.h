#pragma once
// One reading of a file, held for the writers of the workbook and of the CSV
// text: both need the cells in row order, and the workbook needs the names
// and the settings, which come after the cells.
//
// Cells are held compactly (32 bytes each, their texts in one arena, labels
// already in UTF-8 and formulas already in the workbook's formula language),
// so memory stays a small multiple of the input. A formula's reference to a
// label is written N(ref); whether a cell holds a label is known only once
// the whole file has been read, so a formula that referred to a cell not yet
// seen which turns out to be a label is translated again in a second pass
// over the input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/listing/listing.h"
#include "convert/listing/reading.h"

namespace convert::exporting {

enum class Align : std::uint8_t { Left, Right, Centre, Fill };

struct HeldCell {
    std::uint32_t row = 0;
    std::uint16_t column = 0;
    listing::CellKind kind = listing::CellKind::Blank;
    std::uint8_t format = 0;  // the Lotus format byte
    Align align = Align::Left;
    std::uint8_t flags = 0;
    std::uint32_t result_size = 0;  // a formula's text result, after its text in the arena
    double value = 0;
    std::uint32_t text_at = 0, text_size = 0;  // a label's text or a formula's xlsx text
};
static_assert(sizeof(HeldCell) == 32);

// HeldCell::flags
constexpr std::uint8_t kFormulaKept = 0x01;    // the formula has an xlsx text
constexpr std::uint8_t kTextResult = 0x02;     // a STRING record gave its result
constexpr std::uint8_t kValueMissing = 0x04;   // the file keeps no value for it
constexpr std::uint8_t kIntegerValue = 0x08;   // a Lotus INTEGER record
constexpr std::uint8_t kRedo = 0x10;           // translate again once all labels are known
constexpr std::uint8_t kNoPrefix = 0x20;       // a label without a prefix: the worksheet's default alignment

struct HeldName {
    std::string name;  // file bytes
    std::uint16_t first_column, first_row, last_column, last_row;
};

// What could not be carried exactly, one line each ("CELL: what changed").
// Past kMaxNotes lines they are only counted, so that a file of a million
// such cells floods neither memory nor the terminal.
class Notes {
public:
    static constexpr std::size_t kMaxNotes = 1000;
    void add(std::string line) {
        if (lines_.size() < kMaxNotes) lines_.push_back(std::move(line));
        else ++more_;
    }
    std::size_t size() const { return lines_.size() + more_; }
    // The lines, and one that counts those left out.
    std::vector<std::string> take() {
        std::vector<std::string> v = std::move(lines_);
        if (more_ > 0) v.push_back(std::to_string(more_) + " more cells or settings not carried exactly");
        lines_.clear();
        more_ = 0;
        return v;
    }

private:
    std::vector<std::string> lines_;
    std::size_t more_ = 0;
};

struct SheetReading {
    std::vector<HeldCell> cells;  // file order until sort_cells
    std::string arena;
    std::vector<HeldName> names;
    std::optional<listing::Settings> settings;
    // What the reading could not carry, and then what the printers could not.
    Notes notes;

    std::string_view text(const HeldCell& c) const { return std::string_view(arena).substr(c.text_at, c.text_size); }
    std::string_view result(const HeldCell& c) const {
        return std::string_view(arena).substr(c.text_at + c.text_size, c.result_size);
    }
    // Sorts the cells by row, then column; of two cells at one address the
    // later one in the file is kept.
    void sort_cells();
    // The worksheet's default format byte (general when the file has none).
    std::uint8_t default_format() const;
    bool empty() const { return cells.empty() && names.empty() && !settings; }
};

// Reads a file of either kind. False when it is damaged: `error` says why,
// and everything read before the damage is held.
bool read_sheet(listing::Kind kind, const listing::Input& in, SheetReading& sheet, std::string& error);

// A cell's address in A1 notation, for notes (rows past 65536 included).
std::string cell_name(std::uint16_t column, std::uint32_t row);

// The longest text a workbook cell holds, in characters.
constexpr std::size_t kMaxCellText = 32767;

}  // namespace convert::exporting
