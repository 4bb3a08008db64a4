/*
 * Collects the files under a folder and creates missing chains of folders. walk_tree reads the
 * root first, then pops folders off a stack onto which read_folder pushes the subfolders it finds,
 * until the stack is empty. Failures travel in errno, which walk_tree stores beside the path of a
 * folder it could not read; only a failure at the root ends the walk.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/directory_tree.h"
#include "platform/files.h"

namespace platform {
namespace {

// Reads the names of one folder, opened without following a link; the
// subfolders go to `dirs`, the files to `out`.
bool read_folder(const std::string& dir, bool follow, TreeWalk& out, std::vector<std::string>& dirs) {
    // Below the root, O_NOFOLLOW makes the open fail if a folder was swapped for a link after it
    // was listed.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return false;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int e = errno;
        ::close(fd);
        // close may change errno, and the caller needs the reason fdopendir failed.
        errno = e;
        return false;
    }
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (S_ISDIR(st.st_mode)) {
            dirs.push_back(files::join(dir, name));
        } else if (S_ISREG(st.st_mode)) {
            out.files.push_back(files::join(dir, name));
        } else if (S_ISLNK(st.st_mode) && ::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            // S_ISLNK was tested on the link's own data before the second fstatat overwrote `st`
            // with the target's.
            out.files.push_back(files::join(dir, name));
        }
        errno = 0;
    }
    const int read_errno = errno;
    ::closedir(d);
    errno = read_errno;
    return read_errno == 0;
}

}  // namespace

bool walk_tree(const std::string& root, TreeWalk& out) {
    std::vector<std::string> pending;
    if (!read_folder(root, true, out, pending)) return false;
    // Depth first with an explicit stack: a deep tree costs no stack frames
    // and holds one folder open at a time.
    while (!pending.empty()) {
        // Taken off the stack before the call, because read_folder pushes onto `pending` and could
        // invalidate a reference to its last element.
        const std::string dir = std::move(pending.back());
        pending.pop_back();
        if (!read_folder(dir, false, out, pending)) out.unreadable.emplace_back(dir, errno);
    }
    return true;
}

bool make_directories(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    // The search starts before the last character, so a trailing slash is not taken for the
    // separator: "out/a/b/" gives "out/a", then "out", which has no slash and ends the recursion.
    const std::size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0) {
        if (!make_directories(dir.substr(0, slash))) return false;
    }
    if (::mkdir(dir.c_str(), 0777) == 0) return true;
    // Another process may have made the folder since the stat above; that counts as success.
    if (errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (errno == EEXIST) errno = ENOTDIR;
    return false;
}

}  // namespace platform
