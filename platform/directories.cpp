// Directory services over POSIX.
#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/files.h"

namespace platform {
namespace {

// Closes the stream on each way out of list_directory, even when growing the list throws; closedir
// also closes the descriptor that fdopendir took over.
struct DirCloser {
    DIR* d;
    ~DirCloser() {
        if (d) closedir(d);
    }
};

// "." counts as hidden too, since only ".." is spared.
bool hidden(const char* name) { return name[0] == '.' && std::strcmp(name, "..") != 0; }

}  // namespace

bool list_directory(const std::string& dir, std::vector<DirEntry>& out, bool details) {
    files::Descriptor opened(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (!opened) return false;
    const int fd = opened.get();
    DIR* d = fdopendir(fd);
    if (!d) return false;
    // Released only once fdopendir has succeeded: after a failure no stream owns the descriptor,
    // so it has to stay with `opened`.
    opened.release();  // the directory stream owns it now
    DirCloser closer{d};
    // At the root ".." is the directory itself.
    struct stat self {
    }, parent{};
    // If either stat fails, at_root is false and ".." stays in the listing.
    const bool at_root = fstat(fd, &self) == 0 && fstatat(fd, "..", &parent, 0) == 0 && self.st_dev == parent.st_dev &&
                         self.st_ino == parent.st_ino;
    while (dirent* e = readdir(d)) {
        if (hidden(e->d_name)) continue;
        if (at_root && std::strcmp(e->d_name, "..") == 0) continue;
        DirEntry entry;
        struct stat st {};
        bool have_stat = false;
        // Links (DT_LNK) and file systems that report no type (DT_UNKNOWN) need the stat even
        // without `details`, because d_type cannot tell what the entry leads to.
        if (details || (e->d_type != DT_DIR && e->d_type != DT_REG)) {
            // Links are followed; a dangling link or a vanished entry is left out.
            if (fstatat(fd, e->d_name, &st, 0) != 0) continue;
            if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
            entry.is_dir = S_ISDIR(st.st_mode);
            have_stat = true;
        } else {
            entry.is_dir = e->d_type == DT_DIR;
        }
        entry.name = e->d_name;
        // A stat made only to learn the kind fills in nothing more, so without `details` every
        // entry has mtime_known false, links included.
        if (have_stat && details) {
            entry.size = entry.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
            entry.mtime = st.st_mtime;
            entry.mtime_known = true;
        }
        out.push_back(std::move(entry));
    }
    return true;
}

bool entry_details(const std::string& dir, DirEntry& entry) {
    const std::string path = files::join(dir, entry.name);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    // An entry listed as a file that has since become a directory, or the reverse, is refused
    // before any field of `entry` is changed.
    if (S_ISDIR(st.st_mode) != entry.is_dir || (!entry.is_dir && !S_ISREG(st.st_mode))) return false;
    entry.size = entry.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
    entry.mtime = st.st_mtime;
    entry.mtime_known = true;
    return true;
}

bool free_space(const std::string& path, std::uint64_t& bytes) {
    struct statvfs vfs {};
    if (statvfs(path.c_str(), &vfs) != 0) return false;
    // Both factors are widened before multiplying, so the product is formed in 64 bits: 1000
    // available blocks of 4096 bytes give 4096000.
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

std::string current_directory() {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            buf.resize(std::strlen(buf.c_str()));
            return buf;
        }
        // Only ERANGE, a buffer too small, is worth another try. From 4096 bytes the size doubles
        // up to 1 MiB, which still passes this test, so the last attempt is made with 2 MiB.
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
}

bool change_directory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

bool directory_readable(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    closedir(d);
    return true;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool same_entry(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Inode numbers are unique only within one file system, so the device must match too. If `a`
    // is a link to `b`, lstat gives the link's own inode and the answer is false.
    return lstat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
