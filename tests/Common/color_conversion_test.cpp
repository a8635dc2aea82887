// Rec.601/Rec.709 converters against a scalar model of the correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"

namespace color_conversion_test {

using namespace vog;

// ---------------------------------------------------------------- model

struct Pair {
    // Coefficients applied to the Cb and Cr offsets from the centre value.
    int b, r;
};
// One Pair for each of the Y, Cb and Cr corrections; sign chooses whether each correction is
// subtracted or added.
struct ModeCoefficients {
    Pair y, cb, cr;
    int sign;
};

ModeCoefficients Mode(uint32_t mode) {
    // Modes 8 and 4 have their own sets with opposite signs; any other mode gets zeros and sign 0,
    // so the model only masks and clamps.
    if (mode == 8) return {{15145, 27255}, {4886, 30046}, {19674, 6639}, 1};
    if (mode == 4) return {{13017, 25126}, {2660, 29007}, {18993, 4352}, -1};
    return {{0, 0}, {0, 0}, {0, 0}, 0};
}

// Floor of v / 2^s without shifting a negative value: FloorShift(-1, 17) = -((1 + 131071) >> 17) =
// -1.
int FloorShift(int64_t v, int s) { return int(v >= 0 ? v >> s : -((-v + (int64_t(1) << s) - 1) >> s)); }

// Two luma samples and their chroma pair; centre c, maximum m.
void ModelGroup(uint32_t mode, int c, int m, int& y0, int& y1, int& cb, int& cr) {
    const ModeCoefficients k = Mode(mode);
    // The corrections depend only on chroma, taken as offsets from the centre, and both luma
    // samples receive the same dY.
    const int b = cb - c, r = cr - c;
    // Adding 65536, half of 2^17, rounds to nearest with halves up, and the chroma terms do the
    // same with 18 bits and 131072; mode 8 with cb 1023, cr 512, c 512 gives b 511, r 0, dY =
    // floor((15145 * 511 + 65536) / 131072) = 59 and dCr = floor((19674 * 511 + 131072) / 262144)
    // = 38, so Y 500 becomes 441 and Cr becomes 550.
    const int dY = FloorShift(int64_t(k.y.b) * b + int64_t(k.y.r) * r + 65536, 17);
    const int dCb = FloorShift(int64_t(k.cb.b) * b + int64_t(k.cb.r) * r + 131072, 18);
    const int dCr = FloorShift(int64_t(k.cr.b) * b + int64_t(k.cr.r) * r + 131072, 18);
    auto clamp = [m](int v) { return std::min(std::max(v, 0), m); };
    // Sign 1 subtracts dY and adds dCb and dCr, sign -1 reverses both, and every result is clamped
    // to 0..m.
    y0 = clamp(y0 - k.sign * dY);
    y1 = clamp(y1 - k.sign * dY);
    cb = clamp(cb + k.sign * dCb);
    cr = clamp(cr + k.sign * dCr);
}

// A planar line in the middle of guard elements; `misalign` elements off a
// 16-byte boundary.
template <typename T>
struct GuardedLine {
    // The 16 spare elements beyond the guards leave room for a misalignment of up to 16 elements;
    // the largest one used is 7.
    static constexpr size_t kGuard = 48;
    // For uint8_t the value truncates to 0xA5.
    static constexpr T kSentinel = T(0xA5A5);
    GuardedLine(size_t n, size_t misalign) : count(n), offset(kGuard + misalign), store(n + 2 * kGuard + 16, kSentinel) {
        // The vector's block is 16-byte aligned on every platform the tests run on.
    }
    T* data() { return store.data() + offset; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < store.size(); ++i)
            if ((i < offset || i >= offset + count) && store[i] != kSentinel) return false;
        return true;
    }
    size_t count, offset;
    std::vector<T> store;
};

FormatterInfo_t Description(uint32_t mode, uint16_t width) {
    FormatterInfo_t d;
    // The other fields get the defaults that the macroblock test overrides: resolution 1, layout 7
    // and a single picture.
    d.colorSpace = mode;
    d.width = width;
    d.resolution = 1;
    d.blockLayoutType = 7;
    d.onePicture = 1;
    return d;
}

// ------------------------------------------------------------ reference

TEST(BaseColorConversion, StatedCorrections) {
    // Each case converts two luma samples and one chroma pair in place; width 2 makes that a
    // single group.
    struct Case {
        uint32_t mode;
        uint16_t y0, y1, cb, cr;
        uint16_t ey0, ey1, ecb, ecr;
    };
    const Case cases[] = {
        {4, 300, 700, 512, 512, 300, 700, 512, 512},      // neutral chroma: unchanged
        {4, 0, 1000, 1023, 1023, 149, 1023, 961, 977},    // dY 149; luma clamped at 1023
        {8, 500, 0, 1023, 512, 441, 0, 1023, 550},        // dY 59, dCr 38
        {4, 500, 20, 0, 0, 351, 0, 62, 46},               // negative corrections round down first
        {8, 500, 1023, 0, 0, 666, 1023, 0, 0},
        {2, 0x1FFF, 17, 3000, 600, 1023, 17, 1023, 600},  // other modes: 12-bit mask and clamp only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.y0 << "/" << c.y1 << "/" << c.cb << "/" << c.cr);
        BaseColorConversion conv;
        const FormatterInfo_t d = Description(c.mode, 2);
        conv.SetParameters(&d);
        uint16_t y[2] = {c.y0, c.y1}, cb[1] = {c.cb}, cr[1] = {c.cr};
        // The reference returns 0 when it performs the conversion.
        ASSERT_EQ(0, conv.PerformPlanarColorConversion_10Bit(y, cb, cr, y, cb, cr));
        EXPECT_EQ(c.ey0, y[0]);
        EXPECT_EQ(c.ey1, y[1]);
        EXPECT_EQ(c.ecb, cb[0]);
        EXPECT_EQ(c.ecr, cr[0]);
    }
}

TEST(BaseColorConversion, NullLinesAndMacroblockDataAreLeftAlone) {
    BaseColorConversion conv;
    const FormatterInfo_t d = Description(4, 16);
    conv.SetParameters(&d);
    uint16_t line[16] = {};
    // A null input luma line or a null output Cr line makes the reference return 1.
    EXPECT_EQ(1, conv.PerformPlanarColorConversion_10Bit(nullptr, line, line, line, line, line));
    EXPECT_EQ(1, conv.PerformPlanarColorConversion_10Bit(line, line, line, line, line, nullptr));
    std::vector<uint16_t> mb(512, 0x3FF0), copy = mb;
    // With null options the reference leaves the macroblock data unchanged.
    conv.PerformColorConversion(mb.data(), mb.data(), 1, nullptr);
    EXPECT_EQ(copy, mb);
}

// ---------------------------------------------------------- planar lines

template <typename T>
struct LineSet {
    // Input lines start misalign elements off the boundary while the three output lines stay
    // aligned; chroma lines hold width / 2 samples.
    LineSet(uint16_t width, size_t misalign)
        : y(width, misalign), cb(width / 2, misalign), cr(width / 2, misalign), oy(width, 0), ocb(width / 2, 0),
          ocr(width / 2, 0) {}
    GuardedLine<T> y, cb, cr, oy, ocb, ocr;
};

// Expected output lines of the model; an odd last luma sample is only clamped.
template <typename T>
void ModelLine(uint32_t mode, int c, int m, int mask, uint16_t width, const T* y, const T* cb, const T* cr,
               std::vector<int>& ey, std::vector<int>& ecb, std::vector<int>& ecr) {
    // Chroma holds width / 2 samples, rounded down, so an odd width leaves one luma sample with no
    // pair.
    ey.assign(width, 0), ecb.assign(width / 2, 0), ecr.assign(width / 2, 0);
    for (int p = 0; p < width / 2; ++p) {
        // The mask is applied before the model: 0xFFFF under mask 0xFFF becomes 4095, which then
        // clamps to 1023 at 10 bits.
        int y0 = y[2 * p] & mask, y1 = y[2 * p + 1] & mask, b = cb[p] & mask, r = cr[p] & mask;
        ModelGroup(mode, c, m, y0, y1, b, r);
        ey[2 * p] = y0, ey[2 * p + 1] = y1, ecb[p] = b, ecr[p] = r;
    }
    // The masked value is never negative, so only the upper bound is applied.
    if (width & 1) ey[width - 1] = std::min(int(y[width - 1] & mask), m);
}

struct LineCase {
    uint32_t mode;
    uint16_t width;
    size_t misalign;  // elements
    bool inPlace;
};

// Widths cover 0, 1, odd lengths, multiples of 16 and other even lengths, with misalignments of 0
// to 7 elements; mode 2 exercises the clamp-only path.
const LineCase kLineCases[] = {
    {4, 1918, 0, false}, {8, 1918, 1, false}, {4, 1920, 0, true},  {8, 1920, 3, false}, {4, 16, 0, false},
    {8, 18, 5, true},    {4, 2, 0, false},    {8, 34, 0, false},   {4, 3000, 7, false}, {8, 31, 2, false},
    {2, 64, 0, false},   {4, 0, 0, false},    {8, 1, 0, false},
};

// Every fifth element comes from edges and the rest from the raw generator truncated to T, so
// masks and clamps see both the chosen boundaries and arbitrary bits.
template <typename T>
void FillLine(std::mt19937& rng, T* p, size_t n, const std::vector<int>& edges) {
    for (size_t i = 0; i < n; ++i) p[i] = T(i % 5 == 0 ? edges[rng() % edges.size()] : rng());
}

TEST(ColorConversionPlanar10Bit, SimdAndReferenceMatchTheModel) {
    const uint32_t seed = 1234567;
    std::mt19937 rng(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // The edges include values above 10 bits, such as 4095 and 0xFFFF, which reach the 12-bit mask
    // and the clamp.
    const std::vector<int> edges = {0, 1, 511, 512, 513, 1023, 1024, 4095, 0xFFFF, 0x8000};
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width << " misalign " << c.misalign
                                        << " in place " << c.inPlace);
        LineSet<uint16_t> in(c.width, c.misalign);
        FillLine(rng, in.y.data(), c.width, edges);
        FillLine(rng, in.cb.data(), c.width / 2, edges);
        FillLine(rng, in.cr.data(), c.width / 2, edges);
        std::vector<int> ey, ecb, ecr;
        // The model is computed once from the input and checked against both forms.
        ModelLine<uint16_t>(c.mode, 512, 1023, 0xFFF, c.width, in.y.data(), in.cb.data(), in.cr.data(), ey, ecb, ecr);

        for (bool simd : {false, true}) {
            SCOPED_TRACE(simd ? "SIMD" : "reference");
            LineSet<uint16_t> lines(c.width, c.misalign);
            // Copying whole stores, guards included, gives each form the same values at the same
            // misalignment.
            lines.y.store = in.y.store, lines.cb.store = in.cb.store, lines.cr.store = in.cr.store;
            uint16_t* oy = c.inPlace ? lines.y.data() : lines.oy.data();
            uint16_t* ocb = c.inPlace ? lines.cb.data() : lines.ocb.data();
            uint16_t* ocr = c.inPlace ? lines.cr.data() : lines.ocr.data();
            const FormatterInfo_t d = Description(c.mode, c.width);
            if (simd) {
                OptColorConversion conv;
                conv.SetParameters(&d);
                // Only the reference's return value is checked.
                conv.PerformPlanarColorConversion_10Bit(lines.y.data(), lines.cb.data(), lines.cr.data(), oy, ocb, ocr);
            } else {
                BaseColorConversion conv;
                conv.SetParameters(&d);
                ASSERT_EQ(0, conv.PerformPlanarColorConversion_10Bit(lines.y.data(), lines.cb.data(), lines.cr.data(),
                                                                     oy, ocb, ocr));
            }
            for (int i = 0; i < c.width; ++i) ASSERT_EQ(ey[i], oy[i]) << "luma " << i;
            for (int i = 0; i < c.width / 2; ++i) ASSERT_EQ(ecb[i], ocb[i]) << "Cb " << i;
            for (int i = 0; i < c.width / 2; ++i) ASSERT_EQ(ecr[i], ocr[i]) << "Cr " << i;
            for (auto* g : {&lines.y, &lines.cb, &lines.cr, &lines.oy, &lines.ocb, &lines.ocr})
                EXPECT_TRUE(g->GuardsIntact());
        }
    }
}

TEST(ColorConversionPlanar8Bit, SimdMatchesTheModel) {
    const uint32_t seed = 7654321;
    std::mt19937 rng(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::vector<int> edges = {0, 1, 127, 128, 129, 254, 255};
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width << " misalign " << c.misalign
                                        << " in place " << c.inPlace);
        LineSet<uint8_t> lines(c.width, c.misalign);
        FillLine(rng, lines.y.data(), c.width, edges);
        FillLine(rng, lines.cb.data(), c.width / 2, edges);
        FillLine(rng, lines.cr.data(), c.width / 2, edges);
        std::vector<int> ey, ecb, ecr;
        // Computed before the conversion, because the in-place cases overwrite these lines.
        ModelLine<uint8_t>(c.mode, 128, 255, 0xFF, c.width, lines.y.data(), lines.cb.data(), lines.cr.data(), ey, ecb,
                           ecr);
        uint8_t* oy = c.inPlace ? lines.y.data() : lines.oy.data();
        uint8_t* ocb = c.inPlace ? lines.cb.data() : lines.ocb.data();
        uint8_t* ocr = c.inPlace ? lines.cr.data() : lines.ocr.data();
        OptColorConversion conv;
        const FormatterInfo_t d = Description(c.mode, c.width);
        conv.SetParameters(&d);
        conv.PerformPlanarColorConversion_8Bit(lines.y.data(), lines.cb.data(), lines.cr.data(), oy, ocb, ocr);
        for (int i = 0; i < c.width; ++i) ASSERT_EQ(ey[i], oy[i]) << "luma " << i;
        for (int i = 0; i < c.width / 2; ++i) ASSERT_EQ(ecb[i], ocb[i]) << "Cb " << i;
        for (int i = 0; i < c.width / 2; ++i) ASSERT_EQ(ecr[i], ocr[i]) << "Cr " << i;
        for (auto* g : {&lines.y, &lines.cb, &lines.cr, &lines.oy, &lines.ocb, &lines.ocr})
            EXPECT_TRUE(g->GuardsIntact());
    }
}

TEST(ColorConversionPlanar, SimdIgnoresNullLines) {
    OptColorConversion conv;
    const FormatterInfo_t d = Description(4, 32);
    conv.SetParameters(&d);
    uint16_t w[32] = {};
    uint8_t b[32] = {};
    // Converting zero lines would move chroma off zero (in the mode 4 case above, Cb 0 becomes
    // 62), so lines that stay all zero show that the null line stopped the call.
    conv.PerformPlanarColorConversion_10Bit(w, w, nullptr, w, w, w);
    conv.PerformPlanarColorConversion_8Bit(b, nullptr, b, b, b, b);
    for (uint16_t v : w) EXPECT_EQ(0, v);
    for (uint8_t v : b) EXPECT_EQ(0, v);
}

// ------------------------------------------------------- macroblock data

// The macroblock walk as a scalar model: groups of eight chroma pairs over
// the blocks luma left, luma right, Cb, Cr of the upper then lower half.
void ModelMacroblocks(uint32_t mode, uint32_t resolution, bool oneField, uint32_t layout, const uint16_t* offsets,
                      uint16_t mbCount, std::vector<uint16_t>& data) {
    // Groups of eight chroma pairs per macroblock: 16 at resolution 1, 8 at resolution 2 and 4
    // otherwise, halved when one field is converted.
    const int groups = resolution == 1 ? 16 : resolution == 2 ? (oneField ? 4 : 8) : (oneField ? 2 : 4);
    // Layouts 2 and 8 use four blocks, with a 256-word stride and only the upper-half groups.
    const bool fourBlocks = layout == 2 || layout == 8;
    const int stride = fourBlocks ? 256 : 512;
    // Indices into offsets for the left luma, right luma, Cb and Cr blocks of each half.
    static const int upper[4] = {0, 1, 4, 6}, lower[4] = {2, 3, 5, 7};
    static const int identity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The order in which the eight pairs of a group read chroma; at resolution 1, pair j takes
    // chroma j.
    static const int half[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    static const int quarter[8] = {0, 2, 4, 5, 1, 3, 6, 7};
    const int* order = resolution == 1 ? identity : resolution == 2 ? half : quarter;
    for (int mb = 0; mb < mbCount; ++mb) {
        for (int g = 0; g < (fourBlocks ? groups / 2 : groups); ++g) {
            const int* e = g < groups / 2 ? upper : lower;
            // Each group covers one row of 8 words: at resolution 2 with one field there are 4
            // groups, so groups 0 and 1 take the rows at 0 and 8 of the upper blocks and groups 2
            // and 3 take the same rows of the lower blocks.
            const int within = 8 * (g % (groups / 2));
            // Each offsets entry is counted in units of 8 words from the start of the macroblock.
            uint16_t* left = &data[mb * stride + 8 * offsets[e[0]] + within];
            uint16_t* right = &data[mb * stride + 8 * offsets[e[1]] + within];
            uint16_t* cb = &data[mb * stride + 8 * offsets[e[2]] + within];
            uint16_t* cr = &data[mb * stride + 8 * offsets[e[3]] + within];
            for (int j = 0; j < 8; ++j) {
                // Pairs 0 to 3 take consecutive sample pairs of the left luma block, and pairs 4
                // to 7 those of the right.
                uint16_t* luma = j < 4 ? left + 2 * j : right + 2 * (j - 4);
                // Samples sit in the upper 12 bits of each word, so shifting back leaves the low 4
                // bits zero: 0xFFFF becomes 4095, clamps to 1023 and is written as 0x3FF0.
                int y0 = luma[0] >> 4, y1 = luma[1] >> 4, b = cb[order[j]] >> 4, r = cr[order[j]] >> 4;
                ModelGroup(mode, 512, 1023, y0, y1, b, r);
                luma[0] = uint16_t(y0 << 4), luma[1] = uint16_t(y1 << 4);
                cb[order[j]] = uint16_t(b << 4), cr[order[j]] = uint16_t(r << 4);
            }
        }
    }
}

TEST(ColorConversionMacroblocks, SimdMatchesTheModel) {
    const uint32_t seed = 424242;
    std::mt19937 rng(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    struct Case {
        uint32_t mode, resolution, onePicture, fieldCall, layout;
        uint16_t mbCount;
    };
    // The cases mix both modes, resolutions 1, 2 and 4, single picture or field call, and one case
    // with no macroblocks.
    const Case cases[] = {
        {4, 1, 1, 0, 7, 3}, {8, 1, 0, 0, 7, 1}, {4, 2, 0, 0, 7, 2}, {8, 2, 1, 0, 7, 2}, {4, 2, 0, 1, 7, 1},
        {8, 4, 0, 0, 7, 2}, {4, 4, 1, 0, 7, 1}, {8, 4, 0, 1, 7, 2}, {8, 1, 1, 0, 7, 0},
        // four-block macroblocks, with and without stale lower entries
        {4, 1, 1, 0, 8, 3}, {8, 2, 0, 0, 2, 2},
    };
    // The edge words include values above the 10-bit range and words with nonzero low bits, which
    // converted samples must clamp or drop.
    const std::vector<int> edges = {0, 0x3FF0, 0x2000, 0x1FF0, 0xFFFF, 0x0010, 0x8000};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " res " << c.resolution << " one picture "
                                        << c.onePicture << " field call " << c.fieldCall << " layout " << c.layout
                                        << " macroblocks " << c.mbCount);
        OptColorConversion conv;
        FormatterInfo_t d = Description(c.mode, 1920);
        d.resolution = c.resolution;
        d.onePicture = c.onePicture;
        if (c.layout == 2) conv.SetParameters(&d);  // layout 7 first: its lower entries stay behind
        d.blockLayoutType = c.layout;
        conv.SetParameters(&d);

        const size_t stride = (c.layout == 8) ? 256 : 512;
        GuardedLine<uint16_t> data(stride * c.mbCount, 0);
        FillLine(rng, data.data(), data.count, edges);
        std::vector<uint16_t> expected(data.data(), data.data() + data.count);
        // The model runs on a copy using the block offsets the converter set up; it assumes one
        // field when onePicture is 1 or fieldCall is nonzero.
        ModelMacroblocks(c.mode, c.resolution, c.onePicture == 1 || c.fieldCall != 0, c.layout, conv.blockOffsets,
                         c.mbCount, expected);
        OutPutFormattingStruct opts;
        opts.fieldCall = c.fieldCall;
        // Converted in place on the guarded buffer, so any write past the macroblocks shows up in
        // the guards.
        conv.PerformColorConversion(data.data(), data.data(), c.mbCount, &opts);
        for (size_t i = 0; i < data.count; ++i) ASSERT_EQ(expected[i], data.data()[i]) << "sample " << i;
        EXPECT_TRUE(data.GuardsIntact());
    }

    // Null buffers: nothing happens.
    OptColorConversion conv;
    const FormatterInfo_t d = Description(4, 1920);
    conv.SetParameters(&d);
    std::vector<uint16_t> mb(512, 0x1230), copy = mb;
    // A null input or null output with one macroblock must leave the buffer unchanged.
    conv.PerformColorConversion(nullptr, mb.data(), 1, nullptr);
    conv.PerformColorConversion(mb.data(), nullptr, 1, nullptr);
    EXPECT_EQ(copy, mb);
}

}  // namespace
