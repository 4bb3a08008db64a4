// The pure parts of the panel: info text, numbers with units, names shown in
// code page 437, the filter at the last dot, the order of the whole list,
// the listing rules of the directory service, and the tag store's order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "panel/entries.h"
#include "panel/tags.h"
#include "platform/cp437.h"
#include "platform/directories.h"

namespace {

namespace fs = std::filesystem;
using namespace panel;

std::time_t local(int y, int mon, int d, int h, int min) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = min;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(InfoText, Rows) {
    struct Case {
        bool dir;
        std::uint64_t size;
        std::time_t t;
        bool known;
        const char* text;
    };
    const Case cases[] = {
        {false, 0, local(1993, 12, 4, 0, 5), true, "       0 12-04-93 12:05a"},
        {false, 1436, local(1994, 1, 31, 12, 0), true, "    1436  1-31-94 12:00p"},
        {false, 99999999, local(2026, 7, 9, 23, 59), true, "99999999  7-09-26 11:59p"},
        {false, 123456789, local(2000, 10, 10, 13, 1), true, " 120563K 10-10-00  1:01p"},
        {false, 500ull << 40, local(2000, 10, 10, 9, 30), true, " 512000G 10-10-00  9:30a"},
        {true, 4096, local(1999, 3, 3, 3, 3), true, "   <DIR>  3-03-99  3:03a"},
        {false, 7, 0, false, "       7                "},
    };
    for (const Case& c : cases) EXPECT_EQ(info_text(c.dir, c.size, c.t, c.known), c.text) << c.text;
}

TEST(NumberField, UnitsOnlyWhenTheDigitsDoNotFit) {
    EXPECT_EQ(number_field(0, 8), "       0");
    EXPECT_EQ(number_field(99999999, 8), "99999999");
    EXPECT_EQ(number_field(100000000, 8), "  97656K");
    EXPECT_EQ(number_field(80ull << 30, 8), "  81920M");
    EXPECT_EQ(number_field(~0ull, 8), "16777215T");  // the largest does not fit even in T
}

TEST(Names, ShownInCodePage437AndCut) {
    struct Case {
        std::string bytes;
        const char* shown;  // UTF-8 of the 12 cells
    };
    // clang-format off
    const Case cases[] = {
        {"BUDGET.MRL", "BUDGET.MRL  "},
        {"\xC3\xA9t\xC3\xA9.txt", "été.txt     "},        // é is in code page 437
        {"\xE2\x82\xAC.txt", "?.txt       "},              // € is not
        {"a\xFF\xC3" "b", "a?" "?b        "},                  // invalid UTF-8
        {"a\nb", "a?b         "},                          // control characters have no glyph
        {"exactly12.ab", "exactly12.ab"},
        // A cut name keeps an extension of 1 to 4 characters behind the marker,
        // so that a file and its conversion never look alike.
        {"opf-ksbase.wk1", "opf-ksb».wk1"},
        {"opf-ksbase.MRL", "opf-ksb».MRL"},
        {"a_very_long_name.x", "a_very_lo».x"},
        {"a_very_long_name.xlsx", "a_very».xlsx"},
        {"a_very_long_name.wk1.bak", "a_very_».bak"},       // the last dot's extension
        {"a_very_long_name.toolong", "a_very_long»"},      // 5 characters: the last cell says it goes on
        {"a_very_long_name_without", "a_very_long»"},      // no extension
        {"a_very_long_name.", "a_very_long»"},             // an empty one
        {".a_very_long_profile", ".a_very_lon»"},          // a leading dot starts none
        {"r\xC3\xA9sum\xC3\xA9s_of_2024.d\xC3\xA9j", "résumés».déj"},  // cells, not bytes
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(platform::cp437_to_utf8(name_field(c.bytes, 12)), c.shown) << c.shown;
    EXPECT_EQ(platform::cp437_to_utf8(path_field("/home/someone/" + std::string(40, 'd') + "/*.*", 45)),
              "«" + std::string(40, 'd') + "/*.*");
    EXPECT_EQ(path_field("/tmp/*.*", 45), "/tmp/*.*");
}

TEST(Filter, MatchesAtTheLastDotWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // clang-format off
    const Case cases[] = {
        {"*.*", "README", true},     {"*.*", "a.b.c", true},      {"*.WK*", "SALES.WK1", true},
        {"*.WK*", "sales.wks", true}, {"*.WK*", "x.wk1.bak", false}, {"*.WK*", "a.b.wk1", true},
        {"*.WK*", "WK1", false},     {"*.MRL", "BUDGET.MRL", true}, {"*.MRL", "budget.mrl", true},
        {"*.MRL", "BUDGET.MRLX", false}, {"?????.MRL", "ABCDE.MRL", true}, {"?????.MRL", "ABCD.MRL", false},
        {"B*.M?L", "BUDGET.MXL", true}, {"*", "anything.at.all", true},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(filter_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Order, DirectoriesFirstParentFirstByteOrderNothingCut) {
    auto e = [](const char* name, bool dir) {
        platform::DirEntry x;
        x.name = name;
        x.is_dir = dir;
        return x;
    };
    // clang-format off
    std::vector<platform::DirEntry> v = {e("b", false), e("Z", true), e("!x", true), e("..", true),
                                         e("\xC3\xA9", false), e("B", false), e("a", true)};
    // clang-format on
    sort_listing(v);
    std::vector<std::string> names;
    for (const platform::DirEntry& x : v) names.push_back(x.name);
    EXPECT_EQ(names, (std::vector<std::string>{"..", "!x", "Z", "a", "B", "b", "\xC3\xA9"}));

    // Nothing is cut: a directory found after 600 files still comes first,
    // and every file is listed.
    std::vector<platform::DirEntry> many;
    for (int i = 0; i < 600; ++i) many.push_back(e(("f" + std::to_string(1000 + i)).c_str(), false));
    many.push_back(e("zdir", true));
    sort_listing(many);
    ASSERT_EQ(many.size(), 601u);
    EXPECT_EQ(many[0].name, "zdir");
    EXPECT_EQ(many[600].name, "f1599");
}

struct Scratch {
    fs::path path;
    Scratch() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("cellbrg-dir-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
};

TEST(Listing, OnlyDirectoriesAndRegularFilesNoHiddenNoParentAtRoot) {
    Scratch s;
    fs::create_directory(s.path / "dir");
    std::ofstream(s.path / "file") << "abc";
    std::ofstream(s.path / ".hidden") << "x";
    fs::create_symlink("file", s.path / "link");
    fs::create_symlink("dir", s.path / "dirlink");
    fs::create_symlink("nowhere", s.path / "dangling");
    ASSERT_EQ(mkfifo((s.path / "fifo").c_str(), 0600), 0);
    std::vector<platform::DirEntry> found;
    ASSERT_TRUE(platform::list_directory(s.path.string(), found));
    std::map<std::string, std::pair<bool, std::uint64_t>> got;
    for (const auto& d : found) got[d.name] = {d.is_dir, d.size};
    const std::map<std::string, std::pair<bool, std::uint64_t>> want = {
        {"..", {true, 0}}, {"dir", {true, 0}}, {"dirlink", {true, 0}}, {"file", {false, 3}}, {"link", {false, 3}}};
    EXPECT_EQ(got, want);

    found.clear();
    ASSERT_TRUE(platform::list_directory("/", found));
    for (const auto& d : found) EXPECT_NE(d.name, "..");
    EXPECT_FALSE(platform::list_directory((s.path / "file").string(), found));
    std::uint64_t free = 0;
    EXPECT_TRUE(platform::free_space(s.path.string(), free));
    EXPECT_GT(free, 0u);
}

TEST(TagStore, DirectoriesInPathOrderNamesInNameOrder) {
    TagStore tags;
    add_name(tags, "/b", "z.MRL");
    add_name(tags, "/a", "y.MRL");
    add_name(tags, "/b", "c.MRL");
    add_name(tags, "/a", "x.MRL");
    add_name(tags, "/a", "x.MRL");  // already there
    EXPECT_EQ(tag_count(tags), 4);
    std::vector<std::string> order;
    std::string dir, name;
    while (first_tagged_name(tags, dir, name)) {
        order.push_back(dir + "/" + name);
        remove_name(tags, dir, name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"/a/x.MRL", "/a/y.MRL", "/b/c.MRL", "/b/z.MRL"}));
    EXPECT_TRUE(tags_empty(tags));
    add_name(tags, "/a", "n");
    remove_name(tags, "/a", "n");
    EXPECT_FALSE(find_directory(tags, "/a"));  // a directory left without names goes
}

}  // namespace
