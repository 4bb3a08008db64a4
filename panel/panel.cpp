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

// The version in the title bar is the one --version prints.
constexpr std::string_view kBanner = " CELLBRG " CELLBRG_VERSION "  Spreadsheet Bridge ";
static_assert(kBanner.size() == 34, "the banner fills its place in the frame");
constexpr std::string_view kHeading = "Filename         Size  Date   Time    Filename          Size   Date   Time";
constexpr std::string_view kKeyBar = "Help   Path   MkDir  Copy   Kill   Name   Tag   Sheet  Convrt  Exit";

constexpr std::uint8_t kDoubleH = 0xCD, kDoubleV = 0xBA, kSingleH = 0xC4, kSingleV = 0xB3;

// Writes bytes as cells: every byte is a glyph (no carriage-return rule).
void write_cells(screen::Screen& s, std::string_view text) {
    for (char c : text) write_char(s, static_cast<std::uint8_t>(c));
}

void put(screen::Screen& s, int row, int col, std::uint8_t ch) {
    set_write_pos(s, row, col);
    write_char(s, ch);
}

int slot_row(int slot) { return kFirstListRow + slot / 2; }
int slot_col(int slot) { return slot % 2 == 0 ? 1 : 40; }

void move_bar(Panel& s, int to) {
    draw_slot(s, s.panel.slot, false);
    s.panel.slot = to;
    draw_slot(s, to, true);
}

void scroll_list(Panel& s, bool up) {
    const std::uint8_t fill = current_attr(s);
    scroll_window(up, kFirstListRow, 1, kLastListRow, 38, fill);
    scroll_window(up, kFirstListRow, 40, kLastListRow, 77, fill);
}

int count(const Panel& s) { return static_cast<int>(s.panel.entries.size()); }
bool exists(const Panel& s, int index) { return index >= 0 && index < count(s); }

void key_up(Panel& s) {
    PanelState& p = s.panel;
    if (p.slot >= 2) {
        move_bar(s, p.slot - 2);
    } else if (p.top > 0) {
        scroll_list(s, false);
        p.top -= 2;
        draw_slot(s, p.slot + 2, false);  // the old entry, one row down now
        draw_slot(s, p.slot ^ 1, false);
        draw_slot(s, p.slot, true);
    }
}

void key_down(Panel& s) {
    PanelState& p = s.panel;
    if (p.slot <= 31) {
        if (exists(s, p.top + p.slot + 2)) move_bar(s, p.slot + 2);
        return;
    }
    if (!exists(s, p.top + p.slot - p.slot % 2 + 2)) return;
    scroll_list(s, true);
    p.top += 2;
    draw_slot(s, p.slot - 2, false);  // the old entry, one row up now
    if (!exists(s, p.top + p.slot)) {
        draw_slot(s, 32, false);
        draw_slot(s, 33, false);
        p.slot = 31;
        draw_slot(s, 31, true);
    } else {
        draw_slot(s, p.slot ^ 1, false);
        draw_slot(s, p.slot, true);
    }
}

void key_pgup(Panel& s) {
    PanelState& p = s.panel;
    if (p.slot >= 2) {
        move_bar(s, p.slot % 2);
    } else if (p.top > 0) {
        p.top = std::max(0, p.top - kSlots);
        draw_all_slots(s);
    }
}

void key_pgdn(Panel& s) {
    PanelState& p = s.panel;
    if (p.slot < 32) {
        if (!exists(s, p.top + p.slot + 2)) return;
        int to = std::min(count(s) - p.top - 1, 33);
        if (to % 2 != p.slot % 2) --to;
        move_bar(s, to);
        return;
    }
    if (count(s) - p.top <= kSlots) return;
    p.top += std::min(count(s) - p.top - kSlots, kSlots);
    if (p.top % 2 != 0) ++p.top;
    if (!exists(s, p.top + p.slot)) p.slot -= 2;
    draw_all_slots(s);
}

// Enter on a directory. False when the change was refused with the error
// pause (the operation is then abandoned).
bool enter_directory(Panel& s, const Entry& e) {
    const std::string before = s.panel.dir;
    const std::string name = e.name;
    // One that cannot be entered and one that cannot be listed are refused alike.
    const bool entered = platform::change_directory(name);
    if (!entered || !platform::directory_readable(".")) {
        if (entered) platform::change_directory(before);
        build_path_string(s);
        show_message(s, messages::kBadPathName);
        error_pause(s);
        return false;
    }
    build_path_string(s);
    re_read(s);
    return true;
}

// The keys the panel loop keeps for itself, one row each: the moves of the
// widebar (none while the list is empty) and Enter on a directory. Every
// other key, and Enter on a file, goes back to the main loop.
enum class Then { Stay, ReturnKey, ReturnNothing };

struct PanelKey {
    int key;
    Then (*act)(Panel& s, int shown);  // `shown`: the number of entries on the screen
};

Then bar_left(Panel& s, int n) {
    if (n > 0) move_bar(s, s.panel.slot == 0 ? n - 1 : s.panel.slot - 1);
    return Then::Stay;
}

Then bar_right(Panel& s, int n) {
    if (n > 0) move_bar(s, (s.panel.slot + 1) % n);
    return Then::Stay;
}

// One of the moves above, which need a list to move in.
template <void (*Move)(Panel&)>
Then bar_move(Panel& s, int n) {
    if (n > 0) Move(s);
    return Then::Stay;
}

// A directory is entered (a refusal has abandoned: nothing is returned); a
// file goes to the main loop.
Then enter_key(Panel& s, int) {
    const Entry* e = highlighted(s);
    if (!e || !e->is_dir()) return Then::ReturnKey;
    return enter_directory(s, *e) ? Then::Stay : Then::ReturnNothing;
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

void show_command_line(Panel& s) {
    PanelState& p = s.panel;
    clear_message_line(s);
    const Entry* e = highlighted(s);
    if (!e || e->is_dir() || !p.default_line) {
        p.command_line.clear();
        return;
    }
    p.command_line = p.default_line(s, *e);
    std::string shown = display_text(p.command_line);
    // A line longer than its window ends in the marker, as a cut name does:
    // what Enter runs never looks shorter than it is.
    if (static_cast<int>(shown.size()) > kMessageWidth - 1) {
        shown.resize(kMessageWidth - 2);
        shown += static_cast<char>(kGoesOnMarker);
    }
    write_cells(s, shown);
    show_cursor(s);
}

// A rule across the frame: its left end, the line of each column, the
// crossing of the column divider and its right end.
struct Rule {
    std::uint8_t left, line, middle, right;
};

void rule(screen::Screen& s, int row, const Rule& r) {
    set_write_pos(s, row, 0);
    write_char(s, r.left);
    write_repeated(s, r.line, 38);
    write_char(s, r.middle);
    write_repeated(s, r.line, 38);
    write_char(s, r.right);
}

}  // namespace

void paint_frame(screen::Screen& s) {
    clear_screen(s);
    set_attr_pair(s, kFramePair);
    set_write_pos(s, 0, 0);
    write_char(s, 0xC9);
    write_repeated(s, kDoubleH, 23);
    write_text(s, kBanner);
    write_repeated(s, kDoubleH, 20);
    write_char(s, 0xBB);
    for (int r = 1; r <= 3; ++r) {
        put(s, r, 0, kDoubleV);
        put(s, r, 78, kDoubleV);
    }
    set_write_pos(s, 1, 29);
    write_text(s, "Dir ");
    set_write_pos(s, 2, 56);
    write_text(s, "Bytes Free:  ");
    set_write_pos(s, 3, 2);
    write_text(s, kHeading);
    rule(s, 4, {0xCC, kDoubleH, 0xD1, 0xB9});
    for (int r = kFirstListRow; r <= kLastListRow; ++r) {
        put(s, r, 0, kDoubleV);
        put(s, r, 39, kSingleV);
        put(s, r, 78, kDoubleV);
    }
    rule(s, 22, {0xC7, kSingleH, 0xC1, 0xB6});
    put(s, 23, 0, kDoubleV);
    put(s, 23, 78, kDoubleV);
    set_write_pos(s, 23, 6);
    write_text(s, kKeyBar);
    set_write_pos(s, 24, 0);
    write_char(s, 0xC8);
    write_repeated(s, kDoubleH, 5);
    write_text(s, "[F1]");
    for (int f = 2; f <= 10; ++f) {
        write_repeated(s, kDoubleH, 3);
        write_text(s, "[F" + std::to_string(f) + "]");
    }
    write_repeated(s, kDoubleH, 4);
    write_char(s, 0xBC);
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

void build_path_string(Panel& s) {
    PanelState& p = s.panel;
    p.dir = platform::current_directory();
    if (p.dir.empty() && !p.known_dir.empty()) {
        p.dir = settle_current_directory(p.known_dir);
        if (!p.dir.empty()) {
            p.notice = messages::kDirectoryGone;
            p.notice_name = p.dir;
        }
    }
    if (!p.dir.empty()) p.known_dir = p.dir;
    p.path = path_in_current(s, p.filter);
}

std::string path_in_current(const Panel& s, const std::string& name) {
    const std::string& dir = s.panel.dir;
    return platform::files::join(dir.empty() ? "/" : dir, name);
}

bool read_directory(Panel& s) {
    PanelState& p = s.panel;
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
    const bool tagged_dir = find_directory(s.tags, p.dir);
    std::vector<Entry> entries;
    entries.reserve(found.size());
    for (platform::DirEntry& d : found) {
        if (!every_name && !platform::entry_details(".", d)) continue;  // vanished meanwhile
        Entry e = make_entry(d);
        if (tagged_dir && !e.is_dir() && find_name(s.tags, p.dir, e.name)) e.flags |= kTagFlag;
        entries.push_back(std::move(e));
    }
    p.entries = std::move(entries);
    std::uint64_t free = 0;
    p.free_bytes = platform::free_space(".", free) ? free : 0;
    return ok;
}

void paint_panel(Panel& s) {
    PanelState& p = s.panel;
    set_attr_pair(s, kPathPair);
    set_write_pos(s, kPathRow, kPathCol);
    write_repeated(s, ' ', kPathCells);
    set_write_pos(s, kPathRow, kPathCol);
    write_cells(s, path_field(p.path, kPathCells));
    set_write_pos(s, kFreeRow, kFreeCol);
    write_text(s, number_field(p.free_bytes, kFreeCells));
    clear_message_line(s);
    for (int slot = 0; slot < kSlots; ++slot) draw_slot(s, slot, false);
}

void re_read(Panel& s) {
    if (platform::current_directory().empty()) build_path_string(s);  // removed from outside
    s.panel.top = 0;
    s.panel.slot = 0;
    read_directory(s);
    paint_panel(s);
    if (!s.panel.entries.empty()) draw_slot(s, 0, true);
}

int shown_count(const Panel& s) { return std::min(kSlots, count(s) - s.panel.top); }

Entry* highlighted(Panel& s) {
    CELLBRG_INVARIANT(s.panel.slot >= 0 && s.panel.slot < kSlots);
    CELLBRG_INVARIANT(s.panel.top >= 0 && s.panel.top % 2 == 0);
    const int i = s.panel.top + s.panel.slot;
    return exists(s, i) ? &s.panel.entries[static_cast<std::size_t>(i)] : nullptr;
}

void draw_slot(Panel& s, int slot, bool widebar) {
    CELLBRG_INVARIANT(slot >= 0 && slot < kSlots);
    CELLBRG_INVARIANT(s.panel.top >= 0 && s.panel.top % 2 == 0);
    const AttrPair base = widebar ? kBarPair : kEntryPair;
    set_attr_pair(s, base);
    set_write_pos(s, slot_row(slot), slot_col(slot));
    const int index = s.panel.top + slot;
    if (!exists(s, index)) {
        write_repeated(s, ' ', kSlotCells);
    } else {
        const Entry& e = s.panel.entries[static_cast<std::size_t>(index)];
        write_char(s, e.tagged() ? 0x10 : ' ');
        if (e.is_dir())
            set_attr_pair(s, static_cast<std::uint8_t>(base.mono | 0x08),
                          static_cast<std::uint8_t>(base.colour | 0x0F));
        write_cells(s, e.is_parent() ? std::string("<PARENT>    ") : name_field(e.name, kNameCells));
        write_cells(s, e.info);
        write_char(s, e.tagged() ? 0x11 : ' ');
    }
    set_attr_pair(s, kEntryPair);
    set_write_pos(s, slot_row(slot), slot_col(slot));
}

void draw_all_slots(Panel& s) {
    for (int slot = 0; slot < kSlots; ++slot) draw_slot(s, slot, false);
    if (highlighted(s)) draw_slot(s, s.panel.slot, true);
}

int panel_loop(Panel& s) {
    for (;;) {
        place_cursor(s, kMessageRow, kMessageCol);
        show_command_line(s);
        const bool notice = !s.panel.notice.empty();
        if (notice) show_message(s, display_text(s.panel.notice), display_text(s.panel.notice_name));
        const int k = read_key_with_clock(s);
        if (notice && k != kInputGone) {
            s.panel.notice.clear();
            s.panel.notice_name.clear();
            show_command_line(s);
        }
        if (k == kInputGone) return k;
        const PanelKey* row = panel_key(k);
        if (!row) return k;
        switch (row->act(s, shown_count(s))) {
        case Then::Stay: break;
        case Then::ReturnKey: return k;
        case Then::ReturnNothing: return 0;
        }
    }
}

}  // namespace panel
