#pragma once
// The two printers of a held reading: the xlsx workbook and the CSV text.
#include <cstdio>
#include <string>
#include <vector>

#include "convert/export/sheet_reading.h"

namespace convert::exporting {

// Writes the workbook to `path` (a file this process has just made, which
// the caller puts in place). `sheet` must have its cells sorted. What could
// not be carried exactly is added to `notes`. False with `error` set when
// the workbook could not be written.
bool write_xlsx(const SheetReading& sheet, const std::string& path, const std::string& sheet_title,
                Notes& notes, std::string& error);

// The CSV text of a sorted reading, handed on in pieces.
class CsvSink {
public:
    virtual ~CsvSink() = default;
    // False stops the writing.
    virtual bool put(std::string_view bytes) = 0;
};

// False when the sink refused a piece.
bool write_csv(const SheetReading& sheet, CsvSink& sink, Notes& notes);

// An ISO 8601 date (2014-02-19) for a serial day number of a worksheet
// (1 is 1 January 1900; 60 is the 29 February 1900 that worksheets count),
// or false when the number names no real day before the year 10000.
bool iso_date(double serial, std::string& out);
// An ISO 8601 time of day (13:05:00) for the fraction of a serial number.
bool iso_time(double serial, std::string& out);

}  // namespace convert::exporting
