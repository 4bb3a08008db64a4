#include "macro_editor/macro_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "formats/little_endian.h"
#include "formats/mac_format.h"
#include "platform/file_commands.h"
#include "platform/files.h"

namespace keymix {
namespace {

namespace files = platform::files;

// Checks one record whose key lies at `pos` and is not 0; gives the position
// of the word after its end word.
bool check_record(const mac::SpanReader& r, std::size_t pos, std::size_t& next) {
    int length = 0;
    int n = 0;
    if (!r.word(pos + mac::kLength, length) || !r.byte(pos + mac::kDescLength, n)) return false;
    if (n % 2 == 0 || length % 2 != 0 || length < mac::record_length(n, 0)) return false;
    const std::size_t end = pos + static_cast<std::size_t>(mac::end_word(length));
    int w = 0;
    if (!r.word(end, w) || w != 0 || !r.word(end + mac::kWordSize, w)) return false;
    for (std::size_t q = pos; q < end; q += mac::kWordSize)
        if (!r.word(q, w) || w == 0) return false;
    next = end + mac::kWordSize;
    return true;
}

std::string_view as_text(const std::vector<std::uint8_t>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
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
    if (size < mac::kMinFileSize || size > kBufferSize || size % mac::kWordSize != 0) return false;
    const mac::SpanReader r{file};
    int w = 0;
    if (!r.word(0, w) || w != mac::kSignature) return false;
    std::size_t pos = mac::kFirstRecord;
    int records = 0;
    for (;;) {
        if (!r.word(pos, w)) return false;
        if (w == 0) return records > 0 && pos == size - mac::kEndOfListSize;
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
    ed.gap_start = 0;
    ed.gap_end = kBufferSize - size;
    ed.bytes[static_cast<std::size_t>(ed.gap_end)] = 0;  // the signature becomes the separator
    ed.bytes[static_cast<std::size_t>(ed.gap_end) + 1] = 0;
    ed.macro_head = 0;
    ed.macro_end = 0;
    ed.cursor_cell = kCursorFirstCell;
    ed.modified = false;
    return LoadError::None;
}

LoadError load_macro_file(Editor& ed, const std::string& path) {
    // Links are followed once, here: the save goes to the file itself.
    const std::string real = files::resolve_links(path);
    if (real.empty()) return LoadError::NotFound;
    // Regular files only, opened without blocking, so that a named pipe
    // cannot hold the start waiting for a writer.
    struct stat st {};
    const files::Descriptor fd(files::open_regular(real, &st));
    if (!fd) return LoadError::NotFound;
    if (st.st_size > kBufferSize) return LoadError::TooBig;
    // One read more than the size tells a file that grew since it was opened.
    std::vector<std::uint8_t> data(kBufferSize + 1);
    std::size_t got = 0;
    while (got < data.size()) {
        const long n = files::read_some(fd.get(), data.data() + got, data.size() - got);
        if (n < 0) return LoadError::NotFound;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kBufferSize) return LoadError::TooBig;
    data.resize(got);
    const LoadError err = load_macro_bytes(ed, data);
    if (err == LoadError::None) ed.real_file = real;
    return err;
}

std::vector<std::uint8_t> macro_file_bytes(const Editor& ed) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(kBufferSize - (ed.gap_end - ed.gap_start)));
    out.insert(out.end(), ed.bytes.begin(), ed.bytes.begin() + ed.gap_start);
    out.insert(out.end(), ed.bytes.begin() + ed.gap_end, ed.bytes.end());
    if (out.size() >= static_cast<std::size_t>(mac::kSignatureSize)) {
        formats::le::store_u16(out.data(), mac::kSignature);
    }
    return out;
}

std::string backup_name(const std::string& path) {
    const std::size_t dot = files::extension_dot(path);
    return files::with_suffix(dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(0, dot),
                              ".BAK");
}

SaveError save_macro_file(const Editor& ed, const std::string& path) {
    const std::vector<std::uint8_t> data = macro_file_bytes(ed);
    // The new file is complete before the old one is touched. It goes beside
    // the file itself (a link is followed and left as it is), keeps the owner
    // and group, and gets the old bits with the owner's write bit: the saved
    // file is not read-only.
    files::ReplaceOptions options;
    options.owner_writable = true;
    options.require_writable = false;
    files::Replacement r;
    if (!files::begin_replace(path, r, options)) return SaveError::Create;
    if (!files::write_all(r.fd, as_text(data)) || !files::finish_temporary(r)) {
        files::abandon_replace(r);
        return SaveError::Create;
    }

    const std::string& real = r.target;
    const std::string backup = backup_name(real);
    bool moved_old = false;
    if (backup != real) {
        // An old backup the user may not write is read-only: it stays, and
        // the rename below then fails.
        if (files::writable_entry(backup)) files::delete_file(backup);
        if (files::rename_without_replacing(real, backup)) {
            moved_old = true;
            // Renaming a read-only file keeps its bits, so the backup of a
            // read-only macro file would itself be read-only, and the next
            // save could not delete it. The backup gets the owner's write
            // bit, as the saved file does.
            files::add_owner_write(backup);
        } else if (errno != ENOENT) {
            files::abandon_replace(r);
            return SaveError::Rename;
        }
    }
    if (!files::install(r)) {
        files::abandon_replace(r);
        if (moved_old) files::rename_without_replacing(backup, real);
        return SaveError::Create;
    }
    return SaveError::None;
}

std::string save_rescue_copy(const Editor& ed, const std::string& path) {
    const std::vector<std::uint8_t> data = macro_file_bytes(ed);
    struct Place {
        std::string name;  // the file's name in that directory
        mode_t mode;
    };
    // Beside the file first; then, under the file's base name, in the home
    // directory and in the directory for temporary files (private there).
    std::vector<Place> places = {{path, 0666}};
    const std::string base(files::base_of(path));
    const char* home = std::getenv("HOME");
    if (home && *home) places.push_back({files::join(home, base), 0666});
    // $TMPDIR when it is set, and /tmp in any case: a TMPDIR that cannot be
    // used must not cost the edits.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp && std::string_view(tmp) != "/tmp") places.push_back({files::join(tmp, base), 0600});
    places.push_back({files::join("/tmp", base), 0600});
    for (const Place& place : places) {
        for (int i = 0; i < 1000; ++i) {
            std::string name = files::with_suffix(place.name, ".save" + (i == 0 ? std::string() : std::to_string(i)));
            if (files::write_new_file(name, as_text(data), place.mode)) return name;
            if (errno != EEXIST) break;
        }
    }
    return {};
}

}  // namespace keymix
