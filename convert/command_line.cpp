#include "convert/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "convert/convert_file.h"

namespace convert {
namespace {

enum class Option { Help, Version, Mono, EndOfOptions };

struct OptionName {
    const char* text;
    Option option;
};
// clang-format off
constexpr OptionName kOptions[] = {
    {"-h", Option::Help},   {"--help", Option::Help},      {"--version", Option::Version},
    {"-m", Option::Mono},   {"--mono", Option::Mono},      {"--", Option::EndOfOptions},
};
// clang-format on

const OptionName* find_option(std::string_view arg) {
    for (const OptionName& o : kOptions)
        if (arg == o.text) return &o;
    return nullptr;
}

// A first argument of the shell's monochrome form: a "/" first and no other
// "/", naming nothing that exists ("/M", "/mono"). A path such as
// "/data/A.MRL", or a file of that name in "/", is a file to convert.
bool selects_mono_shell(const char* arg) {
    if (arg[0] != '/' || std::strchr(arg + 1, '/') != nullptr) return false;
    struct stat st {};
    return ::stat(arg, &st) != 0;
}

void write_signal_safe(const char* text) {
    const std::size_t n = std::strlen(text);
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text, n);
}

// A control character (a line end, Esc, BEL) of a file name goes to standard
// error as "?": a hostile name can neither break the one line given to each
// file nor send a terminal sequence. The log keeps the name's own bytes.
char shown_byte(char c) { return (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c; }

std::string shown(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = shown_byte(c);
    return s;
}

// The same for the signal handler, without allocating.
void write_name_signal_safe(const char* name) {
    char chunk[256];
    std::size_t n = 0;
    for (const char* p = name;; ++p) {
        if (*p == '\0' || n == sizeof chunk) {
            [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, chunk, n);
            n = 0;
        }
        if (*p == '\0') break;
        chunk[n++] = shown_byte(*p);
    }
}

void on_end_signal(int sig) {
    const int saved = errno;
    if (const char* name = interrupt_conversion()) {
        write_signal_safe("cellbrg: ");
        write_name_signal_safe(name);
        write_signal_safe(": Error: conversion interrupted\n");
    }
    // The handler was reset to the default action on entry (SA_RESETHAND) and
    // the signal is not held back (SA_NODEFER): this ends the program by it.
    std::raise(sig);
    errno = saved;
}

void install_end_signals() {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_end_signal;
        sigemptyset(&sa.sa_mask);
        sigaddset(&sa.sa_mask, SIGINT);
        sigaddset(&sa.sa_mask, SIGTERM);
        sigaddset(&sa.sa_mask, SIGHUP);
        sigdelset(&sa.sa_mask, sig);
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &sa, nullptr);
    }
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine cl;
    if (argc >= 2 && selects_mono_shell(argv[1])) {
        cl.mono = true;
        return cl;  // the shell; further arguments are not looked at
    }
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && !arg.empty() && arg[0] == '-') {
            const OptionName* o = find_option(arg);
            if (!o) {
                cl.action = Action::UsageError;
                cl.problem = "unknown option " + shown(arg);
                return cl;
            }
            switch (o->option) {
            case Option::Help: cl.action = Action::Help; return cl;
            case Option::Version: cl.action = Action::Version; return cl;
            case Option::Mono: cl.mono = true; break;

            case Option::EndOfOptions: options = false; break;
            }
            continue;
        }
        // A later "/M" is the monochrome switch as DOS users type it, which a
        // conversion has no use for; it names no file.
        if (options && selects_mono_shell(argv[i])) continue;
        cl.files.emplace_back(arg);
    }
    if (!cl.files.empty()) cl.action = Action::Convert;
    return cl;
}

const char* usage_text() {
    return "usage: cellbrg [-m | --mono]\n"
           "       cellbrg [--] FILE...\n"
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
           "directory, one whole entry per file, so several cellbrg processes (xargs -P,\n"
           "parallel) may convert in one directory at once.\n"
           "\n"
           "For each file not converted one line goes to standard error. Exit status: 0 when\n"
           "every file was converted, 1 when any was not, 2 for a usage error.\n"
           "\n"
           "--list prints what each FILE holds (cells, formulas, names, settings) as text\n"
           "and writes no file and no log.\n";
}

int convert_files(const std::vector<std::string>& files, std::FILE* err, bool handle_signals) {
    if (handle_signals) install_end_signals();
    int status = 0;
    std::set<std::string> logs_reported;
    for (const std::string& name : files) {
        const FileResult r = convert_one_file(name);
        if (r.log_failed && logs_reported.insert(r.log_error).second)
            std::fprintf(err, "cellbrg: %s\n", shown(r.log_error).c_str());
        if (!r.converted) {
            status = 1;
            std::fprintf(err, "cellbrg: %s: %s\n", shown(name).c_str(), shown(r.reason).c_str());
        }
    }
    std::fflush(err);
    return status;
}

}  // namespace convert
