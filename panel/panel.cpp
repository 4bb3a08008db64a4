// The directory panel: frame, reading, slots, widebar and the panel loop.
#include "panel/panel.h"

#include <algorithm>

#include "panel/messages.h"
#include "panel/tags.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/invariant.h"
#include "platform/terminal.h"
#include "screen/keys.h"
#include "screen/prompts.h"
#include "screen/writer.h"

namespace panel {
namespace {

using namespace screen;

PanelState g_panel;

// The version in the title bar is the one --version prints.
constexpr std::string_view kBanner = " CELLBRG " CELLBRG_VERSION "  Spreadsheet Bridge ";
static_assert(kBanner.size() == 34, "the banner fills its place in the frame");
constexpr std::string_view kHeading = "Filename         Size  Date   Time    Filename          Size   Date   Time";
constexpr std::string_view kKeyBar = "Help   Path   MkDir  Copy   Kill   Name   Tag   Sheet  Convrt  Exit";

constexpr std::uint8_t kDoubleH = 0xCD, kDoubleV = 0xBA, kSingleH = 0xC4, kSingleV = 0xB3;

// Writes bytes as cells: every byte is a glyph (no carriage-return rule).
void write_cells(std::string_view s) {
    for (char c : s) write_char(static_cast<std::uint8_t>(c));
}

void put(int row, int col, std::uint8_t ch) {
    set_write_pos(row, col);
    write_char(ch);
}

int slot_row(int slot) { return kFirstListRow + slot / 2; }
int slot_col(int slot) { return slot % 2 == 0 ? 1 : 40; }

void move_bar(int to) {
    draw_slot(g_panel.slot, false);
    g_panel.slot = to;
    draw_slot(to, true);
}

void scroll_list(bool up) {
    const std::uint8_t fill = current_attr();
    scroll_window(up, kFirstListRow, 1, kLastListRow, 38, fill);
    scroll_window(up, kFirstListRow, 40, kLastListRow, 77, fill);
}

int count() { return static_cast<int>(g_panel.entries.size()); }
bool exists(int index) { return index >= 0 && index < count(); }

void key_up() {
    PanelState& p = g_panel;
    if (p.slot >= 2) {
        move_bar(p.slot - 2);
    } else if (p.top > 0) {
        scroll_list(false);
        p.top -= 2;
        draw_slot(p.slot + 2, false);  // the old entry, one row down now
        draw_slot(p.slot ^ 1, false);
        draw_slot(p.slot, true);
    }
}

void key_down() {
    PanelState& p = g_panel;
    if (p.slot <= 31) {
        if (exists(p.top + p.slot + 2)) move_bar(p.slot + 2);
        return;
    }
    if (!exists(p.top + p.slot - p.slot % 2 + 2)) return;
    scroll_list(true);
    p.top += 2;
    draw_slot(p.slot - 2, false);  // the old entry, one row up now
    if (!exists(p.top + p.slot)) {
        draw_slot(32, false);
        draw_slot(33, false);
        p.slot = 31;
        draw_slot(31, true);
    } else {
        draw_slot(p.slot ^ 1, false);
        draw_slot(p.slot, true);
    }
}

void key_pgup() {
    PanelState& p = g_panel;
    if (p.slot >= 2) {
        move_bar(p.slot % 2);
    } else if (p.top > 0) {
        p.top = std::max(0, p.top - kSlots);
        draw_all_slots();
    }
}

void key_pgdn() {
    PanelState& p = g_panel;
    if (p.slot < 32) {
        if (!exists(p.top + p.slot + 2)) return;
        int to = std::min(count() - p.top - 1, 33);
        if (to % 2 != p.slot % 2) --to;
        move_bar(to);
        return;
    }
    if (count() - p.top <= kSlots) return;
    p.top += std::min(count() - p.top - kSlots, kSlots);
    if (p.top % 2 != 0) ++p.top;
    if (!exists(p.top + p.slot)) p.slot -= 2;
    draw_all_slots();
}

// Enter on a directory. False when the change was refused with the error
// pause (the operation is then abandoned).
bool enter_directory(const Entry& e) {
    const std::string before = g_panel.dir;
    const std::string name = e.name;
    // One that cannot be entered and one that cannot be listed are refused alike.
    const bool entered = platform::change_directory(name);
    if (!entered || !platform::directory_readable(".")) {
        if (entered) platform::change_directory(before);
        build_path_string();
        show_message(messages::kBadPathName);
        error_pause();
        return false;
    }
    build_path_string();
    re_read();
    return true;
}

// The keys the panel loop keeps for itself, one row each: the moves of the
// widebar (none while the list is empty) and Enter on a directory. Every
// other key, and Enter on a file, goes back to the main loop.
enum class Then { Stay, ReturnKey, ReturnNothing };

struct PanelKey {
    int key;
    Then (*act)(int shown);  // `shown`: the number of entries on the screen
};

Then bar_left(int n) {
    if (n > 0) move_bar(g_panel.slot == 0 ? n - 1 : g_panel.slot - 1);
    return Then::Stay;
}

Then bar_right(int n) {
    if (n > 0) move_bar((g_panel.slot + 1) % n);
    return Then::Stay;
}

// One of the moves above, which need a list to move in.
template <void (*Move)()>
Then bar_move(int n) {
    if (n > 0) Move();
    return Then::Stay;
}

// A directory is entered (a refusal has abandoned: nothing is returned); a
// file goes to the main loop.
Then enter_key(int) {
    const Entry* e = highlighted();
    if (!e || !e->is_dir()) return Then::ReturnKey;
    return enter_directory(*e) ? Then::Stay : Then::ReturnNothing;
}

constexpr PanelKey kPanelKeys[] = {
    {kLeft, bar_left},
    {kRight, bar_right},
    {kSpace, bar_right},
    {kUp, bar_move<key_up>},
    {kDown, bar_move<key_down>},
    {kPgUp, bar_move<key_pgup>},
    {kPgDn, bar_move<key_pgdn>},
    {kEnterCode, enter_key},
};

const PanelKey* panel_key(int k) {
    for (const PanelKey& r : kPanelKeys)
        if (r.key == k) return &r;
    return nullptr;
}

void show_command_line() {
    PanelState& p = g_panel;
    clear_message_line();
    const Entry* e = highlighted();
    if (!e || e->is_dir() || !p.default_line) {
        p.command_line.clear();
        return;
    }
    p.command_line = p.default_line(*e);
    std::string shown = display_text(p.command_line);
    // A line longer than its window ends in the marker, as a cut name does:
    // what Enter runs never looks shorter than it is.
    if (static_cast<int>(shown.size()) > kMessageWidth - 1) {
        shown.resize(kMessageWidth - 2);
        shown += static_cast<char>(kGoesOnMarker);
    }
    write_cells(shown);
    show_cursor();
}

}  // namespace

PanelState& state() { return g_panel; }

void reset_state() { g_panel = PanelState{}; }

void paint_frame() {
    clear_screen();
    set_attr_pair(kFramePair);
    set_write_pos(0, 0);
    write_char(0xC9);
    write_repeated(kDoubleH, 23);
    write_text(kBanner);
    write_repeated(kDoubleH, 20);
    write_char(0xBB);
    for (int r = 1; r <= 3; ++r) {
        put(r, 0, kDoubleV);
        put(r, 78, kDoubleV);
    }
    set_write_pos(1, 29);
    write_text("Dir ");
    set_write_pos(2, 56);
    write_text("Bytes Free:  ");
    set_write_pos(3, 2);
    write_text(kHeading);
    set_write_pos(4, 0);
    write_char(0xCC);
    write_repeated(kDoubleH, 38);
    write_char(0xD1);
    write_repeated(kDoubleH, 38);
    write_char(0xB9);
    for (int r = kFirstListRow; r <= kLastListRow; ++r) {
        put(r, 0, kDoubleV);
        put(r, 39, kSingleV);
        put(r, 78, kDoubleV);
    }
    set_write_pos(22, 0);
    write_char(0xC7);
    write_repeated(kSingleH, 38);
    write_char(0xC1);
    write_repeated(kSingleH, 38);
    write_char(0xB6);
    put(23, 0, kDoubleV);
    put(23, 78, kDoubleV);
    set_write_pos(23, 6);
    write_text(kKeyBar);
    set_write_pos(24, 0);
    write_char(0xC8);
    write_repeated(kDoubleH, 5);
    write_text("[F1]");
    for (int f = 2; f <= 10; ++f) {
        write_repeated(kDoubleH, 3);
        write_text("[F" + std::to_string(f) + "]");
    }
    write_repeated(kDoubleH, 4);
    write_char(0xBC);
}

std::string settle_current_directory(const std::string& dir) {
    std::string now = platform::current_directory();
    if (!now.empty() || dir.empty()) return now;  // still there, or unknown before too
    std::string d = dir;
    for (;;) {
        if (platform::change_directory(d)) {
            now = platform::current_directory();
            if (!now.empty()) return now;
        }
        // The directory is absolute (as the system named it): its parents end at the root.
        if (d == "/" || d == ".") return platform::current_directory();
        d = platform::files::directory_of(d);
    }
}

void build_path_string() {
    PanelState& p = g_panel;
    p.dir = platform::current_directory();
    if (p.dir.empty() && !p.known_dir.empty()) {
        p.dir = settle_current_directory(p.known_dir);
        if (!p.dir.empty()) {
            p.notice = messages::kDirectoryGone;
            p.notice_name = p.dir;
        }
    }
    if (!p.dir.empty()) p.known_dir = p.dir;
    p.path = path_in_current(p.filter);
}

std::string path_in_current(const std::string& name) {
    const std::string& dir = g_panel.dir;
    return platform::files::join(dir.empty() ? "/" : dir, name);
}

bool read_directory() {
    PanelState& p = g_panel;
    p.entries.clear();
    // Every entry is listed, however many there are. A filter that takes
    // every name has the details read with the names, in one pass; any other
    // has the names and kinds read first (most cost no stat), filtered and
    // sorted, and then the details of those it takes.
    std::vector<platform::DirEntry> found;
    const bool every_name = filter_matches(p.filter, "");
    const bool ok = platform::list_directory(".", found, every_name);
    if (!every_name)
        std::erase_if(found, [&](const platform::DirEntry& d) { return !d.is_dir && !filter_matches(p.filter, d.name); });
    sort_listing(found);
    const bool tagged_dir = find_directory(p.dir);
    std::vector<Entry> entries;
    entries.reserve(found.size());
    for (platform::DirEntry& d : found) {
        if (!every_name && !platform::entry_details(".", d)) continue;  // vanished meanwhile
        Entry e = make_entry(d);
        if (tagged_dir && !e.is_dir() && find_name(p.dir, e.name)) e.flags |= kTagFlag;
        entries.push_back(std::move(e));
    }
    p.entries = std::move(entries);
    std::uint64_t free = 0;
    p.free_bytes = platform::free_space(".", free) ? free : 0;
    return ok;
}

void paint_panel() {
    PanelState& p = g_panel;
    set_attr_pair(kPathPair);
    set_write_pos(kPathRow, kPathCol);
    write_repeated(' ', kPathCells);
    set_write_pos(kPathRow, kPathCol);
    write_cells(path_field(p.path, kPathCells));
    set_write_pos(kFreeRow, kFreeCol);
    write_text(number_field(p.free_bytes, kFreeCells));
    clear_message_line();
    for (int s = 0; s < kSlots; ++s) draw_slot(s, false);
}

void re_read() {
    if (platform::current_directory().empty()) build_path_string();  // removed from outside
    g_panel.top = 0;
    g_panel.slot = 0;
    read_directory();
    paint_panel();
    if (!g_panel.entries.empty()) draw_slot(0, true);
}

int shown_count() { return std::min(kSlots, count() - g_panel.top); }

Entry* highlighted() {
    CELLBRG_INVARIANT(g_panel.slot >= 0 && g_panel.slot < kSlots);
    CELLBRG_INVARIANT(g_panel.top >= 0 && g_panel.top % 2 == 0);
    const int i = g_panel.top + g_panel.slot;
    return exists(i) ? &g_panel.entries[static_cast<std::size_t>(i)] : nullptr;
}

void draw_slot(int slot, bool widebar) {
    CELLBRG_INVARIANT(slot >= 0 && slot < kSlots);
    CELLBRG_INVARIANT(g_panel.top >= 0 && g_panel.top % 2 == 0);
    const AttrPair base = widebar ? kBarPair : kEntryPair;
    set_attr_pair(base);
    set_write_pos(slot_row(slot), slot_col(slot));
    const int index = g_panel.top + slot;
    if (!exists(index)) {
        write_repeated(' ', kSlotCells);
    } else {
        const Entry& e = g_panel.entries[static_cast<std::size_t>(index)];
        write_char(e.tagged() ? 0x10 : ' ');
        if (e.is_dir())
            set_attr_pair(static_cast<std::uint8_t>(base.mono | 0x08), static_cast<std::uint8_t>(base.colour | 0x0F));
        write_cells(e.is_parent() ? std::string("<PARENT>    ") : name_field(e.name, kNameCells));
        write_cells(e.info);
        write_char(e.tagged() ? 0x11 : ' ');
    }
    set_attr_pair(kEntryPair);
    set_write_pos(slot_row(slot), slot_col(slot));
}

void draw_all_slots() {
    for (int s = 0; s < kSlots; ++s) draw_slot(s, false);
    if (highlighted()) draw_slot(g_panel.slot, true);
}

int panel_loop() {
    for (;;) {
        place_cursor(kMessageRow, kMessageCol);
        show_command_line();
        const bool notice = !g_panel.notice.empty();
        if (notice) show_message(display_text(g_panel.notice), display_text(g_panel.notice_name));
        const int k = read_key_with_clock();
        if (notice && k != kInputGone) {
            g_panel.notice.clear();
            g_panel.notice_name.clear();
            show_command_line();
        }
        if (k == kInputGone) return k;
        const PanelKey* row = panel_key(k);
        if (!row) return k;
        switch (row->act(shown_count())) {
        case Then::Stay: break;
        case Then::ReturnKey: return k;
        case Then::ReturnNothing: return 0;
        }
    }
}

}  // namespace panel
