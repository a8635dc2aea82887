/*
 * Converts the samples of coded macroblocks between RGB and YCbCr, four areas of 64 samples per
 * component in each macroblock. Each sample is rounded half away from zero and clamped to [kMin,
 * kMax]. The encoder records, per macroblock, whether any sample had to be clamped. The decoder
 * converts back only the macroblocks whose flag is nonzero and leaves the others' output
 * untouched. Either direction returns without writing if any buffer is null.
 */
#include "Common/InputOutPutFormater/ColorConversionDCT.h"

namespace vog {
namespace {

using namespace dctcolor;

// Adding ±0.5 before the truncating int cast rounds halves outward: 2.5 gives 3, -2.5 gives -3.
int RoundHalfAway(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

// Clamps to the coefficient range; `clipped` records that it had to.
int Clamp(int v, bool& clipped) {
    // `clipped` is only ever set here, never cleared, so one flag accumulates over every sample of
    // a macroblock.
    if (v < kMin) {
        clipped = true;
        return kMin;
    }
    if (v > kMax) {
        clipped = true;
        return kMax;
    }
    return v;
}

}  // namespace

ColorConversionDCT::~ColorConversionDCT() = default;

void BaseColorConversionDCT::RGB2YCbCr_enc(const short* in, short* out, unsigned short mbCount, _zelBool* flags) {
    if (in == nullptr || out == nullptr || flags == nullptr) return;
    for (size_t mb = 0; mb < mbCount; ++mb) {
        bool clipped = false;
        for (int area = 0; area < 4; ++area) {
            // Each macroblock occupies kCoefficientsPerMB shorts, and ComponentOffset places
            // component 0, 1 or 2 of each area within it; input and output share this layout.
            const size_t base = mb * kCoefficientsPerMB;
            const short* r = in + base + ComponentOffset(area, 0);
            const short* g = in + base + ComponentOffset(area, 1);
            const short* b = in + base + ComponentOffset(area, 2);
            short* y = out + base + ComponentOffset(area, 0);
            short* cb = out + base + ComponentOffset(area, 1);
            short* cr = out + base + ComponentOffset(area, 2);
            for (int i = 0; i < 64; ++i) {
                const double R = r[i], G = g[i], B = b[i];
                const int Y = RoundHalfAway((kYR * R + kYG * G + kYB * B) / kOne);
                const int Cb = RoundHalfAway((kCbR * R + kCbG * G + kCbB * B) / kOne);
                const int Cr = RoundHalfAway((kCrR * R + kCrG * G + kCrB * B) / kOne);
                y[i] = short(Clamp(Y, clipped));
                cb[i] = short(Clamp(Cb, clipped));
                cr[i] = short(Clamp(Cr, clipped));
            }
        }
        // 1 if any sample of any of the four areas, in any component, was clamped.
        flags[mb] = clipped ? 1 : 0;
    }
}

void BaseColorConversionDCT::YCbCr2RGB_dec(const short* in, short* out, unsigned short mbCount,
                                           const _zelBool* flags) {
    if (in == nullptr || out == nullptr || flags == nullptr) return;
    for (size_t mb = 0; mb < mbCount; ++mb) {
        // Flag 0 leaves this macroblock's output samples unwritten.
        if (flags[mb] == 0) continue;
        bool clipped = false;  // the decoder has no use for it
        for (int area = 0; area < 4; ++area) {
            const size_t base = mb * kCoefficientsPerMB;
            const short* y = in + base + ComponentOffset(area, 0);
            const short* cb = in + base + ComponentOffset(area, 1);
            const short* cr = in + base + ComponentOffset(area, 2);
            short* r = out + base + ComponentOffset(area, 0);
            short* g = out + base + ComponentOffset(area, 1);
            short* b = out + base + ComponentOffset(area, 2);
            for (int i = 0; i < 64; ++i) {
                const double Y = y[i], Cb = cb[i], Cr = cr[i];
                const int R = RoundHalfAway(Y + kRCr * Cr / kOne);
                const int G = RoundHalfAway(Y - double(kGCr) / kOne * Cr - double(kGCb) / kOne * Cb);
                const int B = RoundHalfAway(Y + kBCb * Cb / kOne);
                r[i] = short(Clamp(R, clipped));
                g[i] = short(Clamp(G, clipped));
                b[i] = short(Clamp(B, clipped));
            }
        }
    }
}

}  // namespace vog
