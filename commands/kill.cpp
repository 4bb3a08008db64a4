// F5 Kill: the tagged files, or the highlighted file, or the highlighted
// directory when it is empty.
#include "commands/commands.h"
#include "commands/file_support.h"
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

void tagged_kill(panel::Panel& s) {
    screen::clear_message_line(s);
    bool ask = true;
    int last = 'Y';
    const bool done = panel::for_each_tagged(s, [&](const panel::TaggedFile& f) {
        if (!ask_yes_no_all(s, "Kill ", shown(f.path), ask, last)) return false;
        if (last != 'N') {
            screen::show_message(s, "Killing ", shown(f.path));
            delete_or_say(s, f.path);  // a file that stays ends the loop, its tag kept
            if (abandoned(s)) return false;
        }
        return true;
    });
    if (done) screen::clear_message_line(s);
}

// F5 on a directory: asks, refuses one that holds files, removes an empty one.
void remove_command(panel::Panel& s, const std::string& name) {
    screen::show_message(s, "Remove ", shown(panel::path_in_current(s, name)));
    const bool yes = screen::yes_no_prompt(s);
    if (abandoned(s) || !yes) return;
    if (files::directory_holds_files(name)) return fail(s, panel::messages::kDirectoryContainsFiles);
    files::remove_directory(name);  // hidden files or subdirectories: it stays, silently
}

}  // namespace

void kill_command(panel::Panel& s) {
    if (!panel::tags_empty(s.tags)) {
        if (!confirm_tags_elsewhere(s)) return;
        tagged_kill(s);
        if (!abandoned(s)) panel::re_read(s);
        return;
    }
    const panel::Entry* e = panel::highlighted(s);
    if (!e) return;
    const std::string name = e->name;
    if (e->is_dir()) {
        remove_command(s, name);
        if (!abandoned(s)) panel::re_read(s);
        return;
    }
    screen::show_message(s, "Kill ", shown(panel::path_in_current(s, name)));
    const bool yes = screen::yes_no_prompt(s);
    if (abandoned(s)) return;
    if (yes) {
        delete_or_say(s, name);
        if (abandoned(s)) return;
        panel::re_read(s);
    }
    screen::clear_message_line(s);
}

}  // namespace commands
