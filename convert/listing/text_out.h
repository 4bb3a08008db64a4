#pragma once
// The text a listing prints: tab-separated fields, one line each, through a
// fixed buffer to a stream or into a string. Text that comes from a file is
// code page 437 and is printed as UTF-8, every byte as the glyph the PC shows
// for it, so a tab or a line end inside a label cannot break a line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace convert::listing {

// Appends code page 437 bytes as UTF-8.
void append_file_text(std::string& out, const std::uint8_t* bytes, std::size_t n);
// Appends the shortest decimal text that reads back to the same double.
void append_number(std::string& out, double v);
// Appends a 0-based cell address in A1 notation: the column letters (A to Z,
// AA ... IV and on), then row + 1. Column FFFFh (a stored column of 0) prints
// as "@", row FFFFh as row 0.
void append_address(std::string& out, std::uint16_t column, std::uint16_t row);
// The column letters alone.
void append_column(std::string& out, std::uint16_t column);

class TextOut {
public:
    explicit TextOut(std::FILE* file) : file_(file) { line_.reserve(256); }
    explicit TextOut(std::string& memory) : memory_(&memory) { line_.reserve(256); }
    ~TextOut() { flush(); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // The line being built; end_line() sends it.
    std::string& line() { return line_; }
    // clang-format off
    TextOut& put(std::string_view s) { line_.append(s); return *this; }
    TextOut& tab() { line_.push_back('\t'); return *this; }
    TextOut& file_text(const std::uint8_t* p, std::size_t n) { append_file_text(line_, p, n); return *this; }
    TextOut& number(double v) { append_number(line_, v); return *this; }
    TextOut& unsigned_number(unsigned long v) { line_.append(std::to_string(v)); return *this; }
    TextOut& address(std::uint16_t column, std::uint16_t row) { append_address(line_, column, row); return *this; }
    // clang-format on
    void end_line();
    // False when writing to the stream failed.
    bool flush();

private:
    std::FILE* file_ = nullptr;
    std::string* memory_ = nullptr;
    std::string line_;
    static constexpr std::size_t kBuffer = 64 * 1024;
    char buffer_[kBuffer];
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace convert::listing
