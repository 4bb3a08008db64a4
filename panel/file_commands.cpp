// F3 MkDir, F4 Copy, F5 Kill, F6 Name.
#include "panel/file_commands.h"

#include <climits>
#include <new>

#include "panel/entries.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/cp437.h"
#include "platform/directories.h"
#include "platform/file_commands.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"

namespace panel {
namespace {

namespace files = platform::files;
using screen::abandoned;

constexpr int kMkDirWindow = 33;
constexpr int kNewNameWindow = 43;
constexpr int kTaggedNameWindow = 15;
constexpr const char* kYesNoAll = " (Yes/No/All) ? ";

// A name or path as the message line shows it.
std::string shown(const std::string& bytes) { return display_text(bytes); }

// The name typed on the screen as the bytes of the file system.
std::string on_disk(const std::string& typed) { return platform::cp437_to_utf8(typed); }

// Shows a message and waits in the error pause, which abandons.
void fail(std::string_view message) {
    screen::show_message(message);
    screen::error_pause();
}

// The same for a message about a file: its name is what is cut when the
// message is too long for the line.
void fail(std::string_view head, const std::string& name, std::string_view tail = {}) {
    screen::show_message(head, name, tail);
    screen::error_pause();
}

// A destination that names a directory stands for `name` inside it.
std::string into_directory(const std::string& dest, const std::string& name) {
    return platform::is_directory(dest) ? files::join(dest, name) : dest;
}

// Deletes a file the user asked to lose; one that stays is said.
void delete_or_say(const std::string& p) {
    switch (files::delete_file(p)) {
    case files::DeleteResult::deleted:
    case files::DeleteResult::missing: return;  // gone either way
    case files::DeleteResult::protected_file: return fail("", shown(p), messages::kIsReadOnly);
    case files::DeleteResult::failed: return fail(messages::kCantAccess, shown(p));
    }
}

// The source of a copy, closed on every way out.
struct OpenSource {
    files::CopySource src;
    ~OpenSource() { files::close_copy_source(src); }
};

// Copies the file `s` to `d` (both relative to the current directory or
// full paths), asking before an existing file is replaced. A failure goes
// through the error pause. In a tagged loop a source that is gone is left
// out without a word (`missing_is_silent`).
void copy_one_file(const std::string& d, const std::string& s, bool missing_is_silent) {
    OpenSource source;
    switch (files::open_copy_source(s, source.src)) {
    case files::SourceOpen::opened: break;
    case files::SourceOpen::missing:
        if (missing_is_silent) return;
        [[fallthrough]];
    case files::SourceOpen::cannot_access: return fail(messages::kCantAccess, shown(s));
    }

    bool replace = false;
    std::string replaced;  // the file a link given as `d` names
    switch (files::look_at_destination(d, source.src, &replaced)) {
    case files::Destination::absent: break;
    case files::Destination::writable: {
        // The question names the file that will be replaced.
        screen::show_message("Kill previous ", shown(replaced.empty() ? d : replaced));
        const bool yes = screen::yes_no_prompt();
        if (abandoned() || !yes) return;
        replace = true;
        break;
    }
    case files::Destination::protected_file: return fail("File ", shown(d), " is protected.");
    case files::Destination::same_file:
    case files::Destination::not_a_file: return fail(messages::kCantAccess, shown(d));
    }

    platform::present();  // a copy may take a while: what it is copying shows now
    // A hang-up or termination ends a copy under way (the file it would have
    // replaced stays as it was) and, through the abandon, the shell.
    switch (files::copy_file(source.src, d, replace, [] { return platform::end_signal() != 0; })) {
    case files::CopyResult::copied: return;
    case files::CopyResult::stopped: return screen::abandon();
    case files::CopyResult::disk_full: return fail(messages::kDiskFull);
    case files::CopyResult::cannot_access: return fail(messages::kCantAccess, shown(d));
    case files::CopyResult::out_of_memory: throw std::bad_alloc();
    }
}

// The Yes/No/All question of a tagged loop. `ask` and `last` are the loop's
// state; false when the user abandoned.
bool ask_yes_no_all(std::string_view verb, const std::string& path, bool& ask, int& last) {
    if (!ask) return true;
    screen::show_message(verb, path);
    const int answer = screen::key_prompt(kYesNoAll, "YNA");
    if (abandoned()) return false;
    last = answer;
    if (answer == 'A') ask = false;
    return true;
}

void tagged_copy() {
    screen::clear_message_line();
    const std::string here = state().dir;  // the destination directory
    bool ask = true;
    int last = 'Y';
    const bool done = for_each_tagged([&](const TaggedFile& f) {
        if (!ask_yes_no_all("Copy ", shown(f.path), ask, last)) return false;
        if (last != 'N') {
            if (f.dir == here) {
                std::string text;
                const int n = screen::prompt_and_edit("Copying ", shown(f.name), "--new name: ", text,
                                                      kTaggedNameWindow, name_length_limit());
                if (abandoned()) return false;
                if (n > 0) copy_one_file(into_directory(on_disk(text), f.name), f.path, true);
            } else {
                screen::show_message("Copying ", shown(f.path));
                copy_one_file(f.name, f.path, true);
            }
            if (abandoned()) return false;
        }
        return true;
    });
    if (done) screen::clear_message_line();
}

void tagged_kill() {
    screen::clear_message_line();
    bool ask = true;
    int last = 'Y';
    const bool done = for_each_tagged([&](const TaggedFile& f) {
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
    screen::show_message("Remove ", shown(path_in_current(name)));
    const bool yes = screen::yes_no_prompt();
    if (abandoned() || !yes) return;
    if (files::directory_holds_files(name)) return fail(messages::kDirectoryContainsFiles);
    files::remove_directory(name);  // hidden files or subdirectories: it stays, silently
}

}  // namespace

int path_length_limit() { return PATH_MAX - 1; }
int name_length_limit() { return NAME_MAX; }

std::string initial_name_text(const std::string& name) {
    std::string text = display_text(name);
    return on_disk(text) == name ? text : std::string();
}

void mkdir_command() {
    std::string text;
    const int n = screen::prompt_and_edit("Name of Directory:  ", text, kMkDirWindow, path_length_limit());
    if (abandoned()) return;
    if (n > 0) {
        // An existing directory of that name is what was asked for: nothing
        // to say. Any other failure is said.
        const std::string dir = on_disk(text);
        if (!files::make_directory(dir) && !platform::is_directory(dir)) return fail(messages::kCantCreate, shown(dir));
    }
    re_read();
    screen::clear_message_line();
}

void copy_command() {
    const Entry* e = highlighted();
    if (!e && tags_empty()) return;  // an empty list and no tags: nothing
    const std::string name = e ? e->name : std::string();
    const bool is_dir = e && e->is_dir();
    state().entries.clear();  // the table stays empty until the re-read

    if (!tags_empty()) {
        tagged_copy();
        if (!abandoned()) re_read();
        return;
    }
    // Said at once, so that the name typed next is not run as a command.
    if (is_dir) return fail(messages::kCantCopyDirectory);
    std::string text;
    const int n = screen::prompt_and_edit("New Name:  ", text, kNewNameWindow, path_length_limit());
    if (abandoned()) return;
    if (n > 0) {
        copy_one_file(into_directory(on_disk(text), name), name, false);
        if (abandoned()) return;
    }
    re_read();
    screen::clear_message_line();
}

void kill_command() {
    if (!tags_empty()) {
        if (!confirm_tags_elsewhere()) return;
        tagged_kill();
        if (!abandoned()) re_read();
        return;
    }
    const Entry* e = highlighted();
    if (!e) return;
    const std::string name = e->name;
    if (e->is_dir()) {
        remove_command(name);
        if (!abandoned()) re_read();
        return;
    }
    screen::show_message("Kill ", shown(path_in_current(name)));
    const bool yes = screen::yes_no_prompt();
    if (abandoned()) return;
    if (yes) {
        delete_or_say(name);
        if (abandoned()) return;
        re_read();
    }
    screen::clear_message_line();
}

void name_command() {
    const Entry* e = highlighted();
    if (!e) return;
    const std::string name = e->name;
    const bool parent = e->is_parent();
    const bool is_dir = e->is_dir();
    std::string text = initial_name_text(name);
    const int n = screen::prompt_and_edit("New Name:  ", text, kNewNameWindow, path_length_limit());
    if (abandoned()) return;
    if (n == 0) {
        screen::clear_message_line();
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
        if (!is_dir && find_name(state().dir, name)) remove_name(state().dir, name);
        break;
    case files::RenameResult::same_entry: break;
    case files::RenameResult::exists: return fail(messages::kFileAlreadyExists);
    case files::RenameResult::not_found: return fail(messages::kFileNotFound);
    case files::RenameResult::bad_path: build_path_string(); return fail(messages::kBadPathName);
    }
    re_read();
    screen::clear_message_line();
}

}  // namespace panel
