// F9, the Convert command: the highlighted file or each tagged file in the
// order of the tag store, through the one-file conversion; "Converting " and
// the name on the message line meanwhile; Esc between files stops with the
// rest still tagged; the re-read at the end.
#include "convert/convert_file.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "screen/keys.h"
#include "screen/prompts.h"
#include "shell/commands.h"

namespace shell {
namespace {

void show_and_convert(const std::string& name) {
    screen::clear_message_line();
    screen::show_message("Converting ", panel::display_text(name));
    platform::present();  // the conversion may take a while: show it now
    convert::convert_one_file(name);
    screen::clear_message_line();
}

}  // namespace

void convert_command() {
    if (panel::tags_empty()) {
        const panel::Entry* e = panel::highlighted();
        if (!e) return;  // an empty list and no tags: nothing
        if (e->is_dir()) {
            screen::show_message(panel::messages::kCannotConvertDirectory);
            screen::error_pause();
            return;
        }
        show_and_convert(e->name);
    } else {
        std::string dir, name;
        while (panel::first_tagged_name(dir, name)) {
            const std::string path = platform::files::join(dir, name);
            // A file that vanished since it was tagged is dropped silently.
            if (!platform::files::vanished(path)) show_and_convert(path);
            panel::remove_name(dir, name);
            if (screen::esc_waiting_abandons()) return;
            screen::refresh_clock();
        }
    }
    panel::re_read();
}

}  // namespace shell
