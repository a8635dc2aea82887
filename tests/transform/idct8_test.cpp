// 8-bit inverse transforms. The reference and SIMD classes compute
// differently on purpose, so each is held to the worked values of its own
// arithmetic, and the SIMD classes to a scalar model of theirs; against each
// other they are only required to stay within one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "transform/IdctTestUtil.h"
#include "transform/ZigZagTables.h"

namespace idct8_test {

using namespace idct_test;
using vog::createIDCT_8Bit_IEEE;

// Reference variant: passing true to createIDCT_8Bit_IEEE gives the reference class, and the test
// picks the resolution. Its lambda sets no capability override and its level field is 0.
Variant Reference8() {
    return {"reference", true, 0, [](DF_Resolution_t r) { return createIDCT_8Bit_IEEE(true, r); }};
}
// SIMD variant built by the same factory with false. With no override in its lambda, the object
// takes whatever capabilities are in force when make runs.
Variant Simd8() {
    return {"simd", false, 0, [](DF_Resolution_t r) { return createIDCT_8Bit_IEEE(false, r); }};
}
// The full-resolution SIMD class runs its own build at each SIMD level,
// chosen when the object is made.
std::vector<Variant> Simd8Levels() {
    std::vector<Variant> v;
    // One variant per level that SimdLevels returns. The lambda captures level by value, so each
    // variant keeps its own level after the loop moves on.
    for (int level : SimdLevels())
        v.push_back({"simd level " + std::to_string(level), false, level, [level](DF_Resolution_t r) {
                         // The override lasts only for the lambda's body. It is in force while the
                         // object is built and is gone again before the test calls InverseDCT.
                         vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
                         return createIDCT_8Bit_IEEE(false, r);
                     }});
    return v;
}

// Eight lines of a DC-100 block at the 14-bit output scale, where a word is the sample << 6. 9024
// is 141 and 8960 is 140: the flat value 128 + 100 / 8 = 140.5, rounded up on even lines and down
// on odd ones.
const std::vector<int> kDc100Rows = {9024, 8960, 9024, 8960, 9024, 8960, 9024, 8960};
// The ramp from one single-frequency word of 100, at the 14-bit scale; >> 6 gives 145, 143, 138,
// 131, 125, 118, 113, 111. Index 32 lays it along the columns and index 4 along the lines.
const std::vector<int> kU1Ramp = {9280, 9152, 8832, 8384, 8000, 7552, 7232, 7104};

// ---- reference, full resolution ---------------------------------------------

TEST(IDCT8Reference, FullResWorkedValues) {
    // The Config fields, in the order these cases use them, are resolution, one picture, field
    // layout and a fourth that the names mark as signed. The signed results are kDc100Rows less
    // 128 and not shifted, so DC 100 gives 13 and 12.
    const Config full, fullSigned{1, 0, DF_FIELDS_INTERLEAVED, 1};
    // Each DC case works out from 128 + DC / 8. DC 4 is 128.5 and alternates 129/128, as DC 100
    // does. DC 2 (128.25) and DC -2 (127.75) both become 128. DC -1024 reaches 0, DC 1016 reaches
    // 255 (16320), and DC 1023 (255.875) is held at 255.
    RunWorkedCases({Reference8()},
                   {
                       {"zero", full, 1, {}, Everywhere(8192)},
                       {"zero signed", fullSigned, 1, {}, Everywhere(0)},
                       {"DC 100", full, 1, {{0, 100}}, ByRow(kDc100Rows)},
                       {"DC 100 chroma", full, 2, {{0, 100}}, ByRow(kDc100Rows)},
                       {"DC 100 signed", fullSigned, 1, {{0, 100}}, ByRow({13, 12, 13, 12, 13, 12, 13, 12})},
                       {"DC 4", full, 1, {{0, 4}}, ByRow({8256, 8192, 8256, 8192, 8256, 8192, 8256, 8192})},
                       {"DC 2", full, 1, {{0, 2}}, Everywhere(8192)},
                       {"DC -2", full, 1, {{0, -2}}, Everywhere(8192)},
                       {"DC -1024", full, 1, {{0, -1024}}, Everywhere(0)},
                       {"DC 1016", full, 1, {{0, 1016}}, Everywhere(16320)},
                       {"DC 1023", full, 1, {{0, 1023}}, Everywhere(16320)},
                       {"u=1 at index 32", full, 1, {{32, 100}}, ByColumn(kU1Ramp)},
                       {"v=1 at index 4", full, 1, {{4, 100}}, ByRow(kU1Ramp)},
                       // Type 0 is not a skip for this class.
                       {"type 0 transformed", full, 0, {{0, 100}}, ByRow(kDc100Rows)},
                   });
}

// Full-amplitude alternating samples survive the 16-bit intermediates.
TEST(IDCT8, FullAmplitudeCheckerboardIsReproduced) {
    double samples[8][8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) samples[y][x] = ((x + y) % 2 == 0) ? -128 : 127;
    GuardedBuffer block(64);
    // The checkerboard alternates -128 and 127, the widest swing an 8-bit sample can take, and
    // ForwardDct turns it into one block of coefficients.
    ForwardDct(samples, block.data());
    // The same coefficients go through every SIMD level and through the reference.
    std::vector<Variant> variants = Simd8Levels();
    variants.push_back(Reference8());
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // Each variant is built at full resolution with the DecoderInfo(1) settings applied.
        auto t = Configured(v.make(DF_RES_FULL), DecoderInfo(1));
        GuardedBuffer out(64);
        // Arguments are one block, typed by the first entry of kTypes422. A return of 0 is
        // success.
        ASSERT_EQ(t->InverseDCT(block.data(), out.data(), 1, kTypes422, nullptr), 0);
        for (int i = 0; i < 64; ++i) {
            // Expected 8-bit sample: -128 becomes 0 and 127 becomes 255.
            const int want = samples[i / 8][i % 8] + 128;
            // >> 6 brings the 14-bit word back to 8 bits. A tolerance of 1 lets either arithmetic
            // round either way.
            EXPECT_NEAR(out[i] >> 6, want, 1) << "sample " << i;
        }
    }
}

// Eight DC-100 blocks of one 4:2:2 macroblock are written as planes 64 samples wide. Luma takes
// words 0..1023 (16 lines of 64), Cb starts at word 1024 and Cr at 1536, each with 32-word lines.
TEST(IDCT8Reference, FullResPlanarSamples) {
    DCTInfo_t info = DecoderInfo(1);
    info.planarOutput = 1;
    info.planeWidth = 64;
    auto t = Configured(createIDCT_8Bit_IEEE(true, DF_RES_FULL), info);
    // Both buffers' second argument fills them with -1, so any word written outside the expected
    // squares shows up.
    GuardedBuffer coefficients(64 * 8), planes(2048, -1);
    for (int b = 0; b < 8; ++b) SetBlock(coefficients.data() + 64 * b, {{0, 100}});
    IDCTStruct pl;
    ASSERT_EQ(t->InverseDCT(coefficients.data(), planes.data(), 8, kTypes422, &pl), 0);
    // Luma lines of 64 samples: the 16x16 square at the start of 16 lines.
    for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(planes[64 * line + x], x < 16 ? (line % 2 == 0 ? 564 : 560) : -1) << line << "," << x;
    // Chroma lines are 32 words, half the luma width. Each component's 8-wide column runs down 16
    // lines (two blocks stacked). Planar words use the 10-bit scale: 564 = 141 << 2 and 560 = 140
    // << 2, alternating by line as the 14-bit words do.
    for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(planes[1024 + 32 * line + x], x < 8 ? (line % 2 == 0 ? 564 : 560) : -1);
            EXPECT_EQ(planes[1536 + 32 * line + x], x < 8 ? (line % 2 == 0 ? 564 : 560) : -1);
        }
    // The guards around the buffer catch any write past either end of the planes.
    EXPECT_TRUE(planes.GuardsIntact());

    // Signed results go to the macroblock slots; the planes stay as they are.
    info.signedOutput = 1;
    t = Configured(createIDCT_8Bit_IEEE(true, DF_RES_FULL), info);
    // Filled with -1 so that a slot left unwritten would show.
    GuardedBuffer slots(64 * 8, -1);
    ASSERT_EQ(t->InverseDCT(coefficients.data(), slots.data(), 8, kTypes422, &pl), 0);
    // (i / 8) % 2 is the line parity inside each block's eight 8-word lines. Every slot of all
    // eight blocks must read 13 on even lines and 12 on odd ones, the signed DC-100 values.
    for (int i = 0; i < 64 * 8; ++i) EXPECT_EQ(slots[i], (i / 8) % 2 == 0 ? 13 : 12);
}

// ---- reference, half and quarter resolution -----------------------------------

TEST(IDCT8Reference, HalfQuartResWorkedValues) {
    // half and quarter give only the resolution. first and second also keep one picture: the
    // first-field cases below check the even lines of the ramp and the second-field cases the odd
    // lines.
    const Config half{2}, quarter{4};
    const Config first{2, 1, DF_FIELD_1_REDUCED}, second{2, 1, DF_FIELD_2_REDUCED};
    // Half-resolution luma writes 32 words, four per line: words 0..15 hold the even lines and
    // words 16..31 the odd lines. So DC 100's 140.5 gives 141 and then 140.
    std::vector<int> dc100Luma(32, 9024);
    for (int i = 16; i < 32; ++i) dc100Luma[i] = 8960;  // odd rows round down
    const std::vector<int> quarterSlot = {0, 1, 2, 3, 8, 9, 10, 11};
    // At quarter resolution the shown words are 0..3 and 8..11; every other word must stay
    // kUnchanged.
    auto quarterWords = [&](int v) {
        std::vector<int> w(64, kUnchanged);
        for (int i : quarterSlot) w[i] = v;
        return w;
    };
    // Index 4 (v = 1): rows 0..7 of the block are the full-resolution ramp.
    std::vector<int> evenRows, oddRows;
    // Each ramp value is repeated across the four reduced columns. One field keeps only the even,
    // or only the odd, entries of kU1Ramp.
    for (int i = 0; i < 4; ++i)
        for (int x = 0; x < 4; ++x) {
            evenRows.push_back(kU1Ramp[2 * i]);
            oddRows.push_back(kU1Ramp[2 * i + 1]);
        }
    // Quarter luma gives 8992 = 140.5 × 64 for DC 100 and 8224 = 128.5 × 64 for DC 4, a fraction
    // kept at the 14-bit scale, while chroma gives whole samples (9024, 8256). Index 8 is flat 128
    // in half luma but alternates 141/116 in half chroma. A skipped block leaves every word
    // unchanged.
    RunWorkedCases({Reference8()},
                   {
                       {"zero half luma", half, 1, {}, Leading(std::vector<int>(32, 8192))},
                       {"zero quarter chroma", quarter, 2, {}, quarterWords(8192)},
                       {"DC 100 half luma", half, 1, {{0, 100}}, Leading(dc100Luma)},
                       {"DC 100 half chroma", half, 2, {{0, 100}}, Leading(std::vector<int>(32, 9024))},
                       {"DC 100 quarter luma", quarter, 1, {{0, 100}}, quarterWords(8992)},
                       {"DC 100 quarter chroma", quarter, 2, {{0, 100}}, quarterWords(9024)},
                       {"DC 4 quarter luma", quarter, 1, {{0, 4}}, quarterWords(8224)},
                       {"DC 4 quarter chroma", quarter, 2, {{0, 4}}, quarterWords(8256)},
                       {"index 32 half luma", half, 1, {{32, 100}},
                        Leading(Repeat({144 << 6, 135 << 6, 121 << 6, 112 << 6}, 8))},
                       {"index 32 half chroma", half, 2, {{32, 100}},
                        Leading(Repeat({145 << 6, 138 << 6, 124 << 6, 113 << 6}, 8))},
                       {"index 8 half luma", half, 1, {{8, 100}}, Leading(std::vector<int>(32, 8192))},
                       {"index 8 half chroma", half, 2, {{8, 100}},
                        Leading(Repeat({141 << 6, 116 << 6, 141 << 6, 116 << 6}, 8))},
                       {"first field", first, 1, {{4, 100}}, Leading(evenRows)},
                       {"quarter, first field", {4, 1, DF_FIELD_1_REDUCED}, 1, {{0, 100}}, Leading({9024, 9024, 9024, 9024})},
                       {"quarter, second field", {4, 1, DF_FIELD_2_REDUCED}, 1, {{0, 100}}, Leading({8960, 8960, 8960, 8960})},
                       {"second field", second, 1, {{4, 100}}, Leading(oddRows)},
                       {"skipped", half, 0, {{0, 100}}, Everywhere(kUnchanged)},
                   });
}

// One field at quarter resolution, planes 64 samples wide: each block gives a 2×2 square of bytes,
// in 16-byte luma lines and 8-byte chroma lines.
TEST(IDCT8Reference, QuarterResPlanarOfOneField) {
    DCTInfo_t info = DecoderInfo(4, 1, DF_FIELD_1_REDUCED);
    info.planarOutput = 1;
    info.planeWidth = 64;
    auto t = Configured(createIDCT_8Bit_IEEE(true, DF_RES_QUARTER), info);
    // Luma 4 lines of 16 bytes, then two planes of 4 lines of 8 bytes.
    GuardedBuffer planes(64, -1), coefficients(64 * 8);
    // Block b gets DC 8b, so its sample is 128 + b and its value shows where it landed.
    for (int b = 0; b < 8; ++b) SetBlock(coefficients.data() + 64 * b, {{0, 8 * b}});
    // Block 0 is then overwritten with DC 100, which gives 141 on the first field's lines.
    SetBlock(coefficients.data(), {{0, 100}});
    IDCTStruct pl;
    // mbOffset 8 moves luma right by 8 >> 1 = 4 bytes and chroma by 8 >> 2 = 2 bytes. That is why
    // the expected squares start at byte 4 in luma and byte 2 in chroma.
    pl.mbOffset = 8;
    ASSERT_EQ(t->InverseDCT(coefficients.data(), planes.data(), 8, kTypes422, &pl), 0);
    EXPECT_TRUE(planes.GuardsIntact());
    const uint8_t* p = planes.bytes();
    // Block 0 (DC 100): the first field's lines are all 141.
    for (int line : {0, 1})
        for (int x : {4, 5}) EXPECT_EQ(p[16 * line + x], 141);
    EXPECT_EQ(p[16 * 0 + 6], 129);  // block 1, DC 8
    EXPECT_EQ(p[16 * 2 + 4], 130);  // block 2, DC 16
    EXPECT_EQ(p[16 * 3 + 7], 131);  // block 3, DC 24
    // Block 4 at bytes 2 and 3 of lines 0 and 1 of the second plane, block 5 below.
    for (int line = 0; line < 4; ++line)
        for (int x = 0; x < 8; ++x) {
            const bool in = x == 2 || x == 3;
            EXPECT_EQ(p[64 + 8 * line + x], in ? (line < 2 ? 132 : 133) : 0xFF) << line << "," << x;
            EXPECT_EQ(p[96 + 8 * line + x], in ? (line < 2 ? 134 : 135) : 0xFF) << line << "," << x;
        }
    for (int x : {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(p[x], 0xFF) << x;

    // Both fields: the floor of the mean of 141, 141, 140 and 140.
    info.onePicture = 0;
    // A new object is built and configured for both fields. Each byte is now the mean of four
    // lines, and the planes take its floor: 140.5 becomes 140.
    t = Configured(createIDCT_8Bit_IEEE(true, DF_RES_QUARTER), info);
    // Both fields give 4 lines per block: 8 luma lines of 16 bytes plus two chroma planes of 8
    // lines of 8 bytes, 256 bytes in all.
    GuardedBuffer framePlanes(128, -1);
    ASSERT_EQ(t->InverseDCT(coefficients.data(), framePlanes.data(), 8, kTypes422, &pl), 0);
    for (int line : {0, 1, 2, 3})
        for (int x : {4, 5}) EXPECT_EQ(framePlanes.bytes()[16 * line + x], 140);
    EXPECT_TRUE(framePlanes.GuardsIntact());
}

// ---- SIMD, worked values ---------------------------------------------------------

TEST(IDCT8Simd, FullResWorkedValues) {
    // outputMode sets the same fourth Config field that the reference tests call signed.
    const Config full, outputMode{1, 0, DF_FIELDS_INTERLEAVED, 1};
    // DC 64 gives 136 (8704) and DC 16 gives 130 (8320). The clamp makes DC 5000 act as 1023 and
    // -5000 as -1024. Signed DC 1023 gives 128: output mode has no 8-bit clamp, so 127.875 rounds
    // up. Type 0 is a skip here, unlike in the reference.
    RunWorkedCases(Simd8Levels(),
                   {
                       {"zero", full, 1, {}, Everywhere(8192)},
                       {"DC 64", full, 1, {{0, 64}}, Everywhere(8704)},
                       {"DC 100", full, 1, {{0, 100}}, ByRow(kDc100Rows)},
                       {"DC 16", full, 1, {{0, 16}}, Everywhere(8320)},
                       {"DC 1023", full, 1, {{0, 1023}}, Everywhere(16320)},
                       {"DC 5000 clamped", full, 2, {{0, 5000}}, Everywhere(16320)},
                       {"DC -1024", full, 1, {{0, -1024}}, Everywhere(0)},
                       {"DC -5000 clamped", full, 1, {{0, -5000}}, Everywhere(0)},
                       {"output mode DC 100", outputMode, 1, {{0, 100}}, ByRow({13, 12, 13, 12, 13, 12, 13, 12})},
                       {"output mode DC 1023", outputMode, 1, {{0, 1023}}, Everywhere(128)},
                       {"skipped", full, 0, {{0, 100}}, Everywhere(kUnchanged)},
                   });
}

// The decoder transforms each row in place: every block must be read before
// its slot, or a later block's, is written. Odd counts, skipped blocks and
// 4:4:4 periods change how blocks are grouped internally.
TEST(IDCT8Simd, FullResInPlaceMatchesSeparateBuffers) {
    // The seed is traced so that a failing run can be repeated.
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // 4:4:4 types with 0 at positions 1, 6 and 10; those blocks are skipped.
    const uint8_t withSkips[12] = {1, 0, 1, 1, 2, 2, 0, 3, 4, 5, 0, 6};
    struct Case {
        uint32_t period;
        const uint8_t* types;
        int blocks;
    };
    // Counts of 7, 1, 25 and 23 blocks leave a partial macroblock and an odd last block, the
    // groupings the comment above names.
    const Case cases[] = {{8, kTypes422, 8}, {8, kTypes422, 7}, {8, kTypes422, 1}, {12, kTypes444, 25},
                          {12, withSkips, 23}};
    for (const Variant& v : Simd8Levels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(v.name + ", period " + std::to_string(c.period) + ", " + std::to_string(c.blocks) +
                         " blocks");
            DCTInfo_t info = DecoderInfo(1);
            // blocksPerMB is the period of the types array: block b takes types[b % period].
            info.blocksPerMB = c.period;
            auto t = Configured(v.make(DF_RES_FULL), info);
            // out starts at -1, so the skipped slots can be shown to be untouched.
            GuardedBuffer in(64 * c.blocks), out(64 * c.blocks, -1);
            for (int b = 0; b < c.blocks; ++b)
                FillRandomBlock(rng, in.data() + 64 * b, b % 2 ? BlockKind::kDense : BlockKind::kPicture, 1024);
            GuardedBuffer inPlace(64 * c.blocks);
            std::copy(in.data(), in.data() + 64 * c.blocks, inPlace.data());
            IDCTStruct pl;
            // The same coefficients are transformed twice: once into a separate buffer, and once
            // in place over a copy of the input.
            ASSERT_EQ(t->InverseDCT(in.data(), out.data(), uint16_t(c.blocks), c.types, &pl), 0);
            ASSERT_EQ(t->InverseDCT(inPlace.data(), inPlace.data(), uint16_t(c.blocks), c.types, &pl), 0);
            for (int b = 0; b < c.blocks; ++b) {
                // Skipped slots keep their coefficients in place, and are untouched elsewhere.
                const bool skipped = c.types[b % c.period] == 0;
                for (int k = 0; k < 64; ++k) {
                    const int i = 64 * b + k;
                    // In place, a skipped slot still holds its input coefficients; every other
                    // slot must equal the separate run word for word.
                    ASSERT_EQ(inPlace[i], skipped ? in[i] : out[i]) << "block " << b << " word " << k;
                    if (skipped) {
                        ASSERT_EQ(out[i], -1) << "block " << b << " word " << k;
                    }
                }
            }
            // Guards on all three buffers catch a write outside any block.
            EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact() && inPlace.GuardsIntact());
        }
    }
}

// SIMD planar output with the macroblock 32 bytes into the line. Luma starts at word 16 and chroma
// at word 8.
TEST(IDCT8Simd, FullResPlanarOffset) {
    DCTInfo_t info = DecoderInfo(1);
    info.planarOutput = 1;
    info.planeWidth = 64;
    auto t = Configured(createIDCT_8Bit_IEEE(false, DF_RES_FULL), info);
    GuardedBuffer coefficients(64 * 8), planes(2048, -1);
    // Block b gets DC 16b, so its sample is 128 + 2b, which tells the blocks apart in the planes.
    for (int b = 0; b < 8; ++b) SetBlock(coefficients.data() + 64 * b, {{0, 16 * b}});
    IDCTStruct pl;
    pl.mbOffset = 32;
    ASSERT_EQ(t->InverseDCT(coefficients.data(), planes.data(), 8, kTypes422, &pl), 0);
    EXPECT_TRUE(planes.GuardsIntact());
    // Block b at DC 16b gives 128 + 2b, stored at the 10-bit scale.
    for (int line = 0; line < 16; ++line) {
        for (int x = 0; x < 64; ++x) {
            const int block = (line >= 8 ? 2 : 0) + (x >= 24 ? 1 : 0);
            EXPECT_EQ(planes[64 * line + x], x >= 16 && x < 32 ? (128 + 2 * block) << 2 : -1);
        }
        for (int x = 0; x < 32; ++x) {
            const bool in = x >= 8 && x < 16;
            // Each chroma component holds two blocks stacked, 8 words wide: Cb has blocks 4 then 5
            // and Cr blocks 6 then 7. Block 4, for example, gives (128 + 8) << 2 = 544.
            EXPECT_EQ(planes[1024 + 32 * line + x], in ? (128 + 2 * (line >= 8 ? 5 : 4)) << 2 : -1);
            EXPECT_EQ(planes[1536 + 32 * line + x], in ? (128 + 2 * (line >= 8 ? 7 : 6)) << 2 : -1);
        }
    }
}

TEST(IDCT8Simd, HalfQuartResWorkedValues) {
    // secondField keeps only the odd lines at half resolution.
    const Config half{2}, quarter{4}, secondField{2, 1, DF_FIELD_2_REDUCED};
    // Quarter luma writes two groups of eight words, each with four samples followed by four
    // zeros.
    auto quarterLuma = [](int v) {
        return Leading({v, v, v, v, 0, 0, 0, 0, v, v, v, v, 0, 0, 0, 0});
    };
    // Quarter chroma fills all 16 words with 141: the layout repeats its kept samples into words
    // 4..7 of each group.
    RunWorkedCases({Simd8()},
                   {
                       {"DC 16 half luma", half, 1, {{0, 16}}, Leading(std::vector<int>(32, 8320))},
                       // 140.5 rounds up on every line.
                       {"DC 100 half luma", half, 1, {{0, 100}}, Leading(std::vector<int>(32, 9024))},
                       {"DC 16 quarter luma", quarter, 1, {{0, 16}}, quarterLuma(8320)},
                       {"DC 100 quarter luma", quarter, 1, {{0, 100}}, quarterLuma(9024)},
                       {"DC 100 quarter chroma repeats", quarter, 2, {{0, 100}}, Leading(std::vector<int>(16, 9024))},
                       {"second field, lines 1, 3, 5, 7", secondField, 1, {{4, 100}},
                        Leading({9152, 9152, 9152, 9152, 8448, 8448, 8448, 8448, 7552, 7552, 7552, 7552, 7104, 7104,
                                 7104, 7104})},
                       {"skipped", quarter, 0, {{0, 100}}, Everywhere(kUnchanged)},
                   });
}

TEST(IDCT8Simd, QuarterResDetails) {
    const Variant v = Simd8();
    // Chroma keeps reduced columns 0 and 2 of two lines and repeats column 0.
    auto chroma = RunBlock(v, {4}, 2, {{0, 100}, {8, 60}, {4, 30}});
    // Words 4 and 5 repeat word 0, and words 6 and 7 repeat word 2, the layout of quarter chroma.
    EXPECT_EQ(chroma[4], chroma[0]);
    EXPECT_EQ(chroma[5], chroma[0]);
    EXPECT_EQ(chroma[6], chroma[2]);
    EXPECT_EQ(chroma[7], chroma[2]);
    EXPECT_NE(chroma[0], chroma[2]);  // lines 0 and 4 differ through the vertical frequency

    // Decimation, not averaging: u = 4 alternates on the even columns.
    auto decimated = RunBlock(v, {2}, 2, {{8, 100}});
    EXPECT_GT(decimated[0], 8192);
    EXPECT_LT(decimated[1], 8192);
    EXPECT_GT(decimated[2], 8192);
    EXPECT_LT(decimated[3], 8192);

    // The mean of 140, 141, 141, 141 is kept at the 14-bit scale: 16 x 563;
    // in the planes it is the floor, 140. DC 102 with a little of u = v = 1
    // gives these four samples in columns 0-1 of lines 0-1.
    const std::vector<std::pair<int, int>> nearHalf = {{0, 102}, {36, -1}};
    auto half = RunBlock(v, {2}, 1, nearHalf);
    const int s00 = half[0] >> 6, s01 = half[1] >> 6, s10 = half[16] >> 6, s11 = half[17] >> 6;
    ASSERT_EQ(std::min({s00, s01, s10, s11}), 140);
    // A minimum of 140 with a sum of 563 means three samples of 141 and one of 140.
    ASSERT_EQ(s00 + s01 + s10 + s11, 563) << s00 << " " << s01 << " " << s10 << " " << s11;
    // At quarter resolution the 2×2 mean of those samples is kept as 563 × 16 = 9008, that is
    // 140.75 at the 14-bit scale.
    EXPECT_EQ(RunBlock(v, {4}, 1, nearHalf)[0], 9008);

    DCTInfo_t info = DecoderInfo(4);
    info.planarOutput = 1;
    info.planeWidth = 64;
    auto t = Configured(createIDCT_8Bit_IEEE(false, DF_RES_QUARTER), info);
    // The planes of one quarter-resolution macroblock take 256 bytes; the buffer has 256 words.
    GuardedBuffer coefficients(64 * 8), planes(64 * 8 / 2, -1);
    SetBlock(coefficients.data(), {{0, 102}, {36, -1}});
    // Only block 0 has a non-zero type. The other blocks are skipped, so they need no
    // coefficients.
    uint8_t lumaOnly[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IDCTStruct pl;
    ASSERT_EQ(t->InverseDCT(coefficients.data(), planes.data(), 8, lumaOnly, &pl), 0);
    // The planar byte floors the same mean: 563 / 4 = 140.75 gives 140.
    EXPECT_EQ(planes.bytes()[0], 140);
}

TEST(IDCT8Simd, ClampingOnlyWithWeights) {
    // Index 32 at 2000 and at 1023 must give different results, so without weights nothing cuts
    // 2000.
    const Variant v = Simd8();
    // Without weighting the coefficients are used as they are.
    EXPECT_NE(RunBlock(v, {2}, 2, {{0, 100}, {32, 2000}}), RunBlock(v, {2}, 2, {{0, 100}, {32, 1023}}));
    // With unit weights and the clip-and-scale flag, 2000 becomes 1023.
    static const uint16_t kOnes[64] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                       1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                       1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // weightMode 1 with weights of 1 leaves the values as they are but sends them down the
    // weighted input path, where the clamp flag cuts 2000 to 1023.
    DCTInfo_t info = DecoderInfo(2);
    info.weightMode = 1;
    info.lumaWeights = info.chromaWeights = kOnes;
    auto t = Configured(createIDCT_8Bit_IEEE(false, DF_RES_HALF), info);
    GuardedBuffer a(64), b(64);
    SetBlock(a.data(), {{0, 100}, {32, 2000}});
    SetBlock(b.data(), {{0, 100}, {32, 1023}});
    IDCTStruct pl;
    GuardedBuffer outA(64), outB(64);
    // kTypes422 + 4 starts the types at the fifth entry, so the single block takes that entry's
    // type, and its weight table follows from it.
    ASSERT_EQ(t->InverseDCT(a.data(), outA.data(), 1, kTypes422 + 4, &pl), 0);
    ASSERT_EQ(t->InverseDCT(b.data(), outB.data(), 1, kTypes422 + 4, &pl), 0);
    // Copy returns all 64 words, so the two outputs must match everywhere.
    EXPECT_EQ(outA.Copy(), outB.Copy());
}

// ---- scalar models of the SIMD arithmetic --------------------------------------

int Wrap(long v) { return int16_t(uint16_t(uint64_t(v) & 0xFFFF)); }
// Saturates to the int16_t range; for example 40000 becomes 32767.
int Sat(long v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : int(v)); }
int ClampTo(long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : int(v)); }
// 3-bit bit reversal of 0..7 (1 = 001 maps to 100 = 4). The natural-order input paths use it.
const int kRev[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Input words after weighting and reordering: weights, zig-zag and natural
// order as the full-resolution class applies them.
struct FullModel {
    // Fixed-point multiply by c / 2^s with rounding, then saturation. For example, R(100, 23170,
    // 15) = (2317000 + 16384) >> 15 = 71.
    static int R(int x, int c, int s) { return Sat((long(x) * c + (1L << (s - 1))) >> s); }

    // One 8-point pass as the full-resolution SIMD class is modeled. Each add wraps to 16 bits as
    // a vector lane does, and each product goes through R. The outputs pair as y[k] = Ek + Ok and
    // y[7 - k] = Ek - Ok.
    static void Butterfly(const int* p, int* y) {
        const int m2 = R(Wrap(p[2] + p[3]), 23170, 15), m1 = R(Wrap(p[5] + p[6]), 23170, 15);
        // t feeds both m3 and the k2/k3 pair, so it is wrapped once and reused.
        const int t = Wrap(p[4] + p[6]);
        const int m3 = R(Wrap(Wrap(p[5] + p[7]) + t), 23170, 15);
        const int e0 = Wrap(p[0] + p[1]), e1 = Wrap(p[0] - p[1]);
        // Shifts of 14 (and 13 for O3) let a factor above 1 fit a 16-bit constant: 21407 with s =
        // 14 is about 1.31.
        const int k0 = R(Wrap(p[2] + m2), 17734, 15), k1 = R(Wrap(p[2] - m2), 21407, 14);
        const int a0 = Wrap(p[4] + m1), a1 = Wrap(p[4] - m1);
        const int k2 = R(Wrap(t + m3), 17734, 15), k3 = R(Wrap(t - m3), 21407, 14);
        const int E0 = Wrap(e0 + k0), E3 = Wrap(e0 - k0), E1 = Wrap(e1 + k1), E2 = Wrap(e1 - k1);
        const int O0 = R(Wrap(a0 + k2), 16705, 15), O3 = R(Wrap(a0 - k2), 20995, 13);
        const int O1 = R(Wrap(a1 + k3), 19705, 15), O2 = R(Wrap(a1 - k3), 29490, 15);
        y[0] = Wrap(E0 + O0);
        y[7] = Wrap(E0 - O0);
        y[1] = Wrap(E1 + O1);
        y[6] = Wrap(E1 - O1);
        y[2] = Wrap(E2 + O2);
        y[5] = Wrap(E2 - O2);
        y[3] = Wrap(E3 + O3);
        y[4] = Wrap(E3 - O3);
    }

    // Samples s[m][k] of one block, before the store shift.
    static void Block(const DCTInfo_t& c, const int16_t* in, bool lumaTable, int s[8][8]) {
        int w[64];
        for (int k = 0; k < 64; ++k) w[k] = in[k];
        if (c.weightMode == 1) {
            const uint16_t* table = lumaTable ? c.lumaWeights : c.chromaWeights;
            // Table words are read as int16_t and the product saturates, so a weight of 3 turns
            // 12000 into 32767.
            for (int k = 0; k < 64; ++k) w[k] = Sat(long(w[k]) * int16_t(table[k]));
        }
        if (c.coefficientOrder == 1) {
            int m[64];
            // A scatter: input word k goes to position IZigZag88[k].
            for (int k = 0; k < 64; ++k) m[vog::IZigZag88[k]] = w[k];
            for (int k = 0; k < 64; ++k) w[k] = m[k];
        }
        if (c.inputOrder == 1) {
            int m[64];
            for (int r = 0; r < 8; ++r)
                for (int col = 0; col < 8; ++col) m[8 * kRev[col] + kRev[r]] = w[8 * r + col];
            for (int k = 0; k < 64; ++k) w[k] = m[k];
        }
        const bool outputMode = c.signedOutput == 1;
        if (c.coefficientClamp == 1)
            for (int k = 0; k < 64; ++k) w[k] = Wrap(long(ClampTo(w[k], -1024, 1023)) * (outputMode ? 8 : 16));
        // Each column sum wraps at 16 bits, the eight sums add in a long, and only bit 4 of the
        // total's magnitude is tested. An all-zero block sums to 0, the bit is clear, and word 63
        // becomes 16.
        if (c.mismatchControl == 1) {
            long sum = 0;
            for (int col = 0; col < 8; ++col) {
                int colSum = 0;
                for (int r = 0; r < 8; ++r) colSum = Wrap(colSum + w[8 * r + col]);
                sum += colSum;
            }
            if (((sum < 0 ? -sum : sum) & 16) == 0) w[63] = Wrap(w[63] ^ 16);
        }
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                // C is 32767 in the 2×2 top-left corner, 19200 where only one of row and column is
                // below 2, and 8 elsewhere.
                const int C = (r < 2 && col < 2) ? 32767 : ((r < 2) != (col < 2) ? 19200 : 8);
                const int d = Wrap(2 * w[8 * r + col]);
                // The net factor is about 1 - C / 65536. For w = 100 at position 0: d = 200, 200 ×
                // 32767 >> 16 = 99, and (200 - 99) >> 1 = 50. With C = 8, small values pass
                // through unchanged.
                w[8 * r + col] = Wrap(d - ((long(d) * C) >> 16)) >> 1;
            }
        int Y[8][8];
        // Column pass first into Y[k][col], then the row pass over Y[k]. Its outputs become lines
        // m of column k, so s[m][k] is transposed against w's layout.
        for (int col = 0; col < 8; ++col) {
            int p[8], y[8];
            for (int r = 0; r < 8; ++r) p[r] = w[8 * r + col];
            Butterfly(p, y);
            for (int k = 0; k < 8; ++k) Y[k][col] = y[k];
        }
        for (int k = 0; k < 8; ++k) {
            int y[8];
            Butterfly(Y[k], y);
            for (int m = 0; m < 8; ++m) {
                // DC 100 reaches the passes as 800, or as 400 in signed output. Signed: (400 + 16)
                // >> 5 = 13 on even lines and (400 + 15) >> 5 = 12 on odd lines, with no clamp.
                // Otherwise 8224 = 128.5 × 64 adds the offset and the half: 9024 >> 6 = 141 and
                // 9023 >> 6 = 140, then a clamp to 0..255.
                if (outputMode)
                    s[m][k] = Wrap(y[m] + (m % 2 == 0 ? 16 : 15)) >> 5;
                else
                    s[m][k] = ClampTo(Wrap(y[m] + (m % 2 == 0 ? 8224 : 8223)) >> 6, 0, 255);
            }
        }
    }

    // The whole call on a copy of the output buffer.
    static void Call(const DCTInfo_t& c, const IDCTStruct& pl, const int16_t* in, int blocks,
                     const uint8_t* types, int16_t* out) {
        // Positions are counted at twice the word index and halved at the store, so a luma line is
        // 2W and a chroma line W. With W 64 and o 32, luma starts at word 16.
        const long W = c.planeWidth, H = c.linesPerMB, o = pl.mbOffset;
        // Cb follows the 2W × H luma area plus o >> 1, and Cr follows Cb's W × H area. With W 64,
        // H 16 and o 32 that gives Cb 2064 and Cr 3088, words 1032 and 1544.
        const long Y = o, Cb = 2 * W * H + (o >> 1), Cr = Cb + (W & ~1L) * H;
        // kAlternating-style types (2, 3 at blocks 4 and 5) swap where blocks 5 and 6 go.
        const bool alt = types[4] == 2 && types[5] == 3;
        long dest[8];
        // The lower luma blocks start 8 lines down, or 1 line down when fields interleave; every
        // block then steps 2 lines at a time.
        const long lower = pl.fieldInterleave == 1 ? 1 : 8;
        // Single band places the four luma blocks side by side, 16 apart, and chroma the same way.
        if (pl.singleBand == 1) {
            const long d[8] = {Y, Y + 16, Y + 32, Y + 48, Cb, alt ? Cr : Cb + 16, alt ? Cb + 16 : Cr, Cr + 16};
            std::copy(d, d + 8, dest);
        } else {
            const long d[8] = {Y,  Y + 16, Y + lower * 2 * W, Y + lower * 2 * W + 16, Cb, alt ? Cr : Cb + lower * W,
                               alt ? Cb + lower * W : Cr, Cr + lower * W};
            std::copy(d, d + 8, dest);
        }
        const long stepLines = pl.fieldInterleave == 1 ? 2 : 1;
        for (int i = 0; i < blocks; ++i) {
            // The skip test uses the period, so 4:4:4 types apply; the luma test and destination
            // use i % 8.
            if (types[i % c.blocksPerMB] == 0) continue;
            int s[8][8];
            Block(c, in + 64 * i, types[i % 8] == 1, s);
            for (int m = 0; m < 8; ++m)
                for (int k = 0; k < 8; ++k) {
                    if (c.planarOutput == 1) {
                        const long step = stepLines * (types[i % 8] == 1 ? 2 * W : W);
                        // × 4 gives the 10-bit planar scale, wrapped to 16 bits.
                        out[(dest[i % 8] + m * step) / 2 + k] = int16_t(Wrap(long(s[m][k]) * 4));
                    } else {
                        // Signed output stores the sample as is; otherwise it is stored << 6, the
                        // 14-bit scale.
                        out[64 * i + 8 * m + k] = int16_t(c.signedOutput == 1 ? s[m][k] : s[m][k] << 6);
                    }
                }
        }
    }
};

// Scalar model of the half- and quarter-resolution SIMD class. Every intermediate wraps to 16
// bits, and each product uses one of several truncating styles whose results can differ by one.
struct ReducedModel {
    // High 16 bits of a signed 16 × 16 product, floored by the shift.
    static int MH(int a, int c) { return int((long(int16_t(a)) * int16_t(c)) >> 16); }
    // High product of x (16 bits) and c x 2^p: the pre-shift does not wrap.
    static int MHW(int x, int c, int p) { return Wrap((long(int16_t(x)) * (long(c) << p)) >> 16); }
    // Q15a and Q15b both give about x · c / 2^15. Q15a keeps one more bit; Q15b truncates and then
    // doubles, so its result is even. For x 101 and c 23170, Q15a gives 71 and Q15b gives 70.
    static int Q15a(int x, int c) { return MHW(x, c, 1); }
    static int Q15b(int x, int c) { return Wrap(2 * MH(x, c)); }
    // The same two styles for 2^14: doubling after MHW, or × 4 after MH.
    static int Q14a(int x, int c) { return Wrap(2 * MHW(x, c, 1)); }
    static int Q14b(int x, int c) { return Wrap(4 * MH(x, c)); }
    // Both give about x · c / 2^13, with the constant shifted left by 1 or 2 before the high
    // product.
    static int Q13a(int x, int c) { return Wrap(4 * MHW(x, c, 1)); }
    static int Q13c(int x, int c) { return Wrap(2 * MHW(x, c, 2)); }

    // The vertical pass: Butterfly's structure with truncating products. lumaM2 picks which 2^15
    // style forms m2.
    static void Vertical(const int* p, bool lumaM2, int* V) {
        const int e0 = Wrap(p[0] + p[1]), e1 = Wrap(p[0] - p[1]);
        const int m2 = lumaM2 ? Q15b(Wrap(p[2] + p[3]), 23170) : Q15a(Wrap(p[2] + p[3]), 23170);
        const int k0 = Q15b(Wrap(p[2] + m2), 17734), k1 = Q14a(Wrap(p[2] - m2), 21407);
        const int m1 = Q15a(Wrap(p[5] + p[6]), 23170);
        const int a0 = Wrap(p[4] + m1), a1 = Wrap(p[4] - m1), t = Wrap(p[4] + p[6]);
        const int m3 = Q15b(Wrap(Wrap(p[5] + p[7]) + t), 23170);
        const int k2 = Q15b(Wrap(t + m3), 17734), k3 = Q14a(Wrap(t - m3), 21407);
        const int E0 = Wrap(e0 + k0), E3 = Wrap(e0 - k0), E1 = Wrap(e1 + k1), E2 = Wrap(e1 - k1);
        const int O0 = Q14b(Wrap(a0 + k2), 8352), O1 = Q14b(Wrap(a1 + k3), 9852);
        const int O2 = Q14b(Wrap(a1 - k3), 14745), O3 = Q13a(Wrap(a0 - k2), 20995);
        // Sums are taken in int and wrapped once at the end.
        const int v[8] = {E0 + O0, E1 + O1, E2 + O2, E3 + O3, E3 - O3, E2 - O2, E1 - O1, E0 - O0};
        for (int y = 0; y < 8; ++y) V[y] = Wrap(v[y]);
    }

    // V[y][x]: line y, reduced column x, before the final rounding.
    static void Core(const int x[8][8], bool luma, int V[8][4]) {
        // Luma input scales, indexed by row pair and by the column group hi.
        static const int L[4][2] = {{4096, 5792}, {4095, 5791}, {5792, 8191}, {5792, 8191}};
        // Chroma input scales: rows 0-1 against rows 2-7, by column group.
        static const int H[2][2] = {{16384, 23168}, {23168, 32764}};
        int g[4][8];
        for (int c = 0; c < 8; ++c) {
            // hi separates columns 0 and 1 from columns 2..7.
            const int hi = c < 2 ? 0 : 1;
            if (luma) {
                // Luma reads only rows 0, 2, 4 and 6 of x, scales them, and runs a 4-point pass
                // into the four reduced columns.
                const int a0 = Wrap(8 * MH(x[0][c], L[0][hi])), a2 = Wrap(8 * MH(x[2][c], L[1][hi]));
                const int a1 = Wrap(8 * MH(x[4][c], L[2][hi])), a3 = Wrap(8 * MH(x[6][c], L[3][hi]));
                const int m = Q15a(Wrap(a1 + a3), 23170);
                const int k0 = Q15b(Wrap(a1 + m), 17734), k1 = Q14a(Wrap(a1 - m), 21407);
                g[0][c] = Wrap(Wrap(a0 + a2) + k0);
                g[1][c] = Wrap(Wrap(a0 - a2) + k1);
                g[2][c] = Wrap(Wrap(a0 - a2) - k1);
                g[3][c] = Wrap(Wrap(a0 + a2) - k0);
            } else {
                int p[8];
                // Chroma scales all eight rows for a full 8-point pass.
                for (int r = 0; r < 8; ++r) p[r] = Wrap(2 * MH(x[r][c], H[r < 2 ? 0 : 1][hi]));
                const int e0 = Wrap(p[0] + p[1]), e1 = Wrap(p[0] - p[1]);
                const int m2 = Q15a(Wrap(p[2] + p[3]), 23170);
                const int k0 = Q15a(Wrap(p[2] + m2), 17734), k1 = Q14a(Wrap(p[2] - m2), 21407);
                const int m1 = Q15a(Wrap(p[5] + p[6]), 23170);
                const int a0 = Wrap(p[4] + m1), a1 = Wrap(p[4] - m1), t = Wrap(p[4] + p[6]);
                const int m3 = Q15b(Wrap(Wrap(p[5] + p[7]) + t), 23170);
                const int k2 = Q15b(Wrap(t + m3), 17734), k3 = Q14a(Wrap(t - m3), 21407);
                // The 8224 bias enters at input 0 of the vertical pass, which adds to every line.
                // Luma adds it after Core instead.
                const int offset = c == 0 ? 8224 : 0;
                // Chroma keeps outputs 0, 2, 4 and 6 of the 8-point pass (E0+O0, E2+O2, E3−O3,
                // E1−O1) and drops the odd ones: decimation, not a mean.
                g[0][c] = Wrap(Wrap(e0 + k0) + Q14b(Wrap(a0 + k2), 8352) + offset);
                g[1][c] = Wrap(Wrap(e1 - k1) + Q14a(Wrap(a1 - k3), 14745) + offset);
                g[2][c] = Wrap(Wrap(e0 - k0) - Q13c(Wrap(a0 - k2), 20995) + offset);
                g[3][c] = Wrap(Wrap(e1 + k1) - Q14b(Wrap(a1 + k3), 9852) + offset);
            }
        }
        // Second pass: each reduced column g[k], run across x's second index, gives eight lines.
        for (int k = 0; k < 4; ++k) {
            int v[8];
            Vertical(g[k], luma, v);
            for (int y = 0; y < 8; ++y) V[y][k] = v[y];
        }
    }

    // Mean that rounds half up: Avg(140, 141) = 141.
    static int Avg(int a, int b) { return (a + b + 1) >> 1; }

    static void Call(const DCTInfo_t& c, const IDCTStruct& pl, const int16_t* in, int blocks,
                     const uint8_t* types, int16_t* out) {
        // Any resolution other than 2 is treated as quarter.
        const bool half = c.resolution == 2, one = c.onePicture != 0;
        const bool expanded = c.signedOutput == 1;
        // Signed output takes precedence over planar, and planar over interleave.
        const bool planar = c.planarOutput == 1 && !expanded;
        const bool interleave = !planar && !expanded && pl.fieldInterleave == 1;
        // Layouts 16 and 512 keep the even lines, 32 and 1024 the odd ones; any other layout gives
        // -1.
        const int parity = (c.fieldLayout == 16 || c.fieldLayout == 512) ? 0
                           : (c.fieldLayout == 32 || c.fieldLayout == 1024) ? 1
                                                                             : -1;
        // Planar output is written as bytes through this view.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
        for (int i = 0; i < blocks; ++i) {
            const uint8_t t = types[i % 8];
            // Type 0 skips the block; type 1 is luma and any other type chroma.
            if (t == 0) continue;
            const bool luma = t == 1;
            int16_t* slot = out + 64 * i;

            // Step 1: the input words.
            int x[8][8];
            for (int k = 0; k < 64; ++k) {
                int w = in[64 * i + k];
                int pos = k;
                // With weights, the value is multiplied with saturation, then either placed by
                // zig-zag or, when the clamp flag is set, clamped and × 16. Without weights, × 16
                // wraps instead: 2000 gives 32000 and 5000 gives 14464. That is why unweighted
                // 2000 differs from 1023.
                if (c.weightMode == 1) {
                    w = Sat(long(w) * int16_t((luma ? c.lumaWeights : c.chromaWeights)[k]));
                    if (c.coefficientOrder == 1)
                        pos = vog::IZigZag88[k];
                    else if (c.coefficientClamp == 1)
                        w = Wrap(long(ClampTo(w, -1024, 1023)) * 16);
                } else {
                    // The same transpose with bit reversal as FullModel's natural order.
                    if (c.inputOrder == 1) pos = 8 * kRev[k % 8] + kRev[k / 8];
                    w = Wrap(long(w) * 16);
                }
                x[pos / 8][pos % 8] = w;
            }
            int V[8][4], S[8][4];
            Core(x, luma, V);
            // Luma adds its bias here; chroma's is already inside V. Then >> 6 and a clamp to
            // 0..255.
            for (int y = 0; y < 8; ++y)
                for (int k = 0; k < 4; ++k) S[y][k] = ClampTo(Sat(V[y][k] + (luma ? 8224 : 0)) >> 6, 0, 255);
            // Each half is exact, 32 × the line sum, and Avg of two multiples of 32 adds nothing.
            // So Q is 16 × the four-sample sum: 140, 141, 141 and 141 give 9008.
            auto Q = [&](int a, int b, int col) {  // 2x2 mean at the 14-bit scale
                return Avg((S[a][2 * col] * 64 + S[b][2 * col] * 64) >> 1,
                           (S[a][2 * col + 1] * 64 + S[b][2 * col + 1] * 64) >> 1);
            };

            if (expanded) {
                // Chroma writes all eight lines, each reduced column into two adjacent words.
                if (!luma) {
                    for (int y = 0; y < 8; ++y)
                        for (int k = 0; k < 4; ++k) slot[8 * y + 2 * k] = slot[8 * y + 2 * k + 1] = int16_t(S[y][k]);
                    continue;
                }
                // With no parity (a layout outside 16, 32, 512 and 1024) the luma slot is left as
                // it was.
                if (parity < 0) continue;
                int A[8][4];
                for (int y = 0; y < 8; ++y)
                    for (int k = 0; k < 4; ++k) A[y][k] = std::max(Sat(V[y][k] + 8224) >> 6, 0);
                // The four lines of the chosen field.
                const int sel[4] = {parity, parity + 2, parity + 4, parity + 6};
                // Half: each kept line stays at its own position with its words doubled, and the
                // other field's lines are untouched.
                if (half) {
                    for (int y : sel)
                        for (int k = 0; k < 4; ++k)
                            slot[8 * y + 2 * k] = slot[8 * y + 2 * k + 1] = int16_t(std::min(A[y][k], 255));
                } else {
                    // Quarter: the field's lines pair up (sel 0 with 1, sel 2 with 3). The nested
                    // rounding-up mean fills four words of line a.
                    for (int pr = 0; pr < 2; ++pr) {
                        const int a = sel[2 * pr], b = sel[2 * pr + 1];
                        for (int col = 0; col < 2; ++col) {
                            const int q = std::min(
                                Avg(Avg(A[a][2 * col], A[b][2 * col]), Avg(A[a][2 * col + 1], A[b][2 * col + 1])), 255);
                            for (int r = 0; r < 4; ++r) slot[8 * a + 4 * col + r] = int16_t(q);
                        }
                    }
                }
                continue;
            }

            if (interleave && !half) {
                for (int grp = 0; grp < 2; ++grp) {
                    int16_t* g = slot + 8 * grp;
                    for (int r = 0; r < 2; ++r) {
                        const int a = 4 * grp + r;
                        for (int col = 0; col < 2; ++col) {
                            // Luma takes a nested rounding-up mean of four samples; chroma keeps
                            // column 2col of line a.
                            const int v = luma ? Avg(Avg(S[a][2 * col], S[a + 2][2 * col]),
                                                     Avg(S[a][2 * col + 1], S[a + 2][2 * col + 1]))
                                               : S[a][2 * col];
                            g[2 * r + col] = int16_t(v << 6);
                        }
                    }
                    // Words 4..7 of each group are zeroed; words 16..63 of the slot are not
                    // written.
                    for (int r = 4; r < 8; ++r) g[r] = 0;
                }
                continue;
            }

            // Lines kept, in picture order.
            std::vector<int> lines;
            // All eight lines when both fields are kept or fields interleave; otherwise the four
            // lines of the field.
            if (!one || interleave)
                lines = {0, 1, 2, 3, 4, 5, 6, 7};
            else
                lines = {parity, parity + 2, parity + 4, parity + 6};

            if (planar) {
                // s counts the halvings of lines, R is the lines stored per block, and bw is the
                // block width in bytes. Quarter, one picture, W 64, 16 lines: R 2, L 16, Lc 8, Cb
                // at 64 and Cr at 96. Half frame: R 8, L 32, Lc 16, Cb at 512 and Cr at 768.
                const int s = (half ? 0 : 1) + (one ? 1 : 0), R = 8 >> s;
                const long W = c.planeWidth, Hl = c.linesPerMB >> s;
                const long L = W / (half ? 2 : 4), Lc = W / (half ? 4 : 8), bw = half ? 4 : 2;
                const long cbStart = L * Hl, crStart = cbStart + Lc * Hl;
                // The offset moves luma by mbOffset >> 1 bytes and chroma by mbOffset >> 2.
                const long yb = pl.mbOffset >> 1, cb = cbStart + (pl.mbOffset >> 2), cr = crStart + (pl.mbOffset >> 2);
                // Either pair of chroma types in the 2, 3 order swaps the destinations of blocks 5
                // and 6.
                const bool alt = (types[4] == 2 && types[5] == 3) || (types[6] == 2 && types[7] == 3);
                const long dest[8] = {yb, yb + bw, yb + R * L, yb + R * L + bw, cb, alt ? cr : cb + R * Lc,
                                      alt ? cb + R * Lc : cr, cr + R * Lc};
                // Blocks 0..3 step by the luma line, blocks 4..7 by the chroma line.
                const long pitch = (i % 8) < 4 ? L : Lc;
                for (int r = 0; r < R; ++r) {
                    uint8_t* d = bytes + dest[i % 8] + r * pitch;
                    if (half) {
                        for (int k = 0; k < 4; ++k) d[k] = uint8_t(S[lines[r]][k]);
                    } else {
                        const int a = lines[2 * r], b = lines[2 * r + 1];
                        // Luma Q >> 6 floors the four-sample mean, so 563 gives 140. Chroma takes
                        // column 2col of the pair's first line.
                        for (int col = 0; col < 2; ++col) d[col] = uint8_t(luma ? Q(a, b, col) >> 6 : S[a][2 * col]);
                    }
                }
                continue;
            }

            if (half) {
                std::vector<int> order = lines;
                // Both fields at half resolution write the even lines first, then the odd ones.
                if (order.size() == 8) order = {0, 2, 4, 6, 1, 3, 5, 7};
                for (size_t r = 0; r < order.size(); ++r)
                    for (int k = 0; k < 4; ++k) slot[4 * r + k] = int16_t(S[order[r]][k] << 6);
                continue;
            }
            // Quarter: groups of two line pairs.
            std::vector<std::array<int, 4>> groups;  // (a, b) of pair one, (a, b) of pair two
            // One picture forms one group from its four lines. Both fields pair lines within each
            // field: 0, 1 with 4, 5, then 2, 3 with 6, 7.
            if (one)
                groups = {{lines[0], lines[1], lines[2], lines[3]}};
            else
                groups = {{0, 1, 4, 5}, {2, 3, 6, 7}};
            for (size_t gi = 0; gi < groups.size(); ++gi) {
                int16_t* g = slot + 8 * gi;
                const auto& pr = groups[gi];
                if (luma) {
                    // Luma words are Q values, keeping the fraction at the 14-bit scale, followed
                    // by four zeros.
                    const int w[8] = {Q(pr[0], pr[1], 0), Q(pr[0], pr[1], 1), Q(pr[2], pr[3], 0), Q(pr[2], pr[3], 1),
                                      0, 0, 0, 0};
                    for (int k = 0; k < 8; ++k) g[k] = int16_t(w[k]);
                } else {
                    const int a = pr[0], c2 = pr[2];
                    // Chroma keeps columns 0 and 2 of the first line of each pair and repeats
                    // column 0 of each into words 4..7.
                    const int w[8] = {S[a][0], S[a][2], S[c2][0], S[c2][2], S[a][0], S[a][0], S[c2][0], S[c2][0]};
                    for (int k = 0; k < 8; ++k) g[k] = int16_t(w[k] << 6);
                }
            }
        }
    }
};

// One table-driven test per SIMD class: random and extreme blocks in every
// mode, at SIMD levels 3 and 4 (the full-resolution class has a build for
// each; the reduced one is the same SSE2 code at both).
struct ModelMode {
    // Name used in the failure trace.
    std::string name;
    // Changes the decoder settings and the call's struct before the object is configured.
    std::function<void(DCTInfo_t&, IDCTStruct&)> apply;
    // Types for the call; a mode with a period of 12 supplies its own array.
    const uint8_t* types = kTypes422;
};

// For each level and mode, random blocks of four kinds are compared with the model. The output
// buffer starts with random words, so the model must also predict every word the class leaves
// alone.
void RunAgainstModel(bool full, const std::vector<ModelMode>& modes) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const BlockKind kinds[] = {BlockKind::kPicture, BlockKind::kDense, BlockKind::kExtreme, BlockKind::kSparseMax};
    for (int level : SimdLevels()) {
        // The override covers both building the object and the calls, since the loop body holds
        // it.
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        for (const ModelMode& mode : modes) {
            SCOPED_TRACE("level " + std::to_string(level) + " " + mode.name);
            // The base settings are full or half resolution; a mode may change the resolution
            // afterwards.
            DCTInfo_t info = DecoderInfo(full ? 1 : 2);
            IDCTStruct pl;
            mode.apply(info, pl);
            auto t = Configured(createIDCT_8Bit_IEEE(false, DF_Resolution_t(info.resolution)), info);
            // Planar output covers one macroblock of eight blocks. Otherwise 12 blocks make one
            // and a half periods of 8, or one period of 12.
            const int blocks = info.planarOutput == 1 ? 8 : 12;
            // 4096 words leave room for the planes that every planar mode writes.
            const size_t outWords = info.planarOutput == 1 ? 4096 : 64 * blocks;
            for (BlockKind kind : kinds) {
                for (int trial = 0; trial < 6; ++trial) {
                    GuardedBuffer in(64 * blocks), out(outWords);
                    for (int b = 0; b < blocks; ++b)
                        FillRandomBlock(rng, in.data() + 64 * b, kind, kind == BlockKind::kDense ? 2048 : 1024);
                    for (size_t i = 0; i < outWords; ++i) out[i] = int16_t(rng());
                    // The model runs on a copy of the same starting contents.
                    std::vector<int16_t> expected = out.Copy();
                    if (full)
                        FullModel::Call(info, pl, in.data(), blocks, mode.types, expected.data());
                    else
                        ReducedModel::Call(info, pl, in.data(), blocks, mode.types, expected.data());
                    ASSERT_EQ(t->InverseDCT(in.data(), out.data(), blocks, mode.types, &pl), 0);
                    // Index of the first differing word, or -1 if none differs.
                    const long diff = FirstDifference(out.data(), expected.data(), outWords);
                    ASSERT_EQ(diff, -1) << "kind " << int(kind) << " word " << diff << ": " << out[diff] << " vs "
                                        << expected[diff];
                    ASSERT_TRUE(in.GuardsIntact() && out.GuardsIntact());
                }
            }
        }
    }
}

// A different weight at each position, so a wrong table or order shows. Modes that weight use it
// for luma.
const uint16_t kRampWeights[64] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                   24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                   40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                                   56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71};
// One weight for all positions, used for chroma.
const uint16_t kFlatWeights[64] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                   3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                   3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
// Chroma types in the 2, 3, 2, 3 order, which swaps the destinations of blocks 5 and 6.
const uint8_t kAlternating[8] = {1, 1, 1, 1, 2, 3, 2, 3};
// 4:4:4 types with skips at positions 1, 6 and 10.
const uint8_t kWithSkips[12] = {1, 0, 1, 1, 2, 2, 0, 3, 4, 5, 0, 6};

TEST(IDCT8Simd, FullResMatchesModel) {
    auto weights = [](DCTInfo_t& i) {
        i.weightMode = 1;
        i.lumaWeights = kRampWeights;
        i.chromaWeights = kFlatWeights;
    };
    // Planar output 64 samples wide, with the macroblock 32 into the line.
    auto planar = [](DCTInfo_t& i, IDCTStruct& p) {
        i.planarOutput = 1;
        i.planeWidth = 64;
        p.mbOffset = 32;
    };
    // Thirteen modes, each changing the decoder settings in one way or a few ways at once.
    RunAgainstModel(
        true,
        {
            {"decoder", [](DCTInfo_t&, IDCTStruct&) {}},
            {"4:4:4 with skips", [](DCTInfo_t& i, IDCTStruct&) { i.blocksPerMB = 12; }, kWithSkips},
            {"no clamp", [](DCTInfo_t& i, IDCTStruct&) { i.coefficientClamp = 0; }},
            {"output mode", [](DCTInfo_t& i, IDCTStruct&) { i.signedOutput = 1; }},
            {"mismatch control", [](DCTInfo_t& i, IDCTStruct&) { i.mismatchControl = 1; }},
            {"zig-zag order", [](DCTInfo_t& i, IDCTStruct&) { i.coefficientOrder = 1; }},
            {"natural order", [](DCTInfo_t& i, IDCTStruct&) { i.inputOrder = 1; }},
            {"weights", [&](DCTInfo_t& i, IDCTStruct&) { weights(i); }},
            {"weights, zig-zag, mismatch", [&](DCTInfo_t& i, IDCTStruct&) {
                 weights(i);
                 i.coefficientOrder = 1;
                 i.mismatchControl = 1;
             }},
            {"planar", planar},
            {"planar, alternating chroma", planar, kAlternating},
            {"planar interleaved", [&](DCTInfo_t& i, IDCTStruct& p) { planar(i, p); p.mbOffset = 0; p.fieldInterleave = 1; }},
            {"planar single band", [&](DCTInfo_t& i, IDCTStruct& p) { planar(i, p); p.mbOffset = 0; p.singleBand = 1; }},
        });
}

// The decoder's configuration sorts blocks by shape (only the DC word; only
// words in rows and columns 0 and 4 of the working order; any other) and
// gives the first two shorter roads. Cases: every word position just
// outside each shape, full-scale two-level patterns of the low words,
// values the clamp cuts, and the shapes mixed in one call across several of
// the road's groups, with and without skipped slots, in place and not.
TEST(IDCT8Simd, DecoderShapesMatchModel) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<std::array<int16_t, 64>> blocks;
    auto add = [&](std::initializer_list<std::pair<int, int>> words) {
        std::array<int16_t, 64> b{};
        for (const auto& w : words) b[w.first] = int16_t(w.second);
        blocks.push_back(b);
    };
    // Values within the clamp, at its limits and just past them, and the int16_t extremes.
    const int extremes[] = {1, -1, 100, 1023, -1024, 1024, -1025, 32767, -32768};
    // An empty block.
    add({});
    for (int v : extremes) add({{0, v}});
    // Words 0, 4, 32 and 36 are the rows and columns 0 and 4 of the working order.
    const int lowWords[4] = {0, 4, 32, 36};
    for (int pattern = 0; pattern < 16; ++pattern)
        for (int scale : {1, 32}) {  // full scale, and beyond the clamp
            std::array<int16_t, 64> b{};
            // Each of the 16 sign patterns of the four low words is built at full scale and at ×
            // 32. -1024 × 32 = -32768 still fits int16_t.
            for (int i = 0; i < 4; ++i) b[lowWords[i]] = int16_t((pattern >> i & 1) ? 1023 * scale : -1024 * scale);
            blocks.push_back(b);
        }
    // Every other word position, alone and beside DC or low words, so that each falls just outside
    // a shape.
    for (int k = 1; k < 64; ++k)
        for (int v : {1023, -1024, 32767}) {
            add({{k, v}});
            add({{0, -700}, {k, v}});
            add({{0, 300}, {36, -1024}, {k, v}});
        }
    std::uniform_int_distribution<int> value(-1024, 1023);
    // Random low words within the clamp.
    for (int i = 0; i < 64; ++i) add({{0, value(rng)}, {4, value(rng)}, {32, value(rng)}, {36, value(rng)}});
    // Shuffling mixes the shapes inside each group.
    std::shuffle(blocks.begin(), blocks.end(), rng);
    // 1 + 9 + 32 + 567 + 64 = 673 blocks, an odd count.
    const int n = int(blocks.size());
    GuardedBuffer in(64 * n);
    for (int b = 0; b < n; ++b) std::copy(blocks[b].begin(), blocks[b].end(), in.data() + 64 * b);

    struct Layout {
        const char* name;
        uint32_t period;
        const uint8_t* types;
    };
    for (int level : SimdLevels()) {
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        for (const Layout& layout : {Layout{"4:2:2", 8, kTypes422}, Layout{"4:4:4 with skips", 12, kWithSkips}}) {
            SCOPED_TRACE("level " + std::to_string(level) + " " + layout.name);
            DCTInfo_t info = DecoderInfo(1);
            info.blocksPerMB = layout.period;
            auto t = Configured(createIDCT_8Bit_IEEE(false, DF_RES_FULL), info);
            IDCTStruct pl;
            GuardedBuffer out(64 * n), inPlace(64 * n);
            // Random starting words, so a word the class writes wrongly or skips shows.
            for (int i = 0; i < 64 * n; ++i) out[i] = int16_t(rng());
            std::copy(in.data(), in.data() + 64 * n, inPlace.data());
            std::vector<int16_t> expected = out.Copy(), expectedInPlace = inPlace.Copy();
            FullModel::Call(info, pl, in.data(), n, layout.types, expected.data());
            // The in-place expectation runs the model on the original input over a copy of that
            // input, so skipped slots keep their coefficients.
            FullModel::Call(info, pl, in.data(), n, layout.types, expectedInPlace.data());
            ASSERT_EQ(t->InverseDCT(in.data(), out.data(), uint16_t(n), layout.types, &pl), 0);
            ASSERT_EQ(t->InverseDCT(inPlace.data(), inPlace.data(), uint16_t(n), layout.types, &pl), 0);
            for (GuardedBuffer* run : {&out, &inPlace}) {
                const std::vector<int16_t>& want = run == &out ? expected : expectedInPlace;
                const long diff = FirstDifference(run->data(), want.data(), size_t(64) * n);
                ASSERT_EQ(diff, -1) << (run == &out ? "separate" : "in place") << ": block " << diff / 64 << " word "
                                    << diff % 64 << ": " << (*run)[diff] << " vs " << want[diff];
                EXPECT_TRUE(run->GuardsIntact());
            }
            EXPECT_TRUE(in.GuardsIntact());
        }
    }
}

// The decoder's configuration on worst-case legal pictures, where the
// 16-bit intermediates run closest to their limits: full-swing two-level
// patterns (checkerboards, stripes and squares of every period and phase),
// hard edges at every position and direction, single extreme samples, and
// flat extremes; each forward-transformed as it is and at three times the
// gain (coefficients the clamp cuts). An odd block count in one call runs
// both the paired and the single-block road, separate and in place.
TEST(IDCT8Simd, DecoderWorstCasePicturesMatchModel) {
    using Pattern = std::function<bool(int, int)>;  // sample (y, x) at the high level
    std::vector<Pattern> patterns;
    // Checkerboards and stripes in both directions, with periods 1, 2 and 4 and two phases each.
    for (int period : {1, 2, 4})
        for (int phase = 0; phase < 2; ++phase) {
            patterns.push_back([=](int y, int x) { return ((x / period + y / period + phase) & 1) != 0; });
            patterns.push_back([=](int, int x) { return ((x / period + phase) & 1) != 0; });
            patterns.push_back([=](int y, int) { return ((y / period + phase) & 1) != 0; });
        }
    // Edges at every position: vertical, horizontal and both diagonals.
    for (int edge = 1; edge < 8; ++edge) {
        patterns.push_back([=](int, int x) { return x >= edge; });
        patterns.push_back([=](int y, int) { return y >= edge; });
        patterns.push_back([=](int y, int x) { return x + y >= edge; });
        patterns.push_back([=](int y, int x) { return x - y >= edge - 4; });
    }
    // A single high sample at four positions, then flat high and flat low.
    for (int at : {0, 7, 27, 63}) patterns.push_back([=](int y, int x) { return 8 * y + x == at; });
    patterns.push_back([](int, int) { return true; });
    patterns.push_back([](int, int) { return false; });

    std::vector<int16_t> words;
    for (const Pattern& pattern : patterns)
        for (bool inverted : {false, true})
            for (double gain : {1.0, 3.0}) {
                double samples[8][8];
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) samples[y][x] = pattern(y, x) != inverted ? 127 : -128;
                int16_t block[64];
                // Gain 3.0 makes coefficients that the clamp cuts.
                ForwardDct(samples, block, gain);
                words.insert(words.end(), block, block + 64);
            }
    // 52 patterns × 2 polarities × 2 gains = 208 blocks. The first block is appended to make 209,
    // an odd count.
    if ((words.size() / 64) % 2 == 0) words.insert(words.end(), words.begin(), words.begin() + 64);
    const int n = int(words.size() / 64);

    for (int level : SimdLevels()) {
        SCOPED_TRACE("level " + std::to_string(level));
        // The override lasts for the iteration, covering construction and both calls.
        vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
        const DCTInfo_t info = DecoderInfo(1);
        auto t = Configured(createIDCT_8Bit_IEEE(false, DF_RES_FULL), info);
        IDCTStruct pl;
        GuardedBuffer in(64 * n), out(64 * n), inPlace(64 * n);
        std::copy(words.begin(), words.end(), in.data());
        std::copy(words.begin(), words.end(), inPlace.data());
        std::vector<int16_t> expected(64 * size_t(n));
        FullModel::Call(info, pl, in.data(), n, kTypes422, expected.data());
        ASSERT_EQ(t->InverseDCT(in.data(), out.data(), uint16_t(n), kTypes422, &pl), 0);
        ASSERT_EQ(t->InverseDCT(inPlace.data(), inPlace.data(), uint16_t(n), kTypes422, &pl), 0);
        for (GuardedBuffer* run : {&out, &inPlace}) {
            const long diff = FirstDifference(run->data(), expected.data(), size_t(64) * n);
            ASSERT_EQ(diff, -1) << (run == &out ? "separate" : "in place") << ": block " << diff / 64 << " word "
                                << diff % 64 << ": " << (*run)[diff] << " vs " << expected[diff];
            EXPECT_TRUE(run->GuardsIntact());
        }
    }
}

TEST(IDCT8Simd, HalfQuartResMatchesModel) {
    std::vector<ModelMode> modes;
    for (uint32_t res : {2u, 4u}) {
        const std::string r = res == 2 ? "half " : "quarter ";
        auto base = [res](DCTInfo_t& i) { i.resolution = res; };
        modes.push_back({r + "frame pair", [=](DCTInfo_t& i, IDCTStruct&) { base(i); }});
        modes.push_back({r + "4:4:4 with skips", [=](DCTInfo_t& i, IDCTStruct&) { base(i); i.blocksPerMB = 12; },
                         kWithSkips});
        // These layouts keep the even field (16, 512) or the odd field (32, 1024).
        for (uint32_t layout : {16u, 32u, 512u, 1024u}) {
            const std::string l = " layout " + std::to_string(layout);
            modes.push_back({r + "one picture" + l, [=](DCTInfo_t& i, IDCTStruct&) {
                                 base(i); i.onePicture = 1; i.fieldLayout = layout; }});
            modes.push_back({r + "output mode" + l, [=](DCTInfo_t& i, IDCTStruct&) {
                                 base(i); i.signedOutput = 1; i.fieldLayout = layout; }});
            modes.push_back({r + "planar one picture" + l, [=](DCTInfo_t& i, IDCTStruct& p) {
                                 base(i); i.onePicture = 1; i.fieldLayout = layout;
                                 i.planarOutput = 1; i.planeWidth = 64; p.mbOffset = res == 2 ? 16 : 8; }});
        }
        // Layout 64 has no field, so luma slots in output mode stay as they were.
        modes.push_back({r + "output mode, no field", [=](DCTInfo_t& i, IDCTStruct&) {
                             base(i); i.signedOutput = 1; i.fieldLayout = 64; }});
        modes.push_back({r + "planar frame pair", [=](DCTInfo_t& i, IDCTStruct& p) {
                             base(i); i.planarOutput = 1; i.planeWidth = 64; p.mbOffset = res == 2 ? 16 : 8; }});
        // mbOffset is not set in this mode.
        modes.push_back({r + "planar alternating chroma", [=](DCTInfo_t& i, IDCTStruct&) {
                             base(i); i.planarOutput = 1; i.planeWidth = 64; }, kAlternating});
        modes.push_back({r + "interleave", [=](DCTInfo_t& i, IDCTStruct& p) { base(i); p.fieldInterleave = 1; }});
        modes.push_back({r + "interleave, one picture", [=](DCTInfo_t& i, IDCTStruct& p) {
                             base(i); i.onePicture = 1; i.fieldLayout = 512; p.fieldInterleave = 1; }});
        modes.push_back({r + "natural order", [=](DCTInfo_t& i, IDCTStruct&) { base(i); i.inputOrder = 1; }});
        modes.push_back({r + "weights, clamp", [=](DCTInfo_t& i, IDCTStruct&) {
                             base(i); i.weightMode = 1; i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; }});
        modes.push_back({r + "weights, no clamp", [=](DCTInfo_t& i, IDCTStruct&) {
                             base(i); i.weightMode = 1; i.coefficientClamp = 0;
                             i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; }});
        modes.push_back({r + "weights, zig-zag", [=](DCTInfo_t& i, IDCTStruct&) {
                             base(i); i.weightMode = 1; i.coefficientOrder = 1;
                             i.lumaWeights = kRampWeights; i.chromaWeights = kFlatWeights; }});
    }
    // Twenty-two modes at each of the two resolutions.
    RunAgainstModel(false, modes);
}

// On picture content the two arithmetics agree to within one 8-bit step.
TEST(IDCT8, SimdStaysWithinOneStepOfReference) {
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (uint32_t res : {1u, 2u, 4u}) {
        for (uint32_t one : {0u, 1u}) {
            SCOPED_TRACE("resolution " + std::to_string(res) + " one picture " + std::to_string(one));
            const DCTInfo_t info = DecoderInfo(res, one, one ? DF_FIELD_1_REDUCED : DF_FIELDS_INTERLEAVED);
            // Both classes get the same settings and the same coefficients.
            auto ref = Configured(createIDCT_8Bit_IEEE(true, DF_Resolution_t(res)), info);
            auto opt = Configured(createIDCT_8Bit_IEEE(false, DF_Resolution_t(res)), info);
            // Words that both classes write.
            std::vector<int> words;
            // Words that both classes write: the whole block at full resolution, 32 words at half
            // (16 for one picture), and 0..3 plus 8..11 at quarter (0..3 for one picture).
            if (res == 1)
                for (int i = 0; i < 64; ++i) words.push_back(i);
            else if (res == 2)
                for (int i = 0; i < (one ? 16 : 32); ++i) words.push_back(i);
            else
                words = one ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11};
            IDCTStruct pl;
            for (int trial = 0; trial < 200; ++trial) {
                GuardedBuffer in(64 * 8), a(64 * 8), b(64 * 8);
                for (int blk = 0; blk < 8; ++blk) {
                    double samples[8][8];
                    // Picture-like samples with amplitude 255, forward-transformed into each
                    // block.
                    PictureSamples(rng, samples, 255);
                    ForwardDct(samples, in.data() + 64 * blk);
                }
                // The same input goes to both objects, and the results land in separate buffers.
                ASSERT_EQ(ref->InverseDCT(in.data(), a.data(), 8, kTypes422, &pl), 0);
                ASSERT_EQ(opt->InverseDCT(in.data(), b.data(), 8, kTypes422, &pl), 0);
                for (int blk = 0; blk < 8; ++blk)
                    for (int w : words) {
                        // Word w of block blk.
                        const int i = 64 * blk + w;
                        // One 8-bit step is 64 at the 14-bit scale; a quarter luma mean moves by 16 per step.
                        ASSERT_LE(std::abs(a[i] - b[i]), 64) << "block " << blk << " word " << w;
                    }
            }
        }
    }
}

}  // namespace
