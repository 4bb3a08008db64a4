#pragma once
// The one reader of outside bytes. It knows how much input is left and fails
// instead of reading past the end: every read returns false when the input
// holds fewer bytes than asked for (what there was is consumed, so a caller
// that goes on reading keeps getting false and can never loop on stale data).
//
// Over memory it reads the buffer in place; over a file it keeps a fixed
// 64 KiB window, so memory does not grow with the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "formats/little_endian.h"
namespace formats {

class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size);
    // Reads an open file from its current position to its end (the size is
    // taken when the source is made; a file that is not seekable is read until
    // its end as it comes).
    explicit ByteSource(std::FILE* file);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    bool read_u8(std::uint8_t& v) {
        if (cur_ == end_ && !refill()) return false;
        v = *cur_++;
        return true;
    }
    // Gives back the byte the last read_u8 took (it is still in the window).
    void unread_u8() {
        if (cur_ != window_start_) --cur_;
    }
    bool read_u16(std::uint16_t& v) {  // little-endian
        if (end_ - cur_ >= 2) {
            v = le::load_u16(cur_);
            cur_ += 2;
            return true;
        }
        return read_u16_slow(v);
    }
    // Bytes that can be read now without going to the file.
    std::size_t buffered() const { return static_cast<std::size_t>(end_ - cur_); }
    // The unread bytes of the current window, [cursor(), window_end()), for a
    // reader that walks them in place; advance_to(p) marks those before p as
    // read (p lies in that range). The next read_u8 at the window's end goes
    // to the file for the next window.
    const std::uint8_t* cursor() const { return cur_; }
    const std::uint8_t* window_end() const { return end_; }
    void advance_to(const std::uint8_t* p) { cur_ = p; }
    bool read_i16(std::int16_t& v);
    bool read_f64(double& v);  // 8 bytes, little-endian IEEE 754
    bool read_bytes(std::uint8_t* dst, std::size_t n) {
        if (n <= buffered()) {
            std::memcpy(dst, cur_, n);
            cur_ += n;
            return true;
        }
        return read_bytes_across_windows(dst, n);
    }
    bool skip(std::uint64_t n) {
        if (n <= buffered()) {
            cur_ += n;
            return true;
        }
        return skip_across_windows(n);
    }
    // Reads a text that ends in a 0 byte, a window at a time: at most `limit`
    // bytes before the 0 byte are read (the 0 byte is then left unread), and
    // the first `room` of them are copied to dst. `total` receives the number
    // of text bytes read, `ended` whether the 0 byte was read too. False at the
    // end of the input (what there was is consumed and counted).
    bool read_text(std::uint8_t* dst, std::size_t room, std::size_t limit, std::size_t& total, bool& ended);

    // Bytes consumed since the source was made.
    std::uint64_t position() const { return consumed_ + static_cast<std::uint64_t>(cur_ - window_start_); }
    // Bytes left to read (for a file, as its size said when the source was made).
    std::uint64_t remaining() const;
    bool at_end() const { return remaining() == 0; }
    // True when reading the file failed (not the plain end of the input). A
    // failed read ends the input: nothing is read after it.
    bool io_failed() const { return io_error_ != 0; }
    // The errno value of the failed read (0 while none failed).
    int io_error() const { return io_error_; }

private:
    bool refill();
    bool read_u16_slow(std::uint16_t& v);
    bool skip_across_windows(std::uint64_t n);
    bool read_bytes_across_windows(std::uint8_t* dst, std::size_t n);

    const std::uint8_t* cur_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    const std::uint8_t* window_start_ = nullptr;
    std::uint64_t consumed_ = 0;  // bytes before the current window
    std::uint64_t total_ = 0;     // known size of the input
    bool size_known_ = true;
    std::FILE* file_ = nullptr;
    std::uint8_t* buffer_ = nullptr;  // file window
    int io_error_ = 0;
    bool file_done_ = false;
    unsigned reads_ = 0;  // reads from the file so far
    std::size_t window_ = 0;  // size of the file window
};

// Test seam: called before every read from a file with the number of reads
// that source has made so far; a nonzero result makes that read fail with
// that errno value (an EIO from a failing disk, say). nullptr: no faults.
using ReadFault = int (*)(unsigned read_index);
void set_read_fault_for_testing(ReadFault fault);
// Test seam: the window of the file sources made from now on (0: the usual
// 64 KiB), so that a reader's steps across a window's end can be tried on
// small inputs.
void set_window_for_testing(std::size_t bytes);

}  // namespace formats
