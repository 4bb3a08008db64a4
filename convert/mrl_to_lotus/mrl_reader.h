#pragma once
// The MRL reader: every byte of an MRL file is read through it, strictly front
// to back, straight from the input's window. It keeps a position counter
// (bytes read since it was last set: the section offset while the header is
// read, the bytes of the current cell record while cells are read) and can
// give back the byte just read, which the formula translation does with the
// byte that ends a number literal.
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
    explicit MrlReader(formats::ByteSource& in) : in_(in), base_(0 - in.position()) {}

    bool read_byte(std::uint8_t& b) { return in_.read_u8(b); }
    bool read_word(std::uint16_t& w) { return in_.read_u16(w); }
    // Reads n bytes in one piece into dst.
    bool read_block(std::uint8_t* dst, std::uint64_t n) {
        return n == 0 || in_.read_bytes(dst, static_cast<std::size_t>(n));
    }
    // A 0-terminated text: see ByteSource::read_text (the 0 byte counts as read).
    bool read_text(std::uint8_t* dst, std::size_t room, std::size_t limit, std::size_t& total) {
        bool ended = false;
        return in_.read_text(dst, room, limit, total, ended);
    }
    bool skip(std::uint64_t n) { return in_.skip(n); }
    // The input's window, for a reader that walks it in place (see ByteSource).
    formats::ByteSource& source() { return in_; }
    // Gives back the byte just read (the one that ended a number literal).
    void push_back(std::uint8_t) { in_.unread_u8(); }

    // Skips forward until the position counter equals `offset`.
    SkipTo skip_to(std::uint64_t offset) {
        const std::uint64_t now = count();
        if (offset < now) return SkipTo::Backward;
        return skip(offset - now) ? SkipTo::Done : SkipTo::EndOfInput;
    }

    std::uint64_t count() const { return base_ + in_.position(); }
    void set_count(std::uint64_t c) { base_ = c - in_.position(); }

    // Bytes that can still be read.
    std::uint64_t remaining() const { return in_.remaining(); }

private:
    formats::ByteSource& in_;
    // The counter is the input's position less this (modulo 2^64). It is
    // wider than the file's 16-bit offsets, so that a long text or label can
    // never make it wrap and look like an earlier position.
    std::uint64_t base_;
};

}  // namespace convert::m2l
