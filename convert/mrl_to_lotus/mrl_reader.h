#pragma once
// The MRL reader: every byte of an MRL file is read through it, strictly front
// to back. It keeps a position counter (bytes read since it was last set: the
// section offset while the header is read, the bytes of the current cell
// record while cells are read) and one push-back byte, which the formula
// translation uses to give back the byte that ends a number literal.
//
// Every read reports the end of the input as false; nothing is ever read past
// it. A skip to a section offset behind the current position is refused.
#include <cstddef>
#include <cstdint>

#include "formats/byte_source.h"

namespace convert::m2l {

enum class SkipTo : std::uint8_t { Done, EndOfInput, Backward };

class MrlReader {
public:
    explicit MrlReader(formats::ByteSource& in) : in_(in) {}

    bool read_byte(std::uint8_t& b) {
        if (pushed_) {
            pushed_ = false;
            b = pushed_byte_;
        } else if (!in_.read_u8(b)) {
            return false;
        }
        ++count_;
        return true;
    }

    bool read_word(std::uint16_t& w) {
        if (!pushed_ && in_.buffered() >= 2) {
            in_.read_u16(w);
            count_ += 2;
            return true;
        }
        std::uint8_t lo = 0;
        std::uint8_t hi = 0;
        if (!read_byte(lo) || !read_byte(hi)) return false;
        w = static_cast<std::uint16_t>(lo | (hi << 8));
        return true;
    }

    // Reads n bytes in one piece into dst.
    bool read_block(std::uint8_t* dst, std::uint64_t n) {
        if (n == 0) return true;
        if (pushed_) {
            pushed_ = false;
            *dst++ = pushed_byte_;
            ++count_;
            --n;
        }
        if (!in_.read_bytes(dst, static_cast<std::size_t>(n))) return false;
        count_ += n;
        return true;
    }

    // A 0-terminated text: see ByteSource::read_text (the 0 byte counts as read).
    bool read_text(std::uint8_t* dst, std::size_t room, std::size_t limit, std::size_t& total) {
        total = 0;
        if (limit == 0) return true;
        if (pushed_) {
            pushed_ = false;
            ++count_;
            if (pushed_byte_ == 0) return true;
            if (room > 0) *dst = pushed_byte_;
            total = 1;
            if (limit == 1) return true;
        }
        const std::size_t first = total;
        std::size_t n = 0;
        bool ended = false;
        const bool ok = in_.read_text(dst + (room > first ? first : room), room > first ? room - first : 0,
                                      limit - first, n, ended);
        total += n;
        count_ += n + (ended ? 1 : 0);
        return ok;
    }

    bool skip(std::uint64_t n) {
        if (n == 0) return true;
        if (pushed_) {
            pushed_ = false;
            ++count_;
            --n;
        }
        if (!in_.skip(n)) return false;
        count_ += n;
        return true;
    }

    void push_back(std::uint8_t b) {
        pushed_ = true;
        pushed_byte_ = b;
        --count_;
    }

    // Skips forward until the position counter equals `offset`.
    SkipTo skip_to(std::uint64_t offset) {
        if (offset < count_) return SkipTo::Backward;
        return skip(offset - count_) ? SkipTo::Done : SkipTo::EndOfInput;
    }

    std::uint64_t count() const { return count_; }
    void set_count(std::uint64_t c) { count_ = c; }

    // Bytes that can still be read, the push-back byte included.
    std::uint64_t remaining() const { return in_.remaining() + (pushed_ ? 1 : 0); }

private:
    formats::ByteSource& in_;
    // Wider than the file's 16-bit offsets, so that a long text or label can
    // never make it wrap and look like an earlier position.
    std::uint64_t count_ = 0;
    bool pushed_ = false;
    std::uint8_t pushed_byte_ = 0;
};

}  // namespace convert::m2l
