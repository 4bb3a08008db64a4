#pragma once
// The writer of both converters' output: bytes go forward, in one pass, to a
// memory vector or through a fixed buffer to a file (the stream's own buffer
// is turned off, so each full buffer is one write); patch_u16 rewrites a word
// written earlier (the one seek back of a conversion). A write error is kept
// and reported by failed(); later writes are dropped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/little_endian.h"
namespace formats {

class ByteSink {
public:
    explicit ByteSink(std::vector<std::uint8_t>& memory);
    explicit ByteSink(std::FILE* file);
    ~ByteSink();
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    void put_u8(std::uint8_t v) {
        if (memory_) {
            memory_->push_back(v);
        } else {
            if (used_ == kBuffer) drain();
            buffer_[used_++] = v;
        }
        ++position_;
    }
    void put_u16(std::uint16_t v) {
        std::uint8_t b[2];
        le::store_u16(b, v);
        put_bytes(b, sizeof b);
    }
    void put_f64(double v);
    void put_bytes(const void* data, std::size_t n) {
        if (!memory_ && n <= kBuffer - used_) {
            std::memcpy(buffer_ + used_, data, n);
            used_ += n;
            position_ += n;
            return;
        }
        put_bytes_through(data, n);
    }

    // For a file: called after each buffer is handed to the file, with the
    // bytes handed over so far (the file's length), e.g. to start writing
    // them to the disk early. nullptr: nothing is called.
    using Written = void (*)(void* context, std::uint64_t handed_over);
    void on_written(Written hook, void* context) {
        written_hook_ = hook;
        written_context_ = context;
    }

    std::uint64_t position() const { return position_; }
    // Rewrites the word at byte offset `at` (which must have been written).
    void patch_u16(std::uint64_t at, std::uint16_t v);
    // Pushes buffered bytes to the file; false when any write failed.
    bool flush();
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t kBuffer = 64 * 1024;
    void drain();
    void put_bytes_through(const void* data, std::size_t n);

    std::vector<std::uint8_t>* memory_ = nullptr;
    std::FILE* file_ = nullptr;
    std::uint8_t* buffer_ = nullptr;
    std::size_t used_ = 0;
    std::uint64_t position_ = 0;
    bool failed_ = false;
    std::uint64_t handed_over_ = 0;
    Written written_hook_ = nullptr;
    void* written_context_ = nullptr;
};

}  // namespace formats
