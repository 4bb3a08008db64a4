#include "macro_editor/macro_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace keymix {
namespace {

constexpr std::uint16_t kSignature = 0x6D6D;  // "mm"

// Reads words and bytes of a file image and refuses to read past its end.
struct ByteReader {
    std::span<const std::uint8_t> data;

    bool byte(std::size_t pos, int& out) const {
        if (pos >= data.size()) return false;
        out = data[pos];
        return true;
    }
    bool word(std::size_t pos, int& out) const {
        if (pos > data.size() || data.size() - pos < 2) return false;
        out = data[pos] | (data[pos + 1] << 8);
        return true;
    }
};

// Checks one record whose key lies at `pos` and is not 0; gives the position
// of the word after its end word.
bool check_record(const ByteReader& r, std::size_t pos, std::size_t& next) {
    const std::size_t f = pos + 2;
    int length = 0;
    int n = 0;
    if (!r.word(f, length) || !r.byte(f + 2, n)) return false;
    if (n % 2 == 0 || length % 2 != 0 || length < 3 + n) return false;
    const std::size_t end = f + static_cast<std::size_t>(length);
    int w = 0;
    if (!r.word(end, w) || w != 0 || !r.word(end + 2, w)) return false;
    for (std::size_t q = pos; q < end; q += 2)
        if (!r.word(q, w) || w == 0) return false;
    next = end + 2;
    return true;
}

bool write_all(int fd, const std::vector<std::uint8_t>& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes, syncs and closes; false when any of them failed.
bool write_sync_close(int fd, const std::vector<std::uint8_t>& data) {
    const bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return ok && closed;
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void sync_directory(const std::string& path) {
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A file the user may not write is read-only; deleting it fails silently.
bool read_only(const std::string& path, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Renames without ever replacing an existing file.
int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // File systems without the no-replace rename: a hard link fails when the
    // target exists.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    ::unlink(from.c_str());
    return 0;
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string_view load_message(LoadError e) {
    switch (e) {
    case LoadError::NotFound: return "file not found";
    case LoadError::TooBig: return "file too big";
    case LoadError::NotValid: return "Not a valid macro file.";
    case LoadError::None: break;
    }
    return "";
}

std::string_view save_message(SaveError e) {
    switch (e) {
    case SaveError::Rename: return "Strange delete error on old file!";
    case SaveError::Create: return "Couldn't create output file";
    case SaveError::None: break;
    }
    return "";
}

bool valid_macro_file(std::span<const std::uint8_t> file) {
    const std::size_t size = file.size();
    if (size < kMinFileSize || size > kBufferSize || size % 2 != 0) return false;
    const ByteReader r{file};
    int w = 0;
    if (!r.word(0, w) || w != kSignature) return false;
    std::size_t pos = 2;
    int records = 0;
    for (;;) {
        if (!r.word(pos, w)) return false;
        if (w == 0) return records > 0 && pos == size - 2;
        if (!check_record(r, pos, pos)) return false;
        ++records;
    }
}

LoadError load_macro_bytes(Editor& ed, std::span<const std::uint8_t> file) {
    if (file.size() > kBufferSize) return LoadError::TooBig;
    if (!valid_macro_file(file)) return LoadError::NotValid;
    const int size = static_cast<int>(file.size());
    ed.bytes.fill(0);
    std::copy(file.begin(), file.end(), ed.bytes.begin() + (kBufferSize - size));
    ed.g1 = 0;
    ed.g2 = kBufferSize - size;
    ed.bytes[static_cast<std::size_t>(ed.g2)] = 0;  // the signature becomes the separator
    ed.bytes[static_cast<std::size_t>(ed.g2) + 1] = 0;
    ed.h = 0;
    ed.e = 0;
    ed.p = kCursorFirstCell;
    ed.modified = false;
    return LoadError::None;
}

LoadError load_macro_file(Editor& ed, const std::string& path) {
    // Non-blocking, so that a named pipe cannot hold the start waiting for a
    // writer; it is no regular file and is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return LoadError::NotFound;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return LoadError::NotFound;
    }
    if (st.st_size > kBufferSize) {
        ::close(fd);
        return LoadError::TooBig;
    }
    // One read more than the size tells a file that grew since fstat.
    std::vector<std::uint8_t> data(kBufferSize + 1);
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return LoadError::NotFound;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > kBufferSize) return LoadError::TooBig;
    data.resize(got);
    return load_macro_bytes(ed, data);
}

std::vector<std::uint8_t> macro_file_bytes(const Editor& ed) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(kBufferSize - (ed.g2 - ed.g1)));
    out.insert(out.end(), ed.bytes.begin(), ed.bytes.begin() + ed.g1);
    out.insert(out.end(), ed.bytes.begin() + ed.g2, ed.bytes.end());
    if (out.size() >= 2) {
        out[0] = 'm';
        out[1] = 'm';
    }
    return out;
}

std::string backup_name(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    if (dot != std::string::npos && dot > start) return path.substr(0, dot) + ".BAK";
    return path + ".BAK";
}

SaveError save_macro_file(const Editor& ed, const std::string& path) {
    const std::vector<std::uint8_t> data = macro_file_bytes(ed);
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return SaveError::Create;
    struct stat old {};
    const bool old_exists = ::stat(path.c_str(), &old) == 0;
    ::fchmod(fd, old_exists ? (old.st_mode & 07777) : new_file_mode());
    if (!write_sync_close(fd, data)) {
        ::unlink(tmp.c_str());
        return SaveError::Create;
    }

    const std::string backup = backup_name(path);
    bool moved_old = false;
    if (backup != path) {
        struct stat bst {};
        if (::lstat(backup.c_str(), &bst) == 0 && !read_only(backup, bst)) ::unlink(backup.c_str());
        if (rename_no_replace(path, backup) == 0) {
            moved_old = true;
        } else if (errno != ENOENT) {
            ::unlink(tmp.c_str());
            return SaveError::Rename;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        if (moved_old) rename_no_replace(backup, path);
        return SaveError::Create;
    }
    sync_directory(path);
    return SaveError::None;
}

std::string save_rescue_copy(const Editor& ed, const std::string& path) {
    const std::vector<std::uint8_t> data = macro_file_bytes(ed);
    for (int i = 0; i < 1000; ++i) {
        const std::string name = path + ".save" + (i == 0 ? std::string() : std::to_string(i));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (!write_sync_close(fd, data)) {
            ::unlink(name.c_str());
            return {};
        }
        return name;
    }
    return {};
}

}  // namespace keymix
