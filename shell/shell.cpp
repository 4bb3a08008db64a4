// Start-up, the main loop and the ending of the file shell.
#include "shell/shell.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "commands/commands.h"
#include "commands/help.h"
#include "commands/path_edit.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "screen/keys.h"
#include "screen/prompts.h"
#include "screen/writer.h"
#include "shell/commands.h"
#include "shell/session.h"

namespace shell {
namespace {

using namespace screen;

enum class After { Nothing, ReRead, FrameAndReRead };
enum class Kind { Command, EditWithKey, EditAtEnd, EditAnyKey };

struct Row {
    int key;  // 0: any other key (the last row)
    Kind kind;
    void (*action)(Session& s);
    After after;
};

// A command of commands/, which is given the panel's part of the session.
template <auto Command>
void on_panel(Session& s) {
    Command(s);
}

void exit_command(Session& s) { s.shell.loop.ended = true; }

constexpr int kAnyKey = 0;

const Row kTable[] = {
    {kF1, Kind::Command, on_panel<commands::show_help>, After::FrameAndReRead},
    {kF2, Kind::Command, on_panel<commands::path_edit>, After::ReRead},
    {kF3, Kind::Command, on_panel<commands::mkdir_command>, After::Nothing},
    {kF4, Kind::Command, on_panel<commands::copy_command>, After::Nothing},
    {kF5, Kind::Command, on_panel<commands::kill_command>, After::Nothing},
    {kF6, Kind::Command, on_panel<commands::name_command>, After::Nothing},
    {kF7, Kind::Command, on_panel<commands::tag_command>, After::Nothing},
    {kShiftF7, Kind::Command, on_panel<commands::invert_tags_command>, After::Nothing},
    {kF8, Kind::Command, on_panel<commands::sheet_command>, After::ReRead},
    {kF9, Kind::Command, on_panel<commands::convert_command>, After::Nothing},
    {kF10, Kind::Command, exit_command, After::Nothing},
    {kEnterCode, Kind::Command, run_command_line, After::Nothing},
    {kHome, Kind::EditWithKey, nullptr, After::Nothing},
    {kDel, Kind::EditWithKey, nullptr, After::Nothing},
    {kEnd, Kind::EditAtEnd, nullptr, After::Nothing},
    {kAnyKey, Kind::EditAnyKey, nullptr, After::Nothing},
};

const Row& row_of(int k) {
    for (const Row& r : kTable)
        if (r.key == k) return r;
    return kTable[std::size(kTable) - 1];
}

void edit(Session& s, int k, EditStart how, bool any_key_row) {
    MainLoop& loop = s.shell.loop;
    const int e = edit_command_line(s, k, how);
    if (abandoned(s) || e == kEnterCode || e == kInputGone) return;
    push_back_key(s, e);  // the panel loop receives it first in the next pass
    if (any_key_row) loop.last_ending_key = e;
}

void dispatch(Session& s, int k) {
    const Row& r = row_of(k);
    switch (r.kind) {
    case Kind::Command:
        r.action(s);
        if (abandoned(s)) return;
        if (r.after == After::FrameAndReRead) panel::paint_frame(s);
        if (r.after != After::Nothing) panel::re_read(s);
        return;
    case Kind::EditWithKey: edit(s, k, EditStart::WithKey, false); return;
    case Kind::EditAtEnd: edit(s, k, EditStart::AtEnd, false); return;
    case Kind::EditAnyKey:
        if (k == s.shell.loop.last_ending_key) return;
        edit(s, k, EditStart::WithKey, true);
        return;
    }
}

int ending_code(const MainLoop& loop) {
    if (loop.ended) return 0;
    const int sig = platform::end_signal();
    return sig != 0 ? 128 + sig : 0;
}

void main_loop(Session& s) {
    for (;;) {
        if (s.shell.loop.ended || input_gone(s)) return;
        if (recover(s)) panel::re_read(s);  // the recovery point
        const int k = panel::panel_loop(s);
        if (abandoned(s) || k == kInputGone) continue;
        dispatch(s, k);
    }
}

int run_session(Session& s, bool mono) {
    // The screen first: its mode, the monochrome attributes when asked for
    // (there is no ROM to search for a maker's signature here, so only the
    // argument asks), and SNOW.
    video_init(s);
    if (mono) s.writer.colour_flag = 0;
    set_snow_flag(s);
    // A panel as at start-up: filter "*.*", the F8 toggle, no tags; the
    // default command lines (a CELLBRG.DEF passed over leaves its notice for
    // the panel's first pass); then its path string and frame.
    s.panel = panel::PanelState{};
    panel::clear_tags(s.tags);
    load_default_command_lines(s);
    s.panel.default_line = default_command_line;
    panel::build_path_string(s);
    panel::paint_frame(s);
    // The first reading; the recovery point is the top of each pass of the
    // main loop.
    panel::re_read(s);
    main_loop(s);
    return ending_code(s.shell.loop);
}

}  // namespace

void set_snow_flag(screen::Screen& s) {
    const char* snow = std::getenv("SNOW");
    if (!snow) return;
    s.writer.snow_flag = std::toupper(static_cast<unsigned char>(snow[0])) == 'Y' ? 'Y' : 'N';
}

int shell_session(Session& s, bool mono) {
    s.shell.loop = MainLoop{};
    // A character that code page 437 cannot hold is refused aloud wherever
    // text is typed, never dropped from the text without a word.
    platform::set_unheld_as_key(true);
    int code;
    try {
        code = run_session(s, mono);
    } catch (const std::bad_alloc&) {
        set_attr_pair(s, kEntryPair);
        show_message(s, panel::messages::kOutOfMemory);
        platform::present();
        code = 1;
    }
    restore_video_mode();
    platform::set_unheld_as_key(false);
    return code;
}

int run_shell(bool mono) {
    std::string error;
    if (!platform::start(platform::StartOptions{}, error)) {
        std::fprintf(stderr, "cellbrg: %s\n", error.c_str());
        return 1;
    }
    // The shell has no use for the console's application keypad, whose keys
    // share their bytes with xterm's F1-F4: those are F1-F4 here under every
    // TERM (terminal programs that announce TERM=linux send them), so that
    // F1-F4 never type "/", "*" or "-".
    platform::set_console_keypad(false);
    Session s;
    const int code = shell_session(s, mono);
    platform::stop();
    return code;
}

}  // namespace shell
