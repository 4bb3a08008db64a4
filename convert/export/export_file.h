#pragma once
// Carrying a file into today's spreadsheets: an MRL file or a Lotus worksheet
// (.WKS, .WK1) written as an xlsx workbook or as CSV text.
//
// The input is read once, whatever its kind, into cells, range names and
// settings; the workbook or the text is written from that reading. The output
// is replaced only by a complete result (a temporary file beside it, renamed
// into place when every byte is on disk), so a failure leaves an existing
// output as it was.
#include <string>
#include <vector>

namespace convert::exporting {

enum class Sheet { Xlsx, Csv };

struct ExportResult {
    // The output was written whole and put in place.
    bool written = false;
    // The input is damaged: what could be read was written (when `written`),
    // and `reason` says what was wrong.
    bool damaged = false;
    // When not written, or damaged: one line of why.
    std::string reason;
    // What could not be carried exactly, one line each: "CELL: what changed"
    // or, for what belongs to no cell, the thing named ("name TAX1: ...").
    std::vector<std::string> notes;
};

// Converts `input` (its kind by the extension rule of the other directions:
// W or w first is Lotus, anything else MRL) into `output`.
ExportResult export_file(const std::string& input, const std::string& output, Sheet sheet);

}  // namespace convert::exporting
