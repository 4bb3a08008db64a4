#pragma once
// The file services of the shell's file commands: copying one file, renaming
// without replacing, deleting a file the user may write, making and removing
// directories, and asking whether a directory holds files.
//
// None of them can lose a file the user did not ask to lose:
// - A copy goes into a new temporary file beside the destination; only a
//   complete copy (every byte written, synced and closed, its modification
//   time set) is renamed over it. Any failure removes the temporary and leaves
//   the destination as it was. A copy onto the source itself is refused
//   however the two are named.
// - A rename never replaces an existing entry.
// - A file is deleted only when the user may write it, as a read-only file on
//   DOS could not be deleted.
// Results are small enums: the screen side maps them to its messages.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::files {

// ---- Copying one file ------------------------------------------------------

// The buffer of a copy the kernel cannot make between the two files itself.
constexpr std::size_t kCopyBufferSize = 64 * 1024;
// The most a copy moves between two reports of its progress.
constexpr std::size_t kCopyBlock = 1024 * 1024;

// The open source of a copy.
struct CopySource {
    int fd = -1;
    struct stat st {};
};

enum class SourceOpen {
    opened,
    missing,        // no such file (ENOENT, ENOTDIR)
    cannot_access,  // anything else: not a regular file, no permission, ...
};

// Opens `s` without blocking; only a regular file is accepted.
SourceOpen open_copy_source(const std::string& s, CopySource& src);
// Closes the source if it is open. Safe to call twice.
void close_copy_source(CopySource& src);

enum class Destination {
    absent,          // no entry of that name: the copy makes it
    writable,        // an existing file the user may write: ask before replacing
    protected_file,  // an existing file the user may not write
    same_file,       // the source itself, by this or another name: refuse
    not_a_file,      // a directory or something else that is no regular file
};

// What the destination name stands for now, links followed as a replacement
// follows them: a link that may not be followed, or a dangling one, is
// not_a_file (nothing is made through it). `replaced`, when given, receives
// the file an existing destination reached through a link really is (empty
// when that is `d` itself), for the question before it is replaced.
Destination look_at_destination(const std::string& d, const CopySource& src, std::string* replaced = nullptr);

enum class CopyResult {
    copied,
    disk_full,      // ENOSPC, EDQUOT or EFBIG on the way
    cannot_access,  // any other failure
    out_of_memory,  // no room for the copy buffer
    stopped,        // `stop` asked for the end (a hang-up, say) before the copy was complete
};

// What a copy under way reports before each block (and once more when it has
// reached the end of the source): the bytes copied so far and the source's
// size when the copy began. True asks the copy to stop.
using CopyProgress = std::function<bool(std::uint64_t copied, std::uint64_t size)>;

// Copies the open source into `d`: contents and modification time. A new file
// gets the source's read and write bits less the umask, the owner's write bit
// added (mode_from_source); a replaced file keeps its own. With `replace` false the copy is installed only
// where `d` still does not exist (a file that appeared meanwhile is kept:
// cannot_access); with `replace` true an existing writable `d` is replaced by
// the complete copy. Every failure leaves `d` as it was and no temporary
// behind. The source stays open.
//
// The kernel copies between the files where it can (copy_file_range), at
// most kCopyBlock bytes at a time; else a buffer of kCopyBufferSize does. The
// copy is handed to the disk a few megabytes at a time as it is made, so that
// the final sync is short and the progress follows the disk. `progress`, when
// given, is asked before each block: true abandons the copy (stopped), `d` as
// it was.
//
// Test seam: CELLBRG_TEST_COPY_PAUSE (milliseconds) in the environment makes
// every block wait that long, so that a test can stop a copy under way.
CopyResult copy_file(CopySource& src, const std::string& d, bool replace, const CopyProgress& progress = {});

// ---- Renaming ----------------------------------------------------------------

// rename(2) that never replaces: renameat2 with RENAME_NOREPLACE; where the
// file system lacks it, a hard link and unlink for a file, or an existence
// check just before the rename for a directory (or a file system without hard
// links). False with errno set; EEXIST when `to` exists.
bool rename_without_replacing(const std::string& from, const std::string& to);

enum class RenameResult {
    renamed,
    same_entry,  // `to` is `from` itself: nothing to do, a success
    exists,      // EEXIST, ENOTEMPTY, EACCES, EPERM
    not_found,   // ENOENT, ENOTDIR
    bad_path,    // anything else (EXDEV, EINVAL, EBUSY, ...)
};

RenameResult rename_entry(const std::string& from, const std::string& to);

// ---- Deleting --------------------------------------------------------------

enum class DeleteResult {
    deleted,
    missing,         // no such file
    protected_file,  // the user may not write it: left alone
    failed,          // a directory, or the unlink failed
};

// Deletes `p` when the user may write it; a symbolic link (itself, never its
// target) when the user may write its directory.
DeleteResult delete_file(const std::string& p);

// ---- Directories -----------------------------------------------------------

// mkdir with 0777 less the umask; false with errno set.
bool make_directory(const std::string& path);

// rmdir: only an empty directory is removed; false with errno set.
bool remove_directory(const std::string& path);

// True when `dir` holds a file as the listing counts them: a regular file
// (links followed) whose name does not start with "." (dot names are the
// hidden files). A directory that cannot be read holds none.
bool directory_holds_files(const std::string& dir);

}  // namespace platform::files
