#pragma once
// Walking a folder tree for the conversion of a whole archive, and making the
// folders of an output tree.
#include <string>
#include <vector>

namespace platform {

struct TreeWalk {
    // Every regular file under the root, as the root's name, "/" and the
    // path below it. Symbolic links to regular files are taken; links to
    // directories are never followed (a loop cannot trap the walk); other
    // kinds (pipes, devices, dangling links) are passed over.
    std::vector<std::string> files;
    // Folders that could not be read: the path and the errno.
    std::vector<std::pair<std::string, int>> unreadable;
};

// Appends what lies under the directory `root` (followed if it is itself a
// link) to `out`, in no particular order. False, with errno set, when `root`
// cannot be read at all.
bool walk_tree(const std::string& root, TreeWalk& out);

// Makes `dir` and every missing folder above it (0777 less the umask). True
// when it is a directory afterwards; false with errno set otherwise.
bool make_directories(const std::string& dir);

}  // namespace platform
