// CELLBRG.DEF is the user's text: the reader must take any bytes into a table
// within its limits, and the builder must make a command line within the
// command line's length for any name. Input: the file's bytes, then two NUL
// bytes, then names separated by "/".
#include "shell/default_commands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check_name(const shell::DefaultCommandTable& table, std::string_view name) {
    for (const bool runnable : {false, true}) {
        const std::string line = shell::build_default_command_line(table, name, runnable);
        if (line.size() > static_cast<std::size_t>(shell::kCommandLineMax)) std::abort();
        if (line.find('\0') != std::string::npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t sep = input.find(std::string_view("\0\0", 2));
    const std::string_view def = input.substr(0, sep);
    std::string_view names = sep == std::string_view::npos ? std::string_view() : input.substr(sep + 2);

    shell::DefaultCommandTable table;
    shell::parse_default_commands(def, table);
    if (table.entries.size() > static_cast<std::size_t>(shell::kMaxDefaultCommands)) std::abort();
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const auto& e = table.entries[i];
        if (e.text.empty() || e.text.size() > static_cast<std::size_t>(shell::kCommandLineMax)) std::abort();
        if (std::any_of(e.key.begin(), e.key.end(), [](char c) { return c >= 'a' && c <= 'z'; })) std::abort();
        if (i > 0 && table.entries[i - 1].key > e.key) std::abort();
    }

    for (std::string_view fixed : {"SAMPLE.MRL", "PROG.EXE", "noext", "a b'c\".$x", ".hidden", "dot."})
        check_name(table, fixed);
    while (!names.empty()) {
        const std::size_t slash = names.find('/');
        std::string_view name = names.substr(0, slash);
        if (!name.empty() && name.find('\0') == std::string_view::npos) check_name(table, name);
        names = slash == std::string_view::npos ? std::string_view() : names.substr(slash + 1);
    }
    return 0;
}
