// CELLBRG's entry. A first argument that names a file converts that file and
// ends with exit code 0, whatever the conversion found (its log tells).
// Without an argument, or with a first argument that selects the monochrome
// shell ("/M" and the like: a "/" first, no other "/", no such file; or -m,
// --mono), the file shell starts.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "convert/convert_file.h"
#include "convert/listing/listing.h"
#include "shell/shell.h"

namespace {

void usage() {
    std::puts(
        "usage: cellbrg [FILE | /M | -m | --mono]\n"
        "  cellbrg FILE     convert FILE: .WKS/.WK1 (Lotus) to .MRL, anything else (MRL) to .WKS;\n"
        "                   problems are appended to WKS2MRL.ERR or MRL2WKS.ERR here\n"
        "  cellbrg          start the file shell\n"
        "  cellbrg /M, -m   start the file shell with monochrome attributes\n"
        "  --help, --version");
}

bool selects_mono_shell(const char* arg) {
    if (std::strcmp(arg, "-m") == 0 || std::strcmp(arg, "--mono") == 0) return true;
    if (arg[0] != '/' || std::strchr(arg + 1, '/') != nullptr) return false;
    struct stat st {};
    return stat(arg, &st) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --list FILE...: the listing has its own arguments and exit status.
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) return convert::listing::list_main(argc - 2, argv + 2);
    if (argc < 2) return shell::run_shell(false);
    const char* arg = argv[1];
    if (std::strcmp(arg, "--help") == 0) {
        usage();
        return 0;
    }
    if (std::strcmp(arg, "--version") == 0) {
        std::puts("cellbrg " CELLBRG_VERSION);
        return 0;
    }
    if (selects_mono_shell(arg)) return shell::run_shell(true);
    convert::convert_one_file(arg);
    return 0;
}
