// Names of keystroke words, and the Shift + keypad recoding.
#include <gtest/gtest.h>

#include <cstring>

#include "macro_editor/keystroke_names.h"

namespace keymix {
namespace {

struct NameCase {
    std::uint16_t word;
    const char* name;
};

// Every rule of the naming: the special form, scan-code names, bare
// characters, control-character names and the prefixes.
// clang-format off
constexpr NameCase kNames[] = {
    {0x3B00, "<F1>"},          {0x1E01, "<Ctl A>"},      {0x1C0D, "<CR>"},
    {0x0F00, "<BackTab>"},     {0x4A2D, "<Grey->"},      {0x4E2B, "<Grey+>"},
    {0x3200, "<Alt M>"},       {0x1E41, "A"},            {0xC112, "<1GE>"},
    {0x1E61, "a"},             {0x0061, "a"},            {0x0F09, "<Tab>"},
    {0x0100, "<What?>"},       {0x4C00, "<What?>"},      {0xD600, "<Test>"},
    {0xD641, "A"},             {0xD700, "<GRR>"},        {0x00FF, "\xff"},
    {0x007F, "\x7f"},          {0x011B, "<Esc>"},        {0x0E08, "<BkSpc>"},
    {0x6E00, "<Alt F7>"},      {0x7600, "<Ctl PgDn>"},   {0x7300, "<Ctl \x1b>"},
    {0x4800, "<\x18>"},        {0x5000, "<\x19>"},       {0x4B00, "<\x1b>"},
    {0x4D00, "<\x1a>"},        {0x5D00, "<Shift F10>"},  {0x7200, "<Ctl PrtSc>"},
    {0x5E00, "<Ctl F1>"},      {0x7100, "<Alt F10>"},    {0x8100, "<Alt 0>"},
    {0x8200, "<Alt ->"},       {0x8300, "<Alt =>"},      {0x8400, "<Ctl PgUp>"},
    {0x1000, "<Alt Q>"},       {0x2C00, "<Alt Z>"},      {0x2600, "<Alt L>"},
    {0x1A00, "<What?>"},       {0x5200, "<INS>"},        {0x5300, "<DEL>"},
    {0x4700, "<Home>"},        {0x1C1C, "<Ctl \\>"},     {0x1A1D, "<Ctl ]>"},
    {0x071E, "<Ctl ^>"},       {0x0C1F, "<Ctl _>"},      {0x0A0A, "<Ctl J>"},
    {0x2C1A, "<Ctl Z>"},       {0x0300, "<What?>"},      {0x3920, " "},
    // Scan codes 85h-BFh without a character (the recoded Shift + keypad
    // keys among them) have no names of their own.
    {0x8500, "<What?>"},       {0x8C00, "<What?>"},      {0xBF00, "<What?>"},
    // Special-form nibbles above 4 have no letter.
    {0xC0FF, "<0?" "?>"},         {0xFF04, "<oRC>"},        {0xC034, "<0QC>"},
};
// clang-format on

TEST(KeyNames, TableOfWordsAndNames) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(key_name(c.word), c.name) << std::hex << c.word;
        EXPECT_EQ(key_name_width(c.word), static_cast<int>(std::strlen(c.name))) << std::hex << c.word;
    }
}

TEST(KeyNames, EveryWordFitsTheAreaWithItsTerminator) {
    for (int w = 0; w <= 0xFFFF; ++w) {
        char area[kNameArea];
        std::memset(area, 'x', sizeof area);
        const int n = key_name(static_cast<std::uint16_t>(w), area, kNameArea);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 11) << std::hex << w;
        ASSERT_EQ(area[n], '\0');
    }
}

TEST(KeyNames, CapacityCutsTheNameAndTheTerminator) {
    char area[8];
    std::memset(area, 'x', sizeof area);
    EXPECT_EQ(key_name(0x5D00, area, 4), 4);  // "<Shi", no room for the terminator
    EXPECT_EQ(std::string(area, 5), "<Shix");
    EXPECT_EQ(key_name(0x3B00, area, 5), 4);  // "<F1>" and its terminator exactly
    EXPECT_EQ(area[4], '\0');
    EXPECT_EQ(key_name(0x3B00, area, 0), 0);
}

TEST(KeyNames, ShiftWithKeypadKeysIsRecoded) {
    const std::uint8_t shift = platform::kShiftLeft;
    EXPECT_EQ(recode_key({0x4838, shift}), 0x8600);                  // Shift Up
    EXPECT_EQ(recode_key({0x4E2B, platform::kShiftRight}), 0x8C00);  // Shift Grey +
    EXPECT_EQ(recode_key({0x4E2B, 0}), 0x4E2B);
    EXPECT_EQ(recode_key({0x5300, shift}), 0x5300);  // no character: unchanged
    EXPECT_EQ(recode_key({0x1E41, shift}), 0x1E41);  // not a keypad scan code
    EXPECT_EQ(recode_key({0x4838, platform::kCtrl}), 0x4838);
    EXPECT_EQ(recode_key({0x7F41, shift}), 0xBD00);
    EXPECT_EQ(recode_key({0x8041, shift}), 0x8041);
}

}  // namespace
}  // namespace keymix
