// The v210 unpacker and the reference v210 input formatter.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"
#include "Common/InputTestUtil.h"

namespace input_v210_test {

using namespace vog;
using namespace vog_test;

// A v210 line of whole groups with its fields unpacked the naive way:
// every pixel's luma and every pair's chroma, 10-bit.
struct V210Line {
    // Four words per group of six pixels, with three 10-bit fields in each word; y holds one entry
    // per pixel, and cb and cr hold one per pixel pair.
    std::vector<uint32_t> words;
    std::vector<uint16_t> y, cb, cr;
};

// Returns 0, 1023 or 1022 when the low three bits are 0, 1 or 2, so three draws in eight hit the
// edges; otherwise it returns bits 8 to 17, so r = 0x12345 gives 0x123 = 291.
uint16_t Gen10(std::mt19937& rng) {
    const uint32_t r = rng();
    return (r & 7) == 0 ? 0 : (r & 7) == 1 ? 1023 : (r & 7) == 2 ? 1022 : uint16_t((r >> 8) & 1023);
}

// Each group packs its 12 fields three per word, with the lowest field in bits 0-9, then sorts the
// same fields into y, cb and cr; five groups give 20 words and 30 pixels.
V210Line MakeLine(unsigned groups, std::mt19937& rng) {
    V210Line l;
    for (unsigned g = 0; g < groups; ++g) {
        uint16_t f[12];
        for (uint16_t& v : f) v = Gen10(rng);
        for (int w = 0; w < 4; ++w)  // junk in bits 30-31 must be ignored
            l.words.push_back(f[3 * w] | (uint32_t(f[3 * w + 1]) << 10) | (uint32_t(f[3 * w + 2]) << 20) |
                              (uint32_t(rng() & 3) << 30));
        // Stream order Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5.
        for (int i = 0; i < 12; ++i) (i & 1 ? l.y : i % 4 == 0 ? l.cb : l.cr).push_back(f[i]);
    }
    return l;
}

// Narrows a 10-bit field to depth bits. At 8 bits it adds 2 before dropping two bits, so 1 gives
// 0, 2 gives 1, and 1022 gives 256, which the cap cuts to 255. At 10 bits the field passes
// through.
int32_t Code10(uint16_t field, unsigned depth) {
    const int32_t v = depth == 8 ? (field + 2) >> 2 : field;
    return std::min<int32_t>(v, (1 << depth) - 1);
}

// From every even pixel of a line, for every even count that fits, the
// unpacker gives the naive unpack's samples and the phase of the next pixel.
// The words it may read are copied into a buffer that ends with the word
// holding the last pixel, so a read past it fails under ASan.
TEST(InputV210, ExtractAtEveryStartPhase) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    // Five groups give 30 pixels in 20 words, the bound of both loops below.
    const V210Line line = MakeLine(5, rng);
    for (unsigned depth : {8u, 10u}) {
        // Half the code range, 128 at 8 bits and 512 at 10, subtracted from every expected sample.
        const uint16_t shift = uint16_t(1u << (depth - 1));
        // The limits sit inside the code range so that clamping changes results. Luma and chroma
        // limits differ, so using one component's limits for the other changes a result.
        const uint16_t lumaMax = uint16_t((1u << depth) - 2), lumaMin = 2;  // distinct limits
        const uint16_t chromaMax = uint16_t((1u << depth) - 3), chromaMin = 3;
        // Every even start pixel from which at least one pair fits in the 30.
        for (unsigned p = 0; p + 2 <= 30; p += 2) {
            // A pair starts at pixel 0, 2 or 4 of its group; p = 8 is pixel 2 of group 1 and gets
            // phase 10.
            const V210_BROKEN_LONG phase = p % 6 == 0 ? V210_PHASE_0 : p % 6 == 2 ? V210_PHASE_10 : V210_PHASE_20;
            // The phase divided by 10 is the word of the group that holds the pair's Cb, so p = 8
            // starts at word 4 + 1 = 5.
            const unsigned firstWord = 4 * (p / 6) + phase / 10;
            for (unsigned count = 2; p + count <= 30; count += 2) {
                const unsigned last = p + count - 1;
                // last is always odd, so last % 6 is 1, 3 or 5 and maps to word 1, 2 or 3 of its
                // group, the word holding that Y; last = 9 gives word 4 + 2 = 6.
                const unsigned lastWord = 4 * (last / 6) + (last % 6 + 1) / 2;
                // Only words firstWord through lastWord are copied, so the unpacker's pointer
                // starts at the word holding the starting Cb.
                std::vector<uint32_t> used(line.words.begin() + firstWord, line.words.begin() + lastWord + 1);
                ExactBuffer src(used.size() * 4);
                std::memcpy(src.bytes(), used.data(), used.size() * 4);
                // There is one chroma sample per pair, so the chroma buffers hold count / 2; their
                // guards are checked after the call.
                GuardedBuffer<int16_t> y(count), cb(count / 2), cr(count / 2);
                const V210_BROKEN_LONG next =
                    Extract_From_V210(reinterpret_cast<const uint32_t*>(src.bytes()), phase, y.data(), cb.data(),
                                      cr.data(), count, shift, uint8_t(depth), lumaMin, lumaMax, chromaMin, chromaMax);
                // e is the pixel after the last one read; its place in the group gives the
                // expected phase, so p = 2 with count 6 ends at e = 8 and expects 10.
                const unsigned e = p + count;
                EXPECT_EQ(e % 6 == 0 ? 0u : e % 6 == 2 ? 10u : 20u, uint32_t(next)) << p << "+" << count;
                ASSERT_TRUE(y.GuardsIntact() && cb.GuardsIntact() && cr.GuardsIntact()) << p << "+" << count;
                // Expected luma: narrow the field, clamp it to the luma limits, then subtract the
                // shift. At 8 bits, field 1023 gives 255, is clamped to 254 and is stored as 126.
                for (unsigned i = 0; i < count; ++i)
                    ASSERT_EQ(std::clamp<int32_t>(Code10(line.y[p + i], depth), lumaMin, lumaMax) - shift, y[i])
                        << "depth " << depth << " from " << p << " count " << count << " luma " << i;
                // Chroma is indexed per pair, so pair p / 2 is the first one read.
                for (unsigned i = 0; i < count / 2; ++i) {
                    ASSERT_EQ(std::clamp<int32_t>(Code10(line.cb[p / 2 + i], depth), chromaMin, chromaMax) - shift,
                              cb[i]);
                    ASSERT_EQ(std::clamp<int32_t>(Code10(line.cr[p / 2 + i], depth), chromaMin, chromaMax) - shift,
                              cr[i]);
                }
            }
        }
    }
}

// Every field of both words holds the same value, so all four outputs must equal stored. Limits of
// 0 to the top code leave only the narrowing to act: field 2 at 8 bits gives 1 - 128 = -127, and
// shift 0 keeps 700 as read.
TEST(InputV210, SampleRounding) {
    struct Case {
        uint16_t field;
        unsigned depth;
        uint16_t shift;
        int16_t stored;
    };
    const Case cases[] = {{0, 8, 128, -128},    {1, 8, 128, -128}, {2, 8, 128, -127}, {1022, 8, 128, 127},
                          {1023, 8, 128, 127},  {0, 10, 512, -512}, {1023, 10, 512, 511}, {700, 10, 0, 700}};
    for (const Case& c : cases) {
        const uint32_t word = uint32_t(c.field) | (uint32_t(c.field) << 10) | (uint32_t(c.field) << 20);
        // At phase 0, two pixels read Cb0, Y0 and Cr0 from the first word and Y1 from the second.
        const uint32_t words[2] = {word, word};
        int16_t y[2], cb[1], cr[1];
        const uint16_t hi = uint16_t((1u << c.depth) - 1);
        Extract_From_V210(words, V210_PHASE_0, y, cb, cr, 2, c.shift, uint8_t(c.depth), 0, hi, 0, hi);
        EXPECT_EQ(c.stored, y[0]) << c.field << " at " << c.depth;
        EXPECT_EQ(c.stored, y[1]);
        EXPECT_EQ(c.stored, cb[0]);
        EXPECT_EQ(c.stored, cr[0]);
    }
    // A phase that is not 10 or 20 reads as 0.
    const uint32_t words[4] = {1 | (2 << 10) | (3 << 20), 4 | (5 << 10) | (6 << 20), 0, 0};
    int16_t y[2], cb[1], cr[1];
    // Fields 1 to 6 unpacked as at phase 0 give Cb 1, Y0 2, Cr 3 and Y1 4, and a next phase of 10;
    // shift 0 leaves the values as read.
    EXPECT_EQ(V210_PHASE_10, Extract_From_V210(words, V210_BROKEN_LONG(7), y, cb, cr, 2, 0, 10, 0, 1023, 0, 1023));
    EXPECT_EQ((std::array<int16_t, 4>{2, 4, 1, 3}), (std::array<int16_t, 4>{y[0], y[1], cb[0], cr[0]}));
}

// A v210 client frame in any picture structure, with its 10-bit fields.
class V210Frame {
public:
    // The pitch defaults to 16 bytes per group of six pixels, rounded up, so width 64 makes 11
    // groups and 176 bytes. Each line's words go to the offset StoredLine gives for that line, and
    // the kept lines supply the expected codes.
    V210Frame(const PictureShape& s, uint32_t seed)
        : shape(s), pitch(s.rowBytes != 0 ? s.rowBytes : (s.width + 5) / 6 * 16), buf(FrameBytes(s, pitch)) {
        std::mt19937 rng(seed);
        for (unsigned L = 0; L < s.lines; ++L) {
            lines.push_back(MakeLine((s.width + 5) / 6, rng));
            std::memcpy(buf.bytes() + StoredLine(s, pitch, L), lines.back().words.data(), lines.back().words.size() * 4);
        }
    }
    // The returned function maps component c (0 is luma, 1 is Cb, anything else is Cr), line L and
    // pixel x to the expected code, with chroma indexed per pair. It captures this, so the frame
    // must outlive it.
    CodeFn Code(unsigned depth) const {
        return [this, depth](int c, unsigned L, unsigned x) {
            const V210Line& l = lines[L];
            return Code10(c == 0 ? l.y[x] : c == 1 ? l.cb[x / 2] : l.cr[x / 2], depth);
        };
    }
    uint8_t* Row(unsigned field, unsigned r) { return buf.bytes() + RowStart(shape, pitch, field, r); }

    PictureShape shape;
    // The initializer of buf reads pitch, so pitch must stay declared before buf.
    size_t pitch;
    std::vector<V210Line> lines;
    ExactBuffer buf;
};

// Runs the macroblock path, through the operation chosen by viaSecondOperation, and the planar
// path over the whole shape, comparing results against the frame's own fields.
void CheckShape(const PictureShape& s, uint32_t seed, bool viaSecondOperation) {
    V210Frame frame(s, seed);
    CBaseInputFormatterYUV_V210 fmt;
    const FormatterInfo_t info = MakeInfo(s);
    ASSERT_EQ(0, fmt.InputDataFormatSetParameters(&info));
    // The shift is half the code range; nMB rounds up, so width 1000 needs 63 macroblocks.
    const int32_t shift = 1 << (s.depth - 1);
    const unsigned nMB = (s.width + 15) / 16;
    // Lines below the picture are cleared; columns past it repeat the last one.
    const Expect422 e{(s.width / 2) * 2 - 1, shift, 0};
    CheckMacroblockRows(s, nMB, e, frame.Code(s.depth), [&](unsigned f, unsigned r, InPutFormattingStruct& o, uint8_t* dst) {
        // The count arguments are not read: the formatter's width governs.
        return viaSecondOperation ? fmt.ExtractMBDataFromInterleavedData2(frame.Row(f, r), dst, 7, &o)
                                  : fmt.ExtractMBDataFromInterleavedData(frame.Row(f, r), dst, 0, 1, &o);
    });
    CheckPlanarRows(s, shift, frame.Code(s.depth),
                    [&](unsigned f, unsigned r, unsigned a, unsigned b, InPutFormattingStruct& o, uint8_t* p) {
                        return fmt.ExtractPlanarDataFromInterleavedData(frame.Row(f, r), p, a, b, &o);
                    });
}

// Each structure gets its own seed offset. Structures 4 and 8 get a 48-byte gap, and only
// structure 128 goes through the second macroblock operation.
TEST(InputV210, EveryPictureStructureAndCoding) {
    const uint32_t seed = TestSeed();
    for (uint32_t structure : {64u, 1u, 4u, 128u, 8u, 256u})
        for (bool one : {true, false})
            for (unsigned depth : {8u, 10u}) {
                PictureShape s;
                s.structure = structure, s.onePicture = one, s.width = 64, s.lines = 64, s.depth = depth;
                s.gap = (structure == 4 || structure == 8) ? 48 : 0;
                CheckShape(s, seed + structure, structure == 128);
                // A failing ASSERT inside CheckShape only returns from CheckShape, so the loops
                // stop here on the first fatal failure.
                if (HasFatalFailure()) return;
            }
}

// Widths at every macroblock phase and remainder, partial last rows (a
// 1080-line frame reads 8 lines of its last row, each of its fields 12).
TEST(InputV210, WidthsAndPartialRows) {
    const uint32_t seed = TestSeed();
    struct Case {
        uint32_t structure;
        bool one;
        unsigned width, lines, depth;
    };
    const Case cases[] = {
        {64, true, 1920, 16, 10}, {64, true, 1000, 18, 10}, {64, true, 40, 34, 8},  {1, false, 36, 40, 10},
        {64, true, 22, 16, 8},    {4, true, 50, 20, 10},    {64, true, 2, 17, 10},  {64, true, 32, 1080, 10},
        {1, false, 48, 1080, 8},  {8, false, 18, 1080, 10}, {64, true, 34, 20, 10}, {64, true, 16, 16, 8},
    };
    for (const Case& c : cases) {
        PictureShape s;
        s.structure = c.structure, s.onePicture = c.one, s.width = c.width, s.lines = c.lines, s.depth = c.depth;
        // Widths that are not whole macroblocks go through the second macroblock operation, and
        // the rest through the first.
        CheckShape(s, seed + c.width, c.width % 16 != 0);
        if (HasFatalFailure()) return;
    }
}

// A row of one macroblock starts at the line start with the caller's phase.
TEST(InputV210, SingleMacroblockRowTakesTheInitialPhase) {
    std::mt19937 rng(TestSeed());
    // Four groups make 24 pixels in 16 words, which is 64 bytes and matches rowBytes; the line is
    // stored twice, once for each picture line.
    const V210Line line = MakeLine(4, rng);
    PictureShape s;
    s.width = 16, s.lines = 2, s.depth = 10, s.rowBytes = 64;
    std::vector<uint32_t> words;
    for (int rep = 0; rep < 2; ++rep) words.insert(words.end(), line.words.begin(), line.words.end());
    CBaseInputFormatterYUV_V210 fmt;
    const FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    for (uint32_t phase : {0u, 10u, 20u}) {
        InPutFormattingStruct opts;
        opts.initialPhase = phase;
        opts.lastRowPartial = 1;
        GuardedBuffer<uint8_t> dst(1024);
        ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(reinterpret_cast<uint8_t*>(words.data()), dst.bytes(), 0, 1,
                                                          &opts));
        int16_t y[16], cb[8], cr[8];
        // The expectation is built from two 8-pixel unpacks. From phase 0 the next pair is 5 words
        // on at phase 10, from phase 10 it is 5 words on at phase 20, and from phase 20 it is 6
        // words on at phase 0; this sets the offset of the second call.
        const V210_BROKEN_LONG next =
            Extract_From_V210(words.data(), V210_BROKEN_LONG(phase), y, cb, cr, 8, 512, 10, 0, 1023, 0, 1023);
        Extract_From_V210(words.data() + (next != 0 ? 5 : 6), next, y + 8, cb + 4, cr + 4, 8, 512, 10, 0, 1023, 0, 1023);
        for (unsigned c = 0; c < 8; ++c) {
            // Block 0 holds the first 8 luma samples and block 1 the next 8, while blocks 4 and 6
            // hold the Cb and Cr samples.
            EXPECT_EQ(y[c], BlockSample(dst.bytes(), 1024, 0, 0, 0, c)) << phase;
            EXPECT_EQ(y[8 + c], BlockSample(dst.bytes(), 1024, 0, 1, 0, c)) << phase;
            EXPECT_EQ(cb[c], BlockSample(dst.bytes(), 1024, 0, 4, 0, c)) << phase;
            EXPECT_EQ(cr[c], BlockSample(dst.bytes(), 1024, 0, 6, 0, c)) << phase;
        }
    }
}

// A phase that would carry the unpack past the end of the line is not taken.
TEST(InputV210, InitialPhaseStaysInsideTheLine) {
    PictureShape s;
    s.width = 6, s.lines = 2, s.depth = 10;  // one group per line: 16 bytes
    std::mt19937 rng(TestSeed());
    // The buffer holds exactly two 16-byte lines, so a read past the second line's group leaves
    // the buffer.
    ExactBuffer src(32);
    for (int l = 0; l < 2; ++l) std::memcpy(src.bytes() + 16 * l, MakeLine(1, rng).words.data(), 16);
    CBaseInputFormatterYUV_V210 fmt;
    const FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    InPutFormattingStruct opts;
    opts.lastRowPartial = 1;
    GuardedBuffer<uint8_t> atZero(1024), atTwenty(1024);
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.bytes(), atZero.bytes(), 0, 1, &opts));
    opts.initialPhase = 20;
    ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src.bytes(), atTwenty.bytes(), 0, 1, &opts));
    // Equal outputs show that phase 20 was not used; from phase 20, the six-pixel line would run
    // past its only group.
    EXPECT_EQ(atZero.Copy(), atTwenty.Copy());
}

TEST(InputV210, LevelShiftFlagAndStatusCodes) {
    PictureShape s;
    s.width = 16, s.lines = 24, s.depth = 10;
    // Every field of every word is 700, so each sample reads as 700 before any shift.
    std::vector<uint32_t> words(16 * 24, 700 | (700 << 10) | (700u << 20));
    uint8_t* src = reinterpret_cast<uint8_t*>(words.data());
    CBaseInputFormatterYUV_V210 fmt;
    GuardedBuffer<uint8_t> dst(2048, 0x11), planes(16 * 32 * 4, 0x11);
    InPutFormattingStruct opts;
    // Before InputDataFormatSetParameters is called, each operation returns -1.
    EXPECT_EQ(-1, fmt.ExtractMBDataFromInterleavedData(src, dst.bytes(), 0, 1, &opts));
    EXPECT_EQ(-1, fmt.ExtractMBDataFromInterleavedData2(src, dst.bytes(), 16, &opts));
    EXPECT_EQ(-1, fmt.ExtractPlanarDataFromInterleavedData(src, planes.bytes(), 0, 16, &opts));
    FormatterInfo_t info = MakeInfo(s);
    fmt.InputDataFormatSetParameters(&info);
    opts.lastRowPartial = 1;
    // A null source or destination returns -2.
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData(nullptr, dst.bytes(), 0, 1, &opts));
    EXPECT_EQ(-2, fmt.ExtractMBDataFromInterleavedData2(src, nullptr, 16, &opts));
    EXPECT_EQ(-2, fmt.ExtractPlanarDataFromInterleavedData(src, nullptr, 0, 16, &opts));
    // These picture structures, including 0, return -3 from both paths.
    for (uint32_t structure : {16u, 32u, 512u, 1024u, 0u}) {
        info.pictureStructure = structure;
        fmt.InputDataFormatSetParameters(&info);
        EXPECT_EQ(-3, fmt.ExtractMBDataFromInterleavedData(src, dst.bytes(), 0, 1, &opts)) << structure;
        EXPECT_EQ(-3, fmt.ExtractPlanarDataFromInterleavedData(src, planes.bytes(), 0, 16, &opts)) << structure;
    }
    info.pictureStructure = 64;
    // Sampling modes 2, 4, 8 and 32 return -8 from both paths.
    for (uint32_t mode : {2u, 4u, 8u, 32u}) {
        info.samplingMode = mode;
        fmt.InputDataFormatSetParameters(&info);
        EXPECT_EQ(-8, fmt.ExtractMBDataFromInterleavedData(src, dst.bytes(), 0, 1, &opts)) << mode;
        EXPECT_EQ(-8, fmt.ExtractPlanarDataFromInterleavedData(src, planes.bytes(), 0, 16, &opts)) << mode;
    }
    // Every refused call has left both buffers at their 0x11 fill.
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(0x11, dst[i]);
    for (size_t i = 0; i < planes.size(); ++i) ASSERT_EQ(0x11, planes[i]);

    info.samplingMode = 1;
    fmt.InputDataFormatSetParameters(&info);
    opts.lastRowPartial = 0;
    // With skip 1 both paths keep 700; with skip 2 the macroblocks keep 700 while the planes store
    // 700 - 512 = 188.
    for (uint32_t skip : {1u, 2u}) {
        opts.skipLevelShift = skip;
        ASSERT_EQ(0, fmt.ExtractMBDataFromInterleavedData(src, dst.bytes(), 0, 1, &opts));
        EXPECT_EQ(700, BlockSample(dst.bytes(), 1024, 0, 0, 0, 0)) << "any non-zero flag skips the shift";
        ASSERT_EQ(0, fmt.ExtractPlanarDataFromInterleavedData(src, planes.bytes(), 0, 16, &opts));
        EXPECT_EQ(skip == 1 ? 700 : 188, PlaneSample(planes.bytes(), 32, 0, 0)) << "planes skip it for 1 only";
    }
}

}  // namespace
