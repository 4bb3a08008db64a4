// CELLBRG's entry. File arguments are converted one after the other and the
// exit status tells whether all of them were (see convert/command_line.h);
// without a file argument, or with a first argument that selects the
// monochrome shell ("/M" and the like, -m, --mono), the file shell starts.
// --list FILE... lists what files hold instead.
#include <cstdio>
#include <cstring>

#include "convert/command_line.h"
#include "convert/listing/listing.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // --list FILE...: the listing has its own arguments and exit status.
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) return convert::listing::list_main(argc - 2, argv + 2);
    const convert::CommandLine cl = convert::parse_command_line(argc, argv);
    switch (cl.action) {
    case convert::Action::Help: std::fputs(convert::usage_text(), stdout); return 0;
    case convert::Action::Version: std::puts("cellbrg " CELLBRG_VERSION); return 0;
    case convert::Action::UsageError:
        std::fprintf(stderr, "cellbrg: %s\n", cl.problem.c_str());
        std::fputs(convert::usage_text(), stderr);
        return 2;
    case convert::Action::Convert: return convert::convert_files(cl.files, stderr);
    case convert::Action::Shell: break;
    }
    return shell::run_shell(cl.mono);
}
