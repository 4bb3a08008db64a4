// What the file commands share.
#include "commands/file_support.h"

#include <climits>

#include "commands/commands.h"
#include "panel/entries.h"
#include "panel/messages.h"
#include "platform/cp437.h"
#include "platform/directories.h"
#include "platform/file_commands.h"
#include "platform/files.h"
#include "screen/keys.h"
#include "screen/prompts.h"

namespace commands {
namespace {

namespace files = platform::files;

// The letters in this text are the keys ask_yes_no_all accepts as "YNA"; a choice added to one has
// to be added to the other.
constexpr const char* kYesNoAll = " (Yes/No/All) ? ";

}  // namespace

// PATH_MAX counts the closing null byte and NAME_MAX does not, so only the path gives one up: a
// PATH_MAX of 4096 leaves 4095 bytes to type.
int path_length_limit() { return PATH_MAX - 1; }
int name_length_limit() { return NAME_MAX; }

std::string shown(const std::string& bytes) { return panel::display_text(bytes); }

std::string on_disk(const std::string& typed) { return platform::cp437_to_utf8(typed); }

void fail(screen::Screen& s, std::string_view message) {
    screen::show_message(s, message);
    screen::error_pause(s);
}

void fail(screen::Screen& s, std::string_view head, const std::string& name, std::string_view tail) {
    screen::show_message(s, head, name, tail);
    screen::error_pause(s);
}

std::string into_directory(const std::string& dest, const std::string& name) {
    return platform::is_directory(dest) ? files::join(dest, name) : dest;
}

void delete_or_say(screen::Screen& s, const std::string& p) {
    switch (files::delete_file(p)) {
    case files::DeleteResult::deleted:
    case files::DeleteResult::missing: return;  // gone either way
    // With an empty head the file's name comes first and the message follows it as the tail.
    case files::DeleteResult::protected_file: return fail(s, "", shown(p), panel::messages::kIsReadOnly);
    case files::DeleteResult::failed: return fail(s, panel::messages::kCantAccess, shown(p));
    }
}

// After 'A', `ask` is false and `last` stays 'A', so later calls return true without a question,
// and tagged_copy, which skips a file only on 'N', takes the rest. An abandoned question leaves
// `last` as it was.
bool ask_yes_no_all(screen::Screen& s, std::string_view verb, const std::string& path, bool& ask, int& last) {
    if (!ask) return true;
    screen::show_message(s, verb, path);
    const int answer = screen::key_prompt(s, kYesNoAll, "YNA");
    if (screen::abandoned(s)) return false;
    last = answer;
    if (answer == 'A') ask = false;
    return true;
}

}  // namespace commands
