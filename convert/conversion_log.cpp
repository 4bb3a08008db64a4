#include "convert/conversion_log.h"

namespace convert {

void ConversionLog::raw(std::string_view text) {
    if (memory_) memory_->append(text);
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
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

void ConversionLog::cell_message(std::string_view text, std::uint16_t column, std::uint16_t row) {
    set_error();
    line_end();
    raw(text);
    line_end();
    raw("in cell ");
    raw(cell_address(column, row));
    line_end();
}

std::string cell_address(std::uint16_t column, std::uint16_t row) {
    char letters[3] = {0, 0, 0};
    if (column == 0xFFFF) {
        letters[0] = '@';
    } else if (column / 26 != 0) {
        letters[0] = static_cast<char>(64 + column / 26);
        letters[1] = static_cast<char>(65 + column % 26);
    } else {
        letters[0] = static_cast<char>(65 + column % 26);
    }
    return letters + std::to_string(static_cast<std::uint16_t>(row + 1));
}

}  // namespace convert
