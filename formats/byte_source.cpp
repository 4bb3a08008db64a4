/*
 * Both kinds of input are read through one window, cur_ to end_: a memory source sets it once over
 * all its data, a file source reloads it through refill. The loops below use up what the window
 * holds and call refill only when it is empty, because refill overwrites the buffer. The first
 * refill of a file that yields no bytes ends that source for good.
 */
#include "formats/byte_source.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace formats {
namespace {
constexpr std::size_t kWindow = 64 * 1024;
ReadFault g_read_fault = nullptr;
std::size_t g_window = kWindow;
}  // namespace

void set_read_fault_for_testing(ReadFault fault) { g_read_fault = fault; }

void set_window_for_testing(std::size_t bytes) { g_window = bytes ? bytes : kWindow; }

ByteSource::ByteSource(const std::uint8_t* data, std::size_t size)
    : cur_(data), end_(data + size), window_start_(data), total_(size) {}

ByteSource::ByteSource(std::FILE* file) : file_(file) {
    // Copied per source, so a later change of g_window cannot disagree with this buffer's size.
    window_ = g_window;
    buffer_ = new std::uint8_t[window_];
    cur_ = end_ = window_start_ = buffer_;
    unsigned long long file_size = 0;
    const long at = std::ftell(file);
    if (platform::files::regular_file_size(file, file_size) && at >= 0) {
        const auto size = static_cast<std::uint64_t>(file_size);
        // A 1000-byte file opened at offset 200 leaves 800; an offset past the end leaves 0.
        total_ = size > static_cast<std::uint64_t>(at) ? size - static_cast<std::uint64_t>(at) : 0;
    } else {
        size_known_ = false;
    }
}

// The FILE is not closed here; for a memory source buffer_ is null and the delete does nothing.
ByteSource::~ByteSource() { delete[] buffer_; }

bool ByteSource::refill() {
    if (!file_ || file_done_) return false;
    // Must come before the pointers are reset, or position() would lose the window just used up.
    consumed_ += static_cast<std::uint64_t>(end_ - window_start_);
    std::size_t want = window_;
    if (size_known_) {
        // With 70000 bytes and a 65536-byte window the reads ask for 65536, then 4464, then 0,
        // which ends the input without calling fread.
        const std::uint64_t left = total_ > consumed_ ? total_ - consumed_ : 0;
        if (left < want) want = static_cast<std::size_t>(left);
    }
    const int fault = g_read_fault ? g_read_fault(reads_) : 0;
    ++reads_;
    std::size_t got = 0;
    if (fault != 0) {
        io_error_ = fault;
    } else if (want) {
        errno = 0;
        got = std::fread(buffer_, 1, want, file_);
        // errno was cleared first so no older error is reported; EIO stands in when none is set,
        // since io_failed() needs a nonzero value.
        if (got < want && std::ferror(file_)) io_error_ = errno ? errno : EIO;
    }
    if (io_error_ != 0) {
        // A failed read is never taken for the end of the input: the source
        // says so, and nothing more is read.
        got = 0;
    }
    if (got == 0) {
        // The file ended (or shrank) before its size said: the input ends here.
        file_done_ = true;
        // Makes remaining() return 0 from here on, even if the size was unknown or too large.
        total_ = consumed_;
        size_known_ = true;
        cur_ = end_ = window_start_ = buffer_;
        return false;
    }
    window_start_ = cur_ = buffer_;
    end_ = buffer_ + got;
    return true;
}

std::uint64_t ByteSource::remaining() const {
    const std::uint64_t pos = position();
    // The extra 1 keeps at_end() false until a refill has really found the end.
    if (!size_known_) return (cur_ != end_ || !file_done_) ? static_cast<std::uint64_t>(end_ - cur_) + 1 : 0;
    return total_ > pos ? total_ - pos : 0;
}

bool ByteSource::read_bytes_across_windows(std::uint8_t* dst, std::size_t n) {
    while (n > 0) {
        if (cur_ == end_ && !refill()) return false;
        std::size_t take = static_cast<std::size_t>(end_ - cur_);
        if (take > n) take = n;
        std::memcpy(dst, cur_, take);
        cur_ += take;
        dst += take;
        n -= take;
    }
    return true;
}

bool ByteSource::read_text(std::uint8_t* dst, std::size_t room, std::size_t limit, std::size_t& total,
                           bool& ended) {
    total = 0;
    ended = false;
    while (total < limit) {
        if (cur_ == end_ && !refill()) return false;
        std::size_t span = static_cast<std::size_t>(end_ - cur_);
        // With limit 3 and "abc" plus its 0 byte, only "abc" is searched, so ended stays false.
        if (span > limit - total) span = limit - total;
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(cur_, 0, span));
        const std::size_t n = zero ? static_cast<std::size_t>(zero - cur_) : span;
        // Text beyond room is still consumed and counted, just not stored.
        if (total < room) std::memcpy(dst + total, cur_, n < room - total ? n : room - total);
        total += n;
        cur_ += n;
        if (zero) {
            ++cur_;
            ended = true;
            return true;
        }
    }
    return true;
}

// Reads through the windows instead of seeking, so it also works on a stream that cannot seek.
bool ByteSource::skip_across_windows(std::uint64_t n) {
    while (n > 0) {
        if (cur_ == end_ && !refill()) return false;
        std::uint64_t take = static_cast<std::uint64_t>(end_ - cur_);
        if (take > n) take = n;
        cur_ += take;
        n -= take;
    }
    return true;
}

// Reached when fewer than two bytes are buffered, such as a word split between two windows.
bool ByteSource::read_u16_slow(std::uint16_t& v) {
    std::uint8_t b[2];
    if (!read_bytes(b, 2)) return false;
    v = le::load_u16(b);
    return true;
}

bool ByteSource::read_i16(std::int16_t& v) {
    std::uint16_t u;
    if (!read_u16(u)) return false;
    v = static_cast<std::int16_t>(u);
    return true;
}

bool ByteSource::read_f64(double& v) {
    std::uint8_t b[8];
    if (!read_bytes(b, 8)) return false;
    v = le::load_f64(b);
    return true;
}

}  // namespace formats
