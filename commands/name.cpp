// F6 Name: the highlighted entry renamed, or moved into a directory.
#include "commands/commands.h"
#include "commands/file_support.h"
#include "panel/entries.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/directories.h"
#include "platform/file_commands.h"
#include "platform/files.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"

namespace commands {
namespace {

namespace files = platform::files;
using screen::abandoned;

}  // namespace

std::string initial_name_text(const std::string& name) {
    std::string text = panel::display_text(name);
    return on_disk(text) == name ? text : std::string();
}

void name_command(panel::Panel& s) {
    const panel::Entry* e = panel::highlighted(s);
    if (!e) return;
    const std::string name = e->name;
    const bool parent = e->is_parent();
    const bool is_dir = e->is_dir();
    std::string text = initial_name_text(name);
    const int n = screen::prompt_and_edit(s, "New Name:  ", text, kNewNameWindow, path_length_limit());
    if (abandoned(s)) return;
    if (n == 0) {
        screen::clear_message_line(s);
        return;
    }
    // <PARENT> stands for the parent itself, which cannot be renamed from here.
    // A directory as the new name (other than the entry itself) takes the
    // entry under its own name; an entry of that name there is never replaced.
    std::string to = on_disk(text);
    if (!parent && platform::is_directory(to) && !platform::same_entry(name, to)) to = files::join(to, name);
    const files::RenameResult r = parent ? files::RenameResult::bad_path : files::rename_entry(name, to);
    switch (r) {
    case files::RenameResult::renamed:
        if (!is_dir && panel::find_name(s.tags, s.panel.dir, name)) panel::remove_name(s.tags, s.panel.dir, name);
        break;
    case files::RenameResult::same_entry: break;
    case files::RenameResult::exists: return fail(s, panel::messages::kFileAlreadyExists);
    case files::RenameResult::not_found: return fail(s, panel::messages::kFileNotFound);
    case files::RenameResult::bad_path: panel::build_path_string(s); return fail(s, panel::messages::kBadPathName);
    }
    panel::re_read(s);
    screen::clear_message_line(s);
}

}  // namespace commands
