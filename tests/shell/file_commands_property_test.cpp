// Random sequences of F3 to F7 with random answers on a scratch tree. After
// every command: no file the user did not kill or replace has changed or
// vanished, every file holds one of the tree's original contents whole, and
// no temporary is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/headless.h"
#include "screen/keys.h"
#include "screen/writer.h"
#include "support.h"

namespace cellbrg::test {
namespace {

using Files = std::map<std::string, std::string>;  // path under the base: contents

// The state of the tree at one moment. One is taken before and one after each command, and the
// checks compare the two.
struct Snapshot {
    Files files;
    std::set<std::string> dirs;
    int temporaries = 0;  // names of the copy's temporary files
};

Snapshot snapshot(const fs::path& base) {
    Snapshot s;
    for (const auto& e : fs::recursive_directory_iterator(base)) {
        const std::string rel = fs::relative(e.path(), base).string();
        const std::string name = e.path().filename().string();
        // A temporary is recognised by its shape alone: nine characters beginning with ".cb". It
        // is counted before links are skipped, so a link with such a name counts too.
        if (name.size() == 9 && name.rfind(".cb", 0) == 0) ++s.temporaries;
        // is_directory and is_regular_file follow links, so without this a link would be recorded
        // as a second copy of its target.
        if (e.is_symlink()) continue;
        if (e.is_directory()) s.dirs.insert(rel);
        if (e.is_regular_file()) s.files[rel] = read_file(e.path());
    }
    return s;
}

// A multiset, because copying puts the same contents under several paths and a comparison must
// notice when one of the copies is lost.
std::multiset<std::string> contents(const Files& f) {
    std::multiset<std::string> m;
    for (const auto& [p, c] : f) m.insert(c);
    return m;
}

// The shell's screen and panel in the current directory, as start-up makes them.
void start_panel() {
    // The session is shared by the whole program, so screen, keys, panel and tags are all reset;
    // otherwise one seed's run would depend on the one before.
    platform::headless::reset();
    session().writer = screen::ScreenState{};
    session().keys = screen::KeyState{};
    screen::video_init(session());
    session().panel = panel::PanelState{};
    panel::clear_tags(session().tags);
    panel::build_path_string(session());
    panel::paint_frame(session());
    panel::re_read(session());
}

void highlight(int index) {
    panel::PanelState& p = session().panel;
    // An index within the first page keeps top at 0. Beyond it, top is chosen so that the entry
    // lands in one of the last two slots. If kSlots were 20, index 23 would give top = 23 - 1 - 18
    // = 4 and slot 19, and index 22 the same top with slot 18.
    p.top = index < panel::kSlots ? 0 : index - index % 2 - (panel::kSlots - 2);
    p.slot = index - p.top;
    panel::draw_all_slots(session());
}

struct Command {
    // The key also selects which set of checks follows the command, so it has to match what run
    // does.
    const char* key;
    void (*run)(panel::Panel& s);
};
// Copy, the command with the most ways to go wrong, comes most often.
// clang-format off
const Command kCommands[] = {
    {"F3", commands::mkdir_command}, {"F4", commands::copy_command}, {"F4", commands::copy_command},
    {"F4", commands::copy_command},  {"F5", commands::kill_command}, {"F6", commands::name_command},
    {"F6", commands::name_command},  {"F7", commands::tag_command},  {"F7", commands::tag_command},
    {"Shift-F7", commands::invert_tags_command},
};
// clang-format on

const char* const kAnswers[] = {"Y", "N", "A", "Esc", "Enter", "Wait-1", "Esc Esc", "End \"2\" Enter"};
// clang-format off
const char* const kNames[] = {"new.txt", "a.txt",     "b.txt",  "SUB",     "SUB/a.txt", "../up.txt",
                              "EMPTY/z", "café.txt", "NONE/x", "SUB/../a.txt"};
// clang-format on

TEST(FileCommandsProperty, NoFileIsLostThatTheUserDidNotKillOrReplace) {
    const fs::path before_run = fs::current_path();
    // Fixed seeds make a failure repeatable: the same seed gives the same steps and answers.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        ScratchDir d;
        // The panel starts one level below the scratch base, so that "../up.txt" still lands
        // inside the part of the tree the snapshots cover.
        const fs::path top = d / "top";
        const char* names[] = {"a.txt", "b.txt", "café.txt", "R.MRL", "SUB/s.txt", "SUB/a.txt", "SUB/DEEP/d.txt"};
        int id = 0;
        // The running number makes every file's contents unique, as in "#0 a.txt", so contents
        // identify a file wherever it is moved or copied.
        for (const char* n : names) d.make(std::string("top/") + n, "#" + std::to_string(id++) + " " + n);
        d.make("top/EMPTY/");
        const std::multiset<std::string> originals = contents(snapshot(d.path()).files);

        std::mt19937 rng(seed);
        // n must be greater than zero, as it is the divisor. The callers check for an empty list
        // before they pick from it.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        fs::current_path(top);
        start_panel();
        for (int step = 0; step < 60; ++step) {
            const Snapshot b = snapshot(d.path());
            if (pick(8) == 0) {  // somewhere else in the tree
                std::vector<std::string> under_top;
                for (const std::string& dir : b.dirs)
                    if (dir.rfind("top", 0) == 0) under_top.push_back(dir);
                if (!under_top.empty()) {
                    fs::current_path(d / under_top[static_cast<std::size_t>(pick(static_cast<int>(under_top.size())))]);
                    panel::build_path_string(session());
                    panel::re_read(session());
                }
            }
            const int count = static_cast<int>(session().panel.entries.size());
            if (count > 0) highlight(pick(count));
            const panel::Entry* e = panel::highlighted(session());
            const std::string here = session().panel.dir;
            // Written relative to the scratch base and normalised, so that it can be compared
            // directly with the snapshot's paths. It stays empty when nothing is highlighted.
            const std::string chosen = e ? fs::relative(fs::path(here) / e->name, d.path()).lexically_normal().string()
                                         : "";

            // Collected before the command runs, because the check after a kill needs the tags as
            // they were when it began.
            std::set<std::string> tagged;
            for (const auto& [p, c] : b.files) {
                const fs::path full = d / p;
                if (panel::find_name(session().tags, full.parent_path().string(), full.filename().string()))
                    tagged.insert(p);
            }

            const Command& cmd = kCommands[pick(static_cast<int>(std::size(kCommands)))];
            std::string script;
            auto add_name = [&] {
                script += std::string("Ctrl-Home \"") + kNames[pick(static_cast<int>(std::size(kNames)))] + "\" Enter ";
            };
            if (pick(2) == 0) add_name();  // most commands begin with a prompt for a name
            // Between zero and six further answers, about a quarter of them names. They need not
            // suit the prompts, so commands also meet unexpected, surplus or missing input.
            for (int n = pick(7); n > 0; --n) {
                if (pick(4) == 0) {
                    add_name();
                } else {
                    script += std::string(kAnswers[pick(static_cast<int>(std::size(kAnswers)))]) + " ";
                }
            }
            // Carries everything needed to replay the step by hand into the message of any
            // assertion that fails below.
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + cmd.key + " on " +
                         chosen + " in " + here + " with: " + script);
            session().keys = screen::KeyState{};
            ASSERT_TRUE(platform::headless::set_script(script));
            cmd.run(session());
            // An abandoned command leaves the session in a state that has to be recovered before
            // the next step can use it. The file checks below apply all the same.
            if (screen::abandoned(session())) {
                screen::recover(session());
                panel::re_read(session());
            }

            const Snapshot a = snapshot(d.path());
            ASSERT_EQ(a.temporaries, 0) << "a temporary was left";
            // A file that was cut short or mixed from two sources matches none of the original
            // contents and fails here.
            for (const auto& [p, c] : a.files) ASSERT_TRUE(originals.count(c)) << p << " holds " << c;
            const std::string key = cmd.key;
            if (key == "F4") {
                const std::multiset<std::string> had = contents(b.files);
                for (const auto& [p, c] : b.files) {
                    ASSERT_TRUE(a.files.count(p)) << p << " vanished";
                    // After a copy a file holds either its old contents or, if it was replaced,
                    // the whole contents of some file that existed just before.
                    ASSERT_TRUE(a.files.at(p) == c || had.count(a.files.at(p))) << p;
                }
                // Stricter than the check against the originals: contents killed in an earlier
                // step must not come back.
                for (const auto& [p, c] : a.files) ASSERT_TRUE(had.count(c)) << p;
            } else if (key == "F5") {
                for (const auto& [p, c] : a.files) {
                    // A kill may only remove: no new path may appear, and what remains must be
                    // unchanged.
                    ASSERT_TRUE(b.files.count(p)) << p << " appeared";
                    ASSERT_EQ(c, b.files.at(p)) << p;
                }
                for (const auto& [p, c] : b.files) {
                    if (!a.files.count(p)) {
                        // Only tagged files and the highlighted one may disappear.
                        ASSERT_TRUE(tagged.count(p) || p == chosen) << p << " was killed unasked";
                    }
                }
            } else if (key == "F6") {
                // Paths may differ, but comparing multisets shows any file that was lost, replaced
                // or doubled.
                ASSERT_EQ(contents(a.files), contents(b.files)) << "a rename only moves";
            } else {
                // F3 and both tag commands leave files alone. Directories are not compared, since
                // F3 may have made one.
                ASSERT_EQ(a.files, b.files);
            }
        }
        // The process must leave the scratch tree before d goes out of scope at the end of this
        // round.
        fs::current_path(before_run);
    }
}

}  // namespace
}  // namespace cellbrg::test
