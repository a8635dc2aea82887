// Row decoding: macroblock syntax, dequantisation and placement, agreement of
// the two row-decoder classes, and the handling of damaged rows.
#include <gtest/gtest.h>

#include <random>

#include "decoder/RowFixture.h"
#include "support/SimpleEncoder.h"
#include "support/TestSupport.h"

namespace row_decoder_test {

using namespace dectest;

// The dequantisation rule, restated from the format: w = W x Q, the rounding
// term left out when w is exactly 2^s.
int16_t Model(int level, uint32_t W, uint32_t q, unsigned s) {
    const uint64_t w = uint64_t(W) * q;
    const uint64_t m = uint64_t(std::abs(level));
    const uint64_t v = (m * w + (w >> 1) + (w == (1u << s) ? 0 : (1u << (s - 1)))) >> s;
    return int16_t(uint16_t(level < 0 ? -int64_t(v) : int64_t(v)));
}

struct ProfileCase {
    uint32_t id;
    uint32_t width, height;
};
// One profile per code set and header form: A (10-bit), B, C, D, E, F,
// the thin-raster field-swap header, the 4:4:4 12-block macroblock, and the
// resolution-independent 10-bit profile with its own shift.
const ProfileCase kProfiles[] = {{1235, 0, 0}, {1237, 0, 0}, {1238, 0, 0}, {1252, 0, 0}, {1251, 0, 0},
                                 {1250, 0, 0}, {1260, 0, 0}, {1256, 0, 0}, {1271, 256, 128}};

MacroblockLevels RandomMacroblock(std::mt19937& rng, const vog::struct_vc_id& e, uint32_t blocks) {
    MacroblockLevels mb;
    const uint32_t qs[] = {1, 2, 4, 64, 3, 5, 1023, 2047, 0};
    mb.q = qs[rng() % 9];
    if (HeaderKindOf(e) == HeaderKind::FieldSwap) mb.q &= 0x3FF;
    mb.flag = rng() & 1;
    if (HeaderKindOf(e) == HeaderKind::Plain) mb.flag = 0;
    mb.blocks.resize(blocks);
    const int maxLevel = e.bitDepth == 8 ? 1024 : 4096;
    for (BlockLevels& b : mb.blocks) {
        b.dc = int16_t(int(rng() % 2033) - 1016);
        const int density = int(rng() % 4);
        for (int k = 1; k < 64; ++k) {
            if (int(rng() % 8) > density) continue;
            const int pick = int(rng() % 10);
            int m = pick < 6 ? 1 + int(rng() % 8) : pick < 9 ? 1 + int(rng() % 64) : 1 + int(rng() % maxLevel);
            b.ac[k] = int16_t(rng() & 1 ? -m : m);
        }
    }
    return mb;
}

class RowDecoderProfiles : public testing::TestWithParam<ProfileCase> {};

// Random macroblocks of every kind of level (plain, escaped, with runs, the
// last coefficient at 63) decode to the model's coefficients at the
// inverse transform's placement, and both classes agree.
TEST_P(RowDecoderProfiles, CoefficientsMatchModelInBothClasses) {
    const ProfileCase& c = GetParam();
    std::mt19937 rng(vog_test::TestSeed() + c.id);
    for (int trial = 0; trial < 4; ++trial) {
        RowFixture plain(c.id, false, c.width, c.height);
        RowFixture simd(c.id, true, c.width, c.height);
        const uint32_t n = plain.frame.formatter.mbColumns;
        std::vector<MacroblockLevels> mbs;
        for (uint32_t m = 0; m < n; ++m) mbs.push_back(RandomMacroblock(rng, plain.frame.entry, plain.blocks));
        mbs[0].blocks[0].ac[63] = 5;  // a block ending on its last coefficient
        plain.WriteRow(mbs);
        simd.WriteRow(mbs);
        ASSERT_EQ(plain.decoder->DecodeRowCoefficients(), 0);
        ASSERT_EQ(simd.decoder->DecodeRowCoefficients(), 0);
        ASSERT_EQ(0, std::memcmp(plain.scratch.data(), simd.scratch.data(), plain.scratch.size() * 2));

        const unsigned s = DequantShift(plain.frame.entry);
        const bool twelve = plain.blocks == 12;
        static const int kStorage422[8] = {0, 1, 4, 6, 2, 3, 5, 7};
        for (uint32_t m = 0; m < n; ++m) {
            for (uint32_t b = 0; b < plain.blocks; ++b) {
                const BlockLevels& lv = mbs[m].blocks[b];
                const int storage = twelve ? int(b) : kStorage422[b];
                const bool chroma = !twelve && (storage >= 4);
                const int16_t* got = plain.scratch.data() + (size_t(m) * plain.blocks + storage) * 64;
                ASSERT_EQ(got[0], lv.dc) << "mb " << m << " block " << b;
                for (int k = 1; k < 64; ++k) {
                    const uint16_t W = chroma ? plain.decoder->chromaWeights[k] : plain.decoder->lumaWeights[k];
                    const int16_t want = lv.ac[k] == 0 ? 0 : Model(lv.ac[k], W, mbs[m].q, s);
                    ASSERT_EQ(got[vog::IZigZag88[k]], want) << "mb " << m << " block " << b << " k " << k;
                }
            }
            const bool flags = HeaderKindOf(plain.frame.entry) != HeaderKind::Plain;
            if (flags) {
                const auto& f = twelve ? plain.decoder->ColorTransformFlags() : plain.decoder->FieldSwapFlags();
                EXPECT_EQ(uint32_t(f[m]), mbs[m].flag);
            }
        }
    }
}

// Truncating a valid row anywhere fails it: the codes that would lie beyond
// its end read as zeros and the row is refused, and nothing beyond the row's
// bytes is read (the row sits in a buffer of exactly its size).
TEST_P(RowDecoderProfiles, TruncatedRowsFail) {
    const ProfileCase& c = GetParam();
    std::mt19937 rng(vog_test::TestSeed() + 7 * c.id);
    for (bool simdClass : {false, true}) {
        RowFixture f(c.id, simdClass, c.width, c.height);
        std::vector<MacroblockLevels> mbs;
        for (uint32_t m = 0; m < f.frame.formatter.mbColumns; ++m)
            mbs.push_back(RandomMacroblock(rng, f.frame.entry, f.blocks));
        f.WriteRow(mbs);
        const std::vector<uint8_t> full = f.row;
        for (size_t cut : {size_t(0), size_t(1), size_t(3), full.size() / 2, full.size() - 8}) {
            f.SetRow(std::vector<uint8_t>(full.begin(), full.begin() + long(cut)));
            EXPECT_EQ(f.decoder->DecodeRowCoefficients(), vog::kErrHuffmanDecode) << "cut at " << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CodeSets, RowDecoderProfiles, testing::ValuesIn(kProfiles),
                         [](const testing::TestParamInfo<ProfileCase>& i) { return std::to_string(i.param.id); });

// Edge values of the dequantisation, decoded through a whole row.
TEST(RowDecoder, DequantisationEdges) {
    struct Case {
        uint32_t q;
        int level;
        int k;  // scan index; its weight is read from the profile
    };
    // 1238: s = 5; scan index 1 of its luma matrix weighs 32, so Q = 1 gives
    // w = 2^s exactly and no rounding term.
    RowFixture f(1238, true);
    const uint16_t W1 = f.decoder->lumaWeights[1];
    ASSERT_EQ(W1, 32);
    // Both signs where the level falls halfway between two values: w = 2^s
    // (rounded toward zero) and w = 3 x 2^s (rounded away from zero), with
    // one-lookup (below 128) and escaped magnitudes.
    const Case cases[] = {{1, 1, 1},       {1, 7, 1},     {1, -7, 1},   {2, 7, 1},      {3, 1023, 1},
                          {2047, 1024, 1}, {0, 9, 1},     {1, 3, 63},   {1, -1, 1},     {3, -1, 1},
                          {3, -7, 1},      {3, -1023, 1}, {3, 127, 1},  {3, -128, 1},   {2047, -1024, 1}};
    for (const Case& c : cases) {
        MacroblockLevels mb;
        mb.q = c.q;
        mb.blocks.resize(8);
        mb.blocks[0].ac[c.k] = int16_t(c.level);
        std::vector<MacroblockLevels> mbs(f.frame.formatter.mbColumns, mb);
        f.WriteRow(mbs);
        ASSERT_EQ(f.decoder->DecodeRowCoefficients(), 0);
        const uint16_t W = f.decoder->lumaWeights[c.k];
        EXPECT_EQ(f.scratch[vog::IZigZag88[c.k]], Model(c.level, W, c.q, 5)) << c.q << " " << c.level;
    }
    // Exact for W = 32 and Q = 1.
    EXPECT_EQ(Model(7, 32, 1, 5), 7);
    EXPECT_EQ(Model(5, 33, 1, 5), (33 * 5 + 16 + 16) >> 5);
}

// A run that carries the scan index from 60 to 64 fails the row; so does a
// row of garbage, and neither reads outside the row.
TEST(RowDecoder, RunPastLastCoefficientFails) {
    for (bool simdClass : {false, true}) {
        RowFixture f(1238, simdClass);
        const vog::struct_vc_id& e = f.frame.entry;
        std::vector<uint8_t> buf(4096);
        RowWriter w(e, buf.data(), buf.size());
        auto& bits = w.Writer();
        bits.PutBits(1 << 1, 12);                    // header, Q = 1
        bits.PutBits(e.dcCodes[0] >> 8, e.dcCodes[0] & 0xFF);  // DC difference 0
        // Level 1 with run 59 lands on 60; level 1 with run 3 would land on 64.
        for (unsigned run : {59u, 3u}) {
            bits.PutBits(e.levelCodesWithRun[0] >> 8, e.levelCodesWithRun[0] & 0xFF);
            bits.PutBits(0, 1);
            bits.PutBits(e.runCodes[run] >> 4, e.runCodes[run] & 0xF);
        }
        buf.resize(size_t(w.Finish()));
        f.SetRow(buf);
        EXPECT_EQ(f.decoder->DecodeRowCoefficients(), vog::kErrHuffmanDecode);
    }
}

TEST(RowDecoder, GarbageRowsEndWithoutLeavingTheRow) {
    std::mt19937 rng(vog_test::TestSeed());
    for (uint32_t id : {1238u, 1235u, 1256u, 1260u}) {
        for (bool simdClass : {false, true}) {
            RowFixture f(id, simdClass);
            for (int trial = 0; trial < 40; ++trial) {
                std::vector<uint8_t> garbage(size_t(rng() % 3000));
                const int kind = trial % 4;
                for (uint8_t& b : garbage) b = kind == 0 ? 0xFF : kind == 1 ? 0x00 : uint8_t(rng());
                f.SetRow(garbage);
                const int32_t s = f.decoder->DecodeRowCoefficients();
                EXPECT_TRUE(s == 0 || s == vog::kErrHuffmanDecode) << s;
            }
        }
    }
}

// Every non-zero answer of the formatter fails the row: a missing buffer as
// a memory fault, anything else as not initialised; a row is never reported
// decoded that the formatter did not write.
TEST(RowDecoder, FormatterStatusesFailTheRow) {
    const struct {
        int32_t answer, status;
    } cases[] = {{0, 0}, {-1, -8}, {-2, -7}, {-3, -8}, {-4, -8}, {-5, -8}, {-8, -8}, {3, -8}, {12, -8}};
    for (const auto& c : cases) {
        RowFixture f(1238, true);
        std::vector<MacroblockLevels> mbs(f.frame.formatter.mbColumns);
        for (auto& mb : mbs) mb.blocks.resize(8);
        f.WriteRow(mbs);
        f.formatter->answer = c.answer;
        EXPECT_EQ(f.decoder->performVLDAndIDCTAndOutputFormatting(), c.status) << c.answer;
        EXPECT_EQ(f.formatter->calls, 1);
    }
}

// A width that is not a multiple of 16 goes to the width-based entry with the
// exact width; the partial-last-row flag reaches the formatter.
TEST(RowDecoder, FormatterEntryByWidthAndPartialRowFlag) {
    for (uint32_t width : {1024u, 1000u}) {
        RowFixture f(1273, true, width, 544);
        std::vector<MacroblockLevels> mbs(f.frame.formatter.mbColumns);
        for (auto& mb : mbs) mb.blocks.resize(8);
        f.WriteRow(mbs);
        f.decoder->lastRowPartial = 1;
        ASSERT_EQ(f.decoder->performVLDAndIDCTAndOutputFormatting(), 0);
        if (width % 16 == 0) {
            EXPECT_EQ(f.formatter->calls, 1);
            EXPECT_EQ(f.formatter->lastCount, f.frame.formatter.mbColumns);
        } else {
            EXPECT_EQ(f.formatter->calls2, 1);
            EXPECT_EQ(f.formatter->lastPixels, width);
        }
        EXPECT_EQ(f.formatter->lastPartial, 1u);
    }
}

// Rows start where the scan index says, counted from the end of the header:
// row y of a 4:2:2 progressive picture lands 16 x y lines down the buffer.
TEST(RowDecoder, RowDestination) {
    RowFixture f(1238, true);
    std::vector<MacroblockLevels> mbs(f.frame.formatter.mbColumns);
    for (auto& mb : mbs) mb.blocks.resize(8);
    f.WriteRow(mbs);
    f.decoder->macroblockRows = 68;
    f.decoder->rowBytes = 3840;
    // Row 5 holds the written bytes; the rows around it are empty.
    std::vector<uint8_t> index(4 * 68, 0);
    for (uint32_t r = 6; r < 68; ++r) vog::StoreBE32(index.data() + 4 * r, uint32_t(f.row.size()));
    f.decoder->scanIndex = index.data();
    std::vector<uint8_t> picture(size_t(3840) * 1088);
    f.decoder->destination = picture.data();
    f.decoder->rowIndex = 5;
    ASSERT_EQ(f.decoder->performVLDAndIDCTAndOutputFormatting(), 0);
    EXPECT_EQ(f.formatter->lastDst, picture.data() + 5 * 16 * 3840);
}

}  // namespace
