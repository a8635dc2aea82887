// DCT-domain RGB/YCbCr transform of RGB-coded 4:4:4 macroblocks. The
// colour transform is linear, so it is applied to transform coefficients:
// the encoder turns the R, G, B coefficients of each macroblock into Y, Cb,
// Cr and learns which macroblocks needed a clamp (it codes those as RGB);
// the decoder turns the macroblocks flagged as transformed back before its
// inverse DCT.
//
// The engines build the object themselves: OptColorConversionDCT at SIMD
// level 3 or 4 (SSE2, and an SSE4.1 inverse at level 4),
// BaseColorConversionDCT at level 0.
#ifndef VOG_COMMON_COLORCONVERSIONDCT_H
#define VOG_COMMON_COLORCONVERSIONDCT_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "sdk/types/DF_Types.h"

namespace vog {
namespace dctcolor {

// A macroblock is 12 blocks of 64 coefficients: blocks 0 and 1 hold
// component 0 of the upper-left and upper-right 8x8 areas, 2 and 3
// component 1, 4 and 5 component 2; blocks 6 to 11 the lower areas in the
// same order. Coefficient i of a block meets only coefficient i of the two
// other components of its area.
constexpr size_t kCoefficientsPerMB = 12 * 64;
// Internal linkage: the SSE4.1 unit must not share an out-of-line copy with
// the baseline units (unoptimised builds keep it out of line).
static constexpr size_t ComponentOffset(int area, int component) {
    return size_t(64) * size_t((area < 2 ? area : area + 4) + 2 * component);
}
// Calls visit(c0, c1, c2) with the offsets of components 0, 1 and 2 of each
// 8x8 area of macroblock mb.
template <class Visit>
static void ForEachArea(size_t mb, Visit visit) {
    const size_t base = mb * kCoefficientsPerMB;
    for (int area = 0; area < 4; ++area)
        visit(base + ComponentOffset(area, 0), base + ComponentOffset(area, 1), base + ComponentOffset(area, 2));
}

// Q14 coefficients: the Rec.709 matrices at video levels, chroma scaled by
// 224/219.
constexpr int kOne = 16384;
constexpr int kRound = 8192;
constexpr int kShift = 14;
constexpr int kYR = 3483, kYG = 11718, kYB = 1183;
constexpr int kCbR = -1920, kCbG = -6459, kCbB = 8379;
constexpr int kCrR = 8379, kCrG = -7611, kCrB = -768;
constexpr int kRCr = 25226;              // R = Y + kRCr Cr
constexpr int kGCb = 3001, kGCr = 7499;  // G = Y - (kGCb Cb + kGCr Cr)
constexpr int kBCb = 29724;              // B = Y + kBCb Cb

// Every result is clamped to this range; the encoder flags a clamp.
constexpr int kMin = -4096;
constexpr int kMax = 4095;

}  // namespace dctcolor

// Word pairs of the SIMD form, four pairs to a vector. Forward: the first
// three apply to interleaved (B, G), the next three to (R, 0). Inverse: on
// (Y, Cr), (Cb, Cr) and (Y, Cb). Then the clamp bounds, constant-initialised
// so they hold their values before any code of the library runs.
namespace dctcolor {
using WordVector = std::array<int16_t, 8>;
constexpr WordVector Pairs(int lo, int hi) {
    return {int16_t(lo), int16_t(hi), int16_t(lo), int16_t(hi), int16_t(lo), int16_t(hi), int16_t(lo), int16_t(hi)};
}
}  // namespace dctcolor
alignas(16) inline constexpr dctcolor::WordVector mmx_YCoeffs1_709 = dctcolor::Pairs(dctcolor::kYB, dctcolor::kYG);
alignas(16) inline constexpr dctcolor::WordVector mmx_CbCoeffs1_709 = dctcolor::Pairs(dctcolor::kCbB, dctcolor::kCbG);
alignas(16) inline constexpr dctcolor::WordVector mmx_CrCoeffs1_709 = dctcolor::Pairs(dctcolor::kCrB, dctcolor::kCrG);
alignas(16) inline constexpr dctcolor::WordVector mmx_YCoeffs2_709 = dctcolor::Pairs(dctcolor::kYR, 1);
alignas(16) inline constexpr dctcolor::WordVector mmx_CbCoeffs2_709 = dctcolor::Pairs(dctcolor::kCbR, 1);
alignas(16) inline constexpr dctcolor::WordVector mmx_CrCoeffs2_709 = dctcolor::Pairs(dctcolor::kCrR, 1);
alignas(16) inline constexpr dctcolor::WordVector mmx_RedCoeffs_709 = dctcolor::Pairs(dctcolor::kOne, dctcolor::kRCr);
alignas(16) inline constexpr dctcolor::WordVector GreenCoeffs709 = dctcolor::Pairs(dctcolor::kGCb, dctcolor::kGCr);
alignas(16) inline constexpr dctcolor::WordVector mmx_BlueCoeffs_709 = dctcolor::Pairs(dctcolor::kOne, dctcolor::kBCb);
alignas(16) inline constexpr dctcolor::WordVector mmx_splatW_0xF000 = dctcolor::Pairs(dctcolor::kMin, dctcolor::kMin);
alignas(16) inline constexpr dctcolor::WordVector mmx_splatW_0x0FFF = dctcolor::Pairs(dctcolor::kMax, dctcolor::kMax);

// Both operations take `mbCount` consecutive macroblocks; `out` may be `in`
// (all three components of a position are read before any is written). A
// null buffer or a count of 0 makes a call do nothing.
class ColorConversionDCT {
public:
    ColorConversionDCT() = default;
    ColorConversionDCT(const ColorConversionDCT&) = delete;
    ColorConversionDCT& operator=(const ColorConversionDCT&) = delete;

    // R, G, B -> Y, Cb, Cr for every macroblock; flags[k] becomes 1 when a
    // result of macroblock k had to be clamped, else 0.
    virtual void RGB2YCbCr_enc(const short* in, short* out, unsigned short mbCount, _zelBool* flags) = 0;
    // Y, Cb, Cr -> R, G, B for the macroblocks whose flag is non-zero; the
    // others are neither read nor written.
    virtual void YCbCr2RGB_dec(const short* in, short* out, unsigned short mbCount, const _zelBool* flags) = 0;
    virtual ~ColorConversionDCT();
};

// Double-precision reference; rounds halves away from zero.
class BaseColorConversionDCT final : public ColorConversionDCT {
public:
    void RGB2YCbCr_enc(const short* in, short* out, unsigned short mbCount, _zelBool* flags) override;
    void YCbCr2RGB_dec(const short* in, short* out, unsigned short mbCount, const _zelBool* flags) override;
};

// Level-4 inverse (ColorConversionDCT_sse41.cpp): the SSE2 inverse's
// results with fewer instructions. Never called below level 4.
namespace dctcolor {
void YCbCr2RGB_SSE41(const short* in, short* out, unsigned short mbCount, const _zelBool* flags);
}

// SIMD form, eight positions of the three components per step; the inverse
// runs its SSE4.1 form when built for level 4. Equal to the reference
// except where the exact result lies halfway between integers: there the
// forward results and the inverse R and B round up, the inverse G down.
class OptColorConversionDCT final : public ColorConversionDCT {
public:
    explicit OptColorConversionDCT(int simdLevel = 3) : level4_(simdLevel >= 4) {}
    void RGB2YCbCr_enc(const short* in, short* out, unsigned short mbCount, _zelBool* flags) override;
    void YCbCr2RGB_dec(const short* in, short* out, unsigned short mbCount, const _zelBool* flags) override;

private:
    bool level4_;
};

}  // namespace vog

#endif
