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

void tagged_kill() {
    screen::clear_message_line();
    bool ask = true;
    int last = 'Y';
    const bool done = panel::for_each_tagged([&](const panel::TaggedFile& f) {
        if (!ask_yes_no_all("Kill ", shown(f.path), ask, last)) return false;
        if (last != 'N') {
            screen::show_message("Killing ", shown(f.path));
            delete_or_say(f.path);  // a file that stays ends the loop, its tag kept
            if (abandoned()) return false;
        }
        return true;
    });
    if (done) screen::clear_message_line();
}

// F5 on a directory: asks, refuses one that holds files, removes an empty one.
void remove_command(const std::string& name) {
    screen::show_message("Remove ", shown(panel::path_in_current(name)));
    const bool yes = screen::yes_no_prompt();
    if (abandoned() || !yes) return;
    if (files::directory_holds_files(name)) return fail(panel::messages::kDirectoryContainsFiles);
    files::remove_directory(name);  // hidden files or subdirectories: it stays, silently
}

}  // namespace

void kill_command() {
    if (!panel::tags_empty()) {
        if (!confirm_tags_elsewhere()) return;
        tagged_kill();
        if (!abandoned()) panel::re_read();
        return;
    }
    const panel::Entry* e = panel::highlighted();
    if (!e) return;
    const std::string name = e->name;
    if (e->is_dir()) {
        remove_command(name);
        if (!abandoned()) panel::re_read();
        return;
    }
    screen::show_message("Kill ", shown(panel::path_in_current(name)));
    const bool yes = screen::yes_no_prompt();
    if (abandoned()) return;
    if (yes) {
        delete_or_say(name);
        if (abandoned()) return;
        panel::re_read();
    }
    screen::clear_message_line();
}

}  // namespace commands
