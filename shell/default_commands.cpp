#include "shell/default_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/files.h"
#include "platform/terminal.h"

namespace shell {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kDefNames[] = {"CELLBRG.DEF", "cellbrg.def"};
constexpr std::string_view kProgramExtensions[] = {"BAT", "COM", "EXE"};
// No real CELLBRG.DEF comes near this (at most 100 lines of at most 1023
// characters are used): a huge file, a sparse one say, is read only this far
// instead of freezing the start-up while it is read to its end.
constexpr long long kMaxDefaultFileBytes = 16ll * 1024 * 1024;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_cased(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line of the file, without its line end, into the table.
void take_line(std::string_view line, DefaultCommandTable& table) {
    if (line.find('\0') != std::string_view::npos) return;  // could never be run as written
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view text = line.substr(colon + 1);
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return;
    table.entries.push_back({upper_cased(line.substr(0, colon)), std::string(text)});
}

// Splits a stream of bytes into lines. A line longer than the command line is
// read to its end and dropped; CR LF and LF end a line; Ctrl-Z ends the file.
class LineSplitter {
public:
    explicit LineSplitter(DefaultCommandTable& table) : table_(table) { table_.entries.clear(); }

    // False once nothing more is wanted (Ctrl-Z seen or the table full).
    bool feed(std::string_view bytes) {
        for (char c : bytes) {
            if (done_) return false;
            if (c == kCtrlZ) {
                end_line();
                done_ = true;
            } else if (c == '\n') {
                end_line();
            } else if (line_.size() <= static_cast<std::size_t>(kCommandLineMax)) {
                line_ += c;  // one byte beyond the limit may be a CR before the LF
            } else {
                too_long_ = true;
            }
        }
        return !done_;
    }

    void finish() {
        if (!done_ && (!line_.empty() || too_long_)) end_line();
        std::stable_sort(table_.entries.begin(), table_.entries.end(),
                         [](const DefaultCommand& a, const DefaultCommand& b) { return a.key < b.key; });
    }

private:
    void end_line() {
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        if (!too_long_ && line_.size() <= static_cast<std::size_t>(kCommandLineMax)) take_line(line_, table_);
        line_.clear();
        too_long_ = false;
        if (table_.entries.size() >= static_cast<std::size_t>(kMaxDefaultCommands)) done_ = true;
    }

    DefaultCommandTable& table_;
    std::string line_;
    bool too_long_ = false;
    bool done_ = false;
};

const DefaultCommand* find_key(const DefaultCommandTable& table, std::string_view key) {
    auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                               [](const DefaultCommand& e, std::string_view k) { return e.key < k; });
    return (it != table.entries.end() && it->key == key) ? &*it : nullptr;
}

bool is_safe_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("._,+@%=/-").find(c) != std::string_view::npos;
}

bool all_safe(std::string_view text) { return std::all_of(text.begin(), text.end(), is_safe_char); }

// Where the command text stands at a substitution, so that the substitution
// becomes exactly its text there.
enum class Quoting { None, Single, Double };

void append_quoted(std::string& out, std::string_view text, Quoting q) {
    if (text.empty()) return;
    switch (q) {
    case Quoting::None: out += shell_quote(text); break;
    case Quoting::Single:
        for (char c : text) {
            if (c == '\'') out += "'\\''";
            else out += c;
        }
        break;
    case Quoting::Double:
        for (char c : text) {
            if (c == '$' || c == '`' || c == '"' || c == '\\') out += '\\';
            out += c;
        }
        break;
    }
}

// True when what comes next begins a word of the command: only opening quotes
// stand between it and a blank or the start of the line.
bool at_word_start(const std::string& out) {
    std::size_t i = out.size();
    while (i > 0 && (out[i - 1] == '\'' || out[i - 1] == '"')) --i;
    return i == 0 || out[i - 1] == ' ' || out[i - 1] == '\t';
}

}  // namespace

DefaultCommandTable& default_commands() {
    static DefaultCommandTable table;
    return table;
}

void parse_default_commands(std::string_view bytes, DefaultCommandTable& table) {
    LineSplitter splitter(table);
    splitter.feed(bytes);
    splitter.finish();
}

bool read_default_command_file(const std::string& path, DefaultCommandTable& table) {
    const platform::files::Descriptor fd(platform::files::open_regular(path));
    if (!fd) return false;
    LineSplitter splitter(table);
    char buffer[4096];
    bool ok = true;
    long long total = 0;
    // A hang-up or termination stops the reading at once; so does the bound.
    while (total < kMaxDefaultFileBytes && platform::end_signal() == 0) {
        const long n = platform::files::read_some(fd.get(), buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        total += n;
        if (!splitter.feed(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
    splitter.finish();
    return ok;
}

std::string find_and_read_default_commands(const char* mirel, DefaultCommandTable& table) {
    for (std::string_view name : kDefNames) {
        if (read_default_command_file(std::string(name), table)) return std::string(name);
    }
    if (mirel == nullptr) return "";
    std::string_view rest(mirel);
    while (!rest.empty()) {
        const std::size_t sep = rest.find_first_of(";:");
        const std::string_view dir = rest.substr(0, sep);
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
        if (dir.empty()) continue;
        for (std::string_view name : kDefNames) {
            const std::string path = platform::files::join(dir, name);
            if (read_default_command_file(path, table)) return path;
        }
    }
    return "";
}

void read_default_commands() {
    try {
        find_and_read_default_commands(std::getenv("MIREL"), default_commands());
    } catch (const std::bad_alloc&) {
        not_enough_memory();
    }
}

std::string shell_quote(std::string_view text) {
    if (!text.empty() && all_safe(text)) return std::string(text);
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

std::string build_default_command_line(const DefaultCommandTable& table, std::string_view name, bool runnable) {
    const bool has_dot = platform::files::extension_dot(name) != std::string_view::npos;
    const std::string_view name_part = platform::files::without_extension(name);
    const std::string_view ext = platform::files::extension(name);
    const std::string key = upper_cased(ext);
    const bool program = runnable || std::find(std::begin(kProgramExtensions), std::end(kProgramExtensions), key) !=
                                         std::end(kProgramExtensions);

    const DefaultCommand* entry = find_key(table, key);
    if (entry == nullptr && !program && !table.entries.empty()) entry = find_key(table, "*");

    std::string out;
    if (entry == nullptr) {
        // The program runs from the current directory, which is not on PATH.
        if (runnable) out = shell_quote("./" + std::string(name)) + " ";
        if (out.size() > static_cast<std::size_t>(kCommandLineMax)) out.clear();
        return out;
    }
    Quoting q = Quoting::None;
    bool escaped = false;  // the previous character was a backslash that quotes this one
    for (char c : entry->text) {
        if (c == '?' || c == '*') {
            if (escaped) out.pop_back();  // the backslash would quote the substitution's first character
            escaped = false;
            if (c == '?') {
                // A name that begins with "-" would be taken for an option:
                // "./" makes the word name the file.
                if (!name_part.empty() && name_part.front() == '-' && at_word_start(out)) out += "./";
                append_quoted(out, name_part, q);
            } else {
                if (!has_dot && !out.empty() && out.back() == '.') out.pop_back();
                append_quoted(out, ext, q);
            }
            if (q == Quoting::None) {
                while (!out.empty() && out.back() == ' ') out.pop_back();
            }
            continue;
        }
        out += c;
        if (escaped) {
            escaped = false;
        } else if (q == Quoting::Single) {
            if (c == '\'') q = Quoting::None;
        } else if (c == '\\') {
            escaped = true;
        } else if (q == Quoting::None && c == '\'') {
            q = Quoting::Single;
        } else if (c == '"') {
            q = q == Quoting::Double ? Quoting::None : Quoting::Double;
        }
    }
    if (out.size() > static_cast<std::size_t>(kCommandLineMax)) out.clear();
    return out;
}

void not_enough_memory() {
    platform::stop();
    std::fputs("Not enough memory!\n", stdout);
    std::fflush(stdout);
    std::_Exit(2);
}

}  // namespace shell
