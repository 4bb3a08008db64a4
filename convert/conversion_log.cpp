/*
 * Builds the text of a log entry and keeps it fit for a signal handler to finish. What
 * ConversionLog writes goes through raw, which either drops it or passes it to the string or
 * EntryBuffer given at construction. EntryBuffer orders its stores so that a handler interrupting
 * append still finds a whole text.
 */
#include "convert/conversion_log.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace convert {

EntryBuffer::~EntryBuffer() { std::free(data_); }

void EntryBuffer::append(std::string_view text) {
    const std::size_t size = size_;
    // Counting the reserve here keeps the handler's room free after every append. A first text of
    // 1000 bytes needs 1128, so 1024 doubles to 2048.
    if (size + text.size() + kReserve > capacity_) {
        std::size_t capacity = capacity_ ? capacity_ * 2 : 1024;
        while (capacity < size + text.size() + kReserve) capacity *= 2;
        char* grown = static_cast<char*>(std::malloc(capacity));
        if (!grown) return;  // the entry stays as it was
        if (size) std::memcpy(grown, data_, size);
        char* old = data_;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        data_ = grown;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        capacity_ = capacity;
        // Freed only after data_ points to the copy, so a handler never reads released memory.
        std::free(old);
    }
    if (!text.empty()) std::memcpy(data_ + size, text.data(), text.size());
    std::atomic_signal_fence(std::memory_order_seq_cst);
    size_ = size + text.size();
}

std::string_view EntryBuffer::close_for_signal(std::string_view line) {
    char* const data = data_;
    std::size_t size = size_;
    if (!data) return {};
    std::size_t room = kReserve;
    // size_ is left alone: the line end and `line` exist only in the returned view.
    if (size > 0 && data[size - 1] != '\n' && room >= 2) {
        data[size++] = '\r';
        data[size++] = '\n';
        room -= 2;
    }
    const std::size_t n = line.size() < room ? line.size() : room;
    std::memcpy(data + size, line.data(), n);
    return {data, size + n};
}

void ConversionLog::raw(std::string_view text) {
    // With neither target set the text is simply discarded.
    if (muted_ || (input_ && input_->io_failed())) return;
    if (memory_) memory_->append(text);
    if (entry_) entry_->append(text);
}

void ConversionLog::write(std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        raw(text.substr(from, i - from));
        line_end();
        from = i + 1;
    }
    raw(text.substr(from));
}

namespace {
// The texts of the log lines every direction writes.
namespace text {
constexpr std::string_view kInCell = "in cell ";  // then the cell address text
}  // namespace text
}  // namespace

void ConversionLog::cell_lines(std::string_view text, std::uint16_t column, std::uint16_t row) {
    // Set directly, so the error counts even while raw drops the text.
    set_error();
    raw(text);
    line_end();
    raw(text::kInCell);
    raw(cell_address(column, row));
    line_end();
}

std::string logged_name(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

std::string cell_address(std::uint16_t column, std::uint16_t row) {
    char letters[3] = {0, 0, 0};
    if (column == 0xFFFF) {
        letters[0] = '@';
    } else if (column / 26 != 0) {
        // Column 27 gives 27 / 26 = 1, "A", and 27 % 26 = 1, "B": "AB".
        letters[0] = static_cast<char>(64 + column / 26);
        letters[1] = static_cast<char>(65 + column % 26);
    } else {
        letters[0] = static_cast<char>(65 + column % 26);
    }
    // The cast wraps FFFFh + 1 to 0.
    return letters + std::to_string(static_cast<std::uint16_t>(row + 1));
}

}  // namespace convert
