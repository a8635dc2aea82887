/*
 * Double-precision form of the DCT-domain colour transform. Each coefficient position of an 8x8
 * area is converted together with the same position of the other two components, rounded half away
 * from zero and clamped to [kMin, kMax]. The encoder records per macroblock whether any clamp
 * happened, and the decoder converts only macroblocks whose flag is set.
 */
#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"

namespace vog {
namespace {

using namespace dctcolor;

// Offsets by 0.5 toward the value's sign, then truncates toward zero: 2.5 gives 3, -2.5 gives -3,
// and -2.4 gives -2.
int RoundHalfAway(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

// Clamps to the coefficient range; `clipped` records that it had to.
int Clamp(int v, bool& clipped) {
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
        // Reset for each macroblock, so a clamp in one macroblock never sets another's flag.
        bool clipped = false;
        ForEachArea(mb, [&](size_t c0, size_t c1, size_t c2) {
            for (size_t i = 0; i < 64; ++i) {
                // All three inputs of a position are read before any output is written, which is
                // what lets out alias in.
                const double R = in[c0 + i], G = in[c1 + i], B = in[c2 + i];
                const int Y = RoundHalfAway((kYR * R + kYG * G + kYB * B) / kOne);
                const int Cb = RoundHalfAway((kCbR * R + kCbG * G + kCbB * B) / kOne);
                const int Cr = RoundHalfAway((kCrR * R + kCrG * G + kCrB * B) / kOne);
                out[c0 + i] = short(Clamp(Y, clipped));
                out[c1 + i] = short(Clamp(Cb, clipped));
                out[c2 + i] = short(Clamp(Cr, clipped));
            }
        });
        flags[mb] = clipped ? 1 : 0;
    }
}

void BaseColorConversionDCT::YCbCr2RGB_dec(const short* in, short* out, unsigned short mbCount,
                                           const _zelBool* flags) {
    if (in == nullptr || out == nullptr || flags == nullptr) return;
    for (size_t mb = 0; mb < mbCount; ++mb) {
        // Unflagged macroblocks are skipped entirely, and their out positions keep whatever they
        // already held.
        if (flags[mb] == 0) continue;
        bool clipped = false;  // the decoder has no use for it
        ForEachArea(mb, [&](size_t c0, size_t c1, size_t c2) {
            for (size_t i = 0; i < 64; ++i) {
                const double Y = in[c0 + i], Cb = in[c1 + i], Cr = in[c2 + i];
                const int R = RoundHalfAway(Y + kRCr * Cr / kOne);
                const int G = RoundHalfAway(Y - double(kGCr) / kOne * Cr - double(kGCb) / kOne * Cb);
                const int B = RoundHalfAway(Y + kBCb * Cb / kOne);
                out[c0 + i] = short(Clamp(R, clipped));
                out[c1 + i] = short(Clamp(G, clipped));
                out[c2 + i] = short(Clamp(B, clipped));
            }
        });
    }
}

}  // namespace vog
