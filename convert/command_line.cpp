/*
 * Turns argv into a CommandLine and hands conversions on to run_batch. parse_command_line walks
 * the arguments once, looks each option up in one table through find_option, and checks
 * combinations only after the loop, because options may come in any order. Mistakes leave through
 * usage_error, so the caller gets an ordinary result whose problem field holds the reason.
 * run_conversions and convert_files each fill a RunSettings for run_batch: the first from the
 * parsed fields, the second with a fixed single job and no summary.
 */
#include "convert/command_line.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/batch_run.h"
#include "convert/shown_text.h"
#include "platform/files.h"

namespace convert {
namespace {

enum class Option { Help, Version, Mono, List, To, OutputDir, NoClobber, Jobs, Quiet, EndOfOptions };

// One row of the option table. A short name must be a dash and one character, since find_option
// compares exactly two characters when a value is attached.
struct OptionName {
    const char* short_name;  // nullptr: none
    const char* long_name;
    Option option;
    // Also marks the option as asking for a conversion: parse_command_line records each option
    // with a value in conversion_option, so a new one is refused together with -m or --list.
    bool takes_value;
};
// clang-format off
constexpr OptionName kOptions[] = {
    {"-h", "--help",       Option::Help,      false},
    {nullptr, "--version", Option::Version,   false},
    {"-m", "--mono",       Option::Mono,      false},
    {nullptr, "--list",    Option::List,      false},
    {nullptr, "--to",      Option::To,        true},
    {"-o", "--output-dir", Option::OutputDir, true},
    {"-n", "--no-clobber", Option::NoClobber, false},
    {"-j", "--jobs",       Option::Jobs,      true},
    {"-q", "--quiet",      Option::Quiet,     false},
    {nullptr, "--",        Option::EndOfOptions, false},
};

struct TargetName {
    const char* text;
    Target target;
};
// Target::Natural has no word here, so it stays in force only when --to is not given.
constexpr TargetName kTargetNames[] = {
    {"xlsx", Target::Xlsx}, {"csv", Target::Csv}, {"mrl", Target::Mrl}, {"wks", Target::Wks},
};
// clang-format on

constexpr int kMaxJobs = 1024;

// Finds the option an argument names: "--to", "--to=xlsx", "-j", "-j8".
// `value` receives an attached value, `attached` whether there was one.
const OptionName* find_option(std::string_view arg, std::string_view& value, bool& attached) {
    attached = false;
    for (const OptionName& o : kOptions) {
        // An exact match comes back with attached false even for an option that takes a value; the
        // caller then takes the next argument.
        if (arg == o.long_name || (o.short_name && arg == o.short_name)) return &o;
        if (!o.takes_value) continue;
        const std::string_view lng = o.long_name;
        // The value must hold at least one character: "--jobs=8" has 8 characters against 6 + 1
        // and gives "8", while "--jobs=" matches nothing and ends as an unknown option.
        if (arg.size() > lng.size() + 1 && arg.substr(0, lng.size()) == lng && arg[lng.size()] == '=') {
            value = arg.substr(lng.size() + 1);
            attached = true;
            return &o;
        }
        // Only options with a value get this far, so "-j8" gives "8", but flags cannot be run
        // together: "-nq" is an unknown option.
        if (o.short_name && arg.size() > 2 && arg.substr(0, 2) == o.short_name) {
            value = arg.substr(2);
            attached = true;
            return &o;
        }
    }
    return nullptr;
}

// A first argument of the shell's monochrome form: a "/" first and no other
// "/", naming nothing that exists ("/M", "/mono"). A path such as
// "/data/A.MRL", or a file of that name in "/", is a file to convert.
bool selects_mono_shell(const char* arg) {
    if (arg[0] != '/' || std::strchr(arg + 1, '/') != nullptr) return false;
    // A "/" alone passes the test above, but it exists and so stays a name.
    return !platform::files::exists(arg);
}

// Starts from a fresh CommandLine, so nothing parsed before the mistake reaches the caller.
CommandLine usage_error(std::string problem) {
    CommandLine cl;
    cl.action = Action::UsageError;
    cl.problem = std::move(problem);
    return cl;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine cl;
    if (argc >= 2 && selects_mono_shell(argv[1])) {
        cl.mono = true;
        return cl;  // the shell; further arguments are not looked at
    }
    bool options = true;
    bool list = false;
    std::string conversion_option;  // the first option that asks for a conversion, as typed
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is looked up as an option too and refused as unknown; an empty argument goes
        // on to the names.
        if (options && !arg.empty() && arg[0] == '-') {
            std::string_view value;
            bool attached = false;
            const OptionName* o = find_option(arg, value, attached);
            if (!o) return usage_error("unknown option " + shown(arg));
            // The next argument is taken whatever it looks like: "-o -n" names a folder "-n".
            // Advancing i keeps the loop from reading it again as an option.
            if (o->takes_value && !attached) {
                if (i + 1 >= argc) return usage_error(shown(arg) + " needs a value");
                value = argv[++i];
            }
            // The long name is stored whichever form was typed, so "-j8" is reported as "--jobs".
            if (o->takes_value && conversion_option.empty()) conversion_option = std::string(o->long_name);
            switch (o->option) {
            // Returns at once: arguments after it are not checked, though a mistake before it has
            // already ended the parse.
            case Option::Help: cl.action = Action::Help; return cl;
            case Option::Version: cl.action = Action::Version; return cl;
            case Option::Mono: cl.mono = true; break;
            case Option::List: list = true; break;
            case Option::To: {
                const TargetName* t = nullptr;
                for (const TargetName& n : kTargetNames)
                    if (value == n.text) t = &n;
                if (!t) return usage_error("--to takes xlsx, csv, mrl or wks, not " + shown(value));
                // When --to is repeated, the last one wins.
                cl.target = t->target;
                break;
            }
            case Option::OutputDir:
                // find_option never attaches an empty value, so this catches a separate empty
                // argument. Stored, it would mean "beside each input".
                if (value.empty()) return usage_error("--output-dir needs a folder name");
                cl.output_dir = std::string(value);
                break;
            case Option::Jobs: {
                const std::string text(value);
                char* end = nullptr;
                // strtol sets errno on overflow but never clears it, so a value left by an earlier
                // call would refuse a good number.
                errno = 0;
                const long n = std::strtol(text.c_str(), &end, 10);
                // "8x" leaves end on the x and is refused. "0" fails the lower bound, which keeps
                // 0 free to mean that no --jobs was given.
                if (text.empty() || *end != '\0' || errno != 0 || n < 1 || n > kMaxJobs)
                    return usage_error("--jobs takes a number of files at a time from 1 to " +
                                       std::to_string(kMaxJobs) + ", not " + shown(value));
                cl.jobs = static_cast<int>(n);
                break;
            }
            case Option::NoClobber:
                cl.no_clobber = true;
                // Flags without a value are not recorded before the switch, so those that concern
                // a conversion do it themselves.
                if (conversion_option.empty()) conversion_option = "--no-clobber";
                break;
            case Option::Quiet:
                cl.quiet = true;
                if (conversion_option.empty()) conversion_option = "--quiet";
                break;
            // From here on "-x" and "/M" are both plain names.
            case Option::EndOfOptions: options = false; break;
            }
            continue;
        }
        // A later "/M" is the monochrome switch as DOS users type it, which a
        // conversion has no use for; it names no file.
        if (options && selects_mono_shell(argv[i])) continue;
        cl.files.emplace_back(arg);
    }
    // cl.files can be tested only now, since a name may follow -m.
    if (cl.mono && (list || !cl.files.empty() || !conversion_option.empty()))
        return usage_error("-m starts the file shell, which takes no file and no conversion option");
    if (list && !conversion_option.empty())
        return usage_error("--list writes no file: " + conversion_option + " has no meaning with it");
    // Must come before the Convert case below, because --list has names in cl.files too.
    if (list) {
        cl.action = Action::List;
        return cl;
    }
    // Without this, "-q" alone would start the shell, as the action is still Shell when there are
    // no names.
    if (cl.files.empty() && !conversion_option.empty())
        return usage_error(conversion_option + " needs a FILE or a FOLDER to convert");
    if (!cl.files.empty()) cl.action = Action::Convert;
    return cl;
}

const char* usage_text() {
    return "usage: cellbrg [-m | --mono]\n"
           "       cellbrg [--to xlsx|csv|mrl|wks] [-o DIR] [-n] [-j N] [-q] [--] FILE|FOLDER...\n"
           "       cellbrg --list FILE...\n"
           "       cellbrg -h | --help | --version\n"
           "\n"
           "Without a file the file shell starts; -m, --mono or a first argument such as /M\n"
           "starts it with monochrome attributes.\n"
           "\n"
           "Each FILE is converted in the order given: a name whose extension begins with W\n"
           "(.WKS, .WK1) from Lotus to FILE.MRL, any other name from MRL to FILE.WKS, beside\n"
           "the input. An existing output of that name is replaced, and only by a complete\n"
           "result. Problems are appended to WKS2MRL.ERR or MRL2WKS.ERR in the current\n"
           "directory, one whole entry per file.\n"
           "\n"
           "  --to xlsx|csv    write an xlsx workbook or CSV text (FILE.xlsx, FILE.csv)\n"
           "  --to mrl|wks     only Lotus worksheets to MRL, or only MRL files to .WKS\n"
           "  -o, --output-dir DIR  write the outputs under DIR (folders made as needed)\n"
           "  -n, --no-clobber keep an existing output; the file counts as skipped\n"
           "  -j, --jobs N     convert N files at a time (default: the CPUs for a folder)\n"
           "  -q, --quiet      no progress line and no summary\n"
           "\n"
           "A FOLDER is converted whole: every .MRL, .WKS and .WK1 file under it, in any\n"
           "case, of a kind --to reads (--to is needed with a folder). Two inputs that\n"
           "would write one output, or an output that is an input of the run, are left\n"
           "alone. Options may stand anywhere before --.\n"
           "\n"
           "For each file not converted one line goes to standard error. Exit status: 0 when\n"
           "every file was converted (or kept by -n), 1 when any was not or only in part,\n"
           "2 for a usage error.\n"
           "\n"
           "--list prints what each FILE holds (cells, formulas, names, settings) as text\n"
           "and writes no file and no log.\n";
}

// A fixed job count of 1 keeps the files in turn, and forcing the summary off leaves `err` to the
// lines about files and logs.
int convert_files(const std::vector<std::string>& files, std::FILE* err, bool handle_signals) {
    RunSettings s;
    s.jobs = 1;
    s.handle_signals = handle_signals;
    s.summary_forced_off = true;
    return run_batch(files, s, err);
}

// A jobs value of 0 is passed on as it is, so that run_batch picks the default.
int run_conversions(const CommandLine& cl, std::FILE* err, bool handle_signals) {
    RunSettings s;
    s.target = cl.target;
    s.output_dir = cl.output_dir;
    s.keep_existing = cl.no_clobber;
    s.jobs = cl.jobs;
    s.quiet = cl.quiet;
    s.handle_signals = handle_signals;
    return run_batch(cl.files, s, err);
}

}  // namespace convert
