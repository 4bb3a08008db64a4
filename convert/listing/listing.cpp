#include "convert/listing/listing.h"

#include <cstring>

#include "convert/convert_file.h"
#include "convert/listing/parts.h"
#include "platform/files.h"

namespace convert::listing {
namespace {

bool list_input(Kind kind, const Input& in, TextOut& out) {
    std::string error;
    const bool whole = kind == Kind::Lotus ? list_lotus(in, out, error) : list_mrl(in, out, error);
    if (whole) return true;
    out.put("error: ").put(error).end_line();
    return false;
}

// The name as given, except that a control character (a tab or a line end in
// a file name) shows as "?" and cannot break the listing's lines.
std::string shown_name(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

constexpr const char* kUsage = "usage: cellbrg --list [--] FILE...\n";

}  // namespace

Kind kind_of(std::string_view name) { return direction_of(name) == Direction::LotusToMrl ? Kind::Lotus : Kind::Mrl; }

std::string_view kind_text(Kind kind) { return kind == Kind::Lotus ? "Lotus worksheet" : "MRL spreadsheet"; }

bool list_memory(Kind kind, const std::uint8_t* data, std::size_t size, TextOut& out) {
    return list_input(kind, Input{data, size, nullptr}, out);
}

bool list_stream(Kind kind, std::FILE* file, TextOut& out) { return list_input(kind, Input{nullptr, 0, file}, out); }

bool list_file(const std::string& name, TextOut& out) {
    const Kind kind = kind_of(name);
    const std::string shown = shown_name(name);
    out.put("file").tab().put(shown).tab().put(kind_text(kind)).end_line();
    // A named pipe or a device is not a file to list: it is refused, never waited on.
    std::FILE* f = platform::files::open_regular_stream(name);
    if (!f) {
        out.put("error: Cannot open ").put(shown).end_line();
        return false;
    }
    const bool whole = list_stream(kind, f, out);
    std::fclose(f);
    return whole;
}

int list_main(int argc, char** argv) {
    int first = 0;
    if (first < argc && std::strcmp(argv[first], "--") == 0) {
        ++first;
    } else {
        for (int i = 0; i < argc; ++i) {
            if (std::strcmp(argv[i], "--") == 0) break;
            if (argv[i][0] == '-' && argv[i][1] != '\0') {
                std::fprintf(stderr, "cellbrg: --list: unknown option %s\n%s", argv[i], kUsage);
                return 2;
            }
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "cellbrg: --list needs at least one file name\n%s", kUsage);
        return 2;
    }
    int status = 0;
    TextOut out(stdout);
    bool after_dashes = first > 0;
    for (int i = first; i < argc; ++i) {
        if (!after_dashes && std::strcmp(argv[i], "--") == 0) {
            after_dashes = true;
            continue;
        }
        if (!list_file(argv[i], out)) status = 1;
    }
    if (!out.flush()) {
        std::fprintf(stderr, "cellbrg: --list: cannot write the listing\n");
        return 1;
    }
    return status;
}

}  // namespace convert::listing
