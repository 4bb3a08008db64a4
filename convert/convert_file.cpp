#include "convert/convert_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "convert/lotus_to_mrl/conversion.h"
#include "convert/lotus_to_mrl/lotus_to_mrl.h"
#include "convert/mrl_to_lotus/mrl_to_lotus.h"
#include "platform/end_signals.h"
#include "platform/files.h"

namespace convert {
namespace {

namespace files = platform::files;

struct DirectionInfo {
    const char* log;
    const char* extension;
};
constexpr DirectionInfo kDirections[] = {
    {"MRL2WKS.ERR", ".WKS"},  // MrlToLotus
    {"WKS2MRL.ERR", ".MRL"},  // LotusToMrl
};
const DirectionInfo& info(Direction d) { return kDirections[static_cast<int>(d)]; }

// The texts the conversion frame writes to a log; a name follows the first four.
namespace text {
constexpr std::string_view kAfterName = ":";  // the entry's first line: the input's name, then this
constexpr std::string_view kCannotOpen = "Cannot open ";
constexpr std::string_view kErrorCreating = "Error creating ";
constexpr std::string_view kErrorReading = "Error reading ";
constexpr std::string_view kErrorWriting = "Error writing ";
constexpr std::string_view kNoErrors = "No errors.";
constexpr std::string_view kInterrupted = "Error: conversion interrupted\r\n";
// A file of a run left alone because its output belongs to the run.
constexpr std::string_view kLeftAlone = "Not converted: its output ";
constexpr std::string_view kIsAnInput = " is an input of this run";
constexpr std::string_view kWasWritten = " was written by this run";
}  // namespace text

// The conversion in progress, as interrupt_conversion sees it. Every field is
// set before `on` and `on` is cleared before any of them changes.
struct Active {
    volatile std::sig_atomic_t on = 0;
    int log_fd = -1;
    EntryBuffer* entry = nullptr;
    const char* name = nullptr;
};
Active g_active;

// SIGINT, SIGTERM and SIGHUP are held back while a temporary is made or put in
// place and while the entry is written, so that an interruption never finds
// half of one of those steps (a temporary made but not yet registered, an
// output in place whose entry says it was interrupted, an entry written
// twice).
using platform::EndSignalsHeld;

// The last line of an entry: what the command line reports for a file that
// was not converted.
std::string last_line(std::string_view text) {
    constexpr std::string_view kEnd = "\r\n";
    while (text.size() >= kEnd.size() && text.substr(text.size() - kEnd.size()) == kEnd)
        text.remove_suffix(kEnd.size());
    const std::size_t end = text.rfind(kEnd);
    return std::string(end == std::string_view::npos ? text : text.substr(end + kEnd.size()));
}

// The reason of a failed file: the last line of its entry after the head
// (names are logged on one line, their control bytes shown as "?").
std::string reason_of(std::string_view body) { return last_line(body); }

// A large output goes to the disk while it is made, a piece at a time, so
// that its sync before it is put in place waits for little more than the
// last piece.
struct EarlyWriteback {
    int fd;
    std::uint64_t started = 0;  // bytes whose writing has been started
};
constexpr std::uint64_t kWritebackPiece = 1 << 20;

void write_back_early(void* context, std::uint64_t handed_over) {
    auto& w = *static_cast<EarlyWriteback*>(context);
    if (handed_over - w.started < kWritebackPiece) return;
    files::start_writeback(w.fd, w.started, handed_over - w.started);
    w.started = handed_over;
}

// Everything of the frame between the entry head and the entry's writing.
// Returns true when the output was put in place. Leaves the end signals held
// (in `held`) once the result is settled, so that the entry is written before
// an interruption can be taken.
bool run_frame(const std::string& name, const std::string& output, Direction direction, const FrameOptions& frame,
               ConversionLog& log, FileResult& result, std::optional<EndSignalsHeld>& held) {
    struct stat input_status {};
    const files::Stream input(files::open_regular_stream(name, &input_status));
    if (!input) {
        held.emplace();
        log.set_error();
        log.write(std::string(text::kCannotOpen) + logged_name(name));
        return false;
    }

    files::Replacement replacement;
    bool begun;
    {
        EndSignalsHeld making;
        // A new output is as private as its input.
        files::ReplaceOptions options;
        options.from_source = true;
        options.source_mode = input_status.st_mode;
        begun = files::begin_replace(output, replacement, options);
    }
    files::Stream out_file(begun ? files::open_replacement_stream(replacement) : nullptr);
    if (!out_file) {
        held.emplace();
        files::abandon_replace(replacement);
        result.output_failed = true;
        log.set_error();
        log.write(std::string(text::kErrorCreating) + logged_name(output));
        return false;
    }

    Outcome outcome;
    bool written;
    formats::ByteSource in(input.get());
    {
        formats::ByteSink out(out_file.get());
        EarlyWriteback early{replacement.fd};
        out.on_written(write_back_early, &early);
        log.stop_after_read_failure(&in);
        outcome = convert_streams(direction, in, out, log);
        log.stop_after_read_failure(nullptr);
        written = out.flush();
    }
    written = out_file.close() && written;

    held.emplace();
    bool converted = false;
    if (in.io_failed()) {
        // Whatever the direction made of a failed read, the output is not whole.
        log.set_error();
        log.write(std::string(text::kErrorReading) + logged_name(name));
    } else if (outcome == Outcome::Completed && written && frame.batch && files::hold_temporary(replacement)) {
        // The output waits in the batch, closed but not yet synced; the
        // batch syncs it with the others and puts it in place.
        if (files::close_temporary(replacement)) {
            result.deferred = true;
            InstallBatch::Waiting w;
            w.replacement = std::move(replacement);
            replacement = files::Replacement{};
            w.output = output;
            w.keep_existing = frame.keep_existing;
            w.tag = frame.tag;
            frame.batch->waiting_.push_back(std::move(w));
            return false;
        }
        log.set_error();
        log.write(std::string(text::kErrorWriting) + logged_name(output));
    } else if (outcome == Outcome::Completed) {
        if (!written || !files::finish_temporary(replacement)) {
            // A full disk or a failing device: the old output stays as it was.
            result.output_failed = true;
            log.set_error();
            log.write(std::string(text::kErrorWriting) + logged_name(output));
        } else if (!(frame.keep_existing ? files::install_new(replacement) : files::install(replacement))) {
            result.kept_existing = frame.keep_existing && errno == EEXIST;
            result.output_failed = !result.kept_existing;
            log.set_error();
            log.write(std::string(text::kErrorCreating) + logged_name(output));
        } else {
            converted = true;
            if (!log.error_flag()) {
                log.write(text::kNoErrors);
                log.line_end();
            }
        }
    }
    files::abandon_replace(replacement);
    return converted;
}

std::string incomplete_reason(Direction direction) {
    return direction == Direction::LotusToMrl ? "file ends before its end record; converted the cells before it"
                                              : "file ends before its end marker; converted the cells before it";
}

// A count with a comma between each three digits: 61,234.
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// How a fixed limit of an MRL file that ended a conversion is told: the
// limit's name in the log, what there is too much of, and the unit.
struct LimitWords {
    std::string_view what;
    const char* subject;  // "its cells need"
    const char* unit;     // "bytes"
};
constexpr LimitWords kLimitWords[] = {
    {"Spreadsheet size", "its cells need", "bytes"},
    {"Range Names Stack", "its range names need", "bytes of name table"},
    {"Formula Stack", "a formula needs", "formula stack"},
};

// A fixed limit that ended a conversion, in words: "too big for an MRL
// file: its cells need 61,234 bytes of the 55,000 it holds; ...".
std::string explain_limit(const ConversionLog::LimitPassed& limit) {
    // The input limit holds for every reading of a worksheet, the export's too.
    if (limit.what == std::string_view(l2m::kInputLimit))
        return "too big: a worksheet is read to at most " + grouped(limit.capacity >> 20) + " MiB";
    const LimitWords* words = nullptr;
    for (const LimitWords& w : kLimitWords)
        if (limit.what == w.what) words = &w;
    if (!words) return "";
    std::string text = std::string("too big for an MRL file: ") + words->subject + " ";
    if (limit.capacity == 0)
        text += std::string("more than the ") + words->unit + " holds";
    else if (limit.need > limit.capacity)
        text += grouped(limit.need) + " " + words->unit + " of the " + grouped(limit.capacity) + " it holds";
    else
        text += std::string("more than the ") + grouped(limit.capacity) + " " + words->unit + " it holds";
    return text + "; --to xlsx or --to csv carry it whole";
}

// The log could not be opened or appended to (errno says why): the result
// says so, and the run tells it.
void log_not_written(FileResult& result, Direction direction) {
    result.log_failed = true;
    const char* why = errno == ELOOP   ? "it is a symbolic link"
                      : errno == ENXIO ? "it is not a regular file"
                                       : std::strerror(errno);
    result.log_error = std::string(log_name(direction)) + ": log not written: " + why;
}

}  // namespace

Direction direction_of(std::string_view name) {
    const std::string_view ext = files::extension(name);
    if (!ext.empty() && (ext[0] == 'W' || ext[0] == 'w')) return Direction::LotusToMrl;
    return Direction::MrlToLotus;
}

std::string output_name_for(std::string_view name, Direction direction) {
    std::string out(files::without_extension(name));
    out += info(direction).extension;
    return out;
}

const char* log_name(Direction direction) { return info(direction).log; }

Outcome convert_streams(Direction direction, formats::ByteSource& in, formats::ByteSink& out, ConversionLog& log) {
    return direction == Direction::LotusToMrl ? convert_lotus_to_mrl(in, out, log) : convert_mrl_to_lotus(in, out, log);
}

FileResult convert_one_file(const std::string& name) {
    const Direction direction = direction_of(name);
    return convert_file_as(name, output_name_for(name, direction), direction);
}

FileResult convert_file_as(const std::string& name, const std::string& output, Direction direction,
                           const FrameOptions& options) {
    FileResult result;
    EntryBuffer entry;
    ConversionLog log(entry);
    const files::Descriptor log_file(files::open_append_regular(log_name(direction)));
    const int log_fd = log_file.get();
    if (log_fd < 0) log_not_written(result, direction);

    log.line_end();
    log.write(logged_name(name));
    log.write(text::kAfterName);
    log.line_end();
    const std::size_t head = entry.text().size();  // the reason is looked for after the name

    {
        EndSignalsHeld starting;
        g_active.log_fd = log_fd;
        g_active.entry = &entry;
        g_active.name = name.c_str();
        g_active.on = 1;
    }

    std::optional<EndSignalsHeld> held;
    if (!options.left_alone.empty()) {
        held.emplace();
        log.set_error();
        log.write(std::string(text::kLeftAlone) + logged_name(output) + std::string(options.left_alone));
        log.line_end();
    } else {
        result.converted = run_frame(name, output, direction, options, log, result, held);
    }
    if (!held) held.emplace();
    if (result.deferred) {
        // Nothing is in progress any more: the output is held by the batch,
        // which writes the entry when it is in place.
        InstallBatch::Waiting& w = options.batch->waiting_.back();
        w.name = name;
        w.direction = direction;
        w.entry = std::string(entry.text());
        w.head = head;
        w.error_flag = log.error_flag();
        w.incomplete = log.input_incomplete();
        w.result = result;
        g_active.on = 0;
        return result;
    }
    if (!result.converted) result.reason = reason_of(entry.text().substr(head));
    if (result.converted && log.input_incomplete()) {
        result.incomplete = true;
        result.reason = incomplete_reason(direction);
    }
    if (!result.converted && log.limit_passed().what) result.limit_explained = explain_limit(log.limit_passed());
    if (options.batch && g_active.on) {
        // A file that is not put in place waits in the batch too, so that
        // the entries keep the order of the files.
        InstallBatch::Waiting w;
        w.settled_already = true;
        w.tag = options.tag;
        w.direction = direction;
        w.entry = std::string(entry.text());
        w.result = result;
        options.batch->waiting_.push_back(std::move(w));
        g_active.on = 0;
        result.deferred = true;
        return result;
    }
    if (g_active.on) {
        g_active.on = 0;
        if (log_fd >= 0) {
            const std::string_view text = entry.text();
            if (!files::append_once(log_fd, text.data(), text.size())) log_not_written(result, direction);
        }
    }
    if (options.settled) options.settled(options.context, result);
    return result;
}

void InstallBatch::commit(const std::function<void(std::size_t tag, const FileResult& result)>& settled) {
    if (waiting_.empty()) return;
    std::vector<std::string> folders;
    for (const Waiting& w : waiting_)
        if (!w.settled_already) folders.push_back(files::directory_of(w.replacement.target));
    const bool synced = files::sync_file_systems(folders);
    // Each log is opened once for the batch.
    files::Descriptor logs[2];
    bool opened[2] = {false, false};
    auto append_entry = [&](Waiting& w) {
        if (w.result.log_failed) return;
        const int d = static_cast<int>(w.direction);
        if (!opened[d]) {
            logs[d] = files::Descriptor(files::open_append_regular(log_name(w.direction)));
            opened[d] = true;
        }
        if (logs[d].get() >= 0 && !files::append_once(logs[d].get(), w.entry.data(), w.entry.size()))
            log_not_written(w.result, w.direction);
    };
    for (Waiting& w : waiting_) {
        EndSignalsHeld held;
        if (w.settled_already) {
            append_entry(w);
            settled(w.tag, w.result);
            continue;
        }
        FileResult r = w.result;
        r.deferred = false;
        std::string memory;
        ConversionLog log(memory);
        if (!synced) {
            log.write(std::string(text::kErrorWriting) + logged_name(w.output));
        } else if (!(w.keep_existing ? files::install_new(w.replacement) : files::install(w.replacement))) {
            r.kept_existing = w.keep_existing && errno == EEXIST;
            log.write(std::string(text::kErrorCreating) + logged_name(w.output));
        } else {
            r.converted = true;
            if (!w.error_flag) {
                log.write(text::kNoErrors);
                log.line_end();
            }
        }
        files::abandon_replace(w.replacement);
        w.entry += memory;
        if (!r.converted) r.reason = reason_of(std::string_view(w.entry).substr(w.head));
        if (r.converted && w.incomplete) {
            r.incomplete = true;
            r.reason = incomplete_reason(w.direction);
        }
        append_entry(w);
        r.log_failed = w.result.log_failed;
        r.log_error = w.result.log_error;
        settled(w.tag, r);
    }
    waiting_.clear();
}

InstallBatch::~InstallBatch() {
    for (Waiting& w : waiting_) files::abandon_replace(w.replacement);
}

// The file a name stands for: its device and inode when it exists, its
// normal lexical form otherwise.
std::string file_identity(const std::string& path) {
    unsigned long long device = 0, inode = 0;
    if (files::file_id(path, device, inode)) return "i" + std::to_string(device) + ":" + std::to_string(inode);
    // A name not there yet: its folder's identity and the name, so that two
    // spellings of one folder give one identity.
    if (files::file_id(files::directory_of(path), device, inode))
        return "d" + std::to_string(device) + ":" + std::to_string(inode) + "/" + std::string(files::base_of(path));
    return "p" + std::filesystem::path(path).lexically_normal().string();
}

ConversionRun::ConversionRun(const std::vector<std::string>& inputs) {
    for (const std::string& name : inputs) inputs_.insert(file_identity(name));
}

FileResult ConversionRun::convert(const std::string& name) {
    const Direction direction = direction_of(name);
    const std::string output = output_name_for(name, direction);
    const std::string id = file_identity(output);
    FrameOptions options;
    if (inputs_.count(id)) options.left_alone = text::kIsAnInput;
    else if (written_.count(id)) options.left_alone = text::kWasWritten;
    FileResult r = convert_file_as(name, output, direction, options);
    r.left_alone = !options.left_alone.empty();
    if (r.converted) written_.insert(file_identity(output));
    return r;
}

const char* interrupt_conversion() {
    files::unlink_pending_temporary();
    if (!g_active.on) return nullptr;
    g_active.on = 0;
    if (g_active.log_fd >= 0 && g_active.entry) {
        const std::string_view text = g_active.entry->close_for_signal(text::kInterrupted);
        if (!text.empty()) files::append_once(g_active.log_fd, text.data(), text.size());
    }
    return g_active.name;
}

}  // namespace convert
