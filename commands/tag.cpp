// F7 Tag and Shift-F7: the marks of the panel's files, kept in the tag store;
// and the question asked before tags the screen does not show are acted on.
#include <string>

#include "commands/commands.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "screen/keys.h"
#include "screen/prompts.h"

namespace commands {
namespace {

void toggle(panel::Panel& s, panel::Entry& e) {
    const std::string& dir = s.panel.dir;
    if (panel::find_name(s.tags, dir, e.name)) {
        panel::remove_name(s.tags, dir, e.name);
        e.flags = static_cast<std::uint8_t>(e.flags & ~panel::kTagFlag);
    } else {
        panel::add_name(s.tags, dir, e.name);
        e.flags = static_cast<std::uint8_t>(e.flags | panel::kTagFlag);
    }
}

}  // namespace

bool confirm_tags_elsewhere(panel::Panel& s) {
    const int outside = panel::tags_outside(s.tags, s.panel.dir);
    if (outside == 0) return true;
    const int all = panel::tag_count(s.tags);
    const std::string text = std::to_string(all) + (all == 1 ? " tagged file, " : " tagged files, ") +
                             std::to_string(outside) +
                             (outside == 1 ? " in another folder: go on" : " in other folders: go on");
    screen::show_message(s, text);
    const bool yes = screen::yes_no_prompt(s);
    if (screen::abandoned(s)) return false;
    if (!yes) screen::clear_message_line(s);
    return yes;
}

void tag_command(panel::Panel& s) {
    panel::Entry* e = panel::highlighted(s);
    // A current directory that cannot be named (removed) cannot hold tags.
    if (!e || e->is_dir() || s.panel.dir.empty()) return;
    toggle(s, *e);
    panel::draw_slot(s, s.panel.slot, true);
}

void invert_tags_command(panel::Panel& s) {
    panel::PanelState& p = s.panel;
    if (p.entries.empty() || p.dir.empty()) return;
    for (auto it = p.entries.rbegin(); it != p.entries.rend(); ++it)
        if (!it->is_dir()) toggle(s, *it);
    panel::draw_all_slots(s);
}

}  // namespace commands
