// keymix: the full-screen editor of keyboard macro files.
#include <string>
#include <vector>

#include "macro_editor/editor.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return keymix::keymix_main(args);
}
