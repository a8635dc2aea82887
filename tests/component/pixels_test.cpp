// The component's pixel conversions against double-precision models, the
// level tables against their formulas, and the aligned scratch block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "pixels/AlignedBuffer.h"
#include "pixels/LevelTables.h"
#include "pixels/PixelConversions.h"
#include "platform/Memory.h"
#include "support/TestSupport.h"

namespace pixels_test {

// Clamps to [0, max], then rounds half up: 254.6 gives 255, 300 gives 255, and -0.3 returns 0
// before rounding.
template <typename T>
double ModelStore(double value) {
    const double max = max_value<T>();
    if (value > max) value = max;
    if (value < 0) return 0;
    return std::trunc(value + 0.5);
}

// A Y Cb Cr to A R G B in double precision, as the conversion defines it.
template <typename T>
void ModelAYCbCr(const T* in, T* out) {
    // mid is 128 for 8-bit samples and 32768 for 16-bit, the chroma zero point.
    const double mid = (double(max_value<T>()) + 1) / 2;
    const double y = in[1], cb = in[2] - mid, cr = in[3] - mid;
    out[0] = in[0];
    // Alpha is copied; R depends on Cr, G on both, B on Cb. With Cb = Cr = mid, all three equal Y.
    out[1] = T(ModelStore<T>(y + 1.53965 * cr));
    out[2] = T(ModelStore<T>((y - 0.18314 * cb) - 0.45768 * cr));
    out[3] = T(ModelStore<T>(y + 1.81418 * cb));
}

// The taps are symmetric and sum to 1, so a constant line keeps its value apart from
// floating-point rounding.
const double kTaps[9] = {-0.01716352771649, 0.04066666714886, -0.09154810319329, 0.31577823859943, 0.50453345032298,
                         0.31577823859943,  -0.09154810319329, 0.04066666714886, -0.01716352771649};
const int kTapOffsets[9] = {-7, -5, -3, -1, 0, 1, 3, 5, 7};

// The line extended by mirroring, built out in full; short lines repeat
// their end samples where a mirror would reach past the far end.
std::vector<double> Extended(const std::vector<double>& line) {
    const long n = long(line.size());
    std::vector<double> out(size_t(n + 14));
    for (long j = -7; j < n + 7; ++j) {
        long k = j < 0 ? -j - 1 : j >= n ? 2 * n - 1 - j : j;
        k = std::min(std::max(k, 0L), n - 1);
        out[size_t(j + 7)] = line[size_t(k)];
    }
    return out;
}

template <typename T>
std::vector<double> ModelDownsample(const std::vector<double>& line) {
    const std::vector<double> ext = Extended(line);
    // n / 2 outputs, rounded down; output i is centred on input 2i, which sits at 2i + 7 in the
    // extended line.
    std::vector<double> out(line.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        double sum = kTaps[0] * ext[2 * i + 7 + kTapOffsets[0]];
        for (int t = 1; t < 9; ++t) sum += kTaps[t] * ext[size_t(long(2 * i) + 7 + kTapOffsets[t])];
        // Clamped to the sample range but left unrounded, as a double.
        out[i] = std::min(std::max(sum, 0.0), double(max_value<T>()));
    }
    return out;
}

// Single-precision scaling by max, clamped, then rounded half up by truncating v + 0.5; for 8-bit,
// 0.5 becomes 127.5 and then 128.
template <typename T>
T ModelScaled(double sum) {
    const float max = max_value<T>();
    float v = float(sum) * max;
    v = std::min(std::max(v, 0.0f), max);
    return T(v + 0.5f);
}

// A R G B rows to packed Cb Y0 Cr Y1, as the conversion defines it.
template <typename T>
std::vector<T> ModelARGBtoYCbCr(int w, int h, const std::vector<T>& argb, size_t rowStep) {
    std::vector<T> y(size_t(w * h)), u(y.size()), v(y.size());
    const float max = max_value<T>();
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            const T* p = &argb[size_t(row) * rowStep + 4 * size_t(x)];
            // Components 1 to 3 are R, G, B scaled to [0, 1]; alpha in component 0 is ignored.
            const float r = p[1] / max, g = p[2] / max, b = p[3] / max;
            const size_t i = size_t(row * w + x);
            y[i] = ModelScaled<T>(0.2126 * r + 0.7152 * g + 0.0722 * b);
            // The +0.5 centres both chroma channels on half range.
            u[i] = ModelScaled<T>(-0.117 * r - 0.394 * g + 0.511 * b + 0.5);
            v[i] = ModelScaled<T>(0.511 * r - 0.464 * g - 0.047 * b + 0.5);
        }
    }
    // Two samples per pixel, as Cb Y0 Cr Y1 per pair, in tight rows of 2w samples with no row gap.
    std::vector<T> out(size_t(2 * w * h));
    for (int row = 0; row < h; ++row) {
        const std::vector<double> cb = ModelDownsample<T>(std::vector<double>(&u[size_t(row * w)], &u[size_t(row * w + w)]));
        const std::vector<double> cr = ModelDownsample<T>(std::vector<double>(&v[size_t(row * w)], &v[size_t(row * w + w)]));
        for (int i = 0; i < w / 2; ++i) {
            // Converting the filtered double to T truncates toward zero.
            out[size_t(2 * w * row + 4 * i)] = T(cb[size_t(i)]);
            out[size_t(2 * w * row + 4 * i + 2)] = T(cr[size_t(i)]);
        }
    }
    // Pairs are indexed across the whole picture; for even widths this matches each row's layout.
    for (size_t i = 0; i < size_t(w * h / 2); ++i) {
        out[4 * i + 1] = y[2 * i];
        out[4 * i + 3] = y[2 * i + 1];
    }
    return out;
}

template <typename T>
class PixelTest : public testing::Test {};
using SampleTypes = testing::Types<uint8_t, uint16_t>;
// Every typed test runs once for 8-bit and once for 16-bit samples.
TYPED_TEST_SUITE(PixelTest, SampleTypes);

TYPED_TEST(PixelTest, MaxValue) {
    EXPECT_EQ(max_value<TypeParam>(), sizeof(TypeParam) == 1 ? 255 : 65535);
}

TYPED_TEST(PixelTest, AYCbCrToARGBMatchesTheModelOverRandomAndExtremeSamples) {
    using T = TypeParam;
    std::mt19937 random(vog_test::TestSeed());
    const T max = max_value<T>();
    const std::vector<T> extremes = {0, 1, T(max / 2), T(max / 2 + 1), T(max - 1), max};
    const int w = 37, h = 5;
    // The row pitch is odd: 151 bytes for 8-bit and 301 for 16-bit, which truncates to 150
    // samples, so the expected layout uses rowBytes / sizeof(T) per row.
    const long rowBytes = long(4 * w * sizeof(T) + 2 * sizeof(T) + 1);  // padded and odd
    const size_t step = size_t(rowBytes) / sizeof(T);
    // One spare sample past the last row must also survive the conversion unchanged.
    std::vector<T> pixels(step * h + 1);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = T(random());
    // Covers 6 × 6 × 6 extreme Y/Cb/Cr combinations, but only 185 (37 × 5) fit, so the loop stops
    // there.
    for (size_t i = 0; i < 6 * 6 * 6 && i < size_t(w * h); ++i) {
        T* p = &pixels[(i / w) * step + 4 * (i % w)];
        p[1] = extremes[i % 6];
        p[2] = extremes[(i / 6) % 6];
        p[3] = extremes[(i / 36) % 6];
    }
    std::vector<T> expected = pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ModelAYCbCr<T>(&pixels[size_t(y) * step + 4 * size_t(x)], &expected[size_t(y) * step + 4 * size_t(x)]);
    }
    AYCbCrtoARGB<T>(w, h, pixels.data(), rowBytes);
    // Padding survives because expected starts as a copy and the model writes only pixel
    // positions.
    EXPECT_EQ(pixels, expected);  // padding between rows untouched too
}

TEST(PixelConversions, AYCbCrToARGBEdgeCases) {
    uint16_t grey[4] = {1000, 60160, 32768, 32768};
    AYCbCrtoARGB<uint16_t>(1, 1, grey, 8);
    EXPECT_EQ(grey[0], 1000);
    EXPECT_EQ(grey[1], 60160);
    EXPECT_EQ(grey[2], 60160);
    EXPECT_EQ(grey[3], 60160);
    uint16_t red[4] = {0, 65535, 32768, 65535};
    AYCbCrtoARGB<uint16_t>(1, 1, red, 8);
    EXPECT_EQ(red[1], 65535);
    // With Y = 0, Cb = 255 and Cr = 0 (Cb - 128 = 127, Cr - 128 = -128), R = 1.53965 × -128 ≈ -197
    // clamps to 0, and B = 1.81418 × 127 ≈ 230.4 rounds to 230.
    uint8_t blackBlue[4] = {9, 0, 255, 0};
    AYCbCrtoARGB<uint8_t>(1, 1, blackBlue, 4);
    EXPECT_EQ(blackBlue[0], 9);
    EXPECT_EQ(blackBlue[1], 0);  // negative: 0
    EXPECT_EQ(blackBlue[3], 230);
}

TYPED_TEST(PixelTest, DownsampleOfConstantLines) {
    using T = TypeParam;
    for (double value : {235.0, 200.0, 128.0, 0.0, double(max_value<T>())}) {
        const std::vector<T> line(3 * 64, T(value));
        std::vector<double> out(32);
        // The input stride is 3 samples, so 64 outputs read 3 × 64 samples and give 32 results.
        Downsample<T>(64, line.data(), out.data());
        const std::vector<double> model = ModelDownsample<T>(std::vector<double>(64, value));
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], model[i]) << value;
        EXPECT_NEAR(out[0], value, 1e-9);
    }
    std::vector<T> line(3 * 16, T(235));
    double out[8];
    Downsample<T>(16, line.data(), out);
    // The exact bits are pinned: 200 filters to 199.99999999999997 and 128 to 127.99999999999999,
    // so the summation order must not change.
    EXPECT_EQ(out[3], 235.0);
    std::fill(line.begin(), line.end(), T(200));
    Downsample<T>(16, line.data(), out);
    EXPECT_EQ(out[3], 199.99999999999997);
    std::fill(line.begin(), line.end(), T(128));
    Downsample<T>(16, line.data(), out);
    EXPECT_EQ(out[3], 127.99999999999999);
}

TYPED_TEST(PixelTest, DownsampleMatchesTheModelOnRandomLinesOfEveryShortLength) {
    using T = TypeParam;
    std::mt19937 random(vog_test::TestSeed());
    for (int n = 1; n <= 40; ++n) {
        // Exactly the samples the filter may read: stride 3, nothing past the last.
        std::vector<T> samples(size_t(3 * (n - 1) + 1));
        std::vector<double> line(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Every fifth sample is forced to 0 or max, pushing the filter's overshoot into the
            // clamps.
            const T value = (i % 5 == 0) ? (random() & 1 ? max_value<T>() : T(0)) : T(random());
            samples[size_t(3 * i)] = value;
            line[size_t(i)] = value;
        }
        // One extra slot preset to -1 catches writes beyond n / 2; for n = 1 the model is empty
        // and out[0] must stay -1.
        std::vector<double> out(size_t(n / 2) + 1, -1.0);
        Downsample<T>(n, samples.data(), out.data());
        const std::vector<double> model = ModelDownsample<T>(line);
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(out[i], model[i]) << "n " << n << " i " << i;
        EXPECT_EQ(out[model.size()], -1.0) << "wrote past count / 2 for n " << n;
    }
}

TYPED_TEST(PixelTest, ShortConstantLinesStayConstant) {
    using T = TypeParam;
    // Lengths 2 to 8 are shorter than the filter's reach of 7, so they rely on the end clamping
    // and must still come out constant.
    for (int n = 2; n <= 8; ++n) {
        std::vector<T> samples(size_t(3 * (n - 1) + 1), T(90));
        std::vector<double> out(size_t(n / 2));
        Downsample<T>(n, samples.data(), out.data());
        for (double v : out) EXPECT_NEAR(v, 90.0, 1e-9) << n;
    }
}

TYPED_TEST(PixelTest, ARGBToYCbCrMatchesTheModel) {
    using T = TypeParam;
    std::mt19937 random(vog_test::TestSeed());
    const T max = max_value<T>();
    struct Shape {
        int w, h;
        long gapSamples;
    };
    for (const Shape& shape : {Shape{16, 3, 0}, Shape{22, 4, 3}, Shape{2, 1, 0}, Shape{64, 2, 8}}) {
        const size_t step = size_t(4 * shape.w + shape.gapSamples);
        std::vector<T> pixels(step * size_t(shape.h));
        for (size_t i = 0; i < pixels.size(); ++i) {
            // One value in eight is 0, one in eight is max, and the rest are random, so clamping
            // is exercised often.
            const uint32_t pick = random() % 8;
            pixels[i] = pick == 0 ? T(0) : pick == 1 ? max : T(random());
        }
        // A hard edge: full-swing two-level columns in the first row.
        for (int x = 0; x < shape.w; ++x) {
            for (int c = 1; c < 4; ++c) pixels[4 * size_t(x) + size_t(c)] = (x & 1) ? max : T(0);
        }
        const std::vector<T> expected = ModelARGBtoYCbCr<T>(shape.w, shape.h, pixels, step);
        // 16-bit gaps are given in bytes and rounded down to whole samples.
        const long gapBytes = long(shape.gapSamples * long(sizeof(T)) + (sizeof(T) == 2 ? 1 : 0));
        ASSERT_TRUE(ARGBtoYCbCr<T>(shape.w, shape.h, pixels.data(), gapBytes));
        // The converted picture is read from the start of the buffer, packed without row gaps.
        const std::vector<T> got(pixels.begin(), pixels.begin() + long(expected.size()));
        EXPECT_EQ(got, expected) << shape.w << "x" << shape.h;
    }
}

TYPED_TEST(PixelTest, ARGBToYCbCrAgreesWithPlainRec709) {
    // Luma within one code of the exact weighted sum; flat colours give
    // chroma within a code and a half of the exact value (rounded once,
    // then filtered and truncated).
    using T = TypeParam;
    const double max = max_value<T>();
    std::mt19937 random(vog_test::TestSeed());
    for (int trial = 0; trial < 50; ++trial) {
        const T r = T(random()), g = T(random()), b = T(random());
        const int w = 16, h = 2;
        std::vector<T> pixels(size_t(4 * w * h));
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i + 1] = r;
            pixels[i + 2] = g;
            pixels[i + 3] = b;
        }
        ASSERT_TRUE(ARGBtoYCbCr<T>(w, h, pixels.data(), 0));
        // Exact Rec. 709 luma and the model's chroma weights, in double precision, with no
        // rounding.
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        const double cb = (-0.117 * r - 0.394 * g + 0.511 * b) + max * 0.5;
        const double cr = (0.511 * r - 0.464 * g - 0.047 * b) + max * 0.5;
        EXPECT_NEAR(pixels[1], y, 1.0);
        EXPECT_NEAR(pixels[3], y, 1.0);
        EXPECT_NEAR(pixels[0], cb, 1.5);
        EXPECT_NEAR(pixels[2], cr, 1.5);
    }
}

// Grey gives chroma 128 per pixel, but filtering a constant line can land just below it
// (127.99999999999999 for 128 above), and truncation then gives 127; the 16-bit case gives 32767
// the same way.
TEST(PixelConversions, GreyPicturesGiveNeutralChromaJustBelowMid) {
    std::vector<uint8_t> grey8(4 * 8 * 2);
    for (size_t i = 0; i < grey8.size(); i += 4) grey8[i + 1] = grey8[i + 2] = grey8[i + 3] = 200;
    ASSERT_TRUE(ARGBtoYCbCr<uint8_t>(8, 2, grey8.data(), 0));
    for (size_t i = 0; i < 2 * 8 * 2; i += 4) {
        EXPECT_EQ(grey8[i], 127);
        EXPECT_EQ(grey8[i + 1], 200);
        EXPECT_EQ(grey8[i + 2], 127);
        EXPECT_EQ(grey8[i + 3], 200);
    }
    std::vector<uint16_t> grey16(4 * 8);
    for (size_t i = 0; i < grey16.size(); i += 4) grey16[i + 1] = grey16[i + 2] = grey16[i + 3] = 40000;
    ASSERT_TRUE(ARGBtoYCbCr<uint16_t>(8, 1, grey16.data(), 0));
    EXPECT_EQ(grey16[0], 32767);
    EXPECT_EQ(grey16[2], 32767);
    EXPECT_NEAR(grey16[1], 40000, 1);
}

TEST(PixelConversions, OddWidthsStayInsideThePicture) {
    for (int w : {1, 3, 5, 7}) {
        std::vector<uint16_t> pixels(size_t(4 * w * 3), 1234);
        // Widths 1 to 7 leave an unpaired last pixel; only success is checked here.
        EXPECT_TRUE(ARGBtoYCbCr<uint16_t>(w, 3, pixels.data(), 0));
    }
}

TEST(PixelConversions, ARGBToYCbCrReportsAMissingScratchBlock) {
    std::vector<uint8_t> pixels(4 * 4 * 2, 77);
    const std::vector<uint8_t> before = pixels;
    // When the first allocation fails, the conversion reports false before writing, leaving every
    // sample as it was.
    host::InjectAllocationFailure(0);
    EXPECT_FALSE(ARGBtoYCbCr<uint8_t>(4, 2, pixels.data(), 0));
    host::ClearAllocationFailure();
    EXPECT_EQ(pixels, before);
}

TEST(LevelTables, EveryEntryFollowsItsFormula) {
    const LevelTable16& toVideo = RGBtoCCIR64();
    const LevelTable16& toFull = CCIRtoRGB64();
    for (uint32_t v = 0; v < 65536; ++v) {
        // (v - 4096) × 1.1688453 is floored and clamped; for 60160, 56064 × 1.1688453 ≈ 65530.3
        // gives 65530, while 60165 gives about 65536.2 and clamps to 65535.
        ASSERT_EQ(toVideo[v], uint16_t(4096 + std::floor(double(v) * 0.8554818))) << v;
        const double full = std::floor((double(v) - 4096.0) * 1.1688453);
        ASSERT_EQ(toFull[v], uint16_t(std::min(std::max(full, 0.0), 65535.0))) << v;
    }
    const LevelTable8& fromVideo = TabFromCCIR();
    for (int v = 0; v < 256; ++v) {
        // (v - 16) × 255 / 219 rounded: 16 gives 0, 235 gives exactly 255, and anything outside
        // clamps.
        const double full = std::floor((v - 16) * 255.0 / 219.0 + 0.5);
        ASSERT_EQ(fromVideo[size_t(v)], uint8_t(std::min(std::max(full, 0.0), 255.0))) << v;
    }
    EXPECT_EQ(toVideo[0], 4096);
    EXPECT_EQ(toVideo[65535], 60159);
    EXPECT_EQ(toFull[4096], 0);
    EXPECT_EQ(toFull[0], 0);
    EXPECT_EQ(toFull[60160], 65530);
    EXPECT_EQ(toFull[60164], 65534);
    EXPECT_EQ(toFull[60165], 65535);
    EXPECT_EQ(toFull[65535], 65535);
    EXPECT_EQ(fromVideo[16], 0);
    EXPECT_EQ(fromVideo[0], 0);
    EXPECT_EQ(fromVideo[235], 255);
    EXPECT_EQ(fromVideo[255], 255);
    // Both 16-bit tables must be non-decreasing across the whole input range.
    for (uint32_t v = 1; v < 65536; ++v) {
        ASSERT_GE(toVideo[v], toVideo[v - 1]);
        ASSERT_GE(toFull[v], toFull[v - 1]);
    }
}

// data must be 16-byte aligned and lie within the first 16 bytes of raw; each buffer frees its
// block on destruction, so the live count returns to its start.
TEST(AlignedBufferTest, DataIsAlignedAndResizingToTheSameSizeKeepsIt) {
    const long live = host::LiveBlocks();
    {
        for (size_t size : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(1000)}) {
            AlignedBuffer buffer(size);
            ASSERT_NE(buffer.data, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data) % 16, 0u);
            EXPECT_EQ(buffer.size, size);
            EXPECT_GE(buffer.data, static_cast<uint8_t*>(buffer.raw));
            EXPECT_LT(buffer.data, static_cast<uint8_t*>(buffer.raw) + 16);
        }
        AlignedBuffer empty;
        EXPECT_EQ(empty.size, 0u);
        EXPECT_EQ(empty.data, nullptr);
        // Resizing an empty buffer to zero allocates nothing.
        EXPECT_TRUE(empty.Resize(0));
        EXPECT_EQ(empty.raw, nullptr);

        AlignedBuffer kept(64);
        std::memset(kept.data, 0x5A, 64);
        uint8_t* before = kept.data;
        // Resizing to the same size keeps both the pointer and the contents.
        EXPECT_TRUE(kept.Resize(64));
        EXPECT_EQ(kept.data, before);
        EXPECT_EQ(kept.data[63], 0x5A);
        EXPECT_TRUE(kept.Resize(4096));
        EXPECT_EQ(kept.size, 4096u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(kept.data) % 16, 0u);
        // Shrinking to zero keeps a small block allocated.
        EXPECT_TRUE(kept.Resize(0));
        EXPECT_EQ(kept.size, 0u);
        EXPECT_NE(kept.raw, nullptr);  // a minimal block stays

        host::InjectAllocationFailure(0);
        // A failed resize drops the old block completely, leaving size 0 and both pointers null,
        // and a later resize can still succeed.
        EXPECT_FALSE(kept.Resize(100));
        host::ClearAllocationFailure();
        EXPECT_EQ(kept.size, 0u);
        EXPECT_EQ(kept.data, nullptr);
        EXPECT_EQ(kept.raw, nullptr);
        EXPECT_TRUE(kept.Resize(100));
    }
    EXPECT_EQ(host::LiveBlocks(), live);
}

}  // namespace
