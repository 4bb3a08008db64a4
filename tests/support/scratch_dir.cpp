/*
 * File helpers that report failure through return values or ok() instead of throwing filesystem
 * errors. An empty path_ means that no directory was made, and the destructor and clear() then do
 * nothing. The make() overloads and write_bytes() all end in write_text(), which does the actual
 * writing.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

ScratchDir::ScratchDir(std::string_view prefix) {
    std::error_code ec;
    // A string of its own, since mkdtemp writes the final name over the X characters.
    std::string tmpl = (fs::temp_directory_path(ec) / (std::string(prefix) + "-XXXXXX")).string();
    if (ec || ::mkdtemp(tmpl.data()) == nullptr) return;
    // mkdtemp makes it 0700; tests that run a step as another user need to
    // enter it, as they could a directory made the ordinary way.
    fs::permissions(tmpl,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
    // Resolves symbolic links in the temporary folder's path, so that it matches what
    // current_path() reports inside it.
    path_ = fs::canonical(tmpl, ec);
    if (ec) path_ = tmpl;
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    // Gives back the owner's permissions first; remove_all could not empty a folder without them.
    clear();
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ScratchDir::clear() const {
    if (path_.empty()) return;
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Done on the visit to a folder, before the iterator steps into it. Links are skipped
        // because permissions() would follow them and change a target that may lie outside.
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    for (auto it = fs::directory_iterator(path_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // A separate code, so that one entry that cannot be removed does not end the loop.
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

fs::path ScratchDir::make(const std::string& name, std::string_view bytes) const {
    // `name` must be relative: joining an absolute path would replace path_.
    const fs::path p = path_ / name;
    std::error_code ec;
    // "a/b/" makes both folders, while "a/b" makes the folder a and the file b. The path is
    // returned even if this fails.
    if (!name.empty() && name.back() == '/') {
        fs::create_directories(p, ec);
    } else {
        fs::create_directories(p.parent_path(), ec);
        write_text(p, bytes);
    }
    return p;
}

fs::path ScratchDir::make(const std::string& name, const Bytes& bytes) const {
    return make(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

InDirectory::InDirectory(const fs::path& dir) {
    std::error_code ec;
    before_ = fs::current_path(ec);
    if (ec) return;
    fs::current_path(dir, ec);
    // Set only when the move worked, so the destructor goes back only if there was a move.
    ok_ = !ec;
}

InDirectory::~InDirectory() {
    std::error_code ec;
    if (ok_) fs::current_path(before_, ec);
}

Bytes read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool write_bytes(const fs::path& p, const Bytes& bytes) {
    return write_text(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool write_text(const fs::path& p, std::string_view text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushed before the test, so that an error in writing buffered data is reported; a failed
    // open gives false as well.
    return static_cast<bool>(f.flush());
}

}  // namespace testsupport
