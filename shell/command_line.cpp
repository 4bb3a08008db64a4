// The command line: editing, running through the interpreter, the built-in
// cd, and the rebuild afterwards. Also the main loop's hook for the default
// command lines.
#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panel/panel.h"
#include "panel/text_edit.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/interpreter.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"
#include "screen/writer.h"
#include "shell/commands.h"
#include "shell/default_commands.h"
#include "shell/session.h"
#include "shell/shell.h"

namespace shell {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Characters that make a word mean something else than its letters.
constexpr std::string_view kSpecial = " \t\r\n'\"\\$`;&|<>()*?[{#!";

// The rest of a double-quoted part from `i` (after the opening quote) into
// `out`; the index after the closing quote, or npos when it is not closed or
// holds an expansion.
std::size_t double_quoted(std::string_view w, std::size_t i, std::string& out) {
    for (; i < w.size(); ++i) {
        const char c = w[i];
        if (c == '"') return i + 1;
        if (c == '$' || c == '`') return std::string_view::npos;
        if (c == '\\' && i + 1 < w.size() && std::string_view("$`\"\\").find(w[i + 1]) != std::string_view::npos)
            ++i;  // the backslash quotes the next character
        out += w[i];
    }
    return std::string_view::npos;
}

// `w` as the shell reads one word that needs no expansion: quotes and
// backslash escapes removed, a leading unquoted "~" or "~/" taken for `home`.
// False when the shell would do more with it: a second word, an expansion, a
// pattern, an operator, an unclosed quote, ~user, "~" without a home, or
// nothing at all.
bool literal_word(std::string_view w, const char* home, std::string& out) {
    out.clear();
    std::size_t i = 0;
    if (!w.empty() && w.front() == '~') {
        if (w.size() > 1 && w[1] != '/') return false;  // ~user
        if (home == nullptr || *home == '\0') return false;
        out = home;
        i = 1;
    }
    if (!w.empty() && (w.front() == '#' || w.front() == '!')) return false;
    while (i < w.size()) {
        const char c = w[i];
        if (c == '\\') {
            if (i + 1 >= w.size()) return false;
            out += w[i + 1];
            i += 2;
        } else if (c == '\'') {
            const std::size_t end = w.find('\'', i + 1);
            if (end == std::string_view::npos) return false;
            out += w.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '"') {
            i = double_quoted(w, i + 1, out);
            if (i == std::string_view::npos) return false;
        } else if (kSpecial.find(c) != std::string_view::npos && c != '#' && c != '!') {
            return false;
        } else {
            out += c;
            ++i;
        }
    }
    return !out.empty();
}

}  // namespace

std::string interpreter() {
    for (const char* var : {"COMSPEC", "SHELL"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return v;
    }
    return "/bin/sh";
}

CdRequest parse_cd(std::string_view line, const char* home) {
    CdRequest none;
    line = trimmed(line);
    if (line.substr(0, 2) != "cd") return none;
    std::string_view rest = line.substr(2);
    if (rest.empty()) return {CdRequest::Kind::Home, {}};
    if (!is_blank(rest.front())) return none;
    std::string_view word = trimmed(rest);
    // cd's own options -L and -P: the directory this shell keeps is always
    // the physical one, so both change to the same place.
    while ((word.substr(0, 2) == "-P" || word.substr(0, 2) == "-L") && (word.size() == 2 || is_blank(word[2])))
        word = trimmed(word.substr(2));
    if (word.empty()) return {CdRequest::Kind::Home, {}};
    if (word == "-") return {CdRequest::Kind::Previous, {}};
    CdRequest r{CdRequest::Kind::Dir, {}};
    if (word.front() == '-') return none;  // an option cd has here or not: the interpreter's
    return literal_word(word, home, r.dir) ? r : none;
}

bool change_directory_builtin(Session& s, const CdRequest& cd) {
    std::string target = cd.dir;
    if (cd.kind == CdRequest::Kind::Home) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            std::fputs("cd: HOME not set\n", stderr);
            return false;
        }
        target = home;
    } else if (cd.kind == CdRequest::Kind::Previous) {
        const char* old = std::getenv("OLDPWD");
        const std::string& previous = s.shell.previous_dir;
        target = !previous.empty() ? previous : (old != nullptr ? old : "");
        if (target.empty()) {
            std::fputs("cd: OLDPWD not set\n", stderr);
            return false;
        }
    }
    const std::string before = platform::current_directory();
    if (!platform::change_directory(target)) {
        std::fprintf(stderr, "cd: %s: %s\n", target.c_str(), std::strerror(errno));
        return false;
    }
    const std::string now = platform::current_directory();
    if (cd.kind == CdRequest::Kind::Previous) std::printf("%s\n", now.c_str());
    std::fflush(stdout);
    s.shell.previous_dir = before;
    if (!before.empty()) setenv("OLDPWD", before.c_str(), 1);
    if (!now.empty()) setenv("PWD", now.c_str(), 1);
    return true;
}

bool run_interpreter(const std::string& line) {
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string program = interpreter();
    errno = 0;
    if (platform::run_and_wait(program.c_str(), line)) return true;
    // Said on the terminal's own screen, above the pause that follows.
    std::fprintf(stderr, "cellbrg: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    std::fflush(stderr);
    return false;
}

std::string settle_current_directory(const std::string& dir) { return panel::settle_current_directory(dir); }

// ---- The main loop's hooks --------------------------------------------------

void run_command_line(Session& s) {
    panel::PanelState& p = s.panel;
    const std::string line = p.command_line;
    // The command gets the terminal in its ordinary mode, and the shell holds
    // no entries while it runs.
    p.entries.clear();
    screen::clear_screen(s);
    screen::place_cursor(s, 0, 0);
    screen::restore_video_mode();
    // A cd is the shell's own; anything else goes to the interpreter. The
    // result is not examined.
    const CdRequest cd = parse_cd(line, std::getenv("HOME"));
    if (cd.kind != CdRequest::Kind::None) change_directory_builtin(s, cd);
    else run_interpreter(line);
    // The user reads what the command wrote; then the shell takes the terminal again.
    screen::continue_pause(s);
    // The command may have changed anything: SNOW, the directory (even
    // removed it), CELLBRG.DEF, the files. All of it is read again.
    // The path string first: a directory removed meanwhile gives way to its
    // nearest existing ancestor (the message line says so), where
    // CELLBRG.DEF is then looked for.
    set_snow_flag(s);
    panel::build_path_string(s);
    load_default_command_lines(s);
    panel::paint_frame(s);
    panel::re_read(s);
}

int edit_command_line(Session& s, int k, EditStart how) {
    if (how == EditStart::WithKey) screen::push_back_key(s, k);
    screen::set_attr_pair(s, screen::kEntryPair);
    screen::set_write_pos(s, screen::kMessageRow, screen::kMessageCol);
    screen::set_upper_casing(s, false);
    std::string& line = s.panel.command_line;
    const int e = panel::edit_bytes(s, line, kCommandWindow, kCommandLineMax);
    if (e == screen::kEnterCode && !line.empty()) run_command_line(s);
    return e;
}

void load_default_command_lines(Session& s) {
    const std::string notice = read_default_commands(s.shell);
    if (!notice.empty()) s.panel.notice = notice;
}

std::string default_command_line(const panel::Panel& s, const panel::Entry& highlighted) {
    const DefaultCommandTable& table = static_cast<const Session&>(s).shell.default_commands;
    return build_default_command_line(table, highlighted.name,
                                      !highlighted.is_dir() && platform::files::is_runnable_file(highlighted.name));
}

}  // namespace shell
