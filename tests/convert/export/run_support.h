#pragma once
// Running the programs the export tests read back with: cellbrg itself,
// python3 with openpyxl, LibreOffice. A program that is not installed makes
// its tests skip with a line that says so.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace exporttest {

struct Ran {
    int status = -1;
    std::string out;  // standard output (standard error too when asked)
};

inline Ran run(const std::string& command) {
    Ran r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A word for the shell, in single quotes.
inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline const char* cellbrg() { return CELLBRG_BINARY_DIR "/shell/cellbrg"; }

// The independent reader of workbooks: the system's python3 with openpyxl.
constexpr const char* kPython = "/usr/bin/python3";
inline bool have_openpyxl() {
    static const bool have = run(std::string(kPython) + " -c 'import openpyxl' 2>/dev/null").status == 0;
    return have;
}
inline bool have_soffice() {
    static const bool have = run("command -v soffice >/dev/null 2>&1").status == 0;
    return have;
}

}  // namespace exporttest
