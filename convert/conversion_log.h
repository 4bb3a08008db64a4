#pragma once
// One entry of an error log ("MRL2WKS.ERR" or "WKS2MRL.ERR"): plain text with
// CR LF line ends, appended conversion by conversion. A log that could not be
// opened drops its text; the conversion runs all the same. The error flag is
// set by every message that reports a problem and decides "No errors.".
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace convert {

class ConversionLog {
public:
    ConversionLog() = default;                          // no log
    explicit ConversionLog(std::string& memory) : memory_(&memory) {}
    explicit ConversionLog(std::FILE* file) : file_(file) {}

    // Writes text as it stands, except that each "\n" becomes a line end.
    void write(std::string_view text);
    void line_end() { raw("\r\n"); }

    void set_error() { error_ = true; }
    void clear_error() { error_ = false; }
    bool error_flag() const { return error_; }

    // The MRL to Lotus cell message: line end, the text, line end, "in cell ",
    // the cell address text, line end. Sets the error flag.
    void cell_message(std::string_view text, std::uint16_t column, std::uint16_t row);

private:
    void raw(std::string_view text);

    std::string* memory_ = nullptr;
    std::FILE* file_ = nullptr;
    bool error_ = false;
};

// Cell address text of a 0-based column and row: the column letters (A to Z,
// then AA, AB ... IV), then row + 1 in decimal. Column FFFFh (an MRL column
// byte of 0) prints as "@"; row FFFFh (an MRL row word of 0) as row "0".
std::string cell_address(std::uint16_t column, std::uint16_t row);

}  // namespace convert
