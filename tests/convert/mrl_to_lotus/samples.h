#pragma once
// The sample MRL files of examples/ and the seeds of the MRL reader's fuzz
// target, made by the test builder (samples_test.cpp keeps the committed
// files equal to these; CELLBRG_WRITE_SAMPLES=1 rewrites them).
#include <string>
#include <utility>
#include <vector>

#include "tests/support/mrl_builder.h"

namespace mrltest {

using NamedFile = std::pair<std::string, Bytes>;

namespace samples {

constexpr std::uint8_t kClose = 0x29, kComma = 0x2C, kEnd = 0x00;

// A household budget: months across, items down, sums and a share.
inline MrlBuilder budget() {
    MrlBuilder b;
    b.footer = "Page %P";
    b.header = "Household budget %D";
    b.widths[1] = 14;
    b.sheet[1] = 1;  // labels right-aligned by default
    b.label(1, 1, "Household budget", mrl::kAlignCentre);
    const char* months[] = {"Jan", "Feb", "Mar"};
    for (std::uint8_t m = 0; m < 3; ++m) b.label(3, static_cast<std::uint8_t>(2 + m), months[m], mrl::kAlignRight);
    b.label(3, 5, "Total", mrl::kAlignRight);
    const char* items[] = {"Rent", "Food", "Travel", "Books"};
    // clang-format off
    const char* amounts[4][3] = {{"850", "850", "850"}, {"310.40", "295.10", "330"}, {"45", "120.5", "60"},
                                 {"12.99", "0", "25"}};
    // clang-format on
    for (std::uint8_t i = 0; i < 4; ++i) {
        const auto row = static_cast<std::uint16_t>(4 + i);
        b.label(row, 1, items[i]);
        for (std::uint8_t m = 0; m < 3; ++m) b.number(row, static_cast<std::uint8_t>(2 + m), amounts[i][m], 0x5402);
        // @SUM(B..D of this row), with relative references.
        b.formula(
            row, 5,
            f::cat({f::function(0, 0x21), f::range(0, f::corner(row, 2), f::corner(row, 4)), Bytes{kClose, kEnd}}), 0.0,
            0x5412);
    }
    b.label(8, 1, "Sum", mrl::kAlignRepeat);
    for (std::uint8_t col = 2; col <= 5; ++col)
        b.formula(
            8, col,
            f::cat({f::function(0, 0x21), f::range(0, f::corner(4, col), f::corner(7, col)), Bytes{kClose, kEnd}}), 0.0,
            0x5412);
    b.label(10, 1, "Food share");
    // Food total / sum total, as a percentage.
    b.formula(10, 5, f::cat({f::cell(0, 5, 5), f::cell(4, 8, 5, 3), Bytes{kEnd}}), 0.0, 0x8011);
    b.names = {{"RENT", 4, 2, 4, 4}, {"TOTALS", 8, 2, 8, 5}, {"All", 1, 1, 9999, 254}};
    return b;
}

// Marks, their average, a rounded grade and a lookup in a grade table.
inline MrlBuilder grades() {
    MrlBuilder b;
    b.label(1, 1, "Student");
    b.label(1, 2, "Mark 1");
    b.label(1, 3, "Mark 2");
    b.label(1, 4, "Average");
    b.label(1, 5, "Grade");
    const char* students[] = {"Ada", "Ben", "Cleo"};
    const char* marks[3][2] = {{"71", "88"}, {"54.5", "61"}, {"93", "97.25"}};
    for (std::uint8_t s = 0; s < 3; ++s) {
        const auto row = static_cast<std::uint16_t>(2 + s);
        b.label(row, 1, students[s]);
        b.number(row, 2, marks[s][0], 0x0001);
        b.number(row, 3, marks[s][1], 0x0001);
        // @ROUND(@AVG(B,C),1)
        // clang-format off
        b.formula(row, 4, f::cat({f::function(0, 0x18), f::function(0, 0x22), f::cell(0, row, 2), Bytes{kComma},
                                  f::cell(0, row, 3), Bytes{kClose, kComma}, f::number(0, "1"), Bytes{kClose, kEnd}}),
                  0.0, 0x0011);
        // @VLOOKUP(D, $G$2..$H$5, 1) with an absolute table.
        b.formula(row, 5, f::cat({f::function(0, 0x2B), f::cell(0, row, 4), Bytes{kComma}, f::corner(2, 7, 3),
                                  f::corner(5, 8, 3), Bytes{kComma}, f::number(0, "1"), Bytes{kClose, kEnd}}),
                  0.0, 0xFF1F);
        // clang-format on
    }
    const char* bounds[] = {"0", "50", "70", "90"};
    const char* letters[] = {"D", "C", "B", "A"};
    for (std::uint8_t i = 0; i < 4; ++i) {
        b.number(static_cast<std::uint16_t>(2 + i), 7, bounds[i]);
        b.label(static_cast<std::uint16_t>(2 + i), 8, letters[i], mrl::kAlignCentre);
    }
    b.label(6, 1, "Best");
    // @MAX(D2..D4), and whether it passes: @IF(D6>=50,1,0)*-1+2^2
    // clang-format off
    b.formula(6, 4, f::cat({f::function(0, 0x1F), f::range(0, f::corner(2, 4), f::corner(4, 4)), Bytes{kClose, kEnd}}));
    b.formula(6, 5, f::cat({f::function(0, 0x19), f::cell(0, 6, 4), f::number(13, "50"), Bytes{kComma}, f::number(0, "1"),
                            Bytes{kComma}, f::number(0, "0"), Bytes{kClose}, f::number(3, "1", true),
                            f::number(1, "2"), f::number(5, "2"), Bytes{kEnd}}));
    // clang-format on
    b.names = {{"MARKS", 2, 2, 4, 3}, {"GRADETABLE", 2, 7, 5, 8}};
    b.widths[0] = 9;
    b.sheet[9] = 1;   // first title row 1
    b.sheet[11] = 1;  // one title row
    return b;
}

// A file whose log shows what cannot be carried over.
inline MrlBuilder damaged() {
    MrlBuilder b;
    b.label(1, 1, "These cells do not all convert:");
    b.label(2, 1, std::string(250, '-'));
    b.formula(3, 1, f::cat({f::function(0, 0x25), f::cell(0, 1, 1), Bytes{kClose, kEnd}}));
    b.number(3000, 1, "12");
    b.formula(4, 1, f::cat({f::cell(0, 2500, 1), f::number(1, "1"), Bytes{kEnd}}));
    b.number(5, 1, "42");
    return b;
}

}  // namespace samples

inline std::vector<NamedFile> sample_files() {
    return {{"BUDGET.MRL", samples::budget().build()},
            {"GRADES.MRL", samples::grades().build()},
            {"DAMAGED.MRL", samples::damaged().build()}};
}

// Seeds for the fuzz target: the samples, an empty sheet, and small damaged files.
inline std::vector<NamedFile> fuzz_seeds() {
    std::vector<NamedFile> seeds = sample_files();
    seeds.push_back({"empty", MrlBuilder{}.build()});
    Bytes budget = samples::budget().build();
    seeds.push_back({"cut", Bytes(budget.begin(), budget.begin() + static_cast<long>(budget.size() / 2))});
    MrlBuilder texts;
    Bytes body;
    put16(body, 0x0002);
    put_double(body, 3.25);
    put_text(body, "a");
    body.push_back(0);
    put_text(body, "b");
    body.push_back(0);
    texts.cell(2, 2, 0xC1, body);
    texts.footer = "%%50 %P %D%";
    seeds.push_back({"texts", texts.build()});
    MrlBuilder framing;
    framing.raw(Bytes{9, 0, 1, 0, 1, 0x80, 0x02, 0xFF, '1', 0, 9, 0});
    seeds.push_back({"framing", framing.build()});
    return seeds;
}

}  // namespace mrltest
