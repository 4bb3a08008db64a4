#pragma once
// One reading of an MRL file or a Lotus worksheet, for every printer of it:
// the listing, the xlsx workbook and the CSV text.
//
// A reader walks the file once and hands what it finds to a SheetVisitor, in
// this order: the cells in the file's order, then the range names, then the
// settings (once, when the file carries any). Texts are the file's bytes
// (code page 437); a formula comes decoded into a tree.
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/listing/formula_tree.h"
#include "convert/listing/parts.h"

namespace convert::listing {

enum class CellKind : std::uint8_t { Blank, Number, Label, Formula };

struct CellRead {
    std::uint16_t column = 0;  // 0-based
    std::uint16_t row = 0;     // 0-based; an MRL file's rows go past a worksheet's
    CellKind kind = CellKind::Blank;
    std::uint8_t format = 0;  // the Lotus format byte (labels: lotus::kFormatNone)
    // A number (or a 16-bit integer record), or a formula's stored value.
    double value = 0;
    bool integer = false;  // a Lotus INTEGER record: `value` holds an int16
    // A label: its prefix character (' " ^ \), then its text. Empty for a
    // Lotus label record without even its prefix.
    std::string_view text;
    // A formula: its tree, or null when it could not be read; `problem` then
    // holds why.
    const Formula* formula = nullptr;
    std::string_view problem;
    // An MRL formula whose stored value is not kept in the file (the value is then 0).
    bool value_missing = false;
};

struct NameRead {
    std::string_view name;  // file bytes
    std::uint16_t first_column, first_row, last_column, last_row;
};

class SheetVisitor {
public:
    virtual ~SheetVisitor() = default;
    virtual void cell(const CellRead& cell) = 0;
    // A Lotus STRING record: the text result of the formula cell just before it.
    virtual void string_result(std::uint16_t column, std::uint16_t row, std::string_view text) {
        (void)column, (void)row, (void)text;
    }
    virtual void name(const NameRead& name) = 0;
    virtual void settings(const Settings& settings) = 0;
};

struct ReadOptions {
    // MRL formulas that name rows past a worksheet's are read with those rows
    // (a worksheet printer refuses them, as the conversion does).
    bool wide_rows = false;
};

// Each returns false when the file is damaged, with the reason in `error`;
// everything before the damage has been handed on.
bool read_lotus(const Input& in, SheetVisitor& visitor, std::string& error);
bool read_mrl(const Input& in, SheetVisitor& visitor, std::string& error, ReadOptions options = {});

}  // namespace convert::listing
