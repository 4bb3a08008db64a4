#pragma once
// The tag store: tagged directories in ascending byte order of their path,
// each with its tagged names in ascending byte order. It lives for the whole
// run; a tagged directory exists exactly as long as it holds a name. The
// path of a tagged directory is the current directory as the system names
// it; names are the files' real bytes.
//
// F7 and Shift-F7, the key actions on the panel, are here too. The reading of
// the directory marks the entries of the current directory from the store.
#include <functional>
#include <string>

namespace panel {

bool find_directory(const std::string& path);
bool find_name(const std::string& path, const std::string& name);
void add_name(const std::string& path, const std::string& name);
void remove_name(const std::string& path, const std::string& name);
// The first name of the first tagged directory; false when the store is empty.
bool first_tagged_name(std::string& path, std::string& name);
bool tags_empty();
// Number of tagged names in all directories.
int tag_count();
// Number of tagged names in directories other than `path`.
int tags_outside(const std::string& path);
// Empties the store (start-up, tests).
void clear_tags();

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
bool for_each_tagged(const std::function<bool(const TaggedFile&)>& handle);

// Before F5 and F9 act on the tags: when some lie outside the shown
// directory, nothing on the screen shows them, so the user is asked first
// ("3 tagged files, 2 in other folders: go on (Yes/No) ?"). True to go on;
// false on No (the tags stay as they are, the message line is cleared) or on
// Esc (abandoned).
bool confirm_tags_elsewhere();

// F7: tags or untags the highlighted file (a directory, or an empty list:
// nothing); the highlighted slot is drawn again with the widebar.
void tag_command();
// Shift-F7: every file of the list, from the last to the first, toggled as
// by F7; then all slots are redrawn and the widebar drawn again.
void invert_tags_command();

}  // namespace panel
