/*
 * Wraps POSIX file calls so that failures come back as a result with errno, and builds on them a
 * way to replace a file by rename. begin_replace resolves links and makes a temporary beside the
 * target, the caller fills it, finish_temporary or close_temporary closes it, and install or
 * install_new renames it; abandon_replace removes what is left after a failure. The names of live
 * temporaries sit in static arrays that unlink_pending_temporary reads from a signal handler, so
 * the order of writing names and flags matters. One slot serves the replacement in progress:
 * before another begins, the first must be installed, abandoned or moved to the held table. The
 * test seams and the deferred directory list are process-wide state too.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/file_commands.h"

namespace platform::files {
namespace {

// The temporary of the replacement in progress, for signal handlers. The name
// is complete before the flag is set and the flag is cleared before the name
// changes, so a handler never sees half a name.
char g_pending[PATH_MAX + 1];
volatile std::sig_atomic_t g_pending_set = 0;

// A name longer than PATH_MAX is left unregistered, and the replacement goes on without signal
// clean-up. One of exactly PATH_MAX bytes still fits, since the array has one byte more for the
// terminator.
void set_pending(const std::string& name) {
    g_pending_set = 0;
    if (name.size() > PATH_MAX) return;
    std::memcpy(g_pending, name.c_str(), name.size() + 1);
    g_pending_set = 1;
}

void clear_pending() { g_pending_set = 0; }

// Temporaries that are finished but wait to be put in place (hold_temporary),
// for unlink_pending_temporary too.
constexpr int kHeld = 512;
// Static storage, so the handler needs no allocation. With a PATH_MAX of 4096 this is 512 * 4097 =
// 2,097,664 bytes.
char g_held[kHeld][PATH_MAX + 1];
volatile std::sig_atomic_t g_held_set[kHeld] = {};

// The replacement's temporary is no longer one to remove at a signal.
void release(Replacement& r) {
    // A replacement is registered in one place: the held table when held is 0 or more, otherwise
    // the pending slot. Clearing the wrong one would unregister some other temporary.
    if (r.held >= 0) {
        g_held_set[r.held] = 0;
        r.held = -1;
    } else {
        clear_pending();
    }
}

// Short, hidden and of fixed length, so that any valid name can be replaced.
constexpr const char* kTempPattern = ".cbXXXXXX";

// The test seams.
int g_write_fault = 0;
int g_sync_fault = 0;
int g_install_fault = 0;
std::vector<std::string>* g_events = nullptr;

// Does nothing unless a test has set g_events. Callers record before the system call, so an
// operation that then fails still leaves its line.
void record(std::string_view what, std::string_view name, std::string_view other = {}) {
    if (!g_events) return;
    std::string line(what);
    line += ' ';
    line += name;
    if (!other.empty()) {
        line += ' ';
        line += other;
    }
    g_events->push_back(std::move(line));
}

// fsync of a file known by `name`; false with errno set.
bool sync_file(int fd, const std::string& name) {
    record("sync", name);
    if (g_sync_fault != 0) {
        errno = g_sync_fault;
        return false;
    }
    return ::fsync(fd) == 0;
}

// While directory syncs are deferred, the directories to sync.
bool g_defer_directory_syncs = false;
// A set, so that many files installed in one directory cost one sync.
std::set<std::string> g_deferred_directories;

// Best effort: a directory that cannot be opened or synced is not reported, because the rename
// before it has already taken effect.
void sync_directory(const std::string& dir) {
    if (g_defer_directory_syncs) {
        g_deferred_directories.insert(dir);
        return;
    }
    record("sync-dir", dir);
    const Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

// `link` (a relative target) against the directory of `name`; a name without
// a directory gives the target as it stands.
std::string beside(const std::string& name, const std::string& link) {
    if (name.find('/') == std::string::npos) return link;
    return join(directory_of(name), link);
}

// Gives the new file the old one's owner and group where this user may; a
// user who may not keeps the file as its own (the group alone may still be
// given when the user belongs to it).
void keep_owner(int fd, const struct stat& old) {
    // Nothing to change when the old owner and group are the ones this process runs with.
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    // An owner of -1 tells fchown to leave the owner alone and set only the group.
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

}  // namespace

std::size_t extension_dot(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    // The dot must come after the first byte of the last component. In "a/.profile" both start and
    // dot are 2, so there is no extension; in "a.b/c" the dot at 1 lies before start at 4 and
    // belongs to the directory.
    if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
    return dot;
}

std::string_view extension(std::string_view name) {
    const std::size_t dot = extension_dot(name);
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string_view without_extension(std::string_view name) {
    const std::size_t dot = extension_dot(name);
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string directory_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // For "/x" the part before the slash is empty, which would read as no directory at all, so the
    // root is named outright.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string_view base_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(name);
    return out;
}

void Descriptor::reset(int fd) {
    // Resetting to the descriptor already held must not close it, or the object would own a closed
    // number.
    if (fd_ >= 0 && fd_ != fd) {
        const int e = errno;
        ::close(fd_);
        errno = e;
    }
    fd_ = fd;
}

bool Descriptor::close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    // Forgotten even when close fails: the number may already be free for reuse, and a second
    // close from the destructor could hit someone else's file.
    fd_ = -1;
    return ok;
}

void Stream::reset(std::FILE* f) {
    if (f_ && f_ != f) {
        const int e = errno;
        std::fclose(f_);
        errno = e;
    }
    f_ = f;
}

bool Stream::close() {
    if (!f_) return true;
    const bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
}

std::FILE* duplicate_stream(int fd, const char* mode) {
    // The duplicate is owned by a Descriptor until fdopen succeeds, so a failed fdopen, such as
    // for a bad mode, does not leak it.
    Descriptor copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy) return nullptr;
    std::FILE* f = ::fdopen(copy.get(), mode);
    if (f) copy.release();  // the stream owns it now
    return f;
}

bool vanished(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool entry_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_id(const std::string& path, unsigned long long& device, unsigned long long& inode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

bool regular_file_size(std::FILE* stream, unsigned long long& size) {
    struct stat st {};
    if (::fstat(::fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<unsigned long long>(st.st_size);
    return true;
}

bool write_standard_output(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush comes first so that it runs even after a short fwrite. ferror also catches an
    // error left by earlier output to stdout, not just by this text.
    return std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0;
}

bool writable_entry(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    // Both tests are needed: access grants root writing even to a read-only file, and the mode
    // bits alone do not tell whether they apply to this user.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

void add_owner_write(const std::string& path) {
    struct stat st {};
    // Only a missing bit leads to a chmod. The mask 07777 used there keeps set-id and sticky bits
    // and drops the file type.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

std::string with_suffix(std::string_view path, std::string_view suffix) {
    const std::size_t base = path.size() - base_of(path).size();
    std::size_t end = path.size();
    // With a NAME_MAX of 255, a 254-byte component and a 4-byte suffix make 258, so the component
    // is cut to 251 bytes. The loop below looks at the first byte cut off: if it continues a
    // character, that whole character goes. A suffix of NAME_MAX bytes or more is added without
    // cutting.
    if (suffix.size() < NAME_MAX && end - base + suffix.size() > NAME_MAX) {
        end = base + (NAME_MAX - suffix.size());
        // Back to the first byte of a character: UTF-8 continuation bytes are 10xxxxxx.
        while (end > base && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) --end;
    }
    std::string out(path.substr(0, end));
    out.append(suffix);
    return out;
}

mode_t new_file_mode() {
    // umask can only be read by setting it, so the old value is put back at once. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Execute bits drop out because new_file_mode has none. With a umask of 022, a source of 0755
// gives 0644 and a source of 0400 gives 0600.
mode_t mode_from_source(mode_t source) { return (source & new_file_mode()) | S_IWUSR; }

// Keeps fd, opened non-blocking, only if it is a regular file, and makes it
// blocking again; otherwise closes it and returns -1 with errno set.
static int keep_regular(int opened, struct stat& s) {
    // Takes the result of open directly: a -1 passes through with the errno of open intact. From
    // here each early return closes the descriptor.
    Descriptor fd(opened);
    if (!fd) return -1;
    if (::fstat(fd.get(), &s) != 0) return -1;
    if (!S_ISREG(s.st_mode)) {
        fd.close();
        // Set after the close, which may itself change errno.
        errno = S_ISDIR(s.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd.release();
}

bool is_runnable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

int open_regular(const std::string& path, struct stat* st) {
    struct stat own {};
    // `own` receives the status when the caller does not ask for it, since keep_regular needs
    // somewhere to put it.
    return keep_regular(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), st ? *st : own);
}

std::FILE* open_regular_stream(const std::string& path, struct stat* st) {
    Descriptor fd(open_regular(path, st));
    if (!fd) return nullptr;
    std::FILE* f = ::fdopen(fd.get(), "rb");
    if (f) fd.release();  // the stream owns it now
    return f;
}

long read_some(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

long copy_some(int from, int to, std::size_t size) {
    for (;;) {
        if (g_write_fault != 0) {
            errno = g_write_fault;
            return -1;
        }
        // Null offsets make the kernel use and advance the file positions of both descriptors, so
        // repeated calls carry on where the last one stopped.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

bool read_file(const std::string& path, std::size_t limit, std::string& out, bool& truncated) {
    out.clear();
    truncated = false;
    const Descriptor fd(open_regular(path));
    if (!fd) return false;
    char buffer[65536];
    for (;;) {
        const long n = read_some(fd.get(), buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        // out never grows past limit, so this cannot wrap. With a limit of 100000, the first 65536
        // bytes fit and leave room for 34464; a second full buffer is cut to that and sets
        // truncated. A file of exactly limit bytes goes on to read 0 and is not truncated.
        const std::size_t room = limit - out.size();
        if (static_cast<std::size_t>(n) > room) {
            out.append(buffer, room);
            truncated = true;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (g_write_fault != 0) {
            errno = g_write_fault;
            return false;
        }
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write that takes nothing sets no errno and would repeat forever, so it counts as an
        // I/O error.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_new_file(const std::string& path, std::string_view data, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Returns before the clean-up below: when the name was taken, the file there is someone else's
    // and must not be unlinked.
    if (fd < 0) return false;
    bool ok = write_all(fd, data) && sync_file(fd, path);
    // Keeps the reason of the first failure, since close and unlink may overwrite errno. An error
    // from close counts only when the write and sync succeeded.
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(path.c_str());
        errno = e;
    }
    return ok;
}

int open_append_regular(const std::string& path) {
    // Opened for writing, a directory fails in open itself (EISDIR).
    struct stat st {};
    // O_NONBLOCK makes opening a pipe without a reader fail at once with ENXIO; a pipe that does
    // have one is turned away by keep_regular.
    return keep_regular(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666),
                        st);
}

bool append_once(int fd, const void* data, std::size_t size) {
    if (size == 0) return true;
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) == size) return true;
        // Cut short (a disk that filled): the rest goes after it, so that the
        // entry is whole where it can be, and a second failure tells why.
        data = static_cast<const char*>(data) + n;
        size -= static_cast<std::size_t>(n);
    }
}

bool owned_and_unshared(const struct stat& st) {
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool link_may_be_followed(const std::string& link, const struct stat& st) {
    const uid_t me = ::geteuid();
    if (st.st_uid == me) return true;
    struct stat dir {};
    if (::stat(directory_of(link).c_str(), &dir) != 0) return false;
    // Matches a directory such as one of mode 1777. There a link is followed only when it belongs
    // to this user, checked above, or to the directory's owner.
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || st.st_uid == dir.st_uid;
}

std::string resolve_links(const std::string& path) {
    std::string name = path;
    // Each pass examines one name, so a chain of 39 links ends at its file on the fortieth pass,
    // while 40 links or a cycle run out and give ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;  // this is the file
        if (!link_may_be_followed(name, st)) {
            errno = EACCES;
            return {};
        }
        char target[PATH_MAX + 1];
        const ssize_t n = ::readlink(name.c_str(), target, PATH_MAX);
        if (n < 0) return name;  // replaced by a file meanwhile
        // readlink adds no terminator, so the length it returned sets the end of the text.
        const std::string link(target, static_cast<std::size_t>(n));
        // Only joined, not normalised: the link "/d/a" with target "../x" becomes "/d/../x", which
        // the kernel resolves on the next lstat.
        name = !link.empty() && link[0] == '/' ? link : beside(name, link);
    }
    errno = ELOOP;
    return {};
}

bool begin_replace(const std::string& path, Replacement& r, const ReplaceOptions& options) {
    // Overwrites whatever r held without closing or removing it, so r must be fresh or its last
    // replacement ended.
    r = Replacement{};
    r.target = resolve_links(path);
    if (r.target.empty()) return false;
    r.existed = ::lstat(r.target.c_str(), &r.old) == 0;
    if (!r.existed && r.target != path) {
        errno = ENOENT;  // never made through a dangling link
        return false;
    }
    mode_t mode = options.from_source ? mode_from_source(options.source_mode) : new_file_mode();
    if (r.existed) {
        if (S_ISDIR(r.old.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // Asked explicitly because rename needs write permission on the directory only, and would
        // replace a read-only file without complaint.
        if (options.require_writable && ::access(r.target.c_str(), W_OK) != 0) {
            errno = EACCES;
            return false;
        }
        // The old file's bits win over the mode worked out above, which serves new files only. An
        // old 0444 stays 0444, or becomes 0644 with owner_writable.
        mode = r.old.st_mode & 07777;
        if (options.owner_writable) mode |= S_IWUSR;
    }
    // In the target's own directory, because rename cannot cross file systems.
    std::string temp = join(directory_of(r.target), kTempPattern);
    // mkostemp writes the chosen name over the X's in temp, so temp holds the real name only after
    // this call. The file starts out as 0600, open to its owner alone.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    r.fd = fd;
    r.temp = temp;
    set_pending(r.temp);
    if (r.existed) keep_owner(fd, r.old);
    ::fchmod(fd, mode);  // after the owner change, which may clear set-id bits
    return true;
}

std::FILE* open_replacement_stream(const Replacement& r) {
    if (r.fd < 0) {
        errno = EBADF;
        return nullptr;
    }
    // The stream must be closed before finish_temporary, or text still in its buffer misses the
    // sync.
    return duplicate_stream(r.fd, "wb");
}

bool finish_temporary(Replacement& r) {
    if (r.fd < 0) {
        errno = EBADF;
        return false;
    }
    const bool synced = sync_file(r.fd, r.temp);
    const int sync_errno = errno;
    const bool closed = ::close(r.fd) == 0;
    // Cleared on failure as well, so abandon_replace will not close it again; r.temp stays, so it
    // can still unlink the file.
    r.fd = -1;
    // When both calls fail, the sync's reason is reported rather than the one close left.
    if (!synced) errno = sync_errno;
    return synced && closed;
}

namespace {

enum class Writeback : std::uint8_t { start, wait };

// Hands a range of an open file to its device, and with `wait` also waits for
// it to be written (nothing where the system offers no such call).
void writeback(int fd, std::uint64_t offset, std::uint64_t length, Writeback how) {
#if defined(__linux__)
    // Waiting covers pages already on their way to the device as well as those started now; the
    // write flag alone only starts them.
    const unsigned flags = how == Writeback::wait
                               ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER
                               : SYNC_FILE_RANGE_WRITE;
    ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length), flags);
#else
    (void)fd;
    (void)offset;
    (void)length;
    (void)how;
#endif
}

}  // namespace

void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
    writeback(fd, offset, length, Writeback::start);
}

void wait_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
    writeback(fd, offset, length, Writeback::wait);
}

void set_install_fault_for_testing(int error) { g_install_fault = error; }

void set_fault_for_testing(Fault fault, int error) { (fault == Fault::write ? g_write_fault : g_sync_fault) = error; }

void record_file_events_for_testing(std::vector<std::string>* events) { g_events = events; }

// The temporary must have been closed by finish_temporary or close_temporary first; r.fd is not
// looked at here. An empty temp means that nothing was begun or that it is already installed or
// abandoned.
bool install(Replacement& r) {
    if (r.temp.empty()) {
        errno = ENOENT;
        return false;
    }
    if (g_install_fault != 0) {
        errno = g_install_fault;
        return false;
    }
    record("rename", r.temp, r.target);
    if (::rename(r.temp.c_str(), r.target.c_str()) != 0) return false;
    // Unregistered only after the rename. A signal in between finds no file of the old name, while
    // the other order could leave the temporary behind.
    release(r);
    r.temp.clear();
    sync_directory(directory_of(r.target));
    return true;
}

// Turning this off syncs nothing by itself: directories already noted wait for
// sync_deferred_directories.
void defer_directory_syncs(bool on) { g_defer_directory_syncs = on; }

void sync_deferred_directories() {
    const bool deferring = g_defer_directory_syncs;
    // Switched off for the loop, since sync_directory would otherwise put each name back into the
    // set being walked and sync nothing. The caller's setting returns at the end.
    g_defer_directory_syncs = false;
    for (const std::string& dir : g_deferred_directories) sync_directory(dir);
    g_deferred_directories.clear();
    g_defer_directory_syncs = deferring;
}

bool install_new(Replacement& r) {
    if (r.temp.empty()) {
        errno = ENOENT;
        return false;
    }
    record("rename", r.temp, r.target);
    // Fails when the target's name is taken, and leaves the temporary registered and on disk for
    // abandon_replace.
    if (!rename_without_replacing(r.temp, r.target)) return false;
    release(r);
    r.temp.clear();
    sync_directory(directory_of(r.target));
    return true;
}

bool commit_replace(Replacement& r) {
    if (finish_temporary(r) && install(r)) return true;
    // Saved because the close and unlink in abandon_replace may change errno, and the caller needs
    // the original reason.
    const int e = errno;
    abandon_replace(r);
    errno = e;
    return false;
}

void abandon_replace(Replacement& r) {
    if (r.fd >= 0) {
        ::close(r.fd);
        r.fd = -1;
    }
    // install and install_new empty the name, so calling this after a success removes nothing.
    if (!r.temp.empty()) {
        release(r);
        ::unlink(r.temp.c_str());
        r.temp.clear();
    }
}

bool close_temporary(Replacement& r) {
    if (r.fd < 0) {
        errno = EBADF;
        return false;
    }
    const bool closed = ::close(r.fd) == 0;
    r.fd = -1;
    return closed;
}

// On false nothing has changed: the temporary stays in the pending slot, where the next
// begin_replace would displace it. It must be the one registered there, because success clears
// that slot.
bool hold_temporary(Replacement& r) {
    if (r.temp.empty() || r.held >= 0 || r.temp.size() > PATH_MAX) return false;
    for (int i = 0; i < kHeld; ++i) {
        if (g_held_set[i]) continue;
        std::memcpy(g_held[i], r.temp.c_str(), r.temp.size() + 1);
        // Flag after name, and the pending slot cleared last: for a moment both places list the
        // file, which costs a signal handler one failed unlink, whereas the reverse would leave it
        // listed nowhere.
        g_held_set[i] = 1;
        clear_pending();  // the slot of the replacement in progress is free again
        r.held = i;
        return true;
    }
    return false;
}

bool sync_file_systems(const std::vector<std::string>& paths) {
    std::set<dev_t> done;
    bool all = true;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // One failure does not stop the loop, so the other file systems are still synced.
            all = false;
            continue;
        }
        // The device is noted before its sync, so a file system that fails is not tried again
        // through a later path.
        if (!done.insert(st.st_dev).second) continue;
        record("syncfs", path);
        const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd || ::syncfs(fd.get()) != 0) all = false;
    }
    return all;
}

// Trusts a name only when its flag is set, and clears the flag after the unlink so that a second
// call does nothing.
void unlink_pending_temporary() {
    if (g_pending_set) {
        ::unlink(g_pending);
        g_pending_set = 0;
    }
    for (int i = 0; i < kHeld; ++i) {
        if (!g_held_set[i]) continue;
        ::unlink(g_held[i]);
        g_held_set[i] = 0;
    }
}

}  // namespace platform::files
