/*
 * Converts pixels in place between A R G B and Y Cb Cr for 8-bit and 16-bit samples, with explicit
 * instantiations at the end for both widths. AYCbCrtoARGB rewrites each four-sample pixel in its
 * own slot. ARGBtoYCbCr copies the colour samples to scratch and converts them there. It then
 * halves each row's chroma with Downsample. Finally it writes packed Cb Y0 Cr Y1 back from the
 * start of the buffer, with no gap between rows.
 */
#include "pixels/PixelConversions.h"

#include <cstddef>

#include "pixels/AlignedBuffer.h"

namespace {

// Above the maximum: the maximum; below zero: zero; else rounded half up.
template <typename T>
T StoreRounded(double value) {
    constexpr double kMax = max_value<T>();
    if (value > kMax) value = kMax;
    // Tested after the cap, so a negative value never reaches the conversion to an unsigned type.
    if (value < 0) return 0;
    return T(value + 0.5);
}

// A weighted sum taken to single precision, scaled and rounded as luma and
// unfiltered chroma are stored.
template <typename T>
T StoreScaled(double sum) {
    constexpr float kMax = max_value<T>();
    // `sum` is a 0..1 fraction. For 8-bit samples, 0.5 gives 127.5, which is stored as 128.
    float value = float(sum) * kMax;
    if (value < 0) value = 0;
    if (value > kMax) value = kMax;
    return T(value + 0.5f);
}

}  // namespace

template <typename T>
void AYCbCrtoARGB(int width, int height, T* pixels, long rowBytes) {
    if (width <= 0 || height <= 0 || !pixels || rowBytes < 0) return;
    // For 8-bit samples this is 256 / 2 = 128; for 16-bit samples it is 32768.
    constexpr double kMid = (max_value<T>() + 1) / 2;
    const size_t step = size_t(rowBytes) / sizeof(T);
    for (int y = 0; y < height; ++y) {
        T* p = pixels + size_t(y) * step;
        for (int x = 0; x < width; ++x, p += 4) {
            const double luma = p[1];
            const double cb = p[2] - kMid;
            const double cr = p[3] - kMid;
            // Only chroma is centred and luma keeps its stored value. A pixel with Cb and Cr at
            // mid-scale therefore gives r = g = b = luma.
            const double r = luma + 1.53965 * cr;
            const double g = (luma - 0.18314 * cb) - 0.45768 * cr;
            const double b = luma + 1.81418 * cb;
            p[1] = StoreRounded<T>(r);
            p[2] = StoreRounded<T>(g);
            p[3] = StoreRounded<T>(b);
        }
    }
}

template <typename T>
void Downsample(int count, const T* samples, double* out) {
    if (count < 2 || !samples || !out) return;
    const long n = count;
    // Mirrored with the edge sample repeated; lines shorter than the filter
    // would mirror past their far end, so those reads are held to the line.
    auto at = [&](long j) -> double {
        // Mirroring with n = 4: j = -1 reads 0, j = -3 reads 2 and j = 5 reads 2. The clamp below
        // turns j = -7, which mirrors to 6, into 3.
        if (j < 0) {
            j = -j - 1;
        } else if (j >= n) {
            j = 2 * n - 1 - j;
        }
        if (j < 0) j = 0;
        if (j >= n) j = n - 1;
        // The stride is three because the scratch holds interleaved Y Cb Cr triples.
        return samples[3 * j];
    };
    constexpr double kMax = max_value<T>();
    // Output i is centred on input 2i. When n is odd, the last sample gets no output of its own.
    for (long i = 0; i < n / 2; ++i) {
        const long c = 2 * i;
        // The nine taps are symmetric and sum to exactly 1, so a flat line passes through
        // unchanged.
        double sum = -0.01716352771649 * at(c - 7);
        sum += 0.04066666714886 * at(c - 5);
        sum += -0.09154810319329 * at(c - 3);
        sum += 0.31577823859943 * at(c - 1);
        sum += 0.50453345032298 * at(c);
        sum += 0.31577823859943 * at(c + 1);
        sum += -0.09154810319329 * at(c + 3);
        sum += 0.04066666714886 * at(c + 5);
        sum += -0.01716352771649 * at(c + 7);
        // The negative taps can push the sum past the sample range, so it is clamped.
        out[i] = sum > kMax ? kMax : sum < 0 ? 0 : sum;
    }
}

template <typename T>
bool ARGBtoYCbCr(int width, int height, T* pixels, long rowGap) {
    if (width <= 0 || height <= 0 || !pixels || rowGap < 0) return true;
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    // The output overlaps the input rows, so the colour samples are copied out first. The chroma
    // block holds one half-width line for Cb and one for Cr.
    AlignedBuffer yuv(3 * w * h * sizeof(T));
    AlignedBuffer chroma(2 * (w / 2 + 1) * sizeof(double));
    if (!yuv.data || !chroma.data) return false;
    T* const t = reinterpret_cast<T*>(yuv.data);
    double* const cb = reinterpret_cast<double*>(chroma.data);
    double* const cr = cb + w / 2 + 1;

    // Counted in samples, not bytes. For example, a 16-bit picture of width 256 with a 32-byte gap
    // steps 1024 + 16 = 1040 samples.
    const size_t rowStep = 4 * w + size_t(rowGap) / sizeof(T);
    for (size_t y = 0; y < h; ++y) {
        const T* src = pixels + y * rowStep;
        T* dst = t + 3 * w * y;
        for (size_t x = 0; x < w; ++x) {
            dst[3 * x] = src[4 * x + 1];
            dst[3 * x + 1] = src[4 * x + 2];
            dst[3 * x + 2] = src[4 * x + 3];
        }
    }

    constexpr float kMax = max_value<T>();
    for (size_t i = 0; i < w * h; ++i) {
        T* p = t + 3 * i;
        const float r = p[0] / kMax;
        const float g = p[1] / kMax;
        const float b = p[2] / kMax;
        const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        // The 0.5 centres chroma. With r = g = b the weights cancel, so grey gives u = v = 0.5,
        // which is stored as mid-scale.
        const double u = -0.117 * r - 0.394 * g + 0.511 * b + 0.5;
        const double v = 0.511 * r - 0.464 * g - 0.047 * b + 0.5;
        p[0] = StoreScaled<T>(luma);
        p[1] = StoreScaled<T>(u);
        p[2] = StoreScaled<T>(v);
    }

    for (size_t y = 0; y < h; ++y) {
        const T* row = t + 3 * w * y;
        Downsample<T>(width, row + 1, cb);
        Downsample<T>(width, row + 2, cr);
        // The source rows are already in scratch, so writing output row y at 2 * w * y cannot lose
        // input.
        T* out = pixels + 2 * w * y;
        for (size_t i = 0; i < w / 2; ++i) {
            // Cb goes to slot 0 and Cr to slot 2 of each Cb Y0 Cr Y1 quad.
            out[4 * i] = T(cb[i]);
            out[4 * i + 2] = T(cr[i]);
        }
    }

    // The output rows are packed, so luma is written in one flat pass over pixel pairs. For
    // example, pair 0 takes Y0 from pixel 0 and Y1 from pixel 1.
    for (size_t i = 0; i < w * h / 2; ++i) {
        pixels[4 * i + 1] = t[3 * (2 * i)];
        pixels[4 * i + 3] = t[3 * (2 * i + 1)];
    }
    return true;
}

// These instantiations let the templates declared in the header link for both sample widths.
template void AYCbCrtoARGB<uint8_t>(int, int, uint8_t*, long);
template void AYCbCrtoARGB<uint16_t>(int, int, uint16_t*, long);
template bool ARGBtoYCbCr<uint8_t>(int, int, uint8_t*, long);
template bool ARGBtoYCbCr<uint16_t>(int, int, uint16_t*, long);
template void Downsample<uint8_t>(int, const uint8_t*, double*);
template void Downsample<uint16_t>(int, const uint16_t*, double*);
