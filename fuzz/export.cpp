// Any bytes, read as an MRL file and as a Lotus worksheet, printed as CSV
// text and as an xlsx workbook. The printers must end without reading past
// the reading they are given; the CSV text must be whole records (an even
// number of quotes, every record ended by CR LF, every record of the same
// number of fields), and a workbook must be written whenever anything was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "convert/export/sheet_writers.h"

namespace {

namespace ex = convert::exporting;

class Text : public ex::CsvSink {
public:
    bool put(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    std::string text;
};

void check_csv(const std::string& text) {
    if (text.empty()) return;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) std::abort();
    bool quoted = false;
    std::size_t fields = 1, record_fields = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == ',') ++fields;
        if (c == '\n') {
            if (i == 0 || text[i - 1] != '\r') std::abort();
            if (record_fields != 0 && fields != record_fields) std::abort();
            record_fields = fields;
            fields = 1;
        }
    }
    if (quoted) std::abort();
}

// The workbook goes to a file of this process's own in the temporary folder,
// removed when the process ends, never into the folder it was started in.
const std::string& workbook_path() {
    // Never destroyed, so that the removal at exit still has the name.
    static const std::string* const path = [] {
        const auto p = std::filesystem::temp_directory_path() /
                       ("cellbrg-fuzz-export-" + std::to_string(std::random_device{}()) + ".xlsx");
        return new std::string(p.string());
    }();
    static const bool removed_at_exit = [] {
        return std::atexit([] {
                   std::error_code ec;
                   std::filesystem::remove(*path, ec);
               }) == 0;
    }();
    (void)removed_at_exit;
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto kind : {convert::listing::Kind::Mrl, convert::listing::Kind::Lotus}) {
        ex::SheetReading sheet;
        std::string error;
        const bool whole = ex::read_sheet(kind, convert::listing::Input{data, size, nullptr}, sheet, error);
        if (!whole && error.empty()) std::abort();
        sheet.sort_cells();
        ex::Notes notes;
        Text csv;
        if (!ex::write_csv(sheet, csv, notes)) std::abort();
        check_csv(csv.text);
        if (!sheet.empty() && !ex::write_xlsx(sheet, workbook_path(), "Sheet", notes, error)) std::abort();
    }
    return 0;
}
