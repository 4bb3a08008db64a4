// Real files through `cellbrg --to xlsx` and `--to csv`: the bundled MRL
// examples and the shared Lotus worksheets, read back by an independent
// reader and compared with `cellbrg --list` (readback.py), and the workbooks
// recalculated by LibreOffice, whose values must be the cached ones
// (recalc_check.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/convert/export/run_support.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
using exporttest::quoted;

namespace {

const fs::path kScripts = fs::path(CELLBRG_SOURCE_DIR) / "tests/convert/export";

std::vector<fs::path> examples() {
    std::vector<fs::path> v;
    for (const char* n : {"BUDGET.MRL", "GRADES.MRL", "DAMAGED.MRL"}) v.push_back(fs::path(CELLBRG_SOURCE_DIR) / "examples" / n);
    return v;
}

std::vector<fs::path> shared_worksheets() {
    std::vector<fs::path> v;
    const fs::path dir = fs::path(CELLBRG_TESTDATA) / "lotus";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string ext = e.path().extension().string();
        if (ext.size() == 4 && (ext[1] == 'w' || ext[1] == 'W')) v.push_back(e.path());
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Copies the files into `dir` and converts each to xlsx and CSV there; the
// notes of each go to NAME.notes. A copy's name holds its extension twice
// (BUDGET-MRL.MRL), so that plan.wks and plan.wk1 write two workbooks.
// Returns the copies.
std::vector<fs::path> convert_all(const testsupport::ScratchDir& dir, const std::vector<fs::path>& sources) {
    std::vector<fs::path> copies;
    for (const fs::path& s : sources) {
        const std::string ext = s.extension().string();
        const fs::path copy = dir / (s.stem().string() + "-" + ext.substr(1) + ext);
        fs::copy_file(s, copy, fs::copy_options::overwrite_existing);
        const std::string notes = quoted(copy.string() + ".notes");
        const int a = exporttest::run(std::string(exporttest::cellbrg()) + " --to xlsx " + quoted(copy.string()) +
                                      " 2>" + notes).status;
        const int b = exporttest::run(std::string(exporttest::cellbrg()) + " --to csv " + quoted(copy.string()) +
                                      " 2>>" + notes).status;
        // A damaged file converts in part with exit status 1.
        EXPECT_TRUE((a == 0 && b == 0) || (a == 1 && b == 1)) << s << ": exit " << a << ", " << b;
        copies.push_back(copy);
    }
    return copies;
}

void read_back(const std::vector<fs::path>& sources) {
    testsupport::ScratchDir dir("cellbrg-readback");
    ASSERT_TRUE(dir.ok());
    for (const fs::path& copy : convert_all(dir, sources)) {
        const std::string stem = (copy.parent_path() / copy.stem()).string();
        const std::string digits = CELLBRG_XLSX_EXACT_NUMBERS ? "" : "CELLBRG_XLSX_DIGITS=16 ";
        const exporttest::Ran r = exporttest::run(digits + exporttest::kPython + " " +
                                                  quoted((kScripts / "readback.py").string()) + " " +
                                                  exporttest::cellbrg() + " " + quoted(copy.string()) + " " +
                                                  quoted(stem + ".xlsx") + " " + quoted(stem + ".csv") + " " +
                                                  quoted(copy.string() + ".notes") + " 2>&1");
        EXPECT_EQ(r.status, 0) << copy.filename() << ":\n" << r.out;
    }
}

// The values the examples' formulas have: an MRL file keeps no values for
// its formulas, so the workbook holds 0 and LibreOffice must compute these.
// A shared worksheet's stale value is listed the same way.
const char* const kTrueValues[] = {
    "BUDGET-MRL.xlsx:E4=2550", "BUDGET-MRL.xlsx:E5=935.5", "BUDGET-MRL.xlsx:E6=225.5", "BUDGET-MRL.xlsx:E7=37.99",
    "BUDGET-MRL.xlsx:B8=1218.39", "BUDGET-MRL.xlsx:C8=1265.6", "BUDGET-MRL.xlsx:D8=1265", "BUDGET-MRL.xlsx:E8=3748.99",
    "BUDGET-MRL.xlsx:E10=0.24953387445685398", "DAMAGED-MRL.xlsx:A4=1",
    "GRADES-MRL.xlsx:D2=79.5", "GRADES-MRL.xlsx:E2=B", "GRADES-MRL.xlsx:D3=57.8", "GRADES-MRL.xlsx:E3=C",
    "GRADES-MRL.xlsx:D4=95.1", "GRADES-MRL.xlsx:E4=A", "GRADES-MRL.xlsx:D6=95.1", "GRADES-MRL.xlsx:E6=3",
    // A formula "0" whose file stores 256 from an earlier formula.
    "pylotus-sample1-wk1.xlsx:C59=0",
};

void recalculated(const std::vector<fs::path>& sources) {
    testsupport::ScratchDir dir("cellbrg-recalc");
    ASSERT_TRUE(dir.ok());
    convert_all(dir, sources);
    // A profile of its own, made to recalculate every workbook it opens.
    dir.make("profile/user/registrymodifications.xcu",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
             "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
             "oor:op=\"fuse\"><value>0</value></prop></item>\n</oor:items>\n");
    dir.make("recalculated/");
    const std::string d = dir.path().string();
    const exporttest::Ran lo = exporttest::run("cd " + quoted(d) + " && HOME=" + quoted(d) +
                                               " timeout 240 soffice -env:UserInstallation=file://" + d +
                                               "/profile --headless --norestore --convert-to xlsx --outdir "
                                               "recalculated *.xlsx 2>&1");
    ASSERT_EQ(lo.status, 0) << lo.out;
    std::string args;
    for (const char* v : kTrueValues) args += " " + quoted(v);
    const exporttest::Ran r = exporttest::run(std::string(exporttest::kPython) + " " +
                                              quoted((kScripts / "recalc_check.py").string()) + " " + quoted(d) +
                                              " " + quoted(d + "/recalculated") + args + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    std::printf("%s", r.out.c_str());
}

}  // namespace

TEST(RealFiles, ExamplesReadBackAsListed) {
    if (!exporttest::have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: no workbook read back";
    read_back(examples());
}

TEST(RealFiles, SharedDataWorksheetsReadBackAsListed) {
    if (!fs::is_directory(fs::path(CELLBRG_TESTDATA) / "lotus")) GTEST_SKIP() << "no shared worksheets";
    if (!exporttest::have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: no workbook read back";
    read_back(shared_worksheets());
}

TEST(RealFiles, SharedDataRecalculatedByLibreOfficeGiveTheCachedValues) {
    if (!exporttest::have_soffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: no recalculation";
    if (!exporttest::have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: no workbook read back";
    std::vector<fs::path> all = examples();
    const std::vector<fs::path> shared = shared_worksheets();
    all.insert(all.end(), shared.begin(), shared.end());
    recalculated(all);
}
