#pragma once
// Directory services of the file shell: listing a directory, the free space
// of its file system, the current directory, changing it, and the
// readability probe that stands in for the drive probe.
//
// A listing holds only directories and regular files, symbolic links
// followed (a dangling link, a FIFO, a socket or a device is left out).
// Names that begin with "." are the hidden files and are left out, except
// ".."; ".." is left out at the root, where it is the directory itself.
// Names are the bytes the file system gives; the order is readdir's.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;
    bool is_dir = false;
    std::uint64_t size = 0;
    std::time_t mtime = 0;
    bool mtime_known = false;
};

// Appends the entries of `dir` to `out`. False when the directory cannot be
// opened for listing (`out` is then unchanged). Without `details` only the
// name and the kind are filled (the kind from the directory itself where it
// tells, so that most entries cost no stat); entry_details adds the rest.
bool list_directory(const std::string& dir, std::vector<DirEntry>& out, bool details = true);

// Fills size and modification time of `entry` of `dir`; false when it is
// gone or is no longer a directory or regular file of the same kind.
bool entry_details(const std::string& dir, DirEntry& entry);

// Free bytes of the file system holding `path`, as the user may use them
// (statvfs: available blocks times the fragment size). False on failure.
bool free_space(const std::string& path, std::uint64_t& bytes);

// The current directory as an absolute path; empty when it cannot be named
// (it was removed, or a component is unreadable).
std::string current_directory();

// chdir; false on failure (the current directory is then unchanged).
bool change_directory(const std::string& path);

// True when `path` is a directory that opens for listing.
bool directory_readable(const std::string& path);

// True when `path` names a directory (a link to one counts).
bool is_directory(const std::string& path);

// True when `a` (itself, a link not followed) and `b` (links followed) are
// the same entry of the file system, however they are named.
bool same_entry(const std::string& a, const std::string& b);

}  // namespace platform
