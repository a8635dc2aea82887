// SIMD v210 output against the reference formatter: macroblock rows (by
// count and by pixel width, whole and partial), one-macroblock calls that
// continue a carried word, and 10-bit planar lines, at every SIMD level.
// Lines are compared over a zeroed line area (the SIMD form completes the
// last group with zero fields) with guard bytes after each line's groups.
// The sweep over shapes and levels overlaps the conformance test
// (conformance/), the one check every SIMD product passes; the worked
// examples, statuses and options here are this family's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitV210_simd.h"
#include "Common/OutputTestUtil.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace simd_output_v210_test {

using namespace vog;
using vog_test::GuardedBuffer;

constexpr uint8_t kFill = 0x5A;

using vog_test::CapsForLevel;

// Draws 14-bit samples (0..16383), one in four from edge values; 63/64 and 16271/16272 sit on
// either side of the clamp bounds that RunMB applies to the reference samples.
std::vector<uint16_t> Samples(std::mt19937& rng, size_t n) {
    static const uint16_t kEdges[] = {0, 15, 16, 63, 64, 16271, 16272, 16383, 16368, 0x3FFF};
    std::vector<uint16_t> v(n);
    for (auto& s : v) s = rng() % 4 == 0 ? kEdges[rng() % 10] : uint16_t(rng() % 16384);
    return v;
}

// Client rows: the v210 line area zeroed, the rest of each row guard filled.
void PrepareRows(GuardedBuffer<uint8_t>& b, uint32_t pitch, uint32_t lineBytes) {
    // A byte belongs to the line area when its offset within its row (i % pitch) is below
    // lineBytes; with a pitch of one line plus 48 bytes, each row ends in 48 guard bytes that any
    // write past the line's groups would change. Both buffers must be prepared alike for the byte
    // comparison to hold.
    for (size_t i = 0; i < b.size(); ++i) b[i] = (i % pitch) < lineBytes ? 0 : kFill;
}

// structure and onePicture go to OutputInfo; overhang sets paddingLines and, when not 0,
// lastRowPartial; rowBytes 0 means the pitch is one v210 line; widthEntry selects the entry that
// takes a pixel width instead of a macroblock count.
struct Case {
    uint32_t structure, onePicture;
    uint16_t width, lines, overhang;
    uint32_t rowBytes;
    bool widthEntry;
};

// Runs one shape through the SIMD instance with clipping CC and through the reference, and
// requires byte-identical buffers; when CC clips, the reference gets the samples clamped to
// 64..16271, so the comparison also pins the SIMD clamp bounds.
template <ClippingControl CC>
void RunMB(const Case& c, std::mt19937& rng) {
    SCOPED_TRACE(testing::Message() << "CC " << int(CC) << " structure " << c.structure << " onePicture "
                                    << c.onePicture << " width " << c.width << " overhang " << c.overhang
                                    << " rowBytes " << c.rowBytes << (c.widthEntry ? " by width" : ""));
    auto info = vog_test::OutputInfo(c.width, c.lines, c.structure, 2, 1, c.onePicture);
    info.paddingLines = c.overhang;
    info.dstRowBytes = c.rowBytes;
    COptDCTOutputFormatterYUV_V210<CC> opt;
    CBaseDCTOutputFormatterYUV_V210 ref;
    ASSERT_EQ(0, opt.OutputDataFormatSetParameters(&info));
    ASSERT_EQ(0, ref.OutputDataFormatSetParameters(&info));
    // Rounds the width up to whole macroblocks: width 1001 gives 63, the last one covering 9
    // pixels.
    const uint32_t mbCount = (c.width + 15) / 16;
    // Each macroblock takes 512 16-bit samples, handed to the entries as raw bytes below.
    auto samples = Samples(rng, mbCount * 512);
    auto refSamples = samples;
    if (CC != kClipNone)
        for (auto& s : refSamples) s = std::min<uint16_t>(std::max<uint16_t>(s, 64), 16271);
    const uint32_t line = V210LineBytes(c.width);
    const uint32_t pitch = c.rowBytes != 0 ? c.rowBytes : line;
    // Forty rows beyond the picture give writes below its last line a place to land inside the
    // compared area.
    const size_t bytes = size_t(pitch) * (c.lines + 40);
    GuardedBuffer<uint8_t> got(bytes), want(bytes);
    PrepareRows(got, pitch, line);
    PrepareRows(want, pitch, line);
    OutPutFormattingStruct o1, o2;
    o1.lastRowPartial = o2.lastRowPartial = c.overhang != 0 ? 1 : 0;
    uint8_t* m1 = reinterpret_cast<uint8_t*>(samples.data());
    uint8_t* m2 = reinterpret_cast<uint8_t*>(refSamples.data());
    if (c.widthEntry) {
        ASSERT_EQ(0, opt.ExtractInterleavedDataFromMBData2(m1, got.data(), c.width, &o1));
        ASSERT_EQ(0, ref.ExtractInterleavedDataFromMBData2(m2, want.data(), c.width, &o2));
    } else {
        ASSERT_EQ(0, opt.ExtractInterleavedDataFromMBData(m1, got.data(), 0, mbCount, &o1));
        ASSERT_EQ(0, ref.ExtractInterleavedDataFromMBData(m2, want.data(), 0, mbCount, &o2));
    }
    EXPECT_TRUE(got.GuardsIntact());
    const auto g = got.Copy(), w = want.Copy();
    const auto diff = std::mismatch(g.begin(), g.end(), w.begin());
    // The row in the message is the byte offset divided by the pitch, so it counts guard bytes as
    // part of each row.
    ASSERT_TRUE(diff.first == g.end()) << "first difference at byte " << (diff.first - g.begin()) << " (row "
                                        << (diff.first - g.begin()) / pitch << ")";
    // Bits 30 and 31 of every word stay clear; the clamp keeps fields in 4..1016.
    for (size_t i = 0; i + 4 <= g.size(); i += 4) {
        // Guard bytes past the line's groups are no v210 words and are skipped.
        if (i % pitch >= line) continue;
        uint32_t v;
        std::memcpy(&v, &g[i], 4);
        ASSERT_EQ(0u, v >> 30) << i;
    }
}

TEST(SimdOutputV210, MacroblockRowsMatchTheReferenceAtEveryLevel) {
    std::mt19937 rng(vog_test::TestSeed());
    std::vector<Case> cases;
    for (uint16_t w : {16, 40, 1000, 1001, 1280, 1920, 34, 1020}) {
        // Partial widths take the by-width entry in their first and third cases; whole widths take
        // the by-count entry there.
        const bool whole = w % 16 == 0;
        cases.push_back({1, 1, w, 32, 0, 0, !whole});
        cases.push_back({1, 1, w, 29, 3, 0, true});
        // A pitch 48 bytes longer than one line leaves a guard band after every row.
        cases.push_back({64, 1, w, 24, 8, uint32_t(V210LineBytes(w) + 48), !whole});
        cases.push_back({1, 1, w, 20, 12, 0, false});
        cases.push_back({1, 0, w, 64, 0, 0, false});
        cases.push_back({4, 0, w, 64, 0, 0, false});
        cases.push_back({4, 1, w, 32, 0, 0, false});
        cases.push_back({8, 1, w, 28, 4, 0, false});
        cases.push_back({32, 1, w, 32, 0, 0, false});
    }
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (const Case& c : cases) {
            // The unclipped instance runs at every level; the SSE2 clamp only at level 3 and the
            // SSE4.1 clamp only at level 4.
            RunMB<kClipNone>(c, rng);
            if (level == 3) RunMB<kClipSSE2>(c, rng);
            if (level == 4) RunMB<kClipSSE41>(c, rng);
        }
    }
}

// A one-macroblock call continues the word the previous call left: three
// calls at phases 0, 20 and 10 build the same line as one call of three.
TEST(SimdOutputV210, CarriedPhaseContinuesTheLine) {
    std::mt19937 rng(vog_test::TestSeed());
    // Width 48 is three macroblocks, so one call of three covers the whole 128-byte line.
    auto info = vog_test::OutputInfo(48, 16, 1, 2);
    COptDCTOutputFormatterYUV_V210<kClipNone> f;
    ASSERT_EQ(0, f.OutputDataFormatSetParameters(&info));
    auto samples = Samples(rng, 3 * 512);
    const uint32_t line = V210LineBytes(48);  // 128 bytes
    // Both buffers start zeroed, so the bits of a partial word that no call has filled yet compare
    // equal.
    GuardedBuffer<uint8_t> whole(line * 16, 0), pieces(line * 16, 0);
    OutPutFormattingStruct o;
    ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(samples.data()), whole.data(), 0, 3, &o));
    // Sixteen pixels make 32 fields, 10 words and 2 fields: call 0 ends with word 40 holding 2
    // fields (phase 20), call 1 completes that word with 1 field and fills 31 more, ending at word
    // 84 with 1 field (phase 10), and call 2 continues there.
    const uint32_t start[3] = {0, 40, 84};
    const uint32_t phase[3] = {0, 20, 10};
    // A narrower configured width stops each call after its own 16 pixels.
    for (int k = 0; k < 3; ++k) {
        OutPutFormattingStruct p;
        // The phase is the bit offset in the first word where the next field goes; the words that
        // calls 0 and 1 partly wrote must keep their earlier fields for the pieces to equal the
        // whole.
        p.carriedV210Phase = phase[k];
        // Offsetting the samples by 512 selects macroblock k as the call's only macroblock.
        ASSERT_EQ(0, f.ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(samples.data() + 512 * k),
                                                        pieces.data() + start[k], 0, 1, &p));
    }
    EXPECT_TRUE(pieces.GuardsIntact());
    EXPECT_EQ(whole.Copy(), pieces.Copy());
}

TEST(SimdOutputV210, ClampBoundsAndCreation) {
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (bool clip : {true, false}) {
            std::unique_ptr<CDCTOutputFormatter> f(createOptDCTOutputFormatterYUV_V210(level, clip));
            ASSERT_NE(nullptr, f);
            auto info = vog_test::OutputInfo(1920, 16, 1, 2);
            ASSERT_EQ(0, f->OutputDataFormatSetParameters(&info));
            // Alternating full-scale and zero samples make every output field one of the two
            // extremes.
            auto mb = vog_test::Macroblocks422(120, [](int m, int b, int r, int c) -> uint16_t {
                return ((m + b + r + c) & 1) != 0 ? 16383 : 0;
            });
            // 5120 is the v210 line length at width 1920; 16 such lines cover the picture.
            GuardedBuffer<uint8_t> out(5120 * 16, 0);
            OutPutFormattingStruct o;
            ASSERT_EQ(0, f->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(mb.data()), out.data(), 0, 120,
                                                             &o));
            EXPECT_TRUE(out.GuardsIntact());
            for (size_t i = 0; i < out.size(); i += 4) {
                uint32_t v;
                std::memcpy(&v, out.data() + i, 4);
                for (int fld = 0; fld < 3; ++fld) {
                    const uint32_t x = (v >> (10 * fld)) & 0x3FF;
                    // With the clamp every field is 4 or 1016, without it 0 or 1023.
                    ASSERT_TRUE(clip ? (x == 4 || x == 1016) : (x == 0 || x == 1023)) << i << " " << x;
                }
            }
        }
    }
    // A clipping instance at level 0 is not created, nor is a clipping 10-bit instance at level 5.
    EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTOutputFormatterYUV_V210(0, true)));
    EXPECT_EQ(nullptr, std::unique_ptr<CDCTOutputFormatter>(createOptDCTOutputFormatterYUV_V210_10BitIn(5, true)));
    std::unique_ptr<CDCTOutputFormatter> plain(createOptDCTOutputFormatterYUV_V210(0, false));
    // Level 0 without clipping gives the unclipped 8-bit-in instance.
    EXPECT_NE(nullptr, dynamic_cast<COptDCTOutputFormatterYUV_V210<kClipNone>*>(plain.get()));
    uint8_t buf[64] = {};
    OutPutFormattingStruct o;
    // Status -1 for a call before any parameters are set.
    EXPECT_EQ(-1, plain->ExtractInterleavedDataFromMBData(buf, buf, 0, 1, &o));
    auto info = vog_test::OutputInfo(16, 16);
    ASSERT_EQ(0, plain->OutputDataFormatSetParameters(&info));
    // Once configured, a null source or destination gives -2.
    EXPECT_EQ(-2, plain->ExtractInterleavedDataFromMBData(nullptr, buf, 0, 1, &o));
    EXPECT_EQ(-2, plain->ExtractInterleavedDataFromMBData2(buf, nullptr, 16, &o));
}

// The packer from every phase and every pair count against the reference
// writer, including the completion of the last group; counts reach past
// several of the packer's 24-pair vector steps, fields include both ends.
TEST(SimdOutputV210, PackerMatchesThePairWriter) {
    std::mt19937 rng(vog_test::TestSeed());
    for (uint32_t phase : {0u, 10u, 20u}) {
        for (uint32_t pairs = 0; pairs < 110; ++pairs) {
            // The planes hold one spare pair beyond the count, so a read one pair too far stays
            // inside them.
            std::vector<uint16_t> y(2 * pairs + 2), cb(pairs + 1), cr(pairs + 1);
            for (auto* v : {&y, &cb, &cr})
                for (auto& s : *v) s = rng() % 4 == 0 ? uint16_t(rng() % 2 * 1023) : uint16_t(rng() % 1024);
            GuardedBuffer<uint8_t> got(1024, 0), want(1024, 0);
            // A word already holding the earlier fields of a broken group.
            const uint32_t head = phase == 10 ? 0x3FFu : phase == 20 ? 0xFFFFFu : 0u;
            std::memcpy(got.data(), &head, 4);
            std::memcpy(want.data(), &head, 4);
            // The reference side packs the same pairs one at a time through the writer and
            // completes the last group with PadGroup.
            outkit::PackV210Line(y.data(), cb.data(), cr.data(), pairs, phase, got.data(), true);
            v210::Writer w(want.data(), phase);
            for (uint32_t k = 0; k < pairs; ++k) w.Pair(y[2 * k], y[2 * k + 1], cb[k], cr[k]);
            w.PadGroup();
            EXPECT_TRUE(got.GuardsIntact());
            ASSERT_EQ(want.Copy(), got.Copy()) << "phase " << phase << " pairs " << pairs;
        }
    }
}

// ---- 10-bit planar lines ---------------------------------------------------

template <ClippingControl CC>
void RunPlanar(uint32_t structure, uint16_t width, uint32_t rowBytes, unsigned long first, unsigned long lines,
               std::mt19937& rng) {
    SCOPED_TRACE(testing::Message() << "CC " << int(CC) << " structure " << structure << " width " << width
                                    << " rowBytes " << rowBytes << " lines " << lines);
    auto info = vog_test::OutputInfo(width, 32, structure, 2);
    info.dstRowBytes = rowBytes;
    // A nonzero inter-field gap is set so that both instances take it into account.
    info.interFieldGap = 64;
    COptDCTOutputFormatterYUV_V210_10BitIn<CC> opt;
    CBaseDCTOutputFormatterYUV_V210_10BitIn ref;
    ASSERT_EQ(0, opt.OutputDataFormatSetParameters(&info));
    ASSERT_EQ(0, ref.OutputDataFormatSetParameters(&info));
    const size_t n = size_t(width) * lines;
    // Chroma planes hold half the luma samples plus one.
    std::vector<uint16_t> y(n), cb(n / 2 + 1), cr(n / 2 + 1);
    // 3/4 and 1016/1017 straddle the clamp bounds; the reference of a clipping instance is fed
    // samples clamped to 4..1016.
    static const uint16_t kEdges[] = {0, 3, 4, 1016, 1017, 1023};
    for (auto* v : {&y, &cb, &cr})
        for (auto& s : *v) s = rng() % 4 == 0 ? kEdges[rng() % 6] : uint16_t(rng() % 1024);
    auto yr = y, cbr = cb, crr = cr;
    if (CC != kClipNone)
        for (auto* v : {&yr, &cbr, &crr})
            for (auto& s : *v) s = std::min<uint16_t>(std::max<uint16_t>(s, 4), 1016);
    const uint32_t line = V210LineBytes(width);
    const uint32_t pitch = rowBytes != 0 ? rowBytes : line;
    // Forty rows plus 128 bytes leave room for rows from first on, whatever the structure's row
    // spacing.
    const size_t bytes = size_t(pitch) * 40 + 128;
    GuardedBuffer<uint8_t> got(bytes), want(bytes);
    PrepareRows(got, pitch, line);
    PrepareRows(want, pitch, line);
    auto u8 = [](std::vector<uint16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); };
    // Both instances are called with null options.
    ASSERT_EQ(0, opt.ExtractInterleavedDataFromPlanarData(u8(y), u8(cb), u8(cr), got.data(), first, lines, nullptr));
    ASSERT_EQ(0, ref.ExtractInterleavedDataFromPlanarData(u8(yr), u8(cbr), u8(crr), want.data(), first, lines,
                                                          nullptr));
    EXPECT_TRUE(got.GuardsIntact());
    ASSERT_EQ(want.Copy(), got.Copy());
}

TEST(SimdOutputV210, TenBitPlanarLinesMatchTheReferenceAtEveryLevel) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int level : vog_test::SimdLevels()) {
        ScopedCapabilityOverride caps(CapsForLevel(level));
        for (uint16_t w : {16, 40, 1000, 1001, 1280, 1920, 34}) {
            const uint32_t line = V210LineBytes(w);
            const struct {
                uint32_t structure, rowBytes;
                unsigned long first, lines;
            } cases[] = {{1, 0, 0, 1}, {64, line + 48, 0, 3}, {4, 0, 2, 4}, {8, line + 16, 4, 2}, {16, 0, 1, 3}};
            for (const auto& c : cases) {
                RunPlanar<kClipNone>(c.structure, w, c.rowBytes, c.first, c.lines, rng);
                // As in the macroblock test, each clamp runs only at the level that provides it.
                if (level == 3) RunPlanar<kClipSSE2>(c.structure, w, c.rowBytes, c.first, c.lines, rng);
                if (level == 4) RunPlanar<kClipSSE41>(c.structure, w, c.rowBytes, c.first, c.lines, rng);
            }
        }
    }
}

}  // namespace
