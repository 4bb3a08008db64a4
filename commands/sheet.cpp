// F8 Sheet: the panel shows Lotus worksheets or MRL files, in turn.
#include "commands/commands.h"
#include "panel/panel.h"

namespace commands {

void sheet_command(panel::Panel& s) {
    panel::PanelState& p = s.panel;
    p.filter = p.f8_toggle ? "*.WK*" : "*.MRL";
    p.f8_toggle = !p.f8_toggle;
    panel::build_path_string(s);
}

}  // namespace commands
