#pragma once
// What the fuzz targets share: a check that ends the run with what failed,
// a word appended to a file image, and a private working directory.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace fuzzsupport {

inline void check(bool ok, const char* what, const std::string& why = {}) {
    if (ok) return;
    std::fprintf(stderr, "%s %s\n", what, why.c_str());
    std::abort();
}

// A 16-bit word, low byte first.
inline void put_word(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

// Makes a fresh directory under /tmp the current one, so that what a target
// saves stays inside it; at exit the named files and the directory go.
inline void enter_private_directory(const char* prefix, std::initializer_list<const char*> files) {
    struct Directory {
        std::string path;
        std::vector<std::string> files;
    };
    static Directory* const made = new Directory;  // never destroyed: the removal at exit needs it
    std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!::mkdtemp(name.data()) || ::chdir(name.c_str()) != 0) std::abort();
    made->path = name;
    made->files.assign(files.begin(), files.end());
    std::atexit([] {
        for (const std::string& f : made->files) std::remove(f.c_str());
        ::rmdir(made->path.c_str());
    });
}

}  // namespace fuzzsupport
