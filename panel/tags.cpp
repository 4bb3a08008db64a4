// The tag store and the tagged-file loop.
#include "panel/tags.h"

#include <map>
#include <set>

#include "platform/files.h"
#include "screen/keys.h"
#include "screen/prompts.h"

namespace panel {
namespace {

// std::string compares through char_traits<char>, which orders bytes as
// unsigned: ascending byte order.
std::map<std::string, std::set<std::string>> g_store;

}  // namespace

bool find_directory(const std::string& path) { return g_store.count(path) != 0; }

bool find_name(const std::string& path, const std::string& name) {
    auto it = g_store.find(path);
    return it != g_store.end() && it->second.count(name) != 0;
}

void add_name(const std::string& path, const std::string& name) { g_store[path].insert(name); }

void remove_name(const std::string& path, const std::string& name) {
    auto it = g_store.find(path);
    if (it == g_store.end()) return;
    it->second.erase(name);
    if (it->second.empty()) g_store.erase(it);
}

bool first_tagged_name(std::string& path, std::string& name) {
    if (g_store.empty()) return false;
    path = g_store.begin()->first;
    name = *g_store.begin()->second.begin();
    return true;
}

bool tags_empty() { return g_store.empty(); }

int tag_count() {
    int n = 0;
    for (const auto& d : g_store) n += static_cast<int>(d.second.size());
    return n;
}

int tags_outside(const std::string& path) {
    int n = 0;
    for (const auto& d : g_store)
        if (d.first != path) n += static_cast<int>(d.second.size());
    return n;
}

void clear_tags() { g_store.clear(); }

std::vector<std::string> tagged_paths() {
    std::vector<std::string> paths;
    for (const auto& d : g_store)
        for (const auto& name : d.second) paths.push_back(platform::files::join(d.first, name));
    return paths;
}

bool for_each_tagged(const std::function<bool(const TaggedFile&)>& handle) {
    TaggedFile file;
    while (first_tagged_name(file.dir, file.name)) {
        file.path = platform::files::join(file.dir, file.name);
        if (!platform::files::vanished(file.path) && !handle(file)) return false;
        remove_name(file.dir, file.name);
        if (screen::esc_waiting_abandons()) return false;
        screen::refresh_clock();
    }
    return true;
}

}  // namespace panel
