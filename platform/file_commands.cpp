#include "platform/file_commands.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "platform/files.h"

namespace platform::files {
namespace {

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool is_missing(int e) { return e == ENOENT || e == ENOTDIR; }

CopyResult copy_failure(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? CopyResult::disk_full : CopyResult::cannot_access;
}

// The file system does not know RENAME_NOREPLACE (or the kernel renameat2).
bool no_replace_unsupported(int e) { return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP; }

// The file system has no hard links.
bool no_hard_links(int e) { return e == EPERM || e == ENOTSUP || e == EOPNOTSUPP || e == EMLINK; }

// The last resort: look, then rename. Only a file made in the moment between
// the two could still be replaced.
bool checked_rename(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// How much of a copy is handed to the disk at a time; the window before it is
// waited for, so that no more than two windows wait to be written.
constexpr std::uint64_t kWriteBehind = 8 * 1024 * 1024;

// Starts writing out each complete window of the copy and waits for the one
// before it. A failure here is not the copy's: the final sync reports it.
void write_behind(int fd, std::uint64_t copied, std::uint64_t& handed) {
    while (copied - handed >= kWriteBehind) {
        start_writeback(fd, handed, kWriteBehind);
        if (handed >= kWriteBehind) wait_writeback(fd, handed - kWriteBehind, kWriteBehind);
        handed += kWriteBehind;
    }
}

// One block of a copy: bytes copied, 0 at the end of the source, -1 with
// errno set. The kernel copies while it can; where it cannot copy between
// these files (another file system, an old kernel), or reports the end (which
// some file systems do for files whose size they do not know), the buffer
// takes over from the same offsets, so that a real failure is reported by the
// read or write that meets it and the end is the end of what a read gives.
long copy_block(int from, int to, char* buffer, bool& in_kernel) {
    if (in_kernel) {
        const long n = copy_some(from, to, kCopyBlock);
        if (n > 0) return n;
        in_kernel = false;
    }
    const long n = read_some(from, buffer, kCopyBufferSize);
    if (n <= 0) return n;
    return write_all(to, buffer, static_cast<std::size_t>(n)) ? n : -1;
}

// The pause of every block asked for by CELLBRG_TEST_COPY_PAUSE.
long test_pause_ms() {
    static const long ms = [] {
        const char* v = std::getenv("CELLBRG_TEST_COPY_PAUSE");
        return v && *v ? std::strtol(v, nullptr, 10) : 0L;
    }();
    return ms;
}

void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

}  // namespace

// ---- Copying one file ------------------------------------------------------

SourceOpen open_copy_source(const std::string& s, CopySource& src) {
    close_copy_source(src);
    src.fd = open_regular(s, &src.st);
    if (src.fd >= 0) return SourceOpen::opened;
    return is_missing(errno) ? SourceOpen::missing : SourceOpen::cannot_access;
}

void close_copy_source(CopySource& src) {
    if (src.fd >= 0) ::close(src.fd);
    src.fd = -1;
}

Destination look_at_destination(const std::string& d, const CopySource& src, std::string* replaced) {
    if (replaced) replaced->clear();
    // Links are followed as a replacement follows them: a link the rule
    // refuses, or a dangling one, is no file a copy may go to.
    const std::string target = resolve_links(d);
    if (target.empty()) return Destination::not_a_file;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (!is_missing(errno)) return Destination::not_a_file;
        return target == d ? Destination::absent : Destination::not_a_file;
    }
    if (same_inode(st, src.st)) return Destination::same_file;
    if (!S_ISREG(st.st_mode)) return Destination::not_a_file;
    if (replaced && target != d) *replaced = target;
    return ::access(target.c_str(), W_OK) == 0 ? Destination::writable : Destination::protected_file;
}

CopyResult copy_file(CopySource& src, const std::string& d, bool replace, const CopyProgress& progress) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) return CopyResult::out_of_memory;

    Replacement r;
    ReplaceOptions options;
    options.from_source = true;  // a new copy is as private as its source
    options.source_mode = src.st.st_mode;
    if (!begin_replace(d, r, options)) return copy_failure(errno);
    if (r.existed && (!replace || same_inode(r.old, src.st) || !S_ISREG(r.old.st_mode))) {
        abandon_replace(r);
        return CopyResult::cannot_access;
    }
    const auto size = static_cast<std::uint64_t>(src.st.st_size > 0 ? src.st.st_size : 0);
    std::uint64_t copied = 0;
    std::uint64_t handed = 0;  // handed to the disk (write_behind)
    bool in_kernel = true;
    int error = 0;
    for (;;) {
        if (progress && progress(copied, size)) {
            abandon_replace(r);
            return CopyResult::stopped;
        }
        if (const long ms = test_pause_ms(); ms > 0) pause_ms(ms);
        const long n = copy_block(src.fd, r.fd, buffer.get(), in_kernel);
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        copied += static_cast<std::uint64_t>(n);
        write_behind(r.fd, copied, handed);
    }
    if (error == 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, src.st.st_mtim};
        if (::futimens(r.fd, times) != 0) error = errno;
    }
    if (error == 0 && !finish_temporary(r)) error = errno;
    if (error == 0 && !(replace ? install(r) : install_new(r))) error = errno;
    if (error != 0) {
        abandon_replace(r);
        return copy_failure(error);
    }
    return CopyResult::copied;
}

// ---- Renaming ----------------------------------------------------------------

bool rename_without_replacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (!no_replace_unsupported(errno)) return false;

    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
            if (::unlink(from.c_str()) == 0) return true;
            const int e = errno;
            ::unlink(to.c_str());  // the second name goes again; the file keeps its first
            errno = e;
            return false;
        }
        if (!no_hard_links(errno)) return false;
    }
    return checked_rename(from, to);
}

RenameResult rename_entry(const std::string& from, const std::string& to) {
    struct stat a {
    }, b{};
    if (::lstat(from.c_str(), &a) == 0 && ::lstat(to.c_str(), &b) == 0 && same_inode(a, b) &&
        base_of(from) == base_of(to)) {
        struct stat pa {
        }, pb{};
        if (::stat(directory_of(from).c_str(), &pa) == 0 && ::stat(directory_of(to).c_str(), &pb) == 0 &&
            same_inode(pa, pb))
            return RenameResult::same_entry;
    }
    if (rename_without_replacing(from, to)) return RenameResult::renamed;
    switch (errno) {
    case EEXIST:
    case ENOTEMPTY:
    case EACCES:
    case EPERM: return RenameResult::exists;
    case ENOENT:
    case ENOTDIR: return RenameResult::not_found;
    default: return RenameResult::bad_path;
    }
}

// ---- Deleting --------------------------------------------------------------

DeleteResult delete_file(const std::string& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return is_missing(errno) ? DeleteResult::missing : DeleteResult::failed;
    if (S_ISDIR(st.st_mode)) return DeleteResult::failed;
    // A link is judged by itself, that is by its directory, never by the file
    // it names; a file by whether the user may write it.
    const std::string judged = S_ISLNK(st.st_mode) ? directory_of(p) : p;
    if (::access(judged.c_str(), W_OK) != 0) return DeleteResult::protected_file;
    if (::unlink(p.c_str()) == 0) return DeleteResult::deleted;
    return is_missing(errno) ? DeleteResult::missing : DeleteResult::failed;
}

// ---- Directories -----------------------------------------------------------

bool make_directory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool remove_directory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool directory_holds_files(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    const int dfd = ::dirfd(d);
    bool found = false;
    while (!found) {
        const struct dirent* e = ::readdir(d);
        if (!e) break;
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        found = ::fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    ::closedir(d);
    return found;
}

}  // namespace platform::files
