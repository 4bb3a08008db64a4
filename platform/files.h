#pragma once
// The file services every program reads and writes files through: the rules
// for names, opening an existing file for reading, writing whole buffers, and
// replacing a file with a complete new one.
//
// - Reading opens without blocking and accepts only a regular file (links are
//   followed), so a named pipe or a device can never hold a program waiting.
// - Replacing never touches the old file before the new one is complete: the
//   new contents go into a temporary file of a short hidden name of fixed
//   length beside the file's real location (a symbolic link is followed and
//   stays a link), which is synced and then renamed over the file, and the
//   directory is synced after the rename. The new file keeps the old one's
//   owner and group where this user may set them, and its permission bits; a
//   new file gets 0666 less the umask, or, when it is made from a source (a
//   copy, a conversion), the source's read and write bits less the umask with
//   the owner's write bit added, so a private file stays private.
// - Links are followed only as the kernel's protected-symlinks rule would
//   follow them: in a sticky directory that others may write, a link owned by
//   someone other than this user and the directory's owner is refused
//   (EACCES). Nothing is ever created through a dangling link (ENOENT).
// - The temporary of a replacement in progress is registered, so that a signal
//   handler can remove it (unlink_pending_temporary is async-signal-safe).
//
// Related services live beside this header: directories.h (listing, current
// directory, free space) and file_commands.h (copy, rename without replacing,
// delete, make and remove directories).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// ---- Names -----------------------------------------------------------------
// The extension of a name is what follows the last "." of its last component
// ("/" separates components); a leading dot (".profile") starts no extension.

// Position of the dot that starts the extension, or npos.
std::size_t extension_dot(std::string_view name);
// The extension without its dot ("" when there is none).
std::string_view extension(std::string_view name);
// Everything before the extension's dot (the whole name when there is none).
std::string_view without_extension(std::string_view name);
// The directory part of a path: "." when it has none, "/" for a name in "/".
std::string directory_of(std::string_view path);
// The last component of a path.
std::string_view base_of(std::string_view path);
// `name` inside `dir`: a "/" between them unless `dir` is empty (a name of
// the current directory) or already ends with one. `name` is taken as it is,
// so a name that begins with "-" stays so.
std::string join(std::string_view dir, std::string_view name);

// `path` with `suffix` added to its last component. When the component would
// pass NAME_MAX bytes, its end is cut first (never inside a UTF-8 character),
// so that the suffix always fits.
std::string with_suffix(std::string_view path, std::string_view suffix);

// 0666 less the umask: the permission bits of a newly made file.
mode_t new_file_mode();
// The permission bits of a new file made from a source of mode `source`: its
// read and write bits less the umask, the owner's write bit added.
mode_t mode_from_source(mode_t source);

// True when `path` is a regular file (links followed) that this process may
// run: its execute permission is granted to us.
bool is_runnable_file(const std::string& path);

// ---- Owning what is open ---------------------------------------------------

// Owns a file descriptor (-1 for none) and closes it when it goes out of
// scope; closing keeps errno, so a failure's reason survives the clean-up.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives up the descriptor without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held (keeping errno) and holds `fd` instead.
    void reset(int fd = -1);
    // Closes now; false with errno set when close(2) reported an error.
    bool close();

private:
    int fd_ = -1;
};

// The same for a stdio stream (nullptr for none).
class Stream {
public:
    Stream() = default;
    explicit Stream(std::FILE* f) : f_(f) {}
    Stream(Stream&& other) noexcept : f_(other.release()) {}
    Stream& operator=(Stream&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { reset(); }

    std::FILE* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }
    std::FILE* release() {
        std::FILE* f = f_;
        f_ = nullptr;
        return f;
    }
    void reset(std::FILE* f = nullptr);
    // Flushes and closes now; false with errno set when fclose reported an error.
    bool close();

private:
    std::FILE* f_ = nullptr;
};

// A stdio stream of `mode` over a close-on-exec duplicate of `fd`, so that
// closing the stream leaves `fd` open. nullptr with errno set.
std::FILE* duplicate_stream(int fd, const char* mode);

// ---- Reading ---------------------------------------------------------------

// Opens an existing file for reading, without blocking and close-on-exec.
// Returns the descriptor (in blocking mode again) or -1 with errno set; a name
// that is not a regular file gives -1 with errno ENXIO (EISDIR for a
// directory). `st`, when given, receives the file's status.
int open_regular(const std::string& path, struct stat* st = nullptr);

// The same as a stdio stream opened "rb"; nullptr with errno set.
std::FILE* open_regular_stream(const std::string& path, struct stat* st = nullptr);

// The size of the regular file an open stream reads; false when the stream
// is not a regular file (a pipe, a terminal) or its status cannot be read.
bool regular_file_size(std::FILE* stream, unsigned long long& size);

// Writes `text` to standard output and flushes it; false when it did not all
// arrive (a full disk, a closed stream), so that the program can say so
// instead of reporting success.
bool write_standard_output(std::string_view text);

// Reads up to `limit` bytes of a regular file into `out`. Returns false with
// errno set when it cannot be opened or read; `truncated` tells that the file
// held more than `limit` bytes (what fits is in `out`).
bool read_file(const std::string& path, std::size_t limit, std::string& out, bool& truncated);

// True when nothing of that name is there any more (lstat: ENOENT or
// ENOTDIR); any other failure, such as a directory that may not be searched,
// is not taken for a vanished file.
bool vanished(const std::string& path);

// True when something of that name is there, links followed (stat).
bool exists(const std::string& path);

// True when an entry of that name is there, a link counting itself (lstat).
bool entry_exists(const std::string& path);

// True when the name is a directory, links followed (stat).
bool is_directory(const std::string& path);

// The device and inode of the file a name stands for, links followed;
// false when there is none.
bool file_id(const std::string& path, unsigned long long& device, unsigned long long& inode);

// True when an entry of that name is there (lstat: a link counts itself) and
// the user may write the file: it has a write bit and access(W_OK) allows it.
bool writable_entry(const std::string& path);

// Gives a file the owner's write bit when it lacks it; a failure is ignored.
void add_owner_write(const std::string& path);

// read(2) that retries on EINTR: bytes read, 0 at the end, -1 on an error.
long read_some(int fd, void* buffer, std::size_t size);

// Writes all of `data`, retrying short writes and EINTR; false with errno set.
bool write_all(int fd, const void* data, std::size_t size);
inline bool write_all(int fd, std::string_view data) { return write_all(fd, data.data(), data.size()); }

// copy_file_range(2) of up to `size` bytes from the offset of `from` to that
// of `to`, retried on EINTR: bytes copied, 0 at the end, -1 with errno set
// (also where the kernel cannot copy between the two files). The write fault
// of set_fault_for_testing fails it as it fails write_all.
long copy_some(int from, int to, std::size_t size);

// Creates `path` as a new file (never replacing a file and never following a
// link: errno EEXIST when the name is taken), writes all of `data`, syncs and
// closes it, with permission bits `mode` (less the umask). On failure the new
// file is removed; false with errno set.
bool write_new_file(const std::string& path, std::string_view data, mode_t mode);

// ---- Appending -------------------------------------------------------------

// Opens a log for appending (O_APPEND, close-on-exec), made with 0666 less the
// umask when it does not exist. The last component is never followed when it
// is a symbolic link (ELOOP), and only a regular file is accepted (ENXIO; the
// open does not block, so a named pipe cannot hold the program). -1 with errno
// set on failure.
int open_append_regular(const std::string& path);

// Appends `data` with one write(2), so that several processes appending to
// the same file never interleave their pieces. A write cut short (a disk
// that filled) is followed by one for the rest. False with errno set when a
// write failed.
bool append_once(int fd, const void* data, std::size_t size);

// ---- Replacing a file --------------------------------------------------------

// The file a name stands for: symbolic links of the last component followed
// (relative targets against the link's directory) until a name that is not a
// link, whether it exists or not. Gives the name itself when it is no link;
// "" with errno ELOOP after 40 links, and "" with errno EACCES at a link that
// the protected-symlinks rule does not let this user follow.
std::string resolve_links(const std::string& path);

// True when a file of status `st` is the user's own (or root's) and neither
// its group nor others may write it: a configuration that no one else can
// have planted or changed.
bool owned_and_unshared(const struct stat& st);

// True when the link `link` (its status `st`, from lstat) may be followed by
// this user: it is not in a sticky directory that others may write, or this
// user or the directory's owner owns it.
bool link_may_be_followed(const std::string& link, const struct stat& st);

struct Replacement {
    int fd = -1;           // the temporary, open for writing
    std::string target;    // the real file that is replaced (links resolved)
    std::string temp;      // the temporary's name, in the target's directory
    bool existed = false;  // the target existed when the replacement began
    struct stat old {};    // its status then
    int held = -1;         // its place among the held temporaries (hold_temporary)
};

struct ReplaceOptions {
    // Add the owner's write bit to the old file's permissions (a file saved by
    // an editor is no longer read-only).
    bool owner_writable = false;
    // Refuse (errno EACCES) when the target exists and this user may not write it.
    bool require_writable = true;
    // A new file (no target yet) is made from a source of this mode (see
    // mode_from_source); otherwise it gets new_file_mode().
    bool from_source = false;
    mode_t source_mode = 0;
};

// Makes the temporary for replacing `path`. False with errno set: the target
// is a directory (EISDIR), may not be written (EACCES), is reached through a
// link that may not be followed (EACCES) or through a dangling link (ENOENT),
// or the temporary cannot be made.
bool begin_replace(const std::string& path, Replacement& r, const ReplaceOptions& options = {});

// A stdio stream writing to the temporary, through a duplicate of its
// descriptor: closing the stream leaves the temporary open for
// finish_temporary. nullptr with errno set.
std::FILE* open_replacement_stream(const Replacement& r);

// Syncs and closes the temporary; false with errno set (the temporary stays,
// for abandon_replace).
bool finish_temporary(Replacement& r);

// Starts writing `length` bytes of an open file from `offset` to its device
// and returns without waiting for them (nothing where the system offers no
// such call). A large output written this way while it is made is mostly on
// the disk by the time it is synced; the sync is still what makes it durable.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length);
// Starts writing the range as start_writeback does and waits until all of it
// is on the device. Like it, this reports nothing: the sync does.
void wait_writeback(int fd, std::uint64_t offset, std::uint64_t length);

// Renames the finished temporary over the target and syncs the directory;
// false with errno set (the temporary stays, for abandon_replace).
bool install(Replacement& r);
// Test seam: while `error` is not 0, install fails with that errno without
// renaming, as a rename refused by the file system would.
void set_install_fault_for_testing(int error);

// Test seams for failures that cannot be provoked at will: while `error` is
// not 0, every write(2) of write_all, or every fsync(2) of a file, fails
// with that errno (ENOSPC, EDQUOT, EIO).
enum class Fault { write, sync };
void set_fault_for_testing(Fault fault, int error);

// Test seam: while `events` is not nullptr, each fsync and rename of the file
// layer appends one line to it: "sync NAME" (a file, by the name it was made
// under), "rename FROM TO", "sync-dir DIR".
void record_file_events_for_testing(std::vector<std::string>* events);

// For a run that writes many files: their temporaries are closed without a
// sync each (close_temporary) and held (hold_temporary: removed by
// unlink_pending_temporary too, until installed or abandoned); then one
// sync_file_systems makes them all durable before they are installed, so no
// output is renamed into place before its data is on disk. hold_temporary is
// false when its table (512) is full.
bool close_temporary(Replacement& r);
bool hold_temporary(Replacement& r);
// syncfs(2) of the file system of each path, once per file system; false when
// any failed.
bool sync_file_systems(const std::vector<std::string>& paths);

// For a run that puts many files in place: while deferred, install and
// install_new sync no directory but note it, and sync_deferred_directories
// syncs each noted directory once. Every file is still synced before it is
// renamed, so an output in place is always whole; only the renames wait to
// be made durable.
void defer_directory_syncs(bool on);
void sync_deferred_directories();

// As install, but only while no entry of the target's name exists (errno
// EEXIST otherwise): a new file never replaces one that appeared meanwhile.
bool install_new(Replacement& r);

// finish_temporary and install; on failure the temporary is removed.
bool commit_replace(Replacement& r);

// Closes and removes the temporary if it is still there. Safe to call twice.
void abandon_replace(Replacement& r);

// Removes the temporary of the replacement in progress, if any. Only
// async-signal-safe calls: for signal handlers that end the program.
void unlink_pending_temporary();

}  // namespace platform::files
