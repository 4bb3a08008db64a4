/*
 * Runs the macro editor from the command line to the exit code. keymix_main turns the arguments
 * into a file name, loads the file, takes the terminal and then calls show_editor, run and
 * finish_editor in that order. Each step reads one key and, depending on the mode, stores it in
 * the macro or looks it up in the command table. The loop ends once ed.stop is set, and
 * finish_editor derives the exit code and the closing message from that value.
 */
#include "macro_editor/editor.h"

#include <array>
#include <cstdio>
#include <memory>

#include "macro_editor/command_keys.h"
#include "macro_editor/edit_buffer.h"
#include "macro_editor/keystroke_names.h"
#include "macro_editor/macro_commands.h"
#include "macro_editor/prompts.h"
#include "macro_editor/screen.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/page.h"
#include "platform/terminal.h"

namespace keymix {
namespace {

// finish_editor puts this into attrs.index[0] before the last clearing of the screen.
constexpr std::uint8_t kNormalAttr = 0x07;

struct Command {
    std::uint16_t word;
    void (*run)(Editor&);
};

// The command table of command mode, sorted by keystroke word; keys are
// looked up after the Shift + keypad recoding, so Shift + keypad keys are
// never commands.
constexpr std::array<Command, 25> kCommands = {{
    {keys::kEsc, cmd_exit_dialog},
    {keys::kBackspace, cmd_backspace},
    {keys::kUpperI, cmd_paste_deleted},
    {keys::kLowerI, cmd_paste_deleted},
    {keys::kF1, cmd_help},
    {keys::kF2, cmd_rename},
    {keys::kF3, cmd_split},
    {keys::kF4, cmd_join},
    {keys::kF5, cmd_cut},
    {keys::kF6, cmd_paste},
    {keys::kF7, cmd_switch_mode},
    {keys::kF8, cmd_merge},
    {keys::kF9, cmd_copy},
    {keys::kF10, cmd_exit_dialog},
    {keys::kUp, cmd_cursor_up},
    {keys::kGreyMinus, cmd_previous_macro},
    {keys::kLeft, cmd_cursor_left},
    {keys::kRight, cmd_cursor_right},
    {keys::kGreyPlus, cmd_next_macro},
    {keys::kDown, cmd_cursor_down},
    {keys::kIns, cmd_paste_deleted},
    {keys::kDel, cmd_delete},
    {keys::kAltF7, cmd_switch_mode},
    {keys::kCtrlPgDn, cmd_next_macro},
    {keys::kCtrlPgUp, cmd_previous_macro},
}};

// Demands strictly rising words, so a keystroke entered twice in the table also fails the build.
constexpr bool sorted_by_word() {
    for (std::size_t i = 1; i < kCommands.size(); ++i)
        if (kCommands[i - 1].word >= kCommands[i].word) return false;
    return true;
}
static_assert(sorted_by_word(), "the command search stops at the first larger word");

// Returns null for a key without a command, which step then ignores.
const Command* find_command(std::uint16_t w) {
    for (const Command& c : kCommands) {
        if (c.word > w) break;
        if (c.word == w) return &c;
    }
    return nullptr;
}

void show_page(Editor& ed, Template t) {
    clear_screen(ed);
    write_template(ed, template_text(t), 3);
}

// The file that a save replaces: the one loaded, links followed.
const std::string& saved_file(const Editor& ed) { return ed.real_file.empty() ? ed.file_name : ed.real_file; }

// Restores the screen after a full page or a dialog. The clearing comes first, since it would wipe
// whatever was drawn before it.
void back_to_editing(Editor& ed) {
    clear_screen(ed);
    draw_screen(ed);
    draw_key_area(ed);
}

}  // namespace

// No arguments give a single blank, and the arguments MY and KEYS give " MY KEYS", so a name with
// blanks can be typed without quotes.
std::string command_tail(const std::vector<std::string>& args) {
    std::string tail(1, ' ');
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) tail.push_back(' ');
        tail.append(args[i]);
    }
    return tail;
}

std::optional<std::string> file_name_from_tail(std::string_view tail) {
    // With the leading blank counted, a one-letter name makes a tail of 2 and is refused.
    if (tail.size() <= 2) return std::nullopt;
    // A tail that does not begin with a blank is taken whole and gets no extension. Tails from
    // command_tail begin with one, so they go on to the lines below.
    if (static_cast<unsigned char>(tail[0]) > '0') return std::string(tail);
    std::string name(tail.substr(1));
    if (platform::files::extension_dot(name) == std::string_view::npos) name += ".MAC";
    return name;
}

// Joins loading and showing for a caller that already has a page. keymix_main calls the two halves
// itself, because it starts the terminal between them.
LoadError start_editor(Editor& ed, const std::string& name, bool colour, platform::Page& page) {
    const LoadError err = load_macro_file(ed, name);
    if (err == LoadError::None) show_editor(ed, name, colour, page);
    return err;
}

void show_editor(Editor& ed, const std::string& name, bool colour, platform::Page& page) {
    ed.page = &page;
    ed.attrs = attributes_for(colour);
    ed.file_name = name;
    ed.mode = Mode::Command;
    // Cleared before enter_macro, which may set it to Corrupt.
    ed.stop = Stop::None;
    ed.deleted = DeletedKeys{};
    // Only the size is reset; the old bytes are out of reach once it is 0.
    ed.clipboard.size = 0;
    // A typed character that code page 437 cannot hold is refused with the bell.
    platform::set_bell_for_unheld(true);
    clear_screen(ed);
    // A bad first record leaves the screen empty and ed.stop set, so the first step returns at
    // once. Otherwise enter_macro has asked for a redraw, and that step draws the key area.
    if (enter_macro(ed)) {
        draw_screen(ed);
        place_cursor(ed);
    }
}

void cmd_help(Editor& ed) {
    show_page(ed, Template::Help1);
    // One row past the last, so the cursor does not stand on the help text.
    set_cursor(ed, platform::kRows, 0);
    const std::uint16_t k = read_prompt_key(ed);
    if (k != 0 && k != keys::kEsc) {
        show_page(ed, Template::Help2);
        read_prompt_key(ed);
    }
    back_to_editing(ed);
}

// In command mode both F7 and Alt F7 lead here through the table; in Type mode only Alt F7 does,
// as a plain F7 is stored in the macro.
void cmd_switch_mode(Editor& ed) {
    ed.mode = ed.mode == Mode::Command ? Mode::Type : Mode::Command;
    draw_screen(ed);
}

void cmd_exit_dialog(Editor& ed) {
    draw_exit_dialog(ed);
    set_cursor(ed, 5, 41);
    const std::uint16_t k = read_prompt_key(ed);
    const int c = k & 0xFF;
    // step takes a 0 word for the end of input, so here it neither saves nor quits, and unsaved
    // changes stay marked.
    if (k == 0) return;
    if (c == 'N' || c == 'n') {
        ed.stop = Stop::Quit;
        return;
    }
    if (c == 'Y' || c == 'y') {
        const SaveError err = save_macro_file(ed, saved_file(ed));
        if (err == SaveError::None) {
            // Cleared only after a save that worked.
            ed.modified = false;
            ed.stop = Stop::Saved;
            return;
        }
        // The file and the edits are both kept: show why and go on editing.
        back_to_editing(ed);
        // Written after back_to_editing, which would have wiped the message.
        clear_header_field(ed);
        write_text(ed, kHeaderRow, kPromptCol, save_message(err), kHeaderAttr);
        beep();
        return;
    }
    back_to_editing(ed);
}

bool step(Editor& ed) {
    if (ed.stop != Stop::None) return false;
    // While more keys wait the redraw stays pending, so a burst of keys costs one drawing at its
    // end.
    if (ed.redraw && !platform::key_waiting()) draw_key_area(ed);
    const platform::Key key = platform::read_key();
    if (key.word == 0) {
        ed.stop = Stop::InputGone;
        return false;
    }
    const std::uint16_t w = recode_key(key);
    if (ed.mode == Mode::Type) {
        // The one key that cannot be put into a macro by typing it, since it is the way out of
        // Type mode.
        if (w == keys::kAltF7) cmd_switch_mode(ed);
        else if (!insert_key(ed, w)) beep();
    } else if (const Command* c = find_command(w)) {
        c->run(ed);
    }
    // A command may have set ed.stop, for example the exit dialog after N.
    return ed.stop == Stop::None;
}

void run(Editor& ed) {
    while (step(ed)) {}
}

// An ending that sets nothing keeps exit code 0 and an empty message. That covers a save, a quit,
// and lost input with no unsaved changes.
Ending finish_editor(Editor& ed) {
    Ending end;
    switch (ed.stop) {
    case Stop::Corrupt: end = {1, "Macro file corrupt!!\a"}; break;
    case Stop::InputGone:
        if (ed.modified) {
            // An empty name means that no rescue copy could be written.
            const std::string rescue = save_rescue_copy(ed, saved_file(ed));
            end = rescue.empty() ? Ending{1, "Unsaved changes could not be written"}
                                 : Ending{1, "Unsaved changes written to " + rescue};
        }
        break;
    case Stop::None:
    case Stop::Saved:
    case Stop::Quit: break;
    }
    ed.attrs.index[0] = kNormalAttr;
    clear_screen(ed);
    set_cursor(ed, 0, 0);
    return end;
}

std::optional<std::string> macro_file_to_open(std::string_view tail) {
    std::optional<std::string> name = file_name_from_tail(tail);
    if (!name) return name;
    constexpr std::string_view kAdded = ".MAC";
    // Tells by length whether ".MAC" was added: " KEYS" has 5 characters and gives KEYS.MAC with
    // 8, which is 5 - 1 + 4.
    const bool added = static_cast<unsigned char>(tail[0]) <= '0' && name->size() == tail.size() - 1 + kAdded.size();
    if (added && !platform::files::exists(*name)) {
        const std::string lower = name->substr(0, name->size() - kAdded.size()) + ".mac";
        if (platform::files::exists(lower)) return lower;
    }
    // When neither spelling exists the name with .MAC is kept, and loading it reports the failure.
    return name;
}

namespace {

constexpr const char* kUsage = "usage: keymix FILE\n";
constexpr const char* kNoName = "needs the name of a macro file in the command line";
constexpr const char* kNameTooShort = "a macro file name needs at least two characters";

constexpr const char* kHelp =
    "usage: keymix FILE\n"
    "Edits the keyboard macros of a Mirel macro file. .MAC is added to a name\n"
    "without an extension (NAME.mac is tried when NAME.MAC does not exist).\n"
    "\n"
    "Keys: F1 help; F7 or Alt F7 enters Type mode, where every key goes into the\n"
    "macro; Alt F7 leaves it, and so does F12 where the desktop takes Alt F7;\n"
    "F10 or Esc leads to saving (Y) or leaving without saving (N).\n"
    "Saving keeps the previous file as NAME.BAK. Unsaved changes left by a\n"
    "hang-up, a signal or the end of input go to FILE.save beside the file (else\n"
    "in $HOME, else in $TMPDIR, else in /tmp), and the program says where.\n"
    "\n"
    "  -h, --help   this text\n"
    "  --version    the version\n"
    "  --           ends the options: a FILE after it may begin with -\n";

// --help and --version: a text that did not reach standard output is an error.
int told(const char* text) {
    if (platform::files::write_standard_output(text)) return 0;
    std::fputs("keymix: cannot write to standard output\n", stderr);
    return 1;
}

}  // namespace

// Returns 2 for an unknown option, 1 for a missing name or a failure, and otherwise the code of
// the text output or of finish_editor.
int keymix_main(const std::vector<std::string>& args) {
    // The options are read as cellbrg reads its own: up to "--", wherever
    // they stand; the first of --help and --version wins over everything
    // after it, an unknown option before it is a usage error.
    std::vector<std::string> names;
    bool options = true;
    for (const std::string& a : args) {
        // An empty argument counts as a name, which also keeps a[0] from being read on an empty
        // string.
        if (!options || a.empty() || a[0] != '-') {
            names.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "-h" || a == "--help") {
            return told(kHelp);
        } else if (a == "--version") {
            return told("keymix " CELLBRG_VERSION "\n");
        } else {
            std::fprintf(stderr, "keymix: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    const std::string tail = command_tail(names);
    const std::optional<std::string> name = macro_file_to_open(tail);
    if (!name) {
        // A single empty argument leaves only the blank in the tail and is reported like no name.
        if (names.empty() || tail.size() <= 1) std::fprintf(stderr, "keymix: %s\n%s", kNoName, kUsage);
        else std::fprintf(stderr, "keymix: %s: %s\n", tail.c_str() + 1, kNameTooShort);
        return 1;
    }
    // Kept on the heap: with the default sizes its three buffers alone take over 120,000 bytes.
    auto ed = std::make_unique<Editor>();
    // The file is read before the screen is taken, so a refused file leaves
    // the terminal untouched.
    const LoadError err = load_macro_file(*ed, *name);
    if (err != LoadError::None) {
        std::fprintf(stderr, "keymix: %s: %.*s\n", name->c_str(), static_cast<int>(load_message(err).size()),
                     load_message(err).data());
        return 1;
    }
    std::string error;
    if (!platform::start(platform::StartOptions{}, error)) {
        std::fprintf(stderr, "keymix: %s\n", error.c_str());
        return 1;
    }
    show_editor(*ed, *name, platform::colour_adapter(), platform::page());
    run(*ed);
    // The order matters: finish_editor clears the page, present shows it, stop gives the terminal
    // back, and only then is the message printed.
    const Ending end = finish_editor(*ed);
    platform::present();
    platform::stop();
    if (!end.message.empty()) std::fprintf(stderr, "keymix: %s\n", end.message.c_str());
    return end.exit_code;
}

}  // namespace keymix
