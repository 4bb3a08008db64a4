// F9, the Convert command: the highlighted file or each tagged file in the
// order of the tag store, as one run of conversions; "Converting " and
// the name on the message line meanwhile; Esc between files stops with the
// rest still tagged; the re-read at the end, and then, until the next key,
// what became of the files ("2 converted, 1 not: see WKS2MRL.ERR"). An
// output or a log that could not be written is said first, in the error
// pause ("Can't access BUDGET.WKS").
#include <string>

#include "commands/commands.h"
#include "convert/convert_file.h"
#include "panel/messages.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "platform/terminal.h"
#include "screen/prompts.h"

namespace commands {
namespace {

// What the files of one F9 came to.
struct Tally {
    int converted = 0;
    int not_converted = 0;
    bool logged[2] = {false, false};  // a file that failed has its entry in that direction's log
    bool unlogged = false;            // a file that failed could not be logged
    // The first output or log that could not be written, for the error pause.
    std::string unwritable;
};

constexpr convert::Direction kDirections[] = {convert::Direction::MrlToLotus, convert::Direction::LotusToMrl};

void show_and_convert(panel::Panel& s, convert::ConversionRun& run, const std::string& name, Tally& tally) {
    screen::clear_message_line(s);
    screen::show_message(s, "Converting ", panel::display_text(name));
    platform::present();  // the conversion may take a while: show it now
    const convert::FileResult r = run.convert(name);
    screen::clear_message_line(s);
    if (tally.unwritable.empty() && r.output_failed)
        tally.unwritable = convert::output_name_for(name, convert::direction_of(name));
    if (tally.unwritable.empty() && r.log_failed) tally.unwritable = convert::log_name(convert::direction_of(name));
    if (r.converted) {
        ++tally.converted;
        return;
    }
    ++tally.not_converted;
    if (r.log_failed) tally.unlogged = true;
    else tally.logged[convert::direction_of(name) == convert::Direction::MrlToLotus ? 0 : 1] = true;
}

}  // namespace

std::string conversion_summary(int converted, int not_converted, bool mrl_log, bool lotus_log, bool unlogged) {
    std::string s = std::to_string(converted) + " converted";
    if (not_converted == 0) return s;
    s += ", " + std::to_string(not_converted) + " not";
    std::string logs;
    const bool used[2] = {mrl_log, lotus_log};
    for (int i = 0; i < 2; ++i) {
        if (!used[i]) continue;
        logs += logs.empty() ? ": see " : " and ";
        logs += convert::log_name(kDirections[i]);
    }
    if (logs.empty() && unlogged) logs = ": the log could not be written";
    return s + logs;
}

void convert_command(panel::Panel& s) {
    Tally tally;
    if (panel::tags_empty(s.tags)) {
        const panel::Entry* e = panel::highlighted(s);
        if (!e) return;  // an empty list and no tags: nothing
        if (e->is_dir()) {
            screen::show_message(s, panel::messages::kCannotConvertDirectory);
            screen::error_pause(s);
            return;
        }
        convert::ConversionRun run({e->name});
        show_and_convert(s, run, e->name, tally);
    } else {
        if (!confirm_tags_elsewhere(s)) return;
        // The files of one F9 are one run: an output never replaces another
        // of its inputs, nor a file it wrote (a tagged BUDGET.MRL and an
        // earlier BUDGET.WKS are both left alone, each with its log line).
        convert::ConversionRun run(panel::tagged_paths(s.tags));
        const bool done = panel::for_each_tagged(s, [&](const panel::TaggedFile& f) {
            show_and_convert(s, run, f.path, tally);
            return true;
        });
        if (!done) return;  // Esc between files: the rest stay tagged
    }
    panel::re_read(s);
    if (tally.converted + tally.not_converted > 0)
        s.panel.notice = conversion_summary(tally.converted, tally.not_converted, tally.logged[0], tally.logged[1],
                                            tally.unlogged);
    // An output or a log that could not be written (a directory the user may
    // not write, a full disk) is said before anything else, in the error
    // pause: the log may hold no word of it.
    if (!tally.unwritable.empty()) {
        screen::show_message(s, panel::messages::kCantAccess, panel::display_text(tally.unwritable));
        screen::error_pause(s);
    }
}

}  // namespace commands
