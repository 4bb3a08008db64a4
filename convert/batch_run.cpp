/*
 * Converts the named files and the files under named folders in one run, in this process or in
 * workers, and gives the exit status. The names first become a plan of jobs, where clashing
 * outputs are refused before anything is written; each job then yields one JobResult. A result is
 * counted at once through a Deliver function, after the job returns, or when the InstallBatch
 * holding it is committed; from a worker it travels to the parent as bytes. The counts live in
 * g_live, so that the signal handler can print the same summary as a normal end. The reporter must
 * exist before the first job runs.
 */
#include "convert/batch_run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_file.h"
#include "convert/export/export_file.h"
#include "convert/shown_text.h"
#include "platform/directory_tree.h"
#include "platform/end_signals.h"
#include "platform/files.h"
#include "platform/processes.h"

namespace convert {
namespace {

namespace files = platform::files;

// ---- What each target reads and writes ----------------------------------------

enum class Kind : std::uint8_t { Mrl, Lotus };
// Natural is absent here: by the time a job exists, work_for has settled its direction from the
// kind of its input.
enum class Work : std::uint8_t { ToLotus, ToMrl, Xlsx, Csv };

// One row for each target: which kinds it accepts and how its output is named. make_plan tests the
// two flags through reads(), output_for uses the extension.
struct TargetInfo {
    Target target;
    bool reads_mrl;
    bool reads_lotus;
    const char* extension;  // of the output; nullptr: the direction's own
    const char* option;     // as typed after --to
};
// clang-format off
constexpr TargetInfo kTargets[] = {
    {Target::Natural, true,  true,  nullptr, ""},
    {Target::Mrl,     false, true,  ".MRL",  "mrl"},
    {Target::Wks,     true,  false, ".WKS",  "wks"},
    {Target::Xlsx,    true,  true,  ".xlsx", "xlsx"},
    {Target::Csv,     true,  true,  ".csv",  "csv"},
};
// clang-format on
const TargetInfo& info(Target t) {
    for (const TargetInfo& i : kTargets)
        if (i.target == t) return i;
    // A target without a row is treated as Natural, the first row, so that row has to stay first.
    return kTargets[0];
}

// The extensions a folder's files are taken by, in any case.
struct ArchiveExtension {
    const char* text;
    Kind kind;
};
// The texts must be in lower case, because archive_kind folds only the file's own extension before
// it compares.
constexpr ArchiveExtension kArchiveExtensions[] = {{"mrl", Kind::Mrl}, {"wks", Kind::Lotus}, {"wk1", Kind::Lotus}};

// Decides whether a file found under a folder takes part at all. For "WK1" the OR with 0x20 turns
// W and K into w and k and leaves the digit 1 as it is, since that bit is already set there.
// `kind` is written only on a match, so callers may read it only after true.
bool archive_kind(std::string_view name, Kind& kind) {
    const std::string_view ext = files::extension(name);
    for (const ArchiveExtension& a : kArchiveExtensions) {
        if (ext.size() != std::strlen(a.text)) continue;
        bool same = true;
        for (std::size_t i = 0; i < ext.size() && same; ++i)
            same = (ext[i] | 0x20) == a.text[i];  // letters only: any case
        if (same) {
            kind = a.kind;
            return true;
        }
    }
    return false;
}

// Used for files named one by one, where each name must get a kind: whatever direction_of does not
// send from Lotus to MRL counts as MRL. Files found under folders go through the stricter
// archive_kind instead.
Kind kind_by_rule(std::string_view name) {
    return direction_of(name) == Direction::LotusToMrl ? Kind::Lotus : Kind::Mrl;
}

bool reads(const TargetInfo& t, Kind k) { return k == Kind::Mrl ? t.reads_mrl : t.reads_lotus; }

// The target alone decides the work, except for Natural, which leaves the switch and takes the
// direction opposite to the input's kind.
Work work_for(Target t, Kind k) {
    switch (t) {
    case Target::Xlsx: return Work::Xlsx;
    case Target::Csv: return Work::Csv;
    case Target::Mrl: return Work::ToMrl;
    case Target::Wks: return Work::ToLotus;
    case Target::Natural: break;
    }
    return k == Kind::Lotus ? Work::ToMrl : Work::ToLotus;
}

// ---- The plan ------------------------------------------------------------------

struct Job {
    std::string input;
    std::string output;
    Work work = Work::ToLotus;
    // Set when an output folder was given, as the output may then lie in subfolders that do not
    // exist yet. Without one the output goes beside its input.
    bool make_folders = false;
    std::string refusal;  // a line of why it is left alone, decided when planning
};

// The value crosses from worker to parent as one byte, and decode takes Failed as the highest
// valid one: a new status must go before it.
enum class Status : std::uint8_t { Converted, Partial, Skipped, Failed };

// What became of one job. It starts as Failed, so a path that only adds a line and returns reports
// a failure; success and skipping have to be set explicitly.
struct JobResult {
    bool delivered = false;  // already counted and reported (or sent to the parent)
    bool deferred = false;   // waits in an InstallBatch, whose commit delivers it
    Status status = Status::Failed;
    unsigned logs = 0;             // the logs it wrote to (bits as RunCounts::logs)
    std::string log_problem;       // a log that could not be opened, said once per run
    std::vector<std::string> lines;  // for standard error, without "cellbrg: "
};

// `base` is the input's path, or that path moved under the output folder; only the extension
// changes here. With the xlsx target, "out/b.wk1" becomes "out/b.xlsx"; a target without an
// extension leaves the naming to output_name_for.
std::string output_for(const std::string& base, Work work, const TargetInfo& target) {
    if (!target.extension) return output_name_for(base, work == Work::ToMrl ? Direction::LotusToMrl : Direction::MrlToLotus);
    return std::string(files::without_extension(base)) + target.extension;
}

struct Plan {
    std::vector<Job> jobs;
    std::vector<std::string> lines;  // folders that could not be read
    bool folder = false;             // a folder was named
    // Set when a folder was named without a target. No job is planned then, and run_batch returns
    // 2.
    bool usage_error = false;
};

void add_job(Plan& plan, const RunSettings& s, const std::string& input, const std::string& base, Kind kind) {
    Job j;
    j.input = input;
    j.work = work_for(s.target, kind);
    j.output = output_for(base, j.work, info(s.target));
    j.make_folders = !s.output_dir.empty();
    plan.jobs.push_back(std::move(j));
}

// Builds the jobs in three passes: it collects them from files and folders, drops repeated ones,
// then refuses those whose outputs clash. Refused jobs stay in the plan, so they are counted and
// reported like any failure. Nothing is converted here, which lets every clash be found before the
// first output is written.
Plan make_plan(const std::vector<std::string>& names, const RunSettings& s, std::FILE* err) {
    Plan plan;
    const TargetInfo& target = info(s.target);
    // All names are checked before any folder is walked, so each folder given without a target
    // gets its message, not just the first.
    for (const std::string& name : names) {
        if (files::is_directory(name)) {
            plan.folder = true;
            if (s.target == Target::Natural) {
                std::fprintf(err,
                             "cellbrg: %s: is a folder: give --to mrl, wks, xlsx or csv to convert the files under it "
                             "(each kind in its own direction would convert the run's outputs back)\n",
                             shown(name).c_str());
                plan.usage_error = true;
            }
        }
    }
    if (plan.usage_error) return plan;

    for (const std::string& name : names) {
        if (!files::is_directory(name)) {
            // A file argument: its kind by the extension rule; the frame tells
            // what is wrong with a name that is no readable file.
            const Kind kind = kind_by_rule(name);
            // Only the last part of the name is kept under the output folder: "a/x.mrl" and
            // "b/x.mrl" both become "out/x.mrl" here, and the check for shared outputs below
            // refuses the pair.
            const std::string base = s.output_dir.empty() ? name : files::join(s.output_dir, files::base_of(name));
            add_job(plan, s, name, base, kind);
            // This is true only for an MRL file with --to mrl or a Lotus file with --to wks,
            // because the other targets read both kinds; the kind alone therefore picks the right
            // text.
            if (!reads(target, kind))
                plan.jobs.back().refusal = kind == Kind::Mrl
                                               ? "not a Lotus worksheet: --to mrl reads .WKS and .WK1 files"
                                               : "a Lotus worksheet: --to wks reads MRL files";
            continue;
        }
        platform::TreeWalk walk;
        if (!platform::walk_tree(name, walk)) {
            plan.lines.push_back(shown(name) + ": folder not read: " + std::strerror(errno));
            continue;
        }
        // An unreadable subfolder does not stop the files found elsewhere from being converted,
        // but its line makes run_batch return 1.
        for (const auto& [dir, error] : walk.unreadable)
            plan.lines.push_back(shown(dir) + ": folder not read: " + std::strerror(error));
        // Sorting makes the order of the jobs independent of the order in which the walk met the
        // files.
        std::sort(walk.files.begin(), walk.files.end());
        // The length of the folder's name and its slash, cut from each file's path to keep the
        // tree below it. For "data" it is 5, so "data/sub/a.mrl" gives "sub/a.mrl" and lands in
        // "out/sub"; "data/" has the slash already and also gives 5.
        const std::size_t skip = name.size() + (name.back() == '/' ? 0 : 1);
        for (const std::string& file : walk.files) {
            Kind kind;
            // Unlike a file named directly, one found in a folder that the target cannot read is
            // passed over without a message.
            if (!archive_kind(file, kind) || !reads(target, kind)) continue;
            const std::string base = s.output_dir.empty() ? file : files::join(s.output_dir, file.substr(skip));
            add_job(plan, s, file, base, kind);
        }
    }

    // One name given twice is one input. Another name of the same file (a
    // link, a hard link) has an output of its own and is converted to it.
    std::vector<std::string> input_ids;
    {
        std::set<std::string> seen;
        std::vector<Job> unique;
        for (Job& j : plan.jobs) {
            // The key joins the identities of input and output. The same file reached both by name
            // and through its folder is thus converted once, while equal inputs with different
            // outputs both stay.
            std::string id = file_identity(j.input);
            if (!seen.insert(id + "\n" + file_identity(j.output)).second) continue;
            input_ids.push_back(std::move(id));
            unique.push_back(std::move(j));
        }
        plan.jobs = std::move(unique);
    }
    // No output of the run replaces an input of it or another output of it.
    const std::set<std::string> inputs(input_ids.begin(), input_ids.end());
    std::map<std::string, std::vector<std::size_t>> by_output;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        Job& j = plan.jobs[i];
        if (!j.refusal.empty()) continue;
        const std::string id = file_identity(j.output);
        // Refused jobs still count among the inputs. Given a.mrl and a.WKS with --to wks, a.WKS is
        // refused for its kind, and a.mrl is refused too because its output would replace a.WKS.
        if (inputs.count(id)) {
            j.refusal = "not converted: its output " + shown(j.output) + " is an input of this run";
            continue;
        }
        by_output[id].push_back(i);
    }
    for (const auto& [id, group] : by_output) {
        if (group.size() < 2) continue;
        // Every member of the group is refused, so no order decides which one wins. With --to csv,
        // x.mrl, x.wk1 and x.wks share x.csv; the line for x.mrl names "x.wk1 and x.wks".
        for (std::size_t i : group) {
            std::string others;
            for (std::size_t k : group) {
                if (k == i) continue;
                if (!others.empty()) others += " and ";
                others += shown(plan.jobs[k].input);
            }
            plan.jobs[i].refusal = "not converted: " + others + " would write the same output " +
                                   shown(plan.jobs[i].output);
        }
    }
    return plan;
}

// ---- One job ---------------------------------------------------------------------

// The input of an export in progress, for the signal handler.
const char* volatile g_export_name = nullptr;

// Outputs that wait to be synced together (in each process of a run).
constexpr std::size_t kBatch = 128;

// Bit 1 is the log for MRL to Lotus, bit 2 the one for Lotus to MRL. summary_text and the mask in
// decode rely on these values.
constexpr unsigned log_bit(Direction d) { return d == Direction::MrlToLotus ? 1u : 2u; }

// Takes a result as soon as it is settled: counts and reports it in this
// process, or sends it to the parent from a worker.
using Deliver = void (*)(const JobResult&);

JobResult frame_result(const Job& j, Direction d, const FileResult& f);

// What settle needs to turn a FileResult into a counted JobResult. It lives on run_job's stack, so
// it serves only results settled during the call; a deferred one reaches run_batch through the
// callback of the batch's commit.
struct Settling {
    const Job* job;
    Direction direction;
    Deliver deliver;
    JobResult result;
};
void settle(void* context, const FileResult& f);

// Runs one job and says by the flags of its result who still has to report it. Refusals, early
// skips, folder errors and exports come back with neither flag set, for the caller to report. A
// frame conversion is delivered through settle during the call, or comes back as deferred when it
// waits in `batch`. `tag` returns from the commit and must be the job's index in the plan.
JobResult run_job(const Job& j, const RunSettings& s, Deliver deliver, InstallBatch* batch = nullptr,
                  std::size_t tag = 0) {
    JobResult r;
    const std::string name = shown(j.input);
    if (!j.refusal.empty()) {
        r.lines.push_back(name + ": " + j.refusal);
        return r;
    }
    // Tested before the folders are made, so a skipped file leaves no new folder behind. The frame
    // gets the same setting and can also answer with kept_existing, which counts as Skipped too.
    if (s.keep_existing && files::entry_exists(j.output)) {
        r.status = Status::Skipped;
        return r;
    }
    if (j.make_folders) {
        const std::string folder = files::directory_of(j.output);
        if (!platform::make_directories(folder)) {
            r.lines.push_back(name + ": Error creating " + shown(folder) + ": " + std::strerror(errno));
            return r;
        }
    }
    if (j.work == Work::Xlsx || j.work == Work::Csv) {
        // Borrows the text of the job's input, which the plan keeps alive. It is cleared right
        // after the export, or an interruption later on would name a file already finished.
        g_export_name = j.input.c_str();
        const exporting::ExportResult e = exporting::export_file(
            j.input, j.output, j.work == Work::Xlsx ? exporting::Sheet::Xlsx : exporting::Sheet::Csv);
        g_export_name = nullptr;
        // Notes are passed on whatever the outcome, so even a converted file can have lines to
        // print.
        for (const std::string& note : e.notes) r.lines.push_back(name + ": " + shown(note));
        if (!e.written) {
            r.lines.push_back(name + ": " + shown(e.reason));
        } else if (e.damaged) {
            r.status = Status::Partial;
            r.lines.push_back(name + ": " + shown(e.reason));
        } else {
            r.status = Status::Converted;
        }
        return r;
    }
    const Direction d = j.work == Work::ToMrl ? Direction::LotusToMrl : Direction::MrlToLotus;
    FrameOptions options;
    options.keep_existing = s.keep_existing;
    Settling settling{&j, d, deliver, {}};
    options.settled = settle;
    options.context = &settling;
    options.batch = batch;
    options.tag = tag;
    if (convert_file_as(j.input, j.output, d, options).deferred) {
        JobResult later;
        later.deferred = true;
        return later;
    }
    return settling.result;
}

// For the commit callbacks, which know only a job's index. Exports return from run_job before a
// batch is handed over, so only the two frame directions arise here.
Direction direction_of_job(const Job& j) {
    return j.work == Work::ToMrl ? Direction::LotusToMrl : Direction::MrlToLotus;
}

// Translates the frame's outcome into a JobResult. A log that failed to open does not change the
// status: it only withholds the log's bit, so that the summary does not point to it on this file's
// account.
JobResult frame_result(const Job& j, Direction d, const FileResult& f) {
    JobResult r;
    const std::string name = shown(j.input);
    if (f.log_failed) {
        r.log_problem = shown(f.log_error);
    } else {
        r.logs = log_bit(d);
    }
    if (f.converted) {
        r.status = f.incomplete ? Status::Partial : Status::Converted;
        if (f.incomplete) r.lines.push_back(name + ": " + f.reason);
    } else if (f.kept_existing) {
        r.status = Status::Skipped;
    } else {
        r.lines.push_back(name + ": " + shown(f.limit_explained.empty() ? f.reason : f.limit_explained));
    }
    return r;
}

void settle(void* context, const FileResult& f) {
    auto* s = static_cast<Settling*>(context);
    s->result = frame_result(*s->job, s->direction, f);
    s->deliver(s->result);
    // Tells the loop in run_batch that this result is already counted; without it the file would
    // be counted twice.
    s->result.delivered = true;
}

// A result as the bytes a worker sends: status, logs, the log problem and
// the lines, each ended by a line feed (no line holds one: names are shown).
std::string encode(const JobResult& r) {
    std::string bytes;
    bytes += static_cast<char>(r.status);
    bytes += static_cast<char>(r.logs);
    bytes += r.log_problem;
    bytes += '\n';
    for (const std::string& line : r.lines) bytes += line + '\n';
    return bytes;
}

bool decode(const std::string& bytes, JobResult& r) {
    // The shortest valid message is status, logs and the line feed that ends an empty log problem:
    // three bytes.
    if (bytes.size() < 3) return false;
    const auto status = static_cast<std::uint8_t>(bytes[0]);
    if (status > static_cast<std::uint8_t>(Status::Failed)) return false;
    r.status = static_cast<Status>(status);
    r.logs = static_cast<std::uint8_t>(bytes[1]) & 3u;
    std::size_t at = 2;
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return false;
    r.log_problem = bytes.substr(at, end - at);
    at = end + 1;
    while (at < bytes.size()) {
        const std::size_t e = bytes.find('\n', at);
        // Text without its closing line feed means a message cut short. Lines read so far stay in
        // `r`, so the caller must start from a fresh result after false.
        if (e == std::string::npos) return false;
        r.lines.push_back(bytes.substr(at, e - at));
        at = e + 1;
    }
    return true;
}

// ---- Reporting ---------------------------------------------------------------------

// The counts as a signal handler reads them.
struct LiveCounts {
    // Atomic because on_end_signal may read them at any moment between two updates. They outlive a
    // run, so run_batch sets them back before it starts.
    std::atomic<long> files{0}, converted{0}, partial{0}, skipped{0}, failed{0};
    std::atomic<unsigned> logs{0};
    std::atomic<bool> summary{false}, progress_shown{false};
};
LiveCounts g_live;

RunCounts snapshot() {
    RunCounts c;
    c.files = g_live.files;
    c.converted = g_live.converted;
    c.partial = g_live.partial;
    c.skipped = g_live.skipped;
    c.failed = g_live.failed;
    c.logs = g_live.logs;
    return c;
}

// Flushes the stream first so that text already buffered in it comes out before these bytes, which
// go straight to the descriptor.
void write_raw(std::FILE* err, const char* text, std::size_t n) {
    std::fflush(err);
    [[maybe_unused]] const bool ignored = files::write_all(::fileno(err), text, n);
}

// A count with a comma between each three digits: 1,234.
std::string grouped(long n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an inserted comma never shifts a place still to come: 1234567
    // becomes 1234,567 and then 1,234,567. A length of three starts at 0 and gets none.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// Counts the results and owns the progress line in this process. Each message first clears that
// line, and the next tick draws it again. In a run with workers only the parent's reporter takes
// results.
class Reporter {
public:
    Reporter(std::FILE* err, bool summary, bool progress) : err_(err), summary_(summary), progress_(progress) {
        g_live.summary = summary;
    }

    void take(const JobResult& r) {
        switch (r.status) {
        case Status::Converted: ++g_live.converted; break;
        case Status::Partial: ++g_live.partial; break;
        case Status::Skipped: ++g_live.skipped; break;
        case Status::Failed: ++g_live.failed; break;
        }
        g_live.logs |= r.logs;
        // The set lets each distinct log problem through once, though every file of the run may
        // bring the same one.
        if (!r.log_problem.empty() && log_problems_.insert(r.log_problem).second) line(r.log_problem);
        for (const std::string& l : r.lines) line(l);
        tick(false);
    }

    // A line for standard error ("cellbrg: " comes first), whole, after the
    // progress line is cleared.
    void line(const std::string& text) {
        clear();
        const std::string whole = "cellbrg: " + text + "\n";
        write_raw(err_, whole.data(), whole.size());
    }

    void tick(bool force) {
        if (!progress_) return;
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most every 100 ms while the line is on screen. After a message has cleared
        // it, shown_ is false and it comes back at once.
        if (!force && shown_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        const long done = g_live.converted + g_live.partial + g_live.skipped + g_live.failed;
        // The return to column one and the erase to the end of the line let a shorter text replace
        // a longer one. Files converted in part count as not converted here, while the summary
        // lists them apart.
        const std::string text = "\rcellbrg: " + grouped(done) + "/" + grouped(g_live.files) + " files, " +
                                 grouped(g_live.failed + g_live.partial) + " not converted\033[K";
        write_raw(err_, text.data(), text.size());
        shown_ = true;
        g_live.progress_shown = true;
    }

    void clear() {
        if (!shown_) return;
        write_raw(err_, "\r\033[K", 4);
        shown_ = false;
        g_live.progress_shown = false;
    }

    void finish(bool interrupted) {
        clear();
        if (!summary_) return;
        RunCounts c = snapshot();
        c.interrupted = interrupted;
        char buffer[512];
        // One byte is held back for the line feed, because summary_text may fill all the space it
        // is given and adds no terminator.
        const std::size_t n = summary_text(c, buffer, sizeof buffer - 1);
        buffer[n] = '\n';
        write_raw(err_, buffer, n + 1);
    }

private:
    std::FILE* err_;
    bool summary_;
    bool progress_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
    std::set<std::string> log_problems_;
};

Reporter* g_reporter = nullptr;

void deliver_here(const JobResult& r) { g_reporter->take(r); }
void deliver_to_parent(const JobResult& r) { platform::send_result_now(encode(r)); }

// ---- Interruption of a run in this process ------------------------------------------

void write_signal_safe(const char* text, std::size_t n) { platform::write_stderr_signal_safe(text, n); }
void write_signal_safe(const char* text) { write_signal_safe(text, std::strlen(text)); }

// Ends an interrupted run in this process: names the file in progress, prints the summary from
// g_live and raises the signal again. It formats in stack buffers only, since allocating or using
// stdio is not allowed in a signal handler.
void on_end_signal(int sig) {
    const int saved = errno;
    const char* name = interrupt_conversion();
    if (!name) name = g_export_name;
    if (g_live.progress_shown) write_signal_safe("\r\033[K");
    if (name) {
        write_signal_safe("cellbrg: ");
        char chunk[256];
        std::size_t n = 0;
        // Sends the name in pieces of up to 256 bytes, so its length needs no limit: a name of 300
        // bytes goes out as 256 and then 44. The check for the end comes before the store, which
        // keeps `n` inside the chunk.
        for (const char* p = name;; ++p) {
            if (*p == '\0' || n == sizeof chunk) {
                write_signal_safe(chunk, n);
                n = 0;
            }
            if (*p == '\0') break;
            chunk[n++] = shown_byte(*p);
        }
        write_signal_safe(": Error: conversion interrupted\n");
    }
    if (g_live.summary) {
        RunCounts c = snapshot();
        c.interrupted = true;
        char buffer[512];
        const std::size_t n = summary_text(c, buffer, sizeof buffer - 1);
        buffer[n] = '\n';
        write_signal_safe(buffer, n + 1);
    }
    // The handler was reset to the default action on entry (SA_RESETHAND) and
    // the signal is not held back (SA_NODEFER): this ends the program by it.
    std::raise(sig);
    errno = saved;
}

void install_end_signals() { platform::install_end_signal_handler(on_end_signal); }

// In a worker: an interruption removes the temporary of the file in progress
// and closes its log entry; the parent reports it.
void on_end_signal_in_worker(int sig) {
    const int saved = errno;
    interrupt_conversion();
    std::raise(sig);
    errno = saved;
}

void install_worker_signals() { platform::install_end_signal_handler(on_end_signal_in_worker); }

// Appends as much of the text as fits and returns the new end. Once the buffer is full, further
// calls change nothing, so summary_text need not check between them.
std::size_t put(char* buffer, std::size_t size, std::size_t at, const char* text) {
    while (*text && at < size) buffer[at++] = *text++;
    return at;
}

std::size_t put_number(char* buffer, std::size_t size, std::size_t at, long n) {
    char digits[24];
    std::size_t k = 0;
    if (n < 0) n = 0;
    // Digits come out lowest first and are copied back in reverse: 305 is stored as 5, 0, 3. The
    // loop runs at least once, so zero still prints as "0".
    do {
        digits[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && k < sizeof digits);
    while (k > 0 && at < size) buffer[at++] = digits[--k];
    return at;
}

}  // namespace

// Also called from the signal handler, so it writes only into the caller's buffer and returns the
// length, without a terminating zero. For 12 files with 9 converted, 1 skipped and 2 failed it
// gives "cellbrg: 12 files: 9 converted, 1 skipped, 2 not converted".
std::size_t summary_text(const RunCounts& c, char* buffer, std::size_t size) {
    std::size_t at = put(buffer, size, 0, "cellbrg: ");
    at = put_number(buffer, size, at, c.files);
    at = put(buffer, size, at, c.files == 1 ? " file: " : " files: ");
    at = put_number(buffer, size, at, c.converted);
    at = put(buffer, size, at, " converted, ");
    at = put_number(buffer, size, at, c.skipped);
    at = put(buffer, size, at, " skipped, ");
    at = put_number(buffer, size, at, c.failed);
    at = put(buffer, size, at, " not converted");
    if (c.partial > 0) {
        at = put(buffer, size, at, ", ");
        at = put_number(buffer, size, at, c.partial);
        at = put(buffer, size, at, " converted in part");
    }
    // Whatever has no result yet: 10 files with 6 converted, 1 partial and 1 failed leave 2.
    // Outputs still waiting in a batch are among them, as they are counted only on commit.
    const long left = c.files - c.converted - c.partial - c.skipped - c.failed;
    if (c.interrupted) {
        at = put(buffer, size, at, ", ");
        at = put_number(buffer, size, at, left);
        at = put(buffer, size, at, " not done: interrupted");
    }
    if (c.logs != 0) {
        at = put(buffer, size, at, " (see ");
        if (c.logs & 1u) at = put(buffer, size, at, log_name(Direction::MrlToLotus));
        if (c.logs == 3u) at = put(buffer, size, at, ", ");
        if (c.logs & 2u) at = put(buffer, size, at, log_name(Direction::LotusToMrl));
        at = put(buffer, size, at, ")");
    }
    return at;
}

// Returns 2 for a usage error, 1 if a folder was unreadable or a file failed or was converted only
// in part, and otherwise 0; skipped files do not count against the run.
int run_batch(const std::vector<std::string>& names, const RunSettings& s, std::FILE* err) {
    const Plan plan = make_plan(names, s, err);
    if (plan.usage_error) return 2;

    // A single named file gets no summary, while a folder gets one even if it holds a single file.
    const bool summary = !s.quiet && !s.summary_forced_off && (plan.folder || names.size() > 1);
    const bool progress = summary && platform::is_terminal(err);
    g_live.files = static_cast<long>(plan.jobs.size());
    g_live.converted = g_live.partial = g_live.skipped = g_live.failed = 0;
    g_live.logs = 0;
    Reporter report(err, summary, progress);
    g_reporter = &report;
    int status = 0;
    for (const std::string& l : plan.lines) {
        report.line(l);
        status = 1;
    }

    int jobs = s.jobs > 0 ? s.jobs : (plan.folder ? platform::online_cpus() : 1);
    // No more workers than jobs: 3 files on 8 processors use 3. An empty plan gives 0 and takes
    // the branch below, where the loop has nothing to do.
    if (static_cast<std::size_t>(jobs) > plan.jobs.size()) jobs = static_cast<int>(plan.jobs.size());

    // Each output is synced before it is put in place; the folders it goes
    // into are synced once each at the end, not after every file.
    files::defer_directory_syncs(true);
    if (jobs <= 1) {
        if (s.handle_signals) install_end_signals();
        report.tick(true);
        InstallBatch batch(kBatch);
        auto commit = [&] {
            batch.commit([&](std::size_t i, const FileResult& f) {
                report.take(frame_result(plan.jobs[i], direction_of_job(plan.jobs[i]), f));
            });
        };
        for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
            // A lone job gets no batch, as there is nothing to sync it together with.
            const JobResult r = run_job(plan.jobs[i], s, deliver_here, plan.jobs.size() > 1 ? &batch : nullptr, i);
            if (!r.delivered && !r.deferred) report.take(r);
            if (batch.full()) commit();
        }
        // The last batch is seldom full; without this commit its files would be neither put in
        // place nor counted.
        commit();
    } else {
        platform::WorkerPool pool;
        pool.worker_start = [&] {
            if (s.handle_signals) install_worker_signals();
        };
        InstallBatch batch(kBatch);
        auto commit = [&] {
            batch.commit([&](std::size_t i, const FileResult& f) {
                platform::send_result_for(i, encode(frame_result(plan.jobs[i], direction_of_job(plan.jobs[i]), f)));
            });
        };
        pool.worker_end = [&] {
            // The commit has to come first: it puts the waiting outputs in place, and the folders
            // are synced after that.
            commit();
            files::sync_deferred_directories();
        };
        pool.work = [&](std::size_t i) {
            const JobResult r = run_job(plan.jobs[i], s, deliver_to_parent, &batch, i);
            // Announced before the commit below, which may send the result of this very job.
            if (r.deferred) platform::result_comes_later();
            if (batch.full()) commit();
            return encode(r);
        };
        pool.done = [&](std::size_t i, const std::string& bytes) {
            JobResult r;
            if (!decode(bytes, r)) {
                // Drops whatever decode had filled in before it failed; the fresh result counts as
                // Failed.
                r = JobResult{};
                r.lines.push_back(shown(plan.jobs[i].input) + ": Error: conversion ended abnormally");
            }
            report.take(r);
        };
        pool.lost = [&](std::size_t i, int signal) {
            if (signal != 0) {
                // In progress when the run was interrupted: not done.
                report.line(shown(plan.jobs[i].input) + ": Error: conversion interrupted");
                return;
            }
            JobResult r;
            r.lines.push_back(shown(plan.jobs[i].input) + ": Error: conversion ended abnormally");
            report.take(r);
        };
        pool.tick = [&] { report.tick(false); };
        report.tick(true);
        const int sig = platform::run_worker_pool(plan.jobs.size(), jobs, pool);
        if (sig > 0) {
            // The jobs the pool lost were in progress when the signal came:
            // each is reported as interrupted, then the summary; then the
            // program ends by the signal.
            report.finish(true);
            std::fflush(err);
            std::raise(sig);
            return 128 + sig;
        }
        if (sig < 0) {
            // No worker could be made: the run goes on in this process.
            if (s.handle_signals) install_end_signals();
            for (const Job& j : plan.jobs) {
                // No batch is passed here, so each result is settled within the call and only the
                // delivered flag needs a look.
                const JobResult r = run_job(j, s, deliver_here);
                if (!r.delivered) report.take(r);
            }
        }
    }
    files::sync_deferred_directories();
    files::defer_directory_syncs(false);
    report.finish(false);
    // The reporter is a local of this function, so the pointer must not outlive it.
    g_reporter = nullptr;
    std::fflush(err);
    const RunCounts c = snapshot();
    if (c.failed > 0 || c.partial > 0) status = 1;
    return status;
}

}  // namespace convert
