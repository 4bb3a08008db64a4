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

void toggle(panel::Entry& e) {
    const std::string& dir = panel::state().dir;
    if (panel::find_name(dir, e.name)) {
        panel::remove_name(dir, e.name);
        e.flags = static_cast<std::uint8_t>(e.flags & ~panel::kTagFlag);
    } else {
        panel::add_name(dir, e.name);
        e.flags = static_cast<std::uint8_t>(e.flags | panel::kTagFlag);
    }
}

}  // namespace

bool confirm_tags_elsewhere() {
    const int outside = panel::tags_outside(panel::state().dir);
    if (outside == 0) return true;
    const int all = panel::tag_count();
    const std::string text = std::to_string(all) + (all == 1 ? " tagged file, " : " tagged files, ") +
                             std::to_string(outside) +
                             (outside == 1 ? " in another folder: go on" : " in other folders: go on");
    screen::show_message(text);
    const bool yes = screen::yes_no_prompt();
    if (screen::abandoned()) return false;
    if (!yes) screen::clear_message_line();
    return yes;
}

void tag_command() {
    panel::Entry* e = panel::highlighted();
    // A current directory that cannot be named (removed) cannot hold tags.
    if (!e || e->is_dir() || panel::state().dir.empty()) return;
    toggle(*e);
    panel::draw_slot(panel::state().slot, true);
}

void invert_tags_command() {
    panel::PanelState& p = panel::state();
    if (p.entries.empty() || p.dir.empty()) return;
    for (auto it = p.entries.rbegin(); it != p.entries.rend(); ++it)
        if (!it->is_dir()) toggle(*it);
    panel::draw_all_slots();
}

}  // namespace commands
