// F4 Copy: the tagged files into the current directory, or the highlighted
// file to a typed name. A copy of more than one block shows how far it has
// come, and Esc stops it with the destination as it was.
#include <algorithm>
#include <cstdint>
#include <new>

#include "commands/commands.h"
#include "commands/file_support.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/clock.h"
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
// The progress of a copy is shown at most ten times a second.
constexpr long long kProgressPeriodMs = 100;

// The source of a copy, closed on every way out.
struct OpenSource {
    files::CopySource src;
    ~OpenSource() { files::close_copy_source(src); }
};

// How far a copy has come, as the message line shows it after the name: a
// blank and the percentage right-aligned in three cells ("  7%", "100%").
std::string percent_field(std::uint64_t copied, std::uint64_t size) {
    const int p = copied >= size ? 100
                                 : static_cast<int>(static_cast<double>(copied) * 100.0 / static_cast<double>(size));
    std::string digits = std::to_string(std::clamp(p, 0, 100));
    return std::string(4 - digits.size(), ' ') + digits + "%";
}

// What a copy under way does between its blocks. A hang-up or termination
// ends it (the file it would have replaced stays as it was) and, through the
// abandon, the shell. A copy of more than one block also takes Esc (any other
// key typed meanwhile is dropped, as between the files of a tagged loop) and,
// once it has run for a moment, shows "Copying NAME" and how far it has come;
// a copy done in one block shows and reads nothing.
struct CopyWatch {
    screen::Screen& s;
    std::string name;        // the source as shown
    long long shown_at = 0;  // when the message line last changed (or the copy began)
    std::string shown;       // what it shows after the name

    bool stop(std::uint64_t copied, std::uint64_t size) {
        if (platform::end_signal() != 0) return true;
        if (size <= files::kCopyBlock) return false;
        if (screen::esc_waiting_abandons(s)) return true;
        const long long now = platform::steady_ms();
        if (now - shown_at < kProgressPeriodMs) return false;
        std::string field = percent_field(copied, size);
        if (field != shown) {
            screen::show_message(s, "Copying ", name, field);
            platform::present();
            shown = std::move(field);
            shown_at = now;
        }
        return false;
    }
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
    CopyWatch watch{s, shown(from), platform::steady_ms(), {}};
    switch (files::copy_file(source.src, d, replace,
                             [&watch](std::uint64_t copied, std::uint64_t size) { return watch.stop(copied, size); })) {
    case files::CopyResult::copied: return;
    case files::CopyResult::stopped:
        // The panel, read again at the recovery point, says so until the next key.
        s.panel.notice = panel::messages::kCopyStopped;
        s.panel.notice_name.clear();
        return screen::abandon(s);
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
