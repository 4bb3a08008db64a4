// The tag store and the tagged-file loop.
#include "panel/tags.h"

#include "panel/panel.h"
#include "platform/files.h"
#include "screen/keys.h"
#include "screen/prompts.h"

namespace panel {
bool find_directory(const TagStore& tags, const std::string& path) { return tags.dirs.count(path) != 0; }

bool find_name(const TagStore& tags, const std::string& path, const std::string& name) {
    auto it = tags.dirs.find(path);
    return it != tags.dirs.end() && it->second.count(name) != 0;
}

// Indexing creates the directory's set on its first name; a name already tagged leaves the set as
// it was.
void add_name(TagStore& tags, const std::string& path, const std::string& name) { tags.dirs[path].insert(name); }

void remove_name(TagStore& tags, const std::string& path, const std::string& name) {
    auto it = tags.dirs.find(path);
    if (it == tags.dirs.end()) return;
    it->second.erase(name);
    // A directory left with an empty set would make tags_empty answer false and first_tagged_name
    // dereference the begin of an empty set.
    if (it->second.empty()) tags.dirs.erase(it);
}

bool first_tagged_name(const TagStore& tags, std::string& path, std::string& name) {
    if (tags.dirs.empty()) return false;
    path = tags.dirs.begin()->first;
    name = *tags.dirs.begin()->second.begin();
    return true;
}

bool tags_empty(const TagStore& tags) { return tags.dirs.empty(); }

int tag_count(const TagStore& tags) {
    int n = 0;
    for (const auto& d : tags.dirs) n += static_cast<int>(d.second.size());
    return n;
}

int tags_outside(const TagStore& tags, const std::string& path) {
    int n = 0;
    for (const auto& d : tags.dirs)
        if (d.first != path) n += static_cast<int>(d.second.size());
    return n;
}

void clear_tags(TagStore& tags) { tags.dirs.clear(); }

std::vector<std::string> tagged_paths(const TagStore& tags) {
    std::vector<std::string> paths;
    for (const auto& d : tags.dirs)
        for (const auto& name : d.second) paths.push_back(platform::files::join(d.first, name));
    return paths;
}

bool for_each_tagged(Panel& s, const std::function<bool(const TaggedFile&)>& handle) {
    TaggedFile file;
    // The first name is looked up afresh each round instead of holding an iterator, so a change to
    // the store by handle cannot invalidate the loop. The strings in file are copies and outlive
    // the entries that remove_name erases.
    while (first_tagged_name(s.tags, file.dir, file.name)) {
        file.path = platform::files::join(file.dir, file.name);
        if (!platform::files::vanished(file.path) && !handle(file)) return false;
        // This removal moves the loop on; without it the same name would come back forever. It
        // precedes the Esc check, so a file already handled is not taken again after an abandon.
        remove_name(s.tags, file.dir, file.name);
        if (screen::esc_waiting_abandons(s)) return false;
        screen::refresh_clock(s);
    }
    return true;
}

}  // namespace panel
