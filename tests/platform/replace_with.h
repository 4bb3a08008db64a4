#pragma once
// The file layer's tests write a file's new contents the way every writer of
// the system does: through a replacement of it.
#include <string>

#include "platform/files.h"

namespace platformtest {

// Writes `text` as the new contents of `name`; false when any step failed
// (the replacement is then abandoned).
inline bool replace_with(const std::string& name, const std::string& text,
                         const platform::files::ReplaceOptions& o = {}) {
    namespace files = platform::files;
    files::Replacement r;
    if (!files::begin_replace(name, r, o)) return false;
    if (!files::write_all(r.fd, text)) {
        files::abandon_replace(r);
        return false;
    }
    return files::commit_replace(r);
}

}  // namespace platformtest
