// CELLBRG's entry. File and folder arguments are converted and the exit
// status tells whether all of them were (see convert/command_line.h);
// without a file argument, or with a first argument that selects the
// monochrome shell ("/M" and the like, -m, --mono), the file shell starts.
// --list FILE... lists what files hold instead.
#include <cstdio>
#include <vector>

#include "convert/command_line.h"
#include "convert/listing/listing.h"
#include "platform/files.h"
#include "shell/shell.h"

namespace {

// --help and --version: a text that did not reach standard output is an error.
int told(const char* text) {
    if (platform::files::write_standard_output(text)) return 0;
    std::fputs("cellbrg: cannot write to standard output\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const convert::CommandLine cl = convert::parse_command_line(argc, argv);
    switch (cl.action) {
    case convert::Action::Help: return told(convert::usage_text());
    case convert::Action::Version: return told("cellbrg " CELLBRG_VERSION "\n");
    case convert::Action::UsageError:
        std::fprintf(stderr, "cellbrg: %s\n", cl.problem.c_str());
        std::fputs(convert::usage_text(), stderr);
        return 2;
    case convert::Action::List: {
        // The listing takes its names after "--", so none is read as an option.
        static char dashes[] = "--";
        std::vector<char*> names{dashes};
        for (const std::string& f : cl.files) names.push_back(const_cast<char*>(f.c_str()));
        return convert::listing::list_main(static_cast<int>(names.size()), names.data());
    }
    case convert::Action::Convert: return convert::run_conversions(cl, stderr);
    case convert::Action::Shell: break;
    }
    return shell::run_shell(cl.mono);
}
