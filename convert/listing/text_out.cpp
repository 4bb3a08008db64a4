/*
 * Helpers append converted text to the end of a string, and TextOut gathers one line with them
 * until end_line() sends it to the target string or the stream buffer. A failed write does not
 * stop output: failed_ stays set, and flush() reports it.
 */
#include "convert/listing/text_out.h"

#include <charconv>
#include <cstring>

#include "platform/cp437.h"

namespace convert::listing {

void append_file_text(std::string& out, const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        if (b >= 0x20 && b < 0x7F) out.push_back(static_cast<char>(b));
        else platform::append_utf8(out, platform::cp437_to_unicode(b));
    }
}

void append_number(std::string& out, double v) {
    char text[32];
    // The shortest form of a double takes at most 24 characters, so the result needs no check.
    const auto r = std::to_chars(text, text + sizeof text, v);
    out.append(text, r.ptr);
}

void append_column(std::string& out, std::uint16_t column) {
    if (column == 0xFFFF) {
        out.push_back('@');
        return;
    }
    // Bijective base 26: A..Z, AA..ZZ, AAA...
    char letters[4];
    int n = 0;
    unsigned c = column + 1u;
    // Letters come out last first: column 27 gives c = 28, then 'B', then 'A', and is appended as
    // "AB". Column FFFEh gives "CRXO", which fills the array.
    while (c > 0) {
        --c;
        letters[n++] = static_cast<char>('A' + c % 26);
        c /= 26;
    }
    while (n > 0) out.push_back(letters[--n]);
}

void append_address(std::string& out, std::uint16_t column, std::uint16_t row) {
    append_column(out, column);
    char digits[8];
    // The cast wraps FFFFh + 1 to 0; without it 65536 would print.
    const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint16_t>(row + 1));
    out.append(digits, r.ptr);
}

void TextOut::end_line() {
    line_.push_back('\n');
    if (memory_) {
        memory_->append(line_);
    } else {
        // Flushing first also keeps an oversized line, written directly below, behind the earlier
        // lines.
        if (used_ + line_.size() > kBuffer) flush();
        if (line_.size() > kBuffer) {
            if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) failed_ = true;
        } else {
            std::memcpy(buffer_ + used_, line_.data(), line_.size());
            used_ += line_.size();
        }
    }
    line_.clear();
}

bool TextOut::flush() {
    if (file_ && used_ > 0) {
        if (std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
        used_ = 0;
    }
    if (file_ && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

}  // namespace convert::listing
