/*
 * Checks the byte-level building blocks of the MRL and Lotus formats: their constant tables, the
 * two-way mapping between their cell format codes, and the buffered reader and writer. The table
 * tests compare fixed bytes and then follow cross-references between the tables, so an entry
 * changed on one side only fails. The source and sink tests use temporary files larger than one
 * 65536-byte buffer, because refills, flushes and patches behind the buffer happen only beyond
 * that size. Words are expected low byte first throughout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/byte_source.h"
#include "formats/format_map.h"
#include "formats/lotus_format.h"
#include "formats/mrl_format.h"

namespace {

TEST(MrlFormat, NewFileTablesHoldTheirFixedContents) {
    // Read low byte first, this byte and the next form the word 0x4002, which the FormatMap cases
    // below turn into Lotus byte 0xC2.
    EXPECT_EQ(mrl::kNewSheetSettings[mrl::sheet::kDefaultFormat], 0x02);
    EXPECT_EQ(mrl::kNewSheetSettings[mrl::sheet::kDefaultFormat + 1], 0x40);
    EXPECT_EQ(mrl::kNewColumnWidths[0], 10);
    EXPECT_EQ(mrl::kNewPrintSettings[mrl::print::kRightMargin], 72);
    EXPECT_EQ(mrl::kNewPrintSettings[32], 1);
    EXPECT_EQ(mrl::kNewCalcSettings[43], 1);
    EXPECT_EQ(mrl::kNewCalcSettings[44], 0);
    EXPECT_EQ(mrl::kNewCalcSettings[70], 0x3F);
    EXPECT_EQ(mrl::kNewCalcSettings[79], 0x3F);
    EXPECT_EQ(mrl::kNewCalcSettings[71], 0);
    // The signature has no 0 byte.
    for (std::uint8_t b : mrl::kSignature) EXPECT_NE(b, 0);
}

TEST(MrlFormat, FunctionTableIsComplete) {
    EXPECT_EQ(mrl::find_function(0x21)->lotus_opcode, 0x50);
    EXPECT_EQ(mrl::find_function(0x33)->form, mrl::ArgForm::RangeValueValue);
    // Codes without a function must give a null pointer, not a neighbouring entry.
    for (std::uint8_t missing : {0x25, 0x28, 0x29, 0x2C, 0x2D, 0x34, 0xFF})
        EXPECT_EQ(mrl::find_function(missing), nullptr) << int(missing);
    // Every function's Lotus opcode translates back to its MRL code.
    for (const mrl::Function& f : mrl::kFunctions) {
        // The round trip goes from MRL code to Lotus opcode and back, so two functions sharing one
        // opcode would fail here for at least one of them.
        const lotus::OpcodeInfo* op = lotus::find_opcode(f.lotus_opcode);
        ASSERT_NE(op, nullptr) << f.name;
        EXPECT_EQ(op->mrl_code, f.code) << f.name;
    }
    // Joining operators and Lotus binary opcodes agree both ways.
    for (std::uint8_t j = 1; j <= 13; ++j) {
        // The join code is itself the index into kJoinOps, so reordering that table breaks the
        // match with mrl_code.
        const lotus::OpcodeInfo* op = lotus::find_opcode(mrl::kJoinOps[j].lotus_opcode);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->kind, lotus::OpKind::Binary);
        EXPECT_EQ(op->mrl_code, j);
    }
}

TEST(LotusFormat, TemplateRecordsAreFramedAndSized) {
    // Walk each template group by its record lengths: the records fill it exactly.
    auto walk = [](const std::uint8_t* p, std::size_t n) {
        // A record is a 4-byte header, whose last two bytes hold the body length low byte first,
        // and then the body. Length bytes 02 00 therefore advance by 6. A length that is too large
        // carries the position past the group's end, and the result no longer equals the group's
        // size.
        std::size_t at = 0;
        while (at + 4 <= n) at += 4 + (p[at + 2] | (p[at + 3] << 8));
        return at;
    };
    using namespace lotus::tmpl;
    EXPECT_EQ(walk(kGroup1.data(), kGroup1.size()), kGroup1Size);
    EXPECT_EQ(walk(kGroup2.data(), kGroup2.size()), kGroup2Size);
    EXPECT_EQ(walk(kGroup4a.data(), kGroup4a.size()), kGroup4aSize);
    EXPECT_EQ(walk(kGraphRecord.data(), kGraphRecord.size()), kGraphRecordSize);
    EXPECT_EQ(kGroup1[kRangeLastCorner], 0xFF);
    EXPECT_EQ(kGroup1[kCalcModeValue], 0xFF);
    EXPECT_EQ(kGroup1[kCalcCountValue], 1);
    // The constant points at the record's body, so the opcode's low byte lies 4 bytes before it.
    EXPECT_EQ(kGroup1[kWindow1Body - 4], lotus::kWindow1);
    EXPECT_EQ(kGroup1[kWindow1Body + lotus::window1::kWindowWidth], 72);
    EXPECT_EQ(kGroup2[kProtecValue - 4], lotus::kProtec);
    EXPECT_EQ(kGroup4a[kLabelFmtValue - 4], lotus::kLabelFmt);
    EXPECT_EQ(kGraphRecord[4 + 104], 0x04);
    EXPECT_EQ(kGraphRecord[440 - 3], 0x71);
}

TEST(FormatMap, MrlWordToLotusByte) {
    // clang-format off
    struct Case { std::uint16_t word; std::uint8_t lotus; };
    // In the plain numeric cases the low byte carries the decimals: 0x0105 gives 0x95. Other words
    // ignore it: 0x0502 and 0x0F01 both give 0xF2. Every expected byte has its top bit set.
    const Case cases[] = {
        {0xFF0F, 0xFF}, {0xFF1F, 0xFF}, {0x4002, 0xC2}, {0x5402, 0xA2}, {0x8000, 0xB0},
        {0x0105, 0x95}, {0x0502, 0xF2}, {0x0703, 0xF3}, {0x0B04, 0xF4}, {0x0004, 0x84},
        {0x0F01, 0xF2}, {0x1101, 0x81}, {0xFF0E, 0x8E}, {0x0300, 0xF2},
        // Both the percent and the comma bit: percent wins; currency wins over both.
        {0xC001, 0xB1}, {0xD002, 0xA2},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(formats::lotus_format_byte(c.word), c.lotus) << std::hex << c.word;
}

TEST(FormatMap, LotusByteToMrlWord) {
    // clang-format off
    struct Case { std::uint8_t lotus; std::uint16_t word; };
    // The mapping is not a strict inverse of the one above. The top bit is dropped, so 0x02 and
    // 0x82 give the same word, and several Lotus bytes fall together on 0xFF0F.
    const Case cases[] = {
        {0x02, 0x0002}, {0x82, 0x0002}, {0x13, 0x0103}, {0x25, 0x5405}, {0x30, 0x8000},
        {0x42, 0x4402}, {0x72, 0x0502}, {0x73, 0x0703}, {0x74, 0x0B04}, {0x71, 0xFF0F},
        {0xFF, 0xFF0F}, {0x55, 0xFF0F}, {0x60, 0xFF0F},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(formats::mrl_format_word(c.lotus), c.word) << std::hex << int(c.lotus);
}

TEST(ByteSource, NeverReadsPastTheEnd) {
    const std::uint8_t data[] = {1, 2, 3};
    formats::ByteSource in(data, sizeof data);
    std::uint16_t w = 0;
    ASSERT_TRUE(in.read_u16(w));
    EXPECT_EQ(w, 0x0201);
    EXPECT_EQ(in.remaining(), 1u);
    EXPECT_FALSE(in.read_u16(w));  // one byte left: fails, consumes it
    EXPECT_EQ(in.remaining(), 0u);
    std::uint8_t b;
    EXPECT_FALSE(in.read_u8(b));
    EXPECT_FALSE(in.skip(1));
    // The failed read and skip at the end leave the position at the data's size.
    EXPECT_EQ(in.position(), 3u);
}

TEST(ByteSource, FileWindowIsReadAcrossRefills) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> bytes(200000);
    // Neighbouring bytes differ, so a read that is off by one at a window edge shows up.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    formats::ByteSource in(f);
    EXPECT_EQ(in.remaining(), bytes.size());
    // Leaves one byte of the first 65536, so the next word takes its low byte from one window and
    // its high byte from the next.
    ASSERT_TRUE(in.skip(65535));
    std::uint16_t w;
    ASSERT_TRUE(in.read_u16(w));  // straddles the first window
    EXPECT_EQ(w, bytes[65535] | (bytes[65536] << 8));
    // 65537 bytes are consumed by now; this skips 134462 more and leaves exactly one.
    ASSERT_TRUE(in.skip(bytes.size() - 65537 - 1));
    std::uint8_t b;
    ASSERT_TRUE(in.read_u8(b));
    EXPECT_EQ(b, bytes.back());
    EXPECT_FALSE(in.read_u8(b));
    std::fclose(f);
}

// A file that grows while it is read (another program still writing it) is
// read to the size it had when the source was made, never further.
TEST(ByteSource, AGrowingFileIsReadToItsSizeWhenOpened) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The first part is longer than one window, so the source still has to refill after the file
    // has grown.
    const std::vector<std::uint8_t> first(100000, 0x11), more(70000, 0x22);
    std::fwrite(first.data(), 1, first.size(), f);
    std::fflush(f);
    std::rewind(f);
    formats::ByteSource in(f);
    std::uint8_t b = 0;
    ASSERT_TRUE(in.read_u8(b));
    // The file grows behind the source's first window.
    std::FILE* writer = std::fopen(("/proc/self/fd/" + std::to_string(fileno(f))).c_str(), "ab");
    // A temporary file has no name to open, hence the path through /proc. The second stream has
    // its own file offset, so appending does not move the one the source reads from.
    ASSERT_NE(writer, nullptr);
    std::fwrite(more.data(), 1, more.size(), writer);
    std::fclose(writer);
    EXPECT_EQ(in.remaining(), first.size() - 1);
    std::vector<std::uint8_t> rest(first.size() - 1);
    ASSERT_TRUE(in.read_bytes(rest.data(), rest.size()));
    EXPECT_EQ(rest, std::vector<std::uint8_t>(first.size() - 1, 0x11));
    EXPECT_FALSE(in.read_u8(b));
    EXPECT_TRUE(in.at_end());
    // Stopping at the remembered size counts as a normal end, not as a read error.
    EXPECT_FALSE(in.io_failed());
    std::fclose(f);
}

// The hook hears of every buffer handed to the file, with the file's length
// so far, and of nothing after a write failed.
TEST(ByteSink, ReportsTheBytesHandedToTheFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::vector<std::uint64_t> heard;
    // The vector arrives through the context pointer, so the lambda needs no capture and can be
    // passed as a plain function pointer.
    const auto hear = [](void* context, std::uint64_t n) { static_cast<std::vector<std::uint64_t>*>(context)->push_back(n); };
    {
        formats::ByteSink out(f);
        out.on_written(hear, &heard);
        const std::vector<std::uint8_t> block(1000, 0x5A);
        for (int i = 0; i < 150; ++i) out.put_bytes(block.data(), block.size());
        ASSERT_TRUE(out.flush());
    }
    // Two full buffers of 65536, then the 18928 bytes left for flush. The figures are running
    // totals, and the check comes after the sink is destroyed, so a further report from its
    // destructor would fail too.
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{65536, 131072, 150000}));
    EXPECT_EQ(std::ftell(f), 150000);
    std::fclose(f);

    // This device accepts the open but fails writes as if the disk were full.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    heard.clear();
    {
        formats::ByteSink out(full);
        out.on_written(hear, &heard);
        // Enough to fill the buffer three times, so writing already fails during the puts, before
        // flush is called.
        for (int i = 0; i < 200000; ++i) out.put_u8(1);
        EXPECT_FALSE(out.flush());
    }
    EXPECT_TRUE(heard.empty());
    std::fclose(full);
}

TEST(ByteSink, PatchRewritesAnEarlierWordInAFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        formats::ByteSink out(f);
        for (int i = 0; i < 100000; ++i) out.put_u8(0xAA);
        // Offset 14 has already left the buffer, so the patch must change the file itself and then
        // return to the end, or the double that follows would land in the wrong place.
        out.patch_u16(14, 0x1234);
        out.put_f64(1.0);
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(out.position(), 100008u);
    }
    std::rewind(f);
    std::vector<std::uint8_t> back(100008);
    ASSERT_EQ(std::fread(back.data(), 1, back.size(), f), back.size());
    EXPECT_EQ(back[14], 0x34);
    EXPECT_EQ(back[15], 0x12);
    // 1.0 is 0x3FF0000000000000, stored low byte first, so the file ends in F0 3F.
    EXPECT_EQ(back[100007], 0x3F);
    EXPECT_EQ(back[100006], 0xF0);
    std::fclose(f);
}

}  // namespace
