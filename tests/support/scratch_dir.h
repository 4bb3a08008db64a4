#pragma once
// A scratch directory for tests and benchmarks: a fresh directory under the
// temporary folder (mkdtemp, then mode 0755 so that a step run as another
// user may enter it), removed with everything in it at the end, even files
// and folders a test left read-only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix = "cellbrg-test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    // The directory's canonical path.
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

    // A file of these bytes (its folders made as needed), or a directory when
    // the name ends with "/". Returns its path.
    fs::path make(const std::string& name, std::string_view bytes = {}) const;
    fs::path make(const std::string& name, const Bytes& bytes) const;
    // Removes everything in the directory (as at the end), keeping it.
    void clear() const;

private:
    fs::path path_;
};

// Makes a directory the current one for its lifetime, and the previous one
// current again at the end.
class InDirectory {
public:
    explicit InDirectory(const fs::path& dir);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;
    bool ok() const { return ok_; }

private:
    fs::path before_;
    bool ok_ = false;
};

// A whole file's bytes (empty when it cannot be read), as bytes or as text.
Bytes read_bytes(const fs::path& p);
std::string read_text(const fs::path& p);
// Writes a whole file; false when it cannot.
bool write_bytes(const fs::path& p, const Bytes& bytes);
bool write_text(const fs::path& p, std::string_view text);

}  // namespace testsupport
