// The chroma pre-pass of the macroblock rows in sampling modes 8 and 32 has
// two rules: the reference classes' (8-bit steps, truncated means, mode 32
// at every resolution) and the SIMD classes' (rounded means, 10-bit
// results). The reference rule against its scalar model over random,
// extreme, two-level and hard-edged chroma, and worked values, in every
// block layout: it rewrites only the chroma blocks of the layout, each
// component in its own blocks. Then every class with a macroblock path:
// which rule it takes, that it stays inside the macroblocks it is given and
// off the luma and the other component's blocks, and that it writes what a
// sampling-mode-1 row of the rewritten macroblocks writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/reference/ReferenceOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb/SimdRgbOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/OutputTestUtil.h"
#include "Common/SimdInputModel.h"
#include "Common/conformance/conformance_models.h"
#include "support/TestSupport.h"

namespace output_chroma_prepass_rules_test {

using namespace vog;
using vog_test::GuardedBuffer;
using vog_test::ScopedSimdLevel;
using vog_test::models::prepass::ChromaBlocksOfLayout;
using vog_test::models::prepass::EightBitChromaBlocks;
using vog_test::models::prepass::EightBitPrePassModel;
using vog_test::models::prepass::LumaBlocks;
using vog_test::models::prepass::PrePassModel;

constexpr uint16_t kWhite = 16383;  // the largest sample of the inverse transform

// Block offsets of a block layout, as the formatters derive them: what a
// pass is handed beside the layout.
struct BlockLayout {
    explicit BlockLayout(uint32_t type) {
        auto info = vog_test::OutputInfo(32, 16);
        info.blockLayoutType = type;
        f.SetParameters(&info);
    }
    const uint16_t* offsets() const { return f.blockOffsets; }
    Formatter f;
};

// The block numbers of the chroma roles in a layout, by the entry that
// names the role in the 4:2:2 table (4 upper Cb, 5 lower Cb, 6 upper Cr, 7
// lower Cr); -1 where the layout has no such block.
int BlockOf(uint32_t layout, int entry) {
    const ChromaBlocksOfLayout b = EightBitChromaBlocks(layout);
    const int blocks[4] = {b.cbUpper, b.cbLower, b.crUpper, b.crLower};
    return blocks[entry - 4];
}
bool IsChroma(uint32_t layout, int block) {
    for (int e = 4; e < 8; ++e)
        if (BlockOf(layout, e) == block) return true;
    return false;
}

// The reference rule on one macroblock in a block layout.
void EightBitPass(uint16_t* mb, uint32_t layout, uint32_t mode, uint32_t res, bool split) {
    const BlockLayout bl(layout);
    outwalk::ChromaPrePass(mb, bl.offsets(), mode, res, split, outwalk::ChromaPrePassRule::EightBitTruncating,
                           layout);
}

// Chroma of the worst legal kinds, written into every chroma sample of a
// macroblock of mid-grey luma, by role (the entry naming the block): sample
// i of a block, row i / 8 and column i % 8.
struct Fixture {
    const char* name;
    std::function<uint16_t(int entry, int i)> chroma;
};
const Fixture kFixtures[] = {
    {"black", [](int, int) { return uint16_t(0); }},
    {"white", [](int, int) { return kWhite; }},
    {"columns 0/white", [](int, int i) { return uint16_t(i % 2 ? kWhite : 0); }},
    {"rows 0/white", [](int, int i) { return uint16_t(i / 8 % 2 ? kWhite : 0); }},
    {"checkerboard", [](int e, int i) { return uint16_t((i / 8 + i % 8 + e) % 2 ? kWhite : 0); }},
    {"edge across", [](int, int i) { return uint16_t(i % 8 < 4 ? 0 : kWhite); }},
    {"edge down", [](int e, int i) { return uint16_t(i / 8 < 4 ? (e == 6 ? kWhite : 0) : (e == 6 ? 0 : kWhite)); }},
    {"edge at the fifth sample", [](int, int i) { return uint16_t(i % 4 == 0 ? kWhite : 0); }},
};

std::vector<uint16_t> FixtureMacroblocks(const std::function<uint16_t(int entry, int i)>& chroma, uint32_t layout,
                                         size_t count) {
    std::vector<uint16_t> mb(512 * count, 8192);
    for (size_t m = 0; m < count; ++m)
        for (int e = 4; e < 8; ++e)
            for (int i = 0; i < 64 && BlockOf(layout, e) >= 0; ++i)
                mb[512 * m + size_t(64 * BlockOf(layout, e) + i)] = chroma(e, i);
    return mb;
}

// Every block layout the formatters know: 7, the one the SDK configures; 4
// and 6, which order the blocks as 7 does; 3 and 5, other eight-block
// orders; 1, 2 and 8, the four-block layouts, whose chroma is an upper block
// each; 0 and 9, values outside 1 to 8.
const uint32_t kLayouts[] = {7, 3, 5, 1, 2, 8, 4, 6, 0, 9};

// ---- the reference rule ----------------------------------------------------

// The pass gives the model's words, for the worst legal chroma and for any
// 16-bit word, in every block layout, and touches nothing outside the one
// macroblock it is given: the next macroblock's words stay as they were
// (with layout 7 the blocks past the Cr pair are that macroblock's luma) and
// the guards around the row hold.
TEST(ChromaPrePassRules, EightBitRuleFollowsTheModel) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    const uint16_t extremes[] = {0, 1, 63, 64, 127, 128, 16320, 16383, 16384, 0x7FFF, 0x8000, 0xFFC0, 0xFFFF};
    for (uint32_t type : kLayouts) {
        std::vector<std::pair<std::string, std::vector<uint16_t>>> rows;
        for (const Fixture& fx : kFixtures) rows.emplace_back(fx.name, FixtureMacroblocks(fx.chroma, type, 2));
        for (int trial = 0; trial < 100; ++trial) {
            std::vector<uint16_t> mb(1024);
            for (auto& v : mb) v = rng() % 4 == 0 ? extremes[rng() % 13] : uint16_t(rng());
            rows.emplace_back("random " + std::to_string(trial), mb);
        }
        for (const auto& row : rows)
            for (uint32_t mode : {8u, 32u, 1u, 2u})
                for (uint32_t res : {1u, 2u, 4u, 3u})
                    for (bool split : {false, true}) {
                        GuardedBuffer<uint16_t> got(1024);
                        std::copy(row.second.begin(), row.second.end(), got.data());
                        std::vector<uint16_t> want = row.second;
                        EightBitPrePassModel(want.data(), type, mode, res, split);
                        EightBitPass(got.data(), type, mode, res, split);
                        ASSERT_EQ(want, got.Copy()) << "seed " << seed << " layout " << type << " " << row.first
                                                    << " mode " << mode << " res " << res << " split " << split;
                        ASSERT_TRUE(got.GuardsIntact());
                    }
    }
}

// Where each layout keeps the lower Cr block, full resolution, Cr upper
// rows of one 8-bit value each (low bits set), every other sample 8-bit 20:
// rows 8 to 15 of the heightened Cr (mode 8), or the second half of each
// widened row (mode 32), land in that block, or nowhere in the four-block
// layouts; luma, Cb and the blocks a layout leaves unnamed keep their
// samples (in layout 3 the Cb pair is rebuilt from its own level 20).
TEST(ChromaPrePassRules, LowerCrBlockOfEachLayout) {
    struct Case {
        uint32_t layout;
        int upper, lower;  // block numbers; -1: no lower block
    };
    const Case cases[] = {{7, 6, 7}, {4, 6, 7}, {6, 6, 7}, {0, 6, 7}, {9, 6, 7}, {3, 4, 5},
                          {5, 5, 7}, {1, 2, -1}, {2, 2, -1}, {8, 3, -1}};
    const int rows[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    struct Mode {
        uint32_t mode;
        std::vector<int> upper, lower;  // column 0 of the upper and lower block, 8-bit
    };
    const Mode modes[] = {
        {8, {10, 20, 20, 30, 30, 40, 40, 50}, {50, 60, 60, 70, 70, 80, 70, 80}},
        {32, {10, 20, 30, 40, 50, 60, 70, 80}, {10, 20, 30, 40, 50, 60, 70, 80}},  // rows of one value
    };
    for (const Case& c : cases)
        for (const Mode& m : modes) {
            std::vector<uint16_t> mb(512, 20 << 6);
            for (int i = 0; i < 64; ++i) mb[size_t(64 * c.upper + i)] = uint16_t(rows[i / 8] << 6 | 17);
            EightBitPass(mb.data(), c.layout, m.mode, 1, true);
            const std::string at = "layout " + std::to_string(c.layout) + " mode " + std::to_string(m.mode);
            for (int block = 0; block < 8; ++block) {
                std::vector<int> column0;
                for (int r = 0; r < 8; ++r) column0.push_back(mb[size_t(64 * block + 8 * r)] >> 6);
                if (block == c.upper) {
                    EXPECT_EQ(m.upper, column0) << at;
                } else if (block == c.lower) {
                    EXPECT_EQ(m.lower, column0) << at;
                } else {
                    const bool kept = std::all_of(mb.begin() + 64 * block, mb.begin() + 64 * (block + 1),
                                                  [](uint16_t v) { return v == 20 << 6; });
                    EXPECT_TRUE(kept) << at << " block " << block;
                }
            }
        }
}

// Worked values of the reference rule, from its formulas alone: samples cut
// to 8-bit steps (16383 gives 16320), means truncated (0 and 16383 give
// 8128, where rounding up would give 8192; 8-bit 10 and 21 give 15), Cb
// kept where the rule keeps it, rows of four and of two moved at half and
// quarter resolution in mode 32. Block layout 7, and layout 5, which keeps
// the Cr pair in blocks 5 and 7 around the lower Cb block.
struct Worked {
    const char* what;
    uint32_t mode, res;
    bool split;
    std::function<uint16_t(int entry, int i)> chroma;
    int entry, first;            // the block and its first sample checked
    std::vector<int> want;       // consecutive samples from there
};
uint16_t Steps(int entry, int i) {  // sample i holds 8-bit i + 10 * entry, 6 low bits set
    return uint16_t((i + 10 * entry) << 6 | 63);
}
uint16_t HalfRows(int entry, int i) {  // Cr upper rows of four: 8-bit 10, 21, 30, 41; Cr lower 100
    static const int q[4] = {10, 21, 30, 41};
    return uint16_t(entry == 6 && i < 16 ? q[i / 4] << 6 : entry == 7 ? 100 << 6 : 5 << 6);
}
uint16_t EightBitColumns(int entry, int i) {  // Cb upper block: 8-bit 10, 20, .. 80 with low bits set
    return uint16_t(entry == 4 && i < 8 ? (10 * (i + 1)) << 6 | 63 : 1);
}
const Worked kWorked[] = {
    {"mode 32 widens two levels with truncated means", 32, 1, false, kFixtures[2].chroma, 6, 0,
     {0, 8128, 16320, 8128, 0, 8128, 16320, 8128}},
    {"... into the lower block, ending on its last sample", 32, 1, false, kFixtures[2].chroma, 7, 0,
     {0, 8128, 16320, 8128, 0, 8128, 16320, 16320}},
    {"split halves end the first half on its fourth sample", 32, 1, true, kFixtures[2].chroma, 6, 0,
     {0, 8128, 16320, 8128, 0, 8128, 16320, 16320}},
    {"an edge at the fifth sample: the mean across it", 32, 1, false, kFixtures[7].chroma, 6, 0,
     {16320, 8128, 0, 0, 0, 0, 0, 8128}},
    {"mode 32 leaves Cb", 32, 1, false, kFixtures[2].chroma, 4, 0, {0, kWhite, 0, kWhite}},
    {"mode 8 heightens a hard edge down each column", 8, 1, false, kFixtures[6].chroma, 6, 0,
     {16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320}},
    {"... rows 4 and 5 the second rows of each field", 8, 1, false, kFixtures[6].chroma, 6, 32,
     {16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320, 16320}},
    {"... rows 6 and 7 means across the edge", 8, 1, false, kFixtures[6].chroma, 6, 48,
     {8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128, 8128}},
    {"... the lower block the rows below it", 8, 1, false, kFixtures[6].chroma, 7, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"mode 8 leaves Cb", 8, 1, false, kFixtures[6].chroma, 4, 28, {0, 0, 0, 0, kWhite, kWhite, kWhite, kWhite}},
    {"mode 8 at half resolution: truncated means of rows of four", 8, 2, false, HalfRows, 6, 0,
     {640, 640, 640, 640, 960, 960, 960, 960, 1344, 1344, 1344, 1344, 1600, 1600, 1600, 1600}},
    {"... the lower block ends on its last row twice", 8, 2, false, HalfRows, 7, 0,
     {1920, 1920, 1920, 1920, 2240, 2240, 2240, 2240, 2624, 2624, 2624, 2624, 2624, 2624, 2624, 2624}},
    {"... leaving Cb", 8, 2, false, HalfRows, 4, 0, {320, 320, 320, 320}},
    {"mode 8 at quarter resolution cuts Cr to 8-bit steps", 8, 4, false, Steps, 6, 0, {3840, 3904, 3968, 4032}},
    {"... the lower Cr block from the upper one's second row", 8, 4, false, Steps, 7, 0, {4096, 4160, 4224, 4288}},
    {"... heightens the Cb upper block's rows of two", 8, 4, false, EightBitColumns, 4, 0,
     {640, 1280, 1280, 1920, 2560, 3200, 3840, 4480}},
    {"... into the Cb lower block", 8, 4, false, EightBitColumns, 5, 0, {2560, 3200, 3840, 4480}},
    {"mode 32 at half resolution: even rows of four close up", 32, 2, false, Steps, 6, 0,
     {3840, 3904, 3968, 4032, 4352, 4416, 4480, 4544, 4864, 4928, 4992, 5056}},
    {"... row eight of four ends the upper block's run", 32, 2, false, Steps, 6, 16, {5888, 5952, 6016, 6080, 5120}},
    {"... odd rows into the lower block, the rest cut", 32, 2, false, Steps, 7, 12, {5632, 5696, 5760, 5824, 5504}},
    {"... Cb alike", 32, 2, false, Steps, 5, 0, {2816, 2880, 2944, 3008}},
    {"mode 32 at quarter resolution: rows of two", 32, 4, false, Steps, 6, 0, {3840, 3904, 4096, 4160, 4096}},
    {"... odd rows of two into the lower block", 32, 4, false, Steps, 7, 0, {3968, 4032, 4224, 4288, 4736}},
};

TEST(ChromaPrePassRules, EightBitWorkedValues) {
    for (uint32_t layout : {7u, 5u})
        for (const Worked& w : kWorked) {
            std::vector<uint16_t> mb = FixtureMacroblocks(w.chroma, layout, 1);
            EightBitPass(mb.data(), layout, w.mode, w.res, w.split);
            std::vector<int> got;
            for (size_t k = 0; k < w.want.size(); ++k)
                got.push_back(mb[size_t(64 * BlockOf(layout, w.entry) + w.first + int(k))]);
            EXPECT_EQ(w.want, got) << w.what << ", layout " << layout;
        }
}

// ---- the classes -----------------------------------------------------------

// The 8-bit YCbCr class in block layout 8, mode 8, full resolution: the
// upper Cr block (block 3) takes the first eight rows of its heightened Cr,
// the rest go nowhere (the layout has no lower Cr block), and the luma of
// block 0 is written as decoded. Luma 20, Cb 128, Cr rows of 8-bit 10, 20,
// .. 80; the four-block layout writes the top eight lines only. Every block
// but the upper Cr one keeps its samples.
TEST(ChromaPrePassRules, YCbCr8ClassHeightensCrInItsUpperBlockInLayout8) {
    std::unique_ptr<CDCTOutputFormatter> f(createBaseDCTOutputFormatter_YUV_UCHAR());
    auto info = vog_test::OutputInfo(16, 16, 1, 1, 1);
    info.blockLayoutType = 8;
    info.samplingMode = 8;
    info.dstRowBytes = 32;
    ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
    std::vector<uint16_t> mb(512, 20 << 6);
    for (size_t i = 0; i < 64; ++i) {
        mb[128 + i] = 128 << 6;                          // Cb, block 2
        mb[192 + i] = uint16_t((10 + 10 * (i / 8)) << 6);  // Cr, block 3
    }
    const std::vector<uint16_t> given = mb;
    GuardedBuffer<uint8_t> out(32 * 16, 0x5A);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 1, &o));
    const int cr[8] = {10, 20, 20, 30, 30, 40, 40, 50};
    for (int l = 0; l < 16; ++l)
        for (int k = 0; k < 8; ++k) {
            const uint8_t* px = out.data() + 32 * l + 4 * k;
            const std::vector<int> want = l < 8 ? std::vector<int>{20, 128, 20, cr[l]} : std::vector<int>(4, 0x5A);
            EXPECT_EQ(want, (std::vector<int>{px[0], px[1], px[2], px[3]})) << "line " << l << " pair " << k;
        }
    EXPECT_TRUE(out.GuardsIntact());
    for (int block = 0; block < 8; ++block) {
        if (block == 3) continue;
        EXPECT_TRUE(std::equal(mb.begin() + 64 * block, mb.begin() + 64 * (block + 1), given.begin() + 64 * block))
            << "block " << block;
    }
}

enum class Rule { None, EightBit, TenBit };

struct ClassRow {
    const char* name;
    std::function<CDCTOutputFormatter*(int level, bool clip)> make;
    Rule rule;
    uint32_t order;
    bool simd;
    bool clampsRowFirst;  // clamped: the row's samples are limited in place first
    // The class whose sampling-mode-1 row the class's mode 8 and 32 rows
    // equal, when not the class itself.
    std::function<CDCTOutputFormatter*(int level, bool clip)> twin = nullptr;
};
template <CDCTOutputFormatter* (*F)()>
CDCTOutputFormatter* Ref(int, bool) {
    return F();
}

const ClassRow kClasses[] = {
    {"YUV_UCHAR", Ref<createBaseDCTOutputFormatter_YUV_UCHAR>, Rule::EightBit, 2, false, false},
    {"YUV_UCHAR_10BitIn", Ref<createBaseDCTOutputFormatter_YUV_UCHAR_10BitIn>, Rule::EightBit, 2, false, false},
    {"YUV_10Bit_2_8", Ref<createBaseOutputFormatter_YUV_10Bit_2_8>, Rule::EightBit, 2, false, false},
    {"YUV_10Bit_2_8_10BitIn", Ref<createBaseOutputFormatter_YUV_10Bit_2_8_10BitIn>, Rule::EightBit, 1, false, false},
    {"YUV_V210", Ref<createBaseDCTOutputFormatterYUV_V210>, Rule::EightBit, 2, false, false},
    {"YUV_V210_10BitIn", Ref<createBaseDCTOutputFormatterYUV_V210_10BitIn>, Rule::EightBit, 2, false, false},
    {"YUV_USHORT_2_14", Ref<createBaseDCTOutputFormatterYUV_USHORT_2_14>, Rule::EightBit, 2, false, false},
    {"YUV_USHORT_2_14_10BitIn", Ref<createBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn>, Rule::EightBit, 1, false,
     false},
    {"RGB_SHORT", Ref<createBaseDCTOutputFormatter_RGB_SHORT>, Rule::EightBit, 8, false, false},
    {"RGB_SHORT_10BitIn", Ref<createBaseDCTOutputFormatter_RGB_SHORT_10BitIn>, Rule::EightBit, 4, false, false},
    {"RGB_UCHAR", Ref<createBaseDCTOutputFormatter_RGB_UCHAR>, Rule::EightBit, 8, false, false},
    {"RGB_UCHAR_10BitIn", Ref<createBaseDCTOutputFormatter_RGB_UCHAR_10BitIn>, Rule::EightBit, 4, false, false},
    {"RGB_USHORT_2_14", Ref<createBaseOutputFormatter_RGB_USHORT_2_14>, Rule::EightBit, 8, false, false},
    {"RGB_USHORT_2_14_10BitIn", Ref<createBaseOutputFormatter_RGB_USHORT_2_14_10BitIn>, Rule::EightBit, 4, false,
     false},
    // Layouts without a pre-pass write modes 8 and 32 as 4:2:2.
    {"RGB_USHORT_10_6", Ref<createBaseDCTOutputFormatter_RGB_USHORT_10_6>, Rule::None, 8, false, false},
    {"YUV_USHORT_10_6", Ref<createBaseDCTOutputFormatterYUV_USHORT_10_6>, Rule::None, 2, false, false},
    {"YUV_FLOAT", Ref<createBaseDCTOutputFormatterYUV_FLOAT>, Rule::None, 2, false, false},
    // SIMD classes.
    {"Opt YUV_UCHAR", createOptDCTOutputFormatter_YUV_UCHAR, Rule::TenBit, 2, true, false},
    {"Opt YUV_UCHAR_10BitIn", createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, Rule::TenBit, 1, true, false},
    {"Opt YUV_10Bit_2_8", createOptOutputFormatter_YUV_10Bit_2_8, Rule::TenBit, 2, true, false},
    {"Opt YUV_10Bit_2_8_10BitIn", createOptOutputFormatter_YUV_10Bit_2_8_10BitIn, Rule::TenBit, 1, true, false},
    {"Opt RGB_USHORT_2_14", createOptOutputFormatter_RGB_USHORT_2_14, Rule::TenBit, 8, true, false},
    // v210 hands these modes, pre-pass included, to the reference walk.
    {"Opt YUV_V210", createOptDCTOutputFormatterYUV_V210, Rule::EightBit, 2, true, true,
     Ref<createBaseDCTOutputFormatterYUV_V210>},
};

// Client buffers of one call: the destination, and the image and low-bits
// plane that the split 10-bit classes write through the record.
struct Client {
    static constexpr size_t kRowBytes = 512, kLines = 16;
    Client() : dst(kRowBytes * kLines, 0x5A), image(kRowBytes * kLines, 0x5A), plane(kRowBytes * kLines / 4, 0x5A) {}
    OutPutFormattingStruct Record(bool split) {
        OutPutFormattingStruct o;
        o.splitChromaHalves = split ? 1 : 0;
        o.highBitsImage = image.data();
        o.lowBitsPlane = plane.data();
        return o;
    }
    bool GuardsIntact() const { return dst.GuardsIntact() && image.GuardsIntact() && plane.GuardsIntact(); }
    GuardedBuffer<uint8_t> dst, image, plane;
};

struct CallResult {
    int32_t status;
    std::vector<uint16_t> mb;
    std::vector<uint8_t> dst, image, plane;
};

CallResult Call(const ClassRow& row, bool twin, int level, bool clip, uint32_t layout, uint32_t mode, uint32_t res,
                bool split, const std::vector<uint16_t>& macroblocks) {
    std::unique_ptr<CDCTOutputFormatter> f(twin && row.twin ? row.twin(level, clip) : row.make(level, clip));
    EXPECT_NE(nullptr, f);
    if (f == nullptr) return {};
    auto info = vog_test::OutputInfo(32, 16, 1, row.order, res);
    info.blockLayoutType = layout;
    info.samplingMode = mode;
    info.dstRowBytes = Client::kRowBytes;
    EXPECT_EQ(0, f->OutputDataFormatSetParameters(&info));
    Client c;
    OutPutFormattingStruct o = c.Record(split);
    // Exactly the macroblocks of the call: a pass reaching past them is
    // caught by the sanitizers.
    CallResult r;
    r.mb = macroblocks;
    r.status = f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(r.mb.data()), c.dst.data(), 0,
                                                   r.mb.size() / 512, &o);
    EXPECT_TRUE(c.GuardsIntact()) << row.name;
    r.dst = c.dst.Copy(), r.image = c.image.Copy(), r.plane = c.plane.Copy();
    return r;
}

// Whether two macroblock rows hold the same samples in the first
// macroblock's blocks `blocks`.
bool SameBlocks(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, const std::vector<int>& blocks) {
    for (int n : blocks)
        if (n >= 0 && !std::equal(a.begin() + 64 * n, a.begin() + 64 * (n + 1), b.begin() + 64 * n)) return false;
    return true;
}

// The 8-bit rule of a class's call that turned `given` (`before` once the
// class has clamped it) into `got`: every block that is not one of the
// layout's chroma blocks (luma, and the blocks the four-block layouts leave
// unnamed) kept its samples, and each component's blocks come out the same
// when the other component's blocks are refilled with `refill`.
void ExpectComponentsKeepToTheirBlocks(const std::function<CallResult(const std::vector<uint16_t>&)>& call,
                                       uint32_t layout, const std::vector<uint16_t>& given,
                                       const std::vector<uint16_t>& before, const std::vector<uint16_t>& got,
                                       const std::function<uint16_t()>& refill, const std::string& at) {
    std::vector<int> others;
    for (int n = 0; n < 8; ++n)
        if (!IsChroma(layout, n)) others.push_back(n);
    EXPECT_TRUE(SameBlocks(before, got, LumaBlocks(layout))) << at << ": luma";
    EXPECT_TRUE(SameBlocks(before, got, others)) << at << ": a block outside the chroma";
    const ChromaBlocksOfLayout b = EightBitChromaBlocks(layout);
    const std::vector<int> cr = {b.crUpper, b.crLower}, cb = {b.cbUpper, b.cbLower};
    for (bool keptCr : {true, false}) {
        std::vector<uint16_t> refilled = given;
        for (int n : keptCr ? cb : cr)
            for (int i = 0; i < 64 && n >= 0; ++i) refilled[size_t(64 * n + i)] = refill();
        EXPECT_TRUE(SameBlocks(got, call(refilled).mb, keptCr ? cr : cb))
            << at << (keptCr ? ": Cr" : ": Cb") << " blocks depend on the other component's";
    }
}

// Every class in modes 8 and 32 at every resolution, in every block layout,
// with and without split halves, on rows of one and two macroblocks: the
// first macroblock is rewritten by the class's rule (the rest of the row is
// left alone), and a two-macroblock row writes, and answers, what the same
// class (or the walk it hands these modes to) writes in sampling mode 1
// from the rewritten macroblocks. The 8-bit rule keeps off every block that
// is not one of the layout's chroma blocks (luma, and the blocks the
// four-block layouts leave unnamed), and each component's blocks come out
// the same whatever the other component's blocks held. SIMD classes at
// every level, clamped and not.
TEST(ChromaPrePassRules, EveryClassTakesItsRule) {
    const uint32_t seed = vog_test::TestSeed();
    std::mt19937 rng(seed);
    auto sample = [&rng](int, int, int, int) {
        return uint16_t(rng() % 4 == 0 ? (rng() % 2 ? 0 : kWhite) : rng() % 16384);
    };
    for (const ClassRow& row : kClasses)
        for (int level : row.simd ? vog_test::SimdLevels() : std::vector<int>{0})
            for (bool clip : row.simd ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
                std::unique_ptr<ScopedSimdLevel> forced(row.simd ? new ScopedSimdLevel(level) : nullptr);
                for (uint32_t type : kLayouts)
                    for (uint32_t mode : {8u, 32u})
                        for (uint32_t res : {1u, 2u, 4u})
                            for (bool split : {false, true})
                                for (size_t count : {1u, 2u}) {
                                    const BlockLayout layout(type);
                                    const std::string at = std::string(row.name) + " level " + std::to_string(level) +
                                                           " clip " + std::to_string(clip) + " layout " +
                                                           std::to_string(type) + " mode " +
                                                           std::to_string(mode) + " res " + std::to_string(res) +
                                                           " split " + std::to_string(split) + " count " +
                                                           std::to_string(count) + " seed " + std::to_string(seed);
                                    const std::vector<uint16_t> mbs =
                                        vog_test::Macroblocks422(uint32_t(count), sample);
                                    std::vector<uint16_t> before = mbs;
                                    if (clip && row.clampsRowFirst)
                                        for (auto& s : before)
                                            s = std::min<uint16_t>(std::max<uint16_t>(s, 64), 16271);
                                    std::vector<uint16_t> want = before;
                                    if (row.rule == Rule::EightBit)
                                        EightBitPrePassModel(want.data(), type, mode, res, split);
                                    if (row.rule == Rule::TenBit)
                                        PrePassModel(want.data(), layout.offsets(), mode, res, split);
                                    const CallResult got = Call(row, false, level, clip, type, mode, res, split, mbs);
                                    EXPECT_EQ(want, got.mb) << at;
                                    if (row.rule == Rule::EightBit)
                                        ExpectComponentsKeepToTheirBlocks(
                                            [&](const std::vector<uint16_t>& m) {
                                                return Call(row, false, level, clip, type, mode, res, split, m);
                                            },
                                            type, mbs, before, got.mb, [&] { return sample(0, 0, 0, 0); }, at);
                                    if (count == 2) {
                                        const CallResult plain =
                                            Call(row, true, level, clip, type, 1, res, split, want);
                                        EXPECT_EQ(plain.status, got.status) << at;
                                        EXPECT_EQ(plain.dst, got.dst) << at;
                                        EXPECT_EQ(plain.image, got.image) << at;
                                        EXPECT_EQ(plain.plane, got.plane) << at;
                                    }
                                    if (HasFailure()) return;
                                }
            }
}

}  // namespace
