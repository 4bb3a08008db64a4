// The fixed tables and the name rules of the export: number formats, names a
// workbook refuses, page texts, sheet names and ISO dates.
#include <gtest/gtest.h>

#include <string>

#include "convert/export/number_format.h"
#include "convert/export/sheet_writers.h"
#include "convert/export/workbook_names.h"

namespace ex = convert::exporting;

// Checks the export's conversion functions through tables of inputs and expected results, without
// writing a file. Number formats and page texts are checked together with their report of what was
// lost or cut, and defined names with the reason for a change, so a silent loss fails as well as a
// wrong result. Most calls stand alone, but the name maker remembers the names it has given out,
// which makes the order of its cases part of the test.
TEST(NumberFormat, EveryLotusFormatHasItsCodeOrSaysWhatIsLost) {
    struct Case {
        std::uint8_t cell, worksheet_default;
        const char* code;
        bool lost;
    } cases[] = {
        {0x80, 0xFF, "0", false},          {0x02, 0xFF, "0.00", false},
        {0x93, 0xFF, "0.000E+00", false},  {0xA2, 0xFF, "$#,##0.00_);($#,##0.00)", false},
        {0xB1, 0xFF, "0.0%", false},       {0xC0, 0xFF, "#,##0_);(#,##0)", false},
        {0xF1, 0xFF, "General", false},    {0xF2, 0xFF, "dd-mmm-yy", false},
        {0xF3, 0xFF, "dd-mmm", false},     {0xF4, 0xFF, "mmm-yy", false},
        {0xF6, 0xFF, ";;;", false},        {0xF9, 0xFF, "mm/dd/yy", false},
        {0xFB, 0xFF, "hh:mm:ss", false},   {0xF0, 0xFF, "\"+\"General;\"-\"General;\".\"", true},  // +/- bar
        {0xF5, 0xFF, "@", true},           // text: the formula shown
        {0xFD, 0xFF, "General", true},     // not a format
        {0x5F, 0xFF, "General", true},     // type 5
        {0xFF, 0xC2, "#,##0.00_);(#,##0.00)", false},  // default: the worksheet's
        {0xFF, 0xFF, "General", false},    // no default either
        {0x7F, 0x84, "0.0000", false},     // the protection bit is not looked at
    };
    for (const Case& c : cases) {
        const ex::NumberFormat f = ex::number_format(c.cell, c.worksheet_default);
        EXPECT_EQ(f.code, c.code) << std::hex << int(c.cell);
        EXPECT_EQ(!f.lost.empty(), c.lost) << std::hex << int(c.cell);
    }
}

TEST(WorkbookNames, NamesTheWorkbookRefusesGetValidOnesOfTheSameLetters) {
    // One maker serves all the cases, because it must keep its results distinct. TOTALS is taken
    // when totals arrives, and case does not count, so that becomes totals_2; MY RANGE has already
    // taken MY_RANGE when the real one comes.
    ex::NameMaker maker;
    // XFD1048576 is the last cell of a workbook, so it needs the underscore, while XFE1 and ABCD1
    // lie past the last column and may stay. C, RC and R1C1 are refused as row-and-column
    // references.
    struct Case {
        const char* in;
        const char* out;
        bool renamed;
    } cases[] = {
        {"TOTALS", "TOTALS", false}, {"TAX1", "_TAX1", true},      {"Q1", "_Q1", true},
        {"XFD1048576", "_XFD1048576", true}, {"XFE1", "XFE1", false}, {"ABCD1", "ABCD1", false},
        {"R1C1", "_R1C1", true},     {"C", "_C", true},            {"RC", "_RC", true},
        {"MY RANGE", "MY_RANGE", true}, {"1ST", "_1ST", true},     {"a.b_c", "a.b_c", false},
        {"totals", "totals_2", true},   {"MY_RANGE", "MY_RANGE_2", true}, {"", "", false},
    };
    const std::string long_name(300, 'L');
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(maker.make(c.in, why), c.out) << c.in;
        EXPECT_EQ(!why.empty(), c.renamed) << c.in;
    }
    std::string why;
    // The cut leaves seven characters below the limit of 255, so a suffix such as _2 would still
    // fit.
    EXPECT_EQ(maker.make(long_name, why), std::string(248, 'L'));
    EXPECT_EQ(why, "a defined name holds at most 255 characters");
}

TEST(WorkbookNames, PageTextsInTheWorkbookNotation) {
    // The limit is 255 including the codes: &L plus 253 letters fills it. With 252 letters the
    // length is 254, and &P would make 256, so the whole code is dropped. Only the first two bars
    // separate parts, and an empty part gets no code.
    struct Case {
        std::string in;
        std::string out;
        bool cut;
    } cases[] = {
        {"Household budget @", "&LHousehold budget &D", false},
        {"left|centre|right", "&Lleft&Ccentre&Rright", false},
        {"|Page #|", "&CPage &P", false},
        {"a|b|c|d", "&La&Cb&Rc|d", false},
        {"R&D", "&LR&&D", false},
        {"\x82t\xC9", "&L\xC3\xA9t\xE2\x95\x94", false},  // code page 437 as UTF-8
        {std::string(300, 'x'), "&L" + std::string(253, 'x'), true},
        {std::string(252, 'x') + "#", "&L" + std::string(252, 'x'), true},  // a code is never split
        {"", "", false},
    };
    for (const Case& c : cases) {
        bool cut = false;
        EXPECT_EQ(ex::page_text(c.in, cut), c.out) << c.in;
        EXPECT_EQ(cut, c.cut) << c.in;
    }
}

TEST(WorkbookNames, SheetNamesFollowTheWorkbookRules) {
    // The directory and the last extension go, forbidden characters and invalid UTF-8 become
    // underscores, and the name stops at 31 characters. A leading dot does not start an extension.
    // Excel reserves History, hence the underscore.
    struct Case {
        const char* file;
        const char* sheet;
    } cases[] = {
        {"dir/BUDGET.MRL", "BUDGET"},
        {"plan.q1.wk1", "plan.q1"},
        {"a[b]c:d*e?f.wks", "a_b_c_d_e_f"},
        {"'quoted'.wk1", "_quoted_"},
        {"0123456789012345678901234567890123.MRL", "0123456789012345678901234567890"},
        {"\xC3\xA9t\xC3\xA9.wk1", "\xC3\xA9t\xC3\xA9"},
        {"bad\xFF.wk1", "bad_"},
        {".MRL", ".MRL"},
        {"dir/", "Sheet1"},
        {"History.wk1", "History_"},
    };
    for (const Case& c : cases) EXPECT_EQ(ex::sheet_name(c.file), c.sheet) << c.file;
    // Quotes inside the name are doubled, so the three before the exclamation mark are one doubled
    // quote and the closing one.
    EXPECT_EQ(ex::sheet_prefix("Q1 'plan'"), "'Q1 ''plan'''!");
}

TEST(IsoDates, SerialDaysOfWorksheetsAsCalendarDates) {
    // Worksheets count a 29 February 1900 that never existed. That is serial 60, which has no
    // date, and 61 is 1 March. A fraction is the time of day and does not change the date.
    struct Case {
        double serial;
        const char* date;  // nullptr: no date
    } cases[] = {
        {1, "1900-01-01"},   {59, "1900-02-28"},  {60, nullptr},       {61, "1900-03-01"},
        {41689, "2014-02-19"}, {41689.75, "2014-02-19"}, {2958465, "9999-12-31"},
        {2958466, nullptr},  {0, nullptr},        {-5, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(ex::iso_date(c.serial, out), c.date != nullptr) << c.serial;
        if (c.date) {
            EXPECT_EQ(out, c.date) << c.serial;
        }
    }
    std::string t;
    EXPECT_TRUE(ex::iso_time(41689.75, t));
    EXPECT_EQ(t, "18:00:00");
    t.clear();
    // This is less than a millisecond before midnight; it rounds to 24 hours and must wrap to
    // 00:00:00.
    EXPECT_TRUE(ex::iso_time(0.99999999, t));
    EXPECT_EQ(t, "00:00:00");
}
