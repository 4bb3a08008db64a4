#pragma once
// A conversion run of the command line: the files named and every file under
// the folders named, planned whole before the first is written, then
// converted one at a time or by several worker processes, with one line on
// standard error for each file that was not converted (or only in part), a
// progress line on a terminal and a summary at the end.
//
// Planning:
// - A folder is walked (platform/directory_tree.h) and every file
//   whose extension is MRL, WKS or WK1 in any case and of a kind the target
//   reads is taken, in sorted path order; other files are passed over without
//   a word. A folder needs an explicit target.
// - The outputs are named first: beside each input, or under the output
//   folder at the input's path below its folder (a file argument: its base
//   name). So outputs of this run are never taken as its inputs.
// - An output that another input of the run would write too, or that is
//   itself an input of the run, is written by none of them: each such input
//   gets a line naming the other, and counts as not converted.
// - With keep_existing an output that exists is kept and the input counted
//   as skipped.
//
// Converting: a run of more than one file writes its outputs in batches
// (convert_file.h, InstallBatch): each batch is made durable by one sync of
// its file system before any of it is renamed into place, and each folder is
// synced once at the end. With more than one job at a time, each worker
// process keeps its own batch; the results come back to this process, which
// alone writes to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "convert/command_line.h"

namespace convert {

struct RunSettings {
    Target target = Target::Natural;
    std::string output_dir;
    bool keep_existing = false;
    int jobs = 0;  // 0: the online CPUs when a folder is named, 1 otherwise
    bool quiet = false;
    bool handle_signals = true;
    // Progress line and summary: from the arguments (a folder, or more than
    // one name), unless quiet.
    bool summary_forced_off = false;
};

// The run; the exit status: 0, 1, or 2 when a folder is named without a
// target (nothing is converted then).
int run_batch(const std::vector<std::string>& names, const RunSettings& settings, std::FILE* err);

// The counts of a run and the text of its summary line (without the line
// end): "N files: A converted, B skipped, C not converted" with ", D converted
// in part" and ", E not done: interrupted" when they are not 0, and
// " (see LOG, LOG)" naming the logs the run wrote to. Writes into `buffer`
// without allocating, so that a signal handler may call it.
struct RunCounts {
    long files = 0;
    long converted = 0;
    long partial = 0;
    long skipped = 0;
    long failed = 0;
    bool interrupted = false;
    unsigned logs = 0;  // bit 0: MRL2WKS.ERR, bit 1: WKS2MRL.ERR
};
std::size_t summary_text(const RunCounts& counts, char* buffer, std::size_t size);

}  // namespace convert
