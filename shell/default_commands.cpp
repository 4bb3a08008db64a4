#include "shell/default_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <vector>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "shell/session.h"

namespace shell {

namespace {

constexpr char kCtrlZ = 0x1A;
// After the file's name, on the message line.
constexpr const char* kPassedOver = " passed over: others may change it";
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

// Where the command text stands at a substitution. A line can nest them:
// "$(tool \"?\")" is a double-quoted word inside a command substitution, whose
// text is read as a command of its own; backquotes add a layer in which a
// backslash before \, ` or $ is taken away before the inner command is read.
enum class Context : unsigned char {
    Command,    // top level, or the inside of $( ) or ` `: words and quotes
    Single,     // '...': every byte as it stands, up to the next '
    Double,     // "...": $ ` " \ need a backslash
    Brace,      // ${...}: a parameter expansion's word, up to its }
};

struct Frame {
    Context context;
    char closer;     // what ends it: ')' for $( ), '`', '}', '\'', '"'; 0 at the top
    int parens = 0;  // unmatched ( inside a $( )
};

// The quoting state of a command text read so far.
class Scanner {
public:
    Scanner() { stack_.push_back({Context::Command, 0}); }

    // Reads one byte of the command text, which `next` follows (0 at the end).
    // Returns how many bytes were read (2 for "$(", "${" and a backslash pair).
    int read(char c, char next) {
        const Frame& top = stack_.back();
        switch (top.context) {
        case Context::Single:
            if (c == '\'') stack_.pop_back();
            return 1;
        case Context::Double:
        case Context::Brace:
        case Context::Command: break;
        }
        if (c == '\\') {
            // In backquotes a backslash before \, ` or $ belongs to the
            // backquote layer; what the inner command then sees is not
            // followed here.
            if (backquotes() > 0 && (next == '\\' || next == '`' || next == '$')) uncertain_ = true;
            return next ? 2 : 1;
        }
        if (c == '$' && next == '(') {
            stack_.push_back({Context::Command, ')'});
            return 2;
        }
        if (c == '$' && next == '{') {
            stack_.push_back({Context::Brace, '}'});
            return 2;
        }
        // bash reads backslashes inside $'...'; other shells do not.
        if (c == '$' && next == '\'' && top.context != Context::Double) uncertain_ = true;
        if (c == '`') {
            // Inside backquotes, an unescaped ` in a nested context may end
            // them or begin another, by the shell: not followed.
            if (top.closer != '`' && backquotes() > 0) uncertain_ = true;
            if (top.closer == '`') stack_.pop_back();
            else stack_.push_back({Context::Command, '`'});
            return 1;
        }
        if (c == '"') {
            if (top.context == Context::Double) stack_.pop_back();
            else stack_.push_back({Context::Double, '"'});
            return 1;
        }
        if (top.context == Context::Double) return 1;
        if (c == '\'' && !(top.context == Context::Brace && in_double())) {
            stack_.push_back({Context::Single, '\''});
            return 1;
        }
        if (top.context == Context::Brace) {
            if (c == '}') stack_.pop_back();
            return 1;
        }
        if (top.closer == ')') {
            if (c == '(') ++stack_.back().parens;
            else if (c == ')' && stack_.back().parens > 0) --stack_.back().parens;
            else if (c == ')') stack_.pop_back();
        }
        return 1;
    }

    Context context() const { return stack_.back().context; }

    // True when the context could not be followed: a substitution there is
    // safe only when its text needs no quoting.
    bool uncertain() const { return uncertain_; }
    void set_uncertain() { uncertain_ = true; }

    // `text` as it must be written here to stand for exactly its bytes.
    std::string quoted(std::string_view text) const {
        std::string q;
        switch (context()) {
        case Context::Command: q = shell_quote(text); break;
        case Context::Single:
            for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            break;
        case Context::Brace:
            // A ${...} at the top level takes a single-quoted word; within
            // double quotes it takes a double-quoted one of its own, in which
            // a ' is a plain character for every shell.
            if (!in_double()) {
                q = shell_quote(text);
                break;
            }
            q = '"' + double_quoted(text) + '"';
            break;
        case Context::Double: q = double_quoted(text); break;
        }
        // Each backquote layer takes one backslash away before \ and `.
        for (int i = 0; i < backquotes(); ++i) {
            std::string layered;
            for (char c : q) {
                if (c == '\\' || c == '`') layered += '\\';
                layered += c;
            }
            q = std::move(layered);
        }
        return q;
    }

private:
    static std::string double_quoted(std::string_view text) {
        std::string q;
        for (char c : text) {
            if (c == '$' || c == '`' || c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q;
    }
    int backquotes() const {
        int n = 0;
        for (const Frame& f : stack_) n += f.closer == '`';
        return n;
    }
    // The nearest context below the top that is not a ${...} is "...".
    bool in_double() const {
        for (auto it = stack_.rbegin() + 1; it != stack_.rend(); ++it) {
            if (it->context == Context::Brace) continue;
            return it->context == Context::Double;
        }
        return false;
    }

    std::vector<Frame> stack_;
    bool uncertain_ = false;
};

// True when what comes next begins a word of the command: only opening quotes
// stand between it and a blank, an operator or the start of the line.
bool at_word_start(const std::string& out) {
    std::size_t i = out.size();
    while (i > 0 && (out[i - 1] == '\'' || out[i - 1] == '"')) --i;
    return i == 0 || std::string_view(" \t\n;&|(`").find(out[i - 1]) != std::string_view::npos;
}

}  // namespace

void parse_default_commands(std::string_view bytes, DefaultCommandTable& table) {
    LineSplitter splitter(table);
    splitter.feed(bytes);
    splitter.finish();
}

bool read_default_command_file(const std::string& path, DefaultCommandTable& table, bool* passed_over) {
    if (passed_over) *passed_over = false;
    struct stat st {};
    const platform::files::Descriptor fd(platform::files::open_regular(path, &st));
    if (!fd) return false;
    // Another user's file, or one that others may change, could make Enter
    // run what that user chose: it is not used.
    if (!platform::files::owned_and_unshared(st)) {
        if (passed_over) *passed_over = true;
        return false;
    }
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

std::string find_and_read_default_commands(const char* mirel, DefaultCommandTable& table,
                                           std::vector<std::string>* passed_over) {
    const auto read_one = [&](const std::string& path) {
        bool foreign = false;
        if (read_default_command_file(path, table, &foreign)) return true;
        if (foreign && passed_over) passed_over->push_back(path);
        return false;
    };
    for (std::string_view name : kDefNames) {
        if (read_one(std::string(name))) return std::string(name);
    }
    if (mirel == nullptr) return "";
    std::string_view rest(mirel);
    while (!rest.empty()) {
        const std::size_t sep = rest.find_first_of(";:");
        const std::string_view dir = rest.substr(0, sep);
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
        if (dir.empty()) continue;
        for (std::string_view name : kDefNames) {
            std::string path = platform::files::join(dir, name);
            if (read_one(path)) return path;
        }
    }
    return "";
}

std::string read_default_commands(ShellState& shell) {
    // Each file passed over is said once in the run, not after every command.
    std::set<std::string>& said = shell.passed_over_said;
    try {
        std::vector<std::string> passed_over;
        find_and_read_default_commands(std::getenv("MIREL"), shell.default_commands, &passed_over);
        for (const std::string& path : passed_over) {
            const std::string where = path.find('/') == std::string::npos
                                          ? platform::files::join(platform::current_directory(), path)
                                          : path;
            if (!said.insert(where).second) continue;
            return std::string(platform::files::base_of(path)) + kPassedOver;
        }
        return "";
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
    Scanner scan;
    const std::string& text = entry->text;
    // A case pattern's ")" inside $( ) is no end of it: such a line is not
    // followed.
    if (text.find("$(") != std::string::npos && text.find("case") != std::string::npos) scan.set_uncertain();
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '?' || c == '*') {
            std::string_view part = c == '?' ? name_part : ext;
            if (!part.empty() && scan.uncertain() && !all_safe(part)) return "";  // never a guess
            if (c == '?') {
                // A name that begins with "-" would be taken for an option:
                // "./" makes the word name the file.
                if (!part.empty() && part.front() == '-' && at_word_start(out)) out += "./";
            } else if (!has_dot && !out.empty() && out.back() == '.') {
                out.pop_back();
            }
            if (!part.empty()) out += scan.quoted(part);
            if (scan.context() == Context::Command) {
                while (!out.empty() && out.back() == ' ') out.pop_back();
            }
            ++i;
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const int n = scan.read(c, next == '?' || next == '*' ? 'x' : next);
        if (n == 2 && c == '\\' && (next == '?' || next == '*')) {
            // The backslash would quote the substitution's first character.
            ++i;
            continue;
        }
        out.append(text, i, static_cast<std::size_t>(n));
        i += static_cast<std::size_t>(n);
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
