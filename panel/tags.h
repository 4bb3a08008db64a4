#pragma once
// The tag store: tagged directories in ascending byte order of their path,
// each with its tagged names in ascending byte order. It lives for the whole
// run; a tagged directory exists exactly as long as it holds a name. The
// path of a tagged directory is the current directory as the system names
// it; names are the files' real bytes.
//
// The reading of the directory marks the entries of the current directory
// from the store; F7 and Shift-F7 are commands/tag.cpp.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace panel {

// std::string compares through char_traits<char>, which orders bytes as
// unsigned: ascending byte order.
struct TagStore {
    std::map<std::string, std::set<std::string>> dirs;
};

bool find_directory(const TagStore& tags, const std::string& path);
bool find_name(const TagStore& tags, const std::string& path, const std::string& name);
void add_name(TagStore& tags, const std::string& path, const std::string& name);
void remove_name(TagStore& tags, const std::string& path, const std::string& name);
// The first name of the first tagged directory; false when the store is empty.
bool first_tagged_name(const TagStore& tags, std::string& path, std::string& name);
bool tags_empty(const TagStore& tags);
// Number of tagged names in all directories.
int tag_count(const TagStore& tags);
// Number of tagged names in directories other than `path`.
int tags_outside(const TagStore& tags, const std::string& path);
// Empties the store (start-up, tests).
void clear_tags(TagStore& tags);
// Every tagged file as directory and name joined, in the store's order.
std::vector<std::string> tagged_paths(const TagStore& tags);

// One tagged file of a tagged-file loop: its directory, its name, and the
// two joined.
struct TaggedFile {
    std::string dir;
    std::string name;
    std::string path;
};

// The tagged-file loop of F4, F5 and F9: takes the first tagged name until
// the store is empty. A file that vanished since it was tagged is dropped
// without a word; any other is handed to `handle`, which answers false to
// stop at once (abandoned: the file keeps its tag, and so do all after it).
// After each file its tag goes, a waiting Esc abandons and the clock is
// refreshed once. True when the store ran empty, false when stopped.
struct Panel;  // panel.h: the panel's part of the run's state, which holds the store
bool for_each_tagged(Panel& s, const std::function<bool(const TaggedFile&)>& handle);

}  // namespace panel
