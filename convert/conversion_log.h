#pragma once
// One entry of an error log ("MRL2WKS.ERR" or "WKS2MRL.ERR"): plain text with
// CR LF line ends, appended conversion by conversion. An entry is built in
// memory and appended to its log in one piece when the conversion ends, so
// entries of conversions running side by side never interleave. The error
// flag is set by every message that reports a problem and decides
// "No errors.".
//
// Every text a conversion writes to a log stands in a table of texts, a
// `namespace text { ... }  // namespace text` block, never as a literal at
// the call: the manual page's LOG MESSAGES section is checked against those
// tables (tests/docs), so a new message needs its entry there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/byte_source.h"

namespace convert {

// The text of the entry being built, kept so that a signal handler can still
// close it and write it: the buffer always has kReserve bytes of room beyond
// its text, the text's bytes are in place before its size counts them, and a
// grown buffer is complete before it replaces the old one. The handler only
// reads the pointer and the size and writes into the room.
class EntryBuffer {
public:
    static constexpr std::size_t kReserve = 128;

    EntryBuffer() = default;
    ~EntryBuffer();
    EntryBuffer(const EntryBuffer&) = delete;
    EntryBuffer& operator=(const EntryBuffer&) = delete;

    void append(std::string_view text);
    std::string_view text() const { return {data_, size_}; }

    // Async-signal-safe: adds `line` (cut to the reserved room), preceded by
    // a line end when the text so far does not end with one, and gives the
    // whole text (an empty view when nothing was ever written).
    std::string_view close_for_signal(std::string_view line);

private:
    char* volatile data_ = nullptr;
    volatile std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

class ConversionLog {
public:
    ConversionLog() = default;  // no log
    explicit ConversionLog(std::string& memory) : memory_(&memory) {}
    explicit ConversionLog(EntryBuffer& entry) : entry_(&entry) {}

    // Once reading `input` failed, nothing more is written: the messages a
    // direction gives for what looks like the end of its input are not true.
    // nullptr lets the frame write again.
    void stop_after_read_failure(const formats::ByteSource* input) { input_ = input; }

    // While muted nothing is written (a direction that reads on past a limit
    // only to measure the input).
    void mute(bool on) { muted_ = on; }

    // Writes text as it stands, except that each "\n" becomes a line end.
    void write(std::string_view text);
    void line_end() { raw("\r\n"); }

    // The input ended before its end record: the output holds the cells read
    // before that point. Set by the direction; the frame reports it.
    void set_input_incomplete() { incomplete_ = true; }
    bool input_incomplete() const { return incomplete_; }

    // A fixed limit of the output format ended the conversion: what it is
    // (the fatal exit's name for it), what the input needs and what the
    // format holds, in the limit's unit (0 when the need is not known).
    struct LimitPassed {
        const char* what = nullptr;
        std::uint64_t need = 0;
        std::uint64_t capacity = 0;
    };
    void set_limit_passed(const LimitPassed& limit) { limit_ = limit; }
    const LimitPassed& limit_passed() const { return limit_; }

    void set_error() { error_ = true; }
    void clear_error() { error_ = false; }
    bool error_flag() const { return error_; }

    // The cell lines: the text, line end, "in cell ", the cell address text
    // of a 0-based column and row, line end. Sets the error flag. The Lotus
    // to MRL direction writes them as they are.
    void cell_lines(std::string_view text, std::uint16_t column, std::uint16_t row);
    // The MRL to Lotus cell message: a line end, then the cell lines.
    void cell_message(std::string_view text, std::uint16_t column, std::uint16_t row) {
        line_end();
        cell_lines(text, column, row);
    }

private:
    void raw(std::string_view text);

    std::string* memory_ = nullptr;
    EntryBuffer* entry_ = nullptr;
    const formats::ByteSource* input_ = nullptr;
    bool error_ = false;
    bool incomplete_ = false;
    bool muted_ = false;
    LimitPassed limit_;
};

// A file name as an entry shows it: each control byte (below 20h, and 7Fh)
// as "?", as standard error shows it, so that a name can neither make lines
// of its own in the log (a forged entry) nor send a terminal sequence to
// whoever reads the log.
std::string logged_name(std::string_view name);

// Cell address text of a 0-based column and row: the column letters (A to Z,
// then AA, AB ... IV), then row + 1 in decimal. Column FFFFh (an MRL column
// byte of 0) prints as "@"; row FFFFh (an MRL row word of 0) as row "0".
std::string cell_address(std::uint16_t column, std::uint16_t row);

}  // namespace convert
