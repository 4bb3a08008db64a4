#pragma once
// Converting one named file: the choice of direction by the name's extension
// and the conversion frame both directions share (the error log entry, the
// output name, opening the input, creating the output).
//
// - The input must be a regular file (links followed); it is opened without
//   blocking, so a named pipe or a device is refused at once ("Cannot open ").
// - The output is written to a new temporary file of a short fixed-length
//   name in the output's real directory (a link given as the output name is
//   followed and stays a link) and renamed over the output only when the
//   conversion has run to its end and every byte is on disk. So an existing
//   output is replaced only by a complete result: a rejected input, a read or
//   write error, missing memory, a fatal exit or an interruption leave it as
//   it was.
// - A failed read is never taken for the end of the input: the entry then
//   ends with "Error reading " and the input name.
// - The log entry is built in memory and appended to its log in one write;
//   the log is opened with O_APPEND, never through a symbolic link, and only
//   when it is a regular file. A log that cannot be opened does not stop the
//   conversion; the result says so.
// - convert_one_file writes nothing to the terminal; the command line reports
//   from its result.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include "convert/conversion_log.h"
#include "convert/outcome.h"
#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "platform/files.h"

namespace convert {

enum class Direction { MrlToLotus, LotusToMrl };

// The extension is what follows the last "." of the name's last component
// ("/" separates components; a leading dot starts no extension). W or w as
// its first character means Lotus to MRL; everything else is read as MRL.
Direction direction_of(std::string_view name);

// The name without its extension and the dot before it, followed by ".WKS"
// (MRL to Lotus) or ".MRL" (Lotus to MRL). Directories stay.
std::string output_name_for(std::string_view name, Direction direction);

// "MRL2WKS.ERR" or "WKS2MRL.ERR", in the current directory.
const char* log_name(Direction direction);

// Runs a direction's own work on open streams: what the frame does between
// opening the files and putting the output in place.
Outcome convert_streams(Direction direction, formats::ByteSource& in, formats::ByteSink& out, ConversionLog& log);

// What became of one file.
struct FileResult {
    // The output was written whole and put in place (messages about single
    // cells do not count against it).
    bool converted = false;
    // When not converted: the log's last line, the reason ("Cannot open X",
    // "Error reading X", "Not a valid Lotus file", "Overflow in ...").
    std::string reason;
    // The log could not be opened (the conversion ran all the same): its name
    // and the system's reason.
    bool log_failed = false;
    std::string log_error;
    // Converted, but the input ended before its end: what could be read was
    // written, and `reason` says so in words.
    bool incomplete = false;
    // The output could not be made or written whole ("Error creating X",
    // "Error writing X"): any existing output stays as it was.
    bool output_failed = false;
    // With FrameOptions::keep_existing: the output existed and was kept.
    bool kept_existing = false;
    // When a fixed limit of the output format ended the conversion: the
    // reason in words, with the limit and what the input needs.
    std::string limit_explained;
    // Left alone by a ConversionRun: its output belongs to the run.
    bool left_alone = false;
    // The output waits in an InstallBatch, whose commit gives the result.
    bool deferred = false;
};

// Outputs of a run of many files that are written whole but wait to be put
// in place together: one sync of their file system makes them all durable
// (instead of one sync each), then each is renamed into place and its log
// entry written. An interruption removes the waiting temporaries (their
// files are then not done, and have no log entry).
class InstallBatch {
public:
    explicit InstallBatch(std::size_t capacity) : capacity_(capacity) {}
    ~InstallBatch();  // abandons what still waits
    InstallBatch(const InstallBatch&) = delete;
    InstallBatch& operator=(const InstallBatch&) = delete;

    bool full() const { return waiting_.size() >= capacity_; }
    bool empty() const { return waiting_.empty(); }

    // Syncs, puts each waiting output in place, writes each entry, and calls
    // `settled` with the tag each was converted with and its final result
    // (while SIGINT, SIGTERM and SIGHUP are held back).
    void commit(const std::function<void(std::size_t tag, const FileResult& result)>& settled);

    struct Waiting {
        platform::files::Replacement replacement;
        std::string output;
        bool keep_existing = false;
        std::size_t tag = 0;
        std::string name;
        Direction direction = Direction::MrlToLotus;
        std::string entry;  // the log entry so far
        std::size_t head = 0;
        bool error_flag = false;
        bool incomplete = false;
        // Not put in place (it failed): only its entry and result wait.
        bool settled_already = false;
        FileResult result;
    };
    std::vector<Waiting> waiting_;

private:
    std::size_t capacity_;
};

struct FrameOptions {
    // An output that exists when the result is ready is kept, never replaced.
    bool keep_existing = false;
    // Called with the result once the output is in place (or given up) and
    // the entry written, while SIGINT, SIGTERM and SIGHUP are still held
    // back: what it records of the result cannot be cut off by them.
    void (*settled)(void* context, const FileResult& result) = nullptr;
    void* context = nullptr;
    // When not empty: the file is not converted (nor opened); its entry says
    // "Not converted: its output ", the output's name and this.
    std::string_view left_alone;
    // When given, the result waits in the batch (the result then says
    // `deferred`): a finished output to be put in place, or the entry and
    // result of a file that was not converted; `settled` is not called, the
    // batch's commit settles it, in the order the files were converted.
    InstallBatch* batch = nullptr;
    std::size_t tag = 0;  // for the batch's commit
};

// Converts one file, appending its entry to the direction's log. Never
// throws and never writes to the terminal: the result tells what happened.
FileResult convert_one_file(const std::string& name);

// The same with the direction and the output name given.
FileResult convert_file_as(const std::string& name, const std::string& output, Direction direction,
                           const FrameOptions& options = {});

// The file a name stands for, as a text that is equal for two names of one
// file: its device and inode when it exists, its normal lexical form
// otherwise.
std::string file_identity(const std::string& path);

// Conversions chosen together (the files of one F9 command): an output never
// replaces a file that is an input of the run or that the run wrote. Such a
// file is left alone: nothing is converted, and its entry in the log says
// "Not converted: its output NAME is an input of this run" (or "was written
// by this run"); the result's reason is that line.
class ConversionRun {
public:
    explicit ConversionRun(const std::vector<std::string>& inputs);
    // As convert_one_file, within the run.
    FileResult convert(const std::string& name);

private:
    std::set<std::string> inputs_;
    std::set<std::string> written_;
};

// For a handler of SIGINT, SIGTERM or SIGHUP that is about to end the
// program; async-signal-safe. When a conversion is in progress: removes its
// temporary output, appends its entry closed by "Error: conversion
// interrupted" to the log, and returns the input name (which stays valid);
// otherwise returns nullptr. At most once per conversion.
const char* interrupt_conversion();

}  // namespace convert
