#include "convert/export/export_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "convert/export/sheet_writers.h"
#include "convert/export/workbook_names.h"
#include "platform/files.h"

namespace convert::exporting {
namespace {

namespace files = platform::files;

std::string system_reason(const std::string& what, const std::string& name) {
    return what + " " + name + ": " + std::strerror(errno);
}

class StreamSink : public CsvSink {
public:
    explicit StreamSink(std::FILE* f) : f_(f) {}
    bool put(std::string_view bytes) override { return std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size(); }

private:
    std::FILE* f_;
};

// Writes the reading into the replacement's temporary; false with `reason`.
bool write_temporary(const SheetReading& sheet, const files::Replacement& r, const std::string& input,
                     const std::string& output, Sheet kind, Notes& notes, std::string& reason) {
    if (kind == Sheet::Xlsx) {
        std::string error;
        if (write_xlsx(sheet, r.temp, sheet_name(input), notes, error)) return true;
        reason = "Error writing " + output + ": " + error;
        return false;
    }
    files::Stream out(files::open_replacement_stream(r));
    if (!out) {
        reason = system_reason("Error writing", output);
        return false;
    }
    StreamSink sink(out.get());
    if (!write_csv(sheet, sink, notes) || !out.close()) {
        reason = system_reason("Error writing", output);
        return false;
    }
    return true;
}

}  // namespace

ExportResult export_file(const std::string& input, const std::string& output, Sheet sheet_kind) {
    ExportResult result;
    SheetReading sheet;
    std::string error;
    bool whole = false;
    struct stat input_status {};
    {
        const files::Stream in(files::open_regular_stream(input, &input_status));
        if (!in) {
            result.reason = system_reason("Cannot open", input);
            return result;
        }
        whole = read_sheet(listing::kind_of(input), listing::Input{nullptr, 0, in.get()}, sheet, error);
    }
    if (!whole) {
        result.damaged = true;
        result.reason = error;
        // Nothing could be read: there is nothing to write, and an existing output stays.
        if (sheet.empty()) return result;
    }
    sheet.sort_cells();

    files::Replacement r;
    files::ReplaceOptions options;
    options.from_source = true;  // a new output is as private as its input
    options.source_mode = input_status.st_mode;
    if (!files::begin_replace(output, r, options)) {
        result.reason = system_reason("Error creating", output);
        return result;
    }
    std::string reason;
    const bool wrote = write_temporary(sheet, r, input, output, sheet_kind, sheet.notes, reason);
    result.notes = sheet.notes.take();
    if (!wrote) {
        files::abandon_replace(r);
        result.reason = reason;
        return result;
    }
    if (!files::commit_replace(r)) {
        // Renaming into place fails for a name the directory cannot hold, too.
        result.reason = system_reason("Error creating", output);
        files::abandon_replace(r);
        return result;
    }
    result.written = true;
    if (!whole) result.reason = error + "; converted what could be read before it";
    return result;
}

}  // namespace convert::exporting
