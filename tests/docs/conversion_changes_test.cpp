// README's tables of what a conversion changes are complete: each real
// worksheet (and each sample MRL file) is converted, both files are listed as
// `cellbrg --list` lists them, and every difference between the two listings
// is one of the table's rows (each kind of change below names its row).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/convert_file.h"
#include "convert/listing/listing.h"
#include "convert/listing/text_out.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The rows of README's table of the Lotus to MRL direction.
enum Kind {
    kCellFormats,
    kNumbers,
    kErrAndNa,
    kLabelPrefixes,
    kBlankCells,
    kColumnsIuIv,
    kRefusedFormulas,
    kRangeNames,
    kDefaultFormat,
    kCalculationOrder,
    kHeaderAndFooter,
    kMissingSettings,
    kLargeMargins,
    // Stands last so that its value, 13, is the number of kinds and sizes kRowNames; a new kind
    // goes before it.
    kKinds
};
// Indexed by Kind, so the texts stand in the order of the enumerators. Each must match the first
// cell of a README row to the letter, since the test searches for the text between two bars.
const char* const kRowNames[kKinds] = {
    "cell formats",      "numbers",          "ERR and NA",    "label prefixes", "blank cells",
    "columns IU and IV", "refused formulas", "range names",   "default format", "calculation order",
    "header and footer", "missing settings", "large margins",
};

// The rows of README's table of the MRL to Lotus direction.
enum MrlKind { kRowsBeyond2048, kLongLabels, kMrlRefusedFormulas, kMrlRangeNames, kMrlCalculationOrder, kMrlKinds };
// In the order of MrlKind. The sample test wants every one of these kinds to turn up, so a new row
// also needs a sample file in examples that shows it.
const char* const kMrlRowNames[kMrlKinds] = {"rows beyond 2048", "long labels", "refused formulas", "range names",
                                             "calculation order"};

// What an MRL file holds for a setting the worksheet did not carry.
const std::map<std::string, std::string> kMrlDefaults = {
    {"default format", "comma 2"}, {"default column width", "10"}, {"title rows", "0"},
    {"title columns", "0"},        {"left margin", "8"},           {"right margin", "72"},
    {"top margin", "3"},           {"bottom margin", "3"},         {"page length", "66"},
    {"iterations", "1"},           {"protection", "off"},          {"label prefix", "'"},
};

// Splits at tabs and keeps empty fields: "a", tab, tab, "b" gives "a", "" and "b". An empty line
// gives one empty field, so the result has a first element in every case.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        // For the last field tab is npos; the count is then larger than what is left, and substr
        // stops at the end of the line.
        v.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos) return v;
        from = tab + 1;
    }
}

// One listing, split by what its lines are about.
struct Parts {
    // The value is the whole split line, address included: field 1 is the kind of cell, 2 its
    // format, 3 its content and, for a formula, 4 its value.
    std::map<std::string, std::vector<std::string>> cells;  // by address
    std::set<std::string> names;                            // "NAME RANGE"
    std::map<std::string, std::string> settings;            // "what" (with its column) to value
    // Stays empty when the listing reports no error; both tests check it for the converted file.
    std::string error;
};

// Sorts the lines by their first field. A line that is none of the known sorts is taken for a
// cell, so a new sort of line in the listing shows up as a cell difference instead of being
// dropped.
Parts parse(const std::string& text) {
    Parts p;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end - from);
        // Without a newline after the last line end is npos, and adding 1 to it would wrap to 0
        // and start over.
        from = end == std::string::npos ? text.size() : end + 1;
        std::vector<std::string> f = fields(line);
        if (f[0] == "file") continue;
        // The word may be followed by a tab, which makes it a field of its own, or by a blank,
        // which leaves it inside the first field.
        if (f[0] == "error:" || line.rfind("error: ", 0) == 0) {
            p.error = line;
        } else if (f[0] == "name" && f.size() == 3) {
            p.names.insert(f[1] + " " + f[2]);
        } else if (f[0] == "setting" && f.size() >= 3) {
            std::string key = f[1];
            // The fields between the name and the value join the key, so settings that exist per
            // column stay apart: the fields "setting", "X", "C", "15" give the key "X C" with the
            // value "15".
            for (std::size_t i = 2; i + 1 < f.size(); ++i) key += " " + f[i];
            p.settings[key] = f.back();
        } else {
            p.cells[f[0]] = f;
        }
    }
    return p;
}

std::string listing_of(const fs::path& file) {
    std::string text;
    {
        // The inner block ends the writer's life before the string is returned.
        convert::listing::TextOut out(text);
        convert::listing::list_file(file.string(), out);
    }
    return text;
}

// The blank after each kind demands that something follows it, as in "comma 2"; "default" has to
// be the whole text. Where this is false, compare() accepts that the format comes back as default.
bool mrl_has_format(const std::string& words) {
    for (const char* kind : {"fixed ", "scientific ", "currency ", "percent ", "comma ", "date "})
        if (words.rfind(kind, 0) == 0) return true;
    return words == "default";
}

bool same_to_14_digits(const std::string& a, const std::string& b) {
    const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
    // The tolerance is relative: for 1234.5678 it is about 1.2e-10. The plain comparison comes
    // first because two equal infinities have a NaN difference, which would fail the second test.
    return x == y || std::fabs(x - y) <= 1e-13 * std::fmax(std::fabs(x), std::fabs(y));
}

// The whole text has to be a number: "72" is one, "72a" is not. The test for an empty string is
// needed because strtol then leaves end on the terminating zero. v is written even when the result
// is false.
bool is_number(const std::string& s, long& v) {
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0';
}

// Every difference between a worksheet's listing and its conversion's, as the
// kinds of change it is; a difference of no kind is added to `unlisted`.
void compare(const Parts& w, const Parts& m, std::set<int>& seen, std::vector<std::string>& unlisted) {
    for (const auto& [address, wf] : w.cells) {
        const auto it = m.cells.find(address);
        if (it == m.cells.end()) {
            // Tested before the columns, so a blank cell in IU or IV counts as a blank cell.
            if (wf[1] == "blank") seen.insert(kBlankCells);
            else if (address.rfind("IU", 0) == 0 || address.rfind("IV", 0) == 0) seen.insert(kColumnsIuIv);
            else unlisted.push_back("cell left out: " + address);
            continue;
        }
        // Each rule below alters this copy only where it explains a difference, and the copy must
        // equal the converted cell in the end. So one cell can show several changes, such as a
        // label that loses both its format and its prefix.
        std::vector<std::string> want = wf;  // the worksheet's cell as each listed change makes it
        const std::vector<std::string>& got = it->second;
        // The label replaces the formula entirely, so no field is left to compare.
        if (want[1] == "formula" && got[1] == "label" && got[3] == "'CANNOT CONVERT") {
            seen.insert(kRefusedFormulas);
            continue;
        }
        if (want[1] == "number" && want.size() > 3 && std::isnan(std::strtod(want[3].c_str(), nullptr)) &&
            got[1] == "formula" && got.size() > 4 && got[3] == "@NA") {
            seen.insert(kErrAndNa);
            // The number's text moves from field 3 to field 4, where a formula has its value. The
            // format stays in field 2, so the format rule below still applies to the new formula.
            want = {want[0], "formula", want[2], "@NA", want[3]};
        }
        // A label may lose any format; other cells only one that mrl_has_format() does not know.
        if (want[2] != got[2] && got[2] == "default" && (want[1] == "label" || !mrl_has_format(want[2]))) {
            seen.insert(kCellFormats);
            want[2] = "default";
        }
        if (want[1] == "label" && want.size() > 3 && got.size() > 3 && want[3] != got[3] && !want[3].empty() &&
            std::string("'\"^\\").find(want[3][0]) == std::string::npos && got[3] == "'" + want[3].substr(1)) {
            seen.insert(kLabelPrefixes);
            want[3] = got[3];
        }
        if (want[1] == "number" && got[1] == "number" && want.size() > 3 && got.size() > 3 && want[3] != got[3] &&
            same_to_14_digits(want[3], got[3])) {
            seen.insert(kNumbers);
            want[3] = got[3];
        }
        if (want != got) unlisted.push_back("cell changed: " + address);
    }
    for (const auto& [address, f] : m.cells)
        if (!w.cells.count(address)) unlisted.push_back("cell added: " + address);

    std::set<std::string> names = w.names;
    // The conversion adds this name itself. In a set it makes no difference if the worksheet
    // already has the same name and range.
    names.insert("All A1..IT9999");
    if (names != m.names) unlisted.push_back("range names differ beyond the name All");
    if (w.names != m.names) seen.insert(kRangeNames);

    for (const auto& [what, value] : w.settings) {
        const auto it = m.settings.find(what);
        if (it == m.settings.end()) {
            if (what == "calculation order") seen.insert(kCalculationOrder);
            else unlisted.push_back("setting left out: " + what);
            continue;
        }
        const std::string& got = it->second;
        // Filled by is_number() in the condition below before they are compared. A number above
        // 255 may come back as its low byte: 300 as 44.
        long v = 0, g = 0;
        if (got == value) continue;
        if (what == "default format" && (value == "general" || value == "default") && got == "comma 2")
            seen.insert(kDefaultFormat);
        else if (is_number(value, v) && is_number(got, g) && v > 255 && g == v % 256) seen.insert(kLargeMargins);
        else unlisted.push_back("setting changed: " + what + " " + value + " to " + got);
    }
    // The other way round: a setting only the conversion has must be an empty header or footer, or
    // hold exactly the value in kMrlDefaults.
    for (const auto& [what, got] : m.settings) {
        if (w.settings.count(what)) continue;
        const auto d = kMrlDefaults.find(what);
        if ((what == "header" || what == "footer") && got.empty()) seen.insert(kHeaderAndFooter);
        else if (d != kMrlDefaults.end() && d->second == got) seen.insert(kMissingSettings);
        else unlisted.push_back("setting added: " + what + " " + got);
    }
}

// The row of a cell address ("A3000" is 3000).
long row_of(const std::string& address) {
    // An address without digits gives row 0, which is never beyond 2048.
    const std::size_t digits = address.find_first_of("0123456789");
    return digits == std::string::npos ? 0 : std::strtol(address.c_str() + digits, nullptr, 10);
}

// The same for an MRL file and the worksheet made of it.
void compare_mrl(const Parts& m, const Parts& w, std::set<int>& seen, std::vector<std::string>& unlisted) {
    for (const auto& [address, mf] : m.cells) {
        const auto it = w.cells.find(address);
        if (it == w.cells.end()) {
            if (row_of(address) > 2048) seen.insert(kRowsBeyond2048);
            else unlisted.push_back("cell left out: " + address);
            continue;
        }
        const std::vector<std::string>& got = it->second;
        if (mf[1] == "formula" && got[1] == "label" && got[3] == "'CANNOT CONVERT") {
            // The formula's listed text tells the two causes apart: with this phrase in it the
            // cell belongs to the row limit, otherwise to the refused formulas.
            const bool beyond = mf[3].find("row greater than 2048") != std::string::npos;
            seen.insert(beyond ? kRowsBeyond2048 : kMrlRefusedFormulas);
            continue;
        }
        // The length is the prefix character and 238 characters of text, and what is left must be
        // the beginning of the original label.
        if (mf[1] == "label" && got[1] == "label" && mf[3].size() > got[3].size() && got[3].size() == 1 + 238 &&
            mf[3].compare(0, got[3].size(), got[3]) == 0) {
            seen.insert(kLongLabels);
            continue;
        }
        // Unlike compare(), nothing is adjusted first: every other cell has to be listed
        // identically in both files, format and value included.
        if (mf != got) unlisted.push_back("cell changed: " + address);
    }
    for (const auto& [address, f] : w.cells)
        if (!m.cells.count(address)) unlisted.push_back("cell added: " + address);
    // Names keep 15 characters and rows to 2048.
    std::set<std::string> names;
    for (const std::string& n : m.names) {
        const std::size_t blank = n.find(' ');
        // The first blank parts the name from the range: "A_NAME_OF_20_CHARS__ B2..B2" gives
        // "A_NAME_OF_20_CH" and "B2..B2".
        std::string name = n.substr(0, std::min<std::size_t>(blank, 15)), range = n.substr(blank + 1);
        // Visits each run of digits in the range: in "A1..IT9999" the 1 stays and the 9999 becomes
        // 2048.
        for (std::size_t at = 0; (at = range.find_first_of("0123456789", at)) != std::string::npos;) {
            const std::size_t end = range.find_first_not_of("0123456789", at);
            const long row = std::strtol(range.c_str() + at, nullptr, 10);
            if (row > 2048) range.replace(at, end - at, "2048");
            // Searched again, because the replacement can be shorter than the number it replaces
            // and end would then point too far.
            at = range.find_first_not_of("0123456789", at);
            if (at == std::string::npos) break;
        }
        names.insert(name + " " + range);
    }
    if (names != w.names) unlisted.push_back("range names differ beyond the cuts");
    if (m.names != w.names) seen.insert(kMrlRangeNames);
    for (const auto& [what, value] : m.settings) {
        const auto it = w.settings.find(what);
        if (it == w.settings.end()) unlisted.push_back("setting left out: " + what);
        else if (it->second != value)
            unlisted.push_back("setting changed: " + what + " " + value + " to " + it->second);
    }
    for (const auto& [what, got] : w.settings) {
        if (m.settings.count(what)) continue;
        // The one setting the worksheet may have on its own, and only with this value.
        if (what == "calculation order" && got == "natural") seen.insert(kMrlCalculationOrder);
        else unlisted.push_back("setting added: " + what + " " + got);
    }
}

// The sample MRL files, one of them damaged on purpose, and their worksheets.
TEST(ConversionChanges, SampleMrlFilesChangeOnlyAsTheReadmeTableSays) {
    const std::string readme = testsupport::read_text(fs::path(CELLBRG_SOURCE_DIR) / "README.md");
    for (const char* row : kMrlRowNames)
        EXPECT_NE(readme.find("| " + std::string(row) + " |"), std::string::npos) << "README has no row " << row;
    testsupport::ScratchDir scratch;
    // The conversion below gets a bare file name, so the working directory matters. Declared after
    // scratch, this object is destroyed before the folder's own.
    const testsupport::InDirectory here(scratch.path());
    std::set<int> seen;
    for (const auto& entry : fs::directory_iterator(fs::path(CELLBRG_SOURCE_DIR) / "examples")) {
        if (entry.path().extension() != ".MRL") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const fs::path copy = scratch.path() / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        ASSERT_TRUE(convert::convert_one_file(copy.filename().string()).converted);
        const Parts m = parse(listing_of(copy));
        const Parts w = parse(
            listing_of(fs::path(convert::output_name_for(copy.string(), convert::Direction::MrlToLotus))));
        // Only the worksheet's listing must be free of errors; the listing of the damaged sample
        // may report one.
        EXPECT_EQ(w.error, "");
        std::vector<std::string> unlisted;
        compare_mrl(m, w, seen, unlisted);
        for (const std::string& u : unlisted) ADD_FAILURE() << "a change README does not list: " << u;
    }
    // seen collects over all samples, so the kinds may be spread over several files.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kMrlKinds)) << "the samples show every row";
}

TEST(ConversionChanges, SharedDataWorksheetsChangeOnlyAsTheReadmeTableSays) {
    const fs::path dir = fs::path(CELLBRG_TESTDATA) / "lotus";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared test data in " << dir;
    const std::string readme = testsupport::read_text(fs::path(CELLBRG_SOURCE_DIR) / "README.md");
    for (const char* row : kRowNames)
        EXPECT_NE(readme.find("| " + std::string(row) + " |"), std::string::npos) << "README has no row " << row;

    std::set<int> seen;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        // The extension includes its dot, so its first letter is at index 1: .WK1 and .wks both
        // pass. The length test covers names without an extension.
        if (ext.size() < 2 || (ext[1] != 'w' && ext[1] != 'W')) continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Each in a folder of its own: PLAN.WK1 and PLAN.WKS would give one PLAN.MRL.
        testsupport::ScratchDir scratch;
        const testsupport::InDirectory here(scratch.path());
        const fs::path copy = scratch.path() / entry.path().filename();
        fs::copy_file(entry.path(), copy);
        const convert::FileResult r = convert::convert_one_file(copy.filename().string());
        // A file may be refused for this reason alone, and it does not count as compared.
        if (!r.converted) {
            // Nothing to compare; the reason names the limit.
            EXPECT_EQ(r.reason, "Overflow in Spreadsheet size . . . Fatal Error");
            continue;
        }
        const Parts w = parse(listing_of(copy));
        const Parts m = parse(
            listing_of(fs::path(convert::output_name_for(copy.string(), convert::Direction::LotusToMrl))));
        EXPECT_EQ(m.error, "");
        std::vector<std::string> unlisted;
        compare(w, m, seen, unlisted);
        for (const std::string& u : unlisted) ADD_FAILURE() << "a change README does not list: " << u;
        ++compared;
    }
    // Fails when the folder holds no worksheet or every one was refused, as the loop would then
    // have checked no listing.
    EXPECT_GT(compared, 0);
    // The real worksheets show most rows; the rest are shown by the tests of
    // each direction's cells.
    EXPECT_GE(seen.size(), 8u);
}

}  // namespace
