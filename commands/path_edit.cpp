#include "commands/path_edit.h"

#include <climits>
#include <string>

#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/text_edit.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"
#include "screen/writer.h"

namespace commands {

namespace {

constexpr int kPathTextMax = PATH_MAX - 1;

// The readability probe: the directory must open for listing once it is
// current; otherwise the previous one is current again.
bool change_to_readable(const panel::Panel& s, const std::string& dir) {
    const std::string before = s.panel.dir;
    if (!platform::change_directory(dir)) return false;
    if (platform::directory_readable(".")) return true;
    platform::change_directory(before);
    return false;
}

// The text with its backslash escapes taken as a shell takes them
// ("dir\ with\ space"); a final backslash stays.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// A directory as typed, or else with its escapes taken, made current.
bool change_to_readable_as_typed(const panel::Panel& s, const std::string& dir) {
    if (change_to_readable(s, dir)) return true;
    const std::string plain = unescaped(dir);
    return plain != dir && change_to_readable(s, plain);
}

// A leading "~" or "~/" stands for the home directory, as in a shell.
std::string home_expanded(std::string_view text) {
    const char* home = std::getenv("HOME");
    if (text.empty() || text.front() != '~' || (text.size() > 1 && text[1] != '/') || !home || !*home)
        return std::string(text);
    return std::string(home) + std::string(text.substr(1));
}

void bad_path_name(panel::Panel& s) {
    panel::build_path_string(s);
    screen::set_attr_pair(s, screen::kEntryPair);
    screen::show_message(s, panel::messages::kBadPathName);
    screen::error_pause(s);
}

}  // namespace

void apply_path_text(panel::Panel& s, std::string_view typed) {
    const std::string expanded = home_expanded(typed);
    const std::string_view text = expanded;
    if (!text.empty()) {
        const std::string whole(text);
        if (!change_to_readable_as_typed(s, whole)) {
            // A text with a directory part: the directory, then the rest as the filter.
            if (text.find('/') != std::string_view::npos &&
                !change_to_readable_as_typed(s, platform::files::directory_of(text))) {
                bad_path_name(s);
                return;
            }
            s.panel.filter = std::string(platform::files::base_of(text));
        }
    }
    panel::build_path_string(s);
}

void path_edit(panel::Panel& s) {
    screen::set_attr_pair(s, screen::kPathPair);
    screen::place_cursor(s, panel::kPathRow, panel::kPathCol);
    screen::set_upper_casing(s, false);
    std::string text = s.panel.path;
    const int key = panel::edit_bytes(s, text, panel::kPathCells, kPathTextMax);
    if (screen::abandoned(s)) return;
    apply_path_text(s, key == screen::kEnterCode ? text : s.panel.path);
}

}  // namespace commands
