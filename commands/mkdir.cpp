// F3 MkDir: a directory of the typed name.
#include "commands/commands.h"
#include "commands/file_support.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "platform/directories.h"
#include "platform/file_commands.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"

namespace commands {
namespace {

namespace files = platform::files;
using screen::abandoned;

constexpr int kMkDirWindow = 33;

}  // namespace

void mkdir_command(panel::Panel& s) {
    std::string text;
    const int n = screen::prompt_and_edit(s, "Name of Directory:  ", text, kMkDirWindow, path_length_limit());
    if (abandoned(s)) return;
    if (n > 0) {
        // An existing directory of that name is what was asked for: nothing
        // to say. Any other failure is said.
        const std::string dir = on_disk(text);
        if (!files::make_directory(dir) && !platform::is_directory(dir))
            return fail(s, panel::messages::kCantCreate, shown(dir));
    }
    panel::re_read(s);
    screen::clear_message_line(s);
}

}  // namespace commands
