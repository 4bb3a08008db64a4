/*
 * Gathers output bytes in a caller's vector or in a fixed buffer ahead of a C file, and can
 * overwrite two bytes already put. position_ counts bytes accepted, handed_over_ those fwrite took
 * in full. A file error sets failed_, which stays set: later drains discard their bytes, and flush
 * returns false.
 */
#include "formats/byte_sink.h"

#include <cstring>

namespace formats {

ByteSink::ByteSink(std::vector<std::uint8_t>& memory) : memory_(&memory) {}

ByteSink::ByteSink(std::FILE* file) : file_(file), buffer_(new std::uint8_t[kBuffer]) {
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

ByteSink::~ByteSink() {
    if (file_) drain();
    delete[] buffer_;
}

void ByteSink::drain() {
    if (used_ && !failed_) {
        if (std::fwrite(buffer_, 1, used_, file_) != used_) {
            failed_ = true;
        } else {
            handed_over_ += used_;
            if (written_hook_) written_hook_(written_context_, handed_over_);
        }
    }
    // Emptied even after a failure, so the loop in put_bytes_through finds room again and ends.
    used_ = 0;
}

void ByteSink::put_f64(double v) {
    std::uint8_t b[8];
    le::store_f64(b, v);
    put_bytes(b, sizeof b);
}

void ByteSink::put_bytes_through(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (memory_) {
        memory_->insert(memory_->end(), p, p + n);
        position_ += n;
        return;
    }
    while (n > 0) {
        if (used_ == kBuffer) drain();
        std::size_t take = kBuffer - used_;
        if (take > n) take = n;
        std::memcpy(buffer_ + used_, p, take);
        used_ += take;
        p += take;
        n -= take;
        position_ += take;
    }
}

void ByteSink::patch_u16(std::uint64_t at, std::uint16_t v) {
    std::uint8_t b[2];
    le::store_u16(b, v);
    // Both bytes must already have been put: with position_ 10, at 8 passes and 9 fails.
    if (at + 2 > position_) {
        failed_ = true;
        return;
    }
    if (memory_) {
        (*memory_)[at] = b[0];
        (*memory_)[at + 1] = b[1];
        return;
    }
    // The target may still be in buffer_, so it must reach the file before the seek.
    drain();
    if (failed_) return;
    // Restored after the patch so that later drains continue at the end.
    const long back = std::ftell(file_);
    if (back < 0 || std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0 || std::fwrite(b, 1, 2, file_) != 2 ||
        std::fseek(file_, back, SEEK_SET) != 0)
        failed_ = true;
}

bool ByteSink::flush() {
    if (file_) {
        drain();
        if (!failed_ && std::fflush(file_) != 0) failed_ = true;
    }
    return !failed_;
}

}  // namespace formats
