// F4 Copy: the tagged files into the current directory, or the highlighted
// file to a typed name.
#include <new>

#include "commands/commands.h"
#include "commands/file_support.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/directories.h"
#include "platform/file_commands.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"

namespace commands {
namespace {

namespace files = platform::files;
using screen::abandoned;

constexpr int kTaggedNameWindow = 15;

// The source of a copy, closed on every way out.
struct OpenSource {
    files::CopySource src;
    ~OpenSource() { files::close_copy_source(src); }
};

// Copies the file `from` to `d` (both relative to the current directory or
// full paths), asking before an existing file is replaced. A failure goes
// through the error pause. In a tagged loop a source that is gone is left
// out without a word (`missing_is_silent`).
void copy_one_file(panel::Panel& s, const std::string& d, const std::string& from, bool missing_is_silent) {
    OpenSource source;
    switch (files::open_copy_source(from, source.src)) {
    case files::SourceOpen::opened: break;
    case files::SourceOpen::missing:
        if (missing_is_silent) return;
        [[fallthrough]];
    case files::SourceOpen::cannot_access: return fail(s, panel::messages::kCantAccess, shown(from));
    }

    bool replace = false;
    std::string replaced;  // the file a link given as `d` names
    switch (files::look_at_destination(d, source.src, &replaced)) {
    case files::Destination::absent: break;
    case files::Destination::writable: {
        // The question names the file that will be replaced.
        screen::show_message(s, "Kill previous ", shown(replaced.empty() ? d : replaced));
        const bool yes = screen::yes_no_prompt(s);
        if (abandoned(s) || !yes) return;
        replace = true;
        break;
    }
    case files::Destination::protected_file: return fail(s, "File ", shown(d), " is protected.");
    case files::Destination::same_file:
    case files::Destination::not_a_file: return fail(s, panel::messages::kCantAccess, shown(d));
    }

    platform::present();  // a copy may take a while: what it is copying shows now
    // A hang-up or termination ends a copy under way (the file it would have
    // replaced stays as it was) and, through the abandon, the shell.
    switch (files::copy_file(source.src, d, replace, [] { return platform::end_signal() != 0; })) {
    case files::CopyResult::copied: return;
    case files::CopyResult::stopped: return screen::abandon(s);
    case files::CopyResult::disk_full: return fail(s, panel::messages::kDiskFull);
    case files::CopyResult::cannot_access: return fail(s, panel::messages::kCantAccess, shown(d));
    case files::CopyResult::out_of_memory: throw std::bad_alloc();
    }
}

void tagged_copy(panel::Panel& s) {
    screen::clear_message_line(s);
    const std::string here = s.panel.dir;  // the destination directory
    bool ask = true;
    int last = 'Y';
    const bool done = panel::for_each_tagged(s, [&](const panel::TaggedFile& f) {
        if (!ask_yes_no_all(s, "Copy ", shown(f.path), ask, last)) return false;
        if (last != 'N') {
            if (f.dir == here) {
                std::string text;
                const int n = screen::prompt_and_edit(s, "Copying ", shown(f.name), "--new name: ", text,
                                                      kTaggedNameWindow, name_length_limit());
                if (abandoned(s)) return false;
                if (n > 0) copy_one_file(s, into_directory(on_disk(text), f.name), f.path, true);
            } else {
                screen::show_message(s, "Copying ", shown(f.path));
                copy_one_file(s, f.name, f.path, true);
            }
            if (abandoned(s)) return false;
        }
        return true;
    });
    if (done) screen::clear_message_line(s);
}

}  // namespace

void copy_command(panel::Panel& s) {
    const panel::Entry* e = panel::highlighted(s);
    if (!e && panel::tags_empty(s.tags)) return;  // an empty list and no tags: nothing
    const std::string name = e ? e->name : std::string();
    const bool is_dir = e && e->is_dir();
    s.panel.entries.clear();  // the table stays empty until the re-read

    if (!panel::tags_empty(s.tags)) {
        tagged_copy(s);
        if (!abandoned(s)) panel::re_read(s);
        return;
    }
    // Said at once, so that the name typed next is not run as a command.
    if (is_dir) return fail(s, panel::messages::kCantCopyDirectory);
    std::string text;
    const int n = screen::prompt_and_edit(s, "New Name:  ", text, kNewNameWindow, path_length_limit());
    if (abandoned(s)) return;
    if (n > 0) {
        copy_one_file(s, into_directory(on_disk(text), name), name, false);
        if (abandoned(s)) return;
    }
    panel::re_read(s);
    screen::clear_message_line(s);
}

}  // namespace commands
