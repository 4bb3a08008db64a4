/*
 * Turns spreadsheet files into lines of tab-separated text. list_main checks the arguments and
 * passes each name to list_file, which prints the heading and opens the file. Files and memory
 * then meet in list_input, which picks the reader for the format; the reader calls back into
 * ListingPrinter for each cell, name and the settings. Everything goes through one TextOut, which
 * list_main flushes after the last file. A damaged or unreadable file costs an error line and the
 * exit status, but the files after it are still listed.
 */
#include "convert/listing/listing.h"

#include <cstring>

#include "convert/convert_file.h"
#include "convert/listing/formula_text.h"
#include "convert/listing/parts.h"
#include "convert/listing/reading.h"
#include "platform/files.h"

namespace convert::listing {
namespace {

// The listing's printer: one line per cell as it is read, then the names, then
// the settings.
class ListingPrinter : public SheetVisitor {
public:
    explicit ListingPrinter(TextOut& out) : out_(out) {}

    void cell(const CellRead& c) override {
        // Indexed by the value of CellKind, so the order must match that enum.
        static constexpr std::string_view kKinds[] = {"blank", "number", "label", "formula"};
        cell_head(out_, c.column, c.row, kKinds[static_cast<int>(c.kind)], c.format);
        switch (c.kind) {
        case CellKind::Blank: out_.line().pop_back(); break;  // no value field
        case CellKind::Number:
            if (c.integer) out_.put(std::to_string(static_cast<int>(c.value)));
            else out_.number(c.value);
            break;
        case CellKind::Label: out_.file_text(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()); break;
        case CellKind::Formula:
            // The decoder's reason stands in for the text when the bytecode could not be decoded;
            // a text that grew too long leaves its reason in text_. In each case the cached value
            // still follows.
            if (!c.formula) {
                out_.put("? ").put(c.problem);
            } else if (!lotus_text(*c.formula, text_)) {
                out_.put("? ").put(text_);
            } else {
                out_.put(text_);
            }
            out_.tab().number(c.value);
            break;
        }
        out_.end_line();
    }
    void name(const NameRead& n) override {
        name_line(out_, n.name, n.first_column, n.first_row, n.last_column, n.last_row);
    }
    void settings(const Settings& s) override { print_settings(s, out_); }

private:
    TextOut& out_;
    std::string text_;
};

// The printer writes as the reader goes, so what was read before the damage is already in the
// listing and the error line comes after it.
bool list_input(Kind kind, const Input& in, TextOut& out) {
    std::string error;
    ListingPrinter printer(out);
    const bool whole = kind == Kind::Lotus ? read_lotus(in, printer, error) : read_mrl(in, printer, error);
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
    // The stream is closed here whether or not the contents were whole.
    std::fclose(f);
    return whole;
}

int list_main(int argc, char** argv) {
    int first = 0;
    if (first < argc && std::strcmp(argv[first], "--") == 0) {
        ++first;
    } else {
        // Every argument up to a "--" is checked before anything is listed, so a usage error
        // leaves no partial listing. A lone "-" passes as a file name.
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
    // True when a leading "--" was already skipped; a second "--" is then taken as a file name.
    bool after_dashes = first > 0;
    for (int i = first; i < argc; ++i) {
        if (!after_dashes && std::strcmp(argv[i], "--") == 0) {
            after_dashes = true;
            continue;
        }
        if (!list_file(argv[i], out)) status = 1;
    }
    // A listing that could not be written gives 1 even when every file was whole.
    if (!out.flush()) {
        std::fprintf(stderr, "cellbrg: --list: cannot write the listing\n");
        return 1;
    }
    return status;
}

}  // namespace convert::listing
