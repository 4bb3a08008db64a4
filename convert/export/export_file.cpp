#include "convert/export/export_file.h"

namespace convert::exporting {

ExportResult export_file(const std::string&, const std::string&, Sheet) {
    ExportResult r;
    r.reason = "this output is not built yet";
    return r;
}

}  // namespace convert::exporting
