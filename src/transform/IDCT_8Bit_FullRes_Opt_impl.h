// The SIMD 8-bit full-resolution inverse transform, built once per SIMD
// level: IDCT_8Bit_FullRes_Opt.cpp (SSE2) and IDCT_8Bit_FullRes_Opt_sse41.cpp
// include it. Both builds give the same words for every input; level 4 only
// forms the rounding products with fewer instructions. Everything here has
// internal linkage, so the SSE4.1 copy never serves level-3 code.
#ifndef VOG_TRANSFORM_IDCT_8BIT_FULLRES_OPT_IMPL_H
#define VOG_TRANSFORM_IDCT_8BIT_FULLRES_OPT_IMPL_H

#include <cstddef>
#include <cstdint>

#include "transform/IDCT_8Bit.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace vog {

// The level-4 build of the whole call (IDCT_8Bit_FullRes_Opt_sse41.cpp).
int32_t InverseDCT8FullRes_SSE41(const CInverseDCT& t, int16_t* in, int16_t* out, uint16_t blockCount,
                                 const uint8_t* blockTypes, const IDCTStruct* placement);

namespace idct8 {
namespace {

using namespace idct;

template <int Level>
struct AlwaysFalse {
    static constexpr bool value = false;
};

// (x r + 2^14) >> 15 for 0 <= r < 2^15: the SSSE3 rounding multiply. SSE2
// forms it from the 16 x 16-bit products with 2r: with x 2r = h 2^16 + l,
// the result is h (plus x when 2r reads as negative) plus bit 15 of l.
template <int Level, int Rm>
inline __m128i MulRound15(__m128i x) {
    if constexpr (Level == 4) {
#if defined(__SSSE3__)
        return _mm_mulhrs_epi16(x, Splat16(Rm));
#else
        static_assert(AlwaysFalse<Level>::value, "level 4 is built only with SSSE3");
        return x;
#endif
    } else {
        const __m128i c = Splat16(2 * Rm);  // the same 16 bits serve both products
        const __m128i u = _mm_add_epi16(_mm_mulhi_epi16(x, c), _mm_srli_epi16(_mm_mullo_epi16(x, c), 15));
        return 2 * Rm >= 32768 ? _mm_add_epi16(u, x) : u;
    }
}

// R_s(x, c) = (x c + 2^(s-1)) >> s saturated to 16 bits, for 0 < c < 2^15.
// c 2^(15-s) = k 2^15 + r, so R = k x + (x r + 2^14) >> 15 exactly: the
// k x 2^15 part leaves nothing below the shift. The rounded part has the
// sign of x, so saturating the partial sums saturates the exact result the
// same way.
template <int Level, int C, int S>
inline __m128i R(__m128i x) {
    static_assert(C > 0 && C < 32768 && S >= 13 && S <= 15, "multiplier out of range");
    constexpr int M = C << (15 - S), k = M >> 15, r = M & 32767;
    static_assert(k <= 2, "multiplier out of range");
    const __m128i m = MulRound15<Level, r>(x);
    if constexpr (k == 0) return m;
    if constexpr (k == 1) return _mm_adds_epi16(x, m);
    return _mm_adds_epi16(_mm_adds_epi16(x, x), m);
}

inline __m128i Add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }

// One pass on p[0..7] (frequencies 0, 4, 2, 6, 1, 5, 3, 7), eight lanes at
// once; every sum wraps.
template <int Level>
inline void Butterfly(const __m128i* p, __m128i* y) {
    const __m128i m2 = R<Level, 23170, 15>(Add(p[2], p[3]));
    const __m128i m1 = R<Level, 23170, 15>(Add(p[5], p[6]));
    const __m128i t = Add(p[4], p[6]);
    const __m128i m3 = R<Level, 23170, 15>(Add(Add(p[5], p[7]), t));
    const __m128i e0 = Add(p[0], p[1]), e1 = Sub(p[0], p[1]);
    const __m128i k0 = R<Level, 17734, 15>(Add(p[2], m2)), k1 = R<Level, 21407, 14>(Sub(p[2], m2));
    const __m128i a0 = Add(p[4], m1), a1 = Sub(p[4], m1);
    const __m128i k2 = R<Level, 17734, 15>(Add(t, m3)), k3 = R<Level, 21407, 14>(Sub(t, m3));
    const __m128i E0 = Add(e0, k0), E3 = Sub(e0, k0), E1 = Add(e1, k1), E2 = Sub(e1, k1);
    const __m128i O0 = R<Level, 16705, 15>(Add(a0, k2)), O3 = R<Level, 20995, 13>(Sub(a0, k2));
    const __m128i O1 = R<Level, 19705, 15>(Add(a1, k3)), O2 = R<Level, 29490, 15>(Sub(a1, k3));
    y[0] = Add(E0, O0);
    y[7] = Sub(E0, O0);
    y[1] = Add(E1, O1);
    y[6] = Sub(E1, O1);
    y[2] = Add(E2, O2);
    y[5] = Sub(E2, O2);
    y[3] = Add(E3, O3);
    y[4] = Sub(E3, O3);
}

// Both passes on pre-scaled words p; rows[m] = output row m plus `offset`.
// The offset (level shift and rounding) enters through the DC input of the
// second pass: that input only reaches the outputs through wrapping sums, so
// every output carries it exactly as if added at the end.
template <int Level>
inline void TransformBlock(__m128i* p, __m128i* rows, __m128i offset) {
    __m128i y[8];
    Butterfly<Level>(p, y);
    Transpose8x16(y);
    y[0] = Add(y[0], offset);
    Butterfly<Level>(y, rows);
}

// Pre-scale: x -> (2x - hi(2x * C)) >> 1, about x/2, x/sqrt(2) or x, from
// d = 2x.
inline __m128i PreScale(__m128i d, __m128i c) { return _mm_srai_epi16(_mm_sub_epi16(d, _mm_mulhi_epi16(d, c)), 1); }

// The decoder's configuration: clamped coefficients in working order, no
// weights, macroblock output at the 14-bit scale. Kept apart so the block
// loop carries no per-block choices.
template <int Level>
inline void DecoderBlocks(const int16_t* in, int16_t* out, unsigned blockCount, const uint8_t* types,
                          unsigned period) {
    const __m128i scaleLow = Load(mmx_IDCT_Weights_8bit_FR[0]), scaleHigh = Load(mmx_IDCT_Weights_8bit_FR[1]);
    const __m128i lo = Splat16(-1024), hi = Splat16(1023);
    const __m128i offset = Splat16(8224), one = Splat16(1);
    const __m128i zero = _mm_setzero_si128(), top = Splat16(16383), keep = Splat16(~63);
    auto prepare = [&](const int16_t* src, __m128i* p) {
        for (int r = 0; r < 8; ++r) {
            // Clamped to -1024..1023 and scaled by 16, then doubled: no wrap.
            const __m128i d = _mm_slli_epi16(_mm_min_epi16(_mm_max_epi16(Load(src + 8 * r), lo), hi), 5);
            p[r] = PreScale(d, r < 2 ? scaleLow : scaleHigh);
        }
    };
    auto finish = [&](int16_t* dst, const __m128i* rows) {
        for (int m = 0; m < 8; ++m) {
            // Odd rows round halves down. Clamping v to 0..16383 and dropping
            // the low six bits is the clamp of v >> 6 to 0..255, shifted back.
            const __m128i v = m % 2 == 0 ? rows[m] : Sub(rows[m], one);
            Store(dst + 8 * m, _mm_and_si128(_mm_min_epi16(_mm_max_epi16(v, zero), top), keep));
        }
    };
    // Blocks go two at a time: two independent chains of dependent steps
    // keep more SIMD units busy than one.
    constexpr unsigned kNone = ~0u;
    unsigned phase = 0, pending = kNone;
    for (unsigned b = 0; b < blockCount; ++b) {
        const bool skip = types[phase] == kBlockSkip;
        if (++phase == period) phase = 0;
        if (skip) continue;
        if (pending == kNone) {
            pending = b;
            continue;
        }
        __m128i p[8], q[8], y[8], z[8];
        prepare(in + 64 * size_t(pending), p);
        prepare(in + 64 * size_t(b), q);
        Butterfly<Level>(p, y);
        Butterfly<Level>(q, z);
        Transpose8x16(y);
        Transpose8x16(z);
        y[0] = Add(y[0], offset);
        z[0] = Add(z[0], offset);
        Butterfly<Level>(y, p);
        Butterfly<Level>(z, q);
        finish(out + 64 * size_t(pending), p);
        finish(out + 64 * size_t(b), q);
        pending = kNone;
    }
    if (pending != kNone) {
        __m128i p[8], rows[8];
        prepare(in + 64 * size_t(pending), p);
        TransformBlock<Level>(p, rows, offset);
        finish(out + 64 * size_t(pending), rows);
    }
}

// Every other configuration: weights, reordering, mismatch control, no
// clamp, output mode, planar output.
template <int Level>
inline void GeneralBlocks(const CInverseDCT& t, const int16_t* in, int16_t* out, unsigned blockCount,
                          const uint8_t* blockTypes, const FullResPlanes& planes) {
    const unsigned period = t.blocksPerMB;
    const bool planar = t.planarOutput == 1;
    const bool outputMode = t.signedOutput == 1;
    const bool rearrange = t.weightMode == 1 || t.reorderInput == 1 || t.transposedInput == 1;
    const int scaleShift = outputMode ? 3 : 4;
    // Level shift 128 plus rounding, halves up on even rows; odd rows take
    // one less, rounding halves down.
    const __m128i offset = Splat16(outputMode ? 16 : 8224), one = Splat16(1);
    const int outShift = outputMode ? 5 : 6;
    const __m128i scaleLow = Load(mmx_IDCT_Weights_8bit_FR[0]), scaleHigh = Load(mmx_IDCT_Weights_8bit_FR[1]);

    for (unsigned b = 0; b < blockCount; ++b) {
        if (blockTypes[b % period] == kBlockSkip) continue;
        // Weights and plane row steps go by the byte of the block within a
        // 4:2:2 macroblock.
        const uint8_t type422 = blockTypes[b % 8];
        const int16_t* src = in + 64 * size_t(b);

        alignas(16) int16_t prepared[64];
        if (rearrange) {
            int16_t words[64];
            for (int k = 0; k < 64; ++k) words[k] = src[k];
            if (t.weightMode == 1) {
                const uint16_t* w = type422 == kBlockLuma ? t.lumaWeights : t.chromaWeights;
                for (int k = 0; k < 64; ++k) words[k] = int16_t(Sat16(int32_t(words[k]) * int16_t(w[k])));
            }
            if (t.reorderInput == 1) {
                int16_t moved[64];
                for (int k = 0; k < 64; ++k) moved[IZigZag88[k]] = words[k];
                for (int k = 0; k < 64; ++k) words[k] = moved[k];
            }
            if (t.transposedInput == 1) {
                int16_t moved[64];
                for (int k = 0; k < 64; ++k) moved[BitReversal[k]] = words[k];
                for (int k = 0; k < 64; ++k) words[k] = moved[k];
            }
            for (int k = 0; k < 64; ++k) prepared[k] = words[k];
            src = prepared;
        }

        __m128i p[8];
        for (int r = 0; r < 8; ++r) p[r] = Load(src + 8 * r);
        if (t.clampInput == 1) {
            for (int r = 0; r < 8; ++r) p[r] = _mm_slli_epi16(Clamp16(p[r], -1024, 1023), scaleShift);
        }
        if (t.mismatchControl == 1) {
            // Column sums wrap in 16 bits, then the eight sums add up exactly.
            __m128i cols = p[0];
            for (int r = 1; r < 8; ++r) cols = _mm_add_epi16(cols, p[r]);
            alignas(16) int16_t c[8];
            Store(c, cols);
            int32_t sum = 0;
            for (int i = 0; i < 8; ++i) sum += c[i];
            const int32_t magnitude = sum < 0 ? -sum : sum;
            if ((magnitude & 16) == 0) p[7] = _mm_xor_si128(p[7], _mm_set_epi16(16, 0, 0, 0, 0, 0, 0, 0));
        }
        for (int r = 0; r < 8; ++r) p[r] = PreScale(_mm_add_epi16(p[r], p[r]), r < 2 ? scaleLow : scaleHigh);

        __m128i rows[8];
        TransformBlock<Level>(p, rows, offset);
        for (int m = 0; m < 8; ++m) {
            __m128i s = _mm_srai_epi16(m % 2 == 0 ? rows[m] : Sub(rows[m], one), outShift);
            if (!outputMode) s = Clamp16(s, 0, 255);
            rows[m] = s;
        }

        if (planar) {
            uint8_t* base = reinterpret_cast<uint8_t*>(out);
            const BlockPlace place = planes.Place(b, type422);
            for (int m = 0; m < 8; ++m) Store(base + place.offset + m * place.rowStep, _mm_slli_epi16(rows[m], 2));
        } else {
            int16_t* dst = out + 64 * size_t(b);
            for (int m = 0; m < 8; ++m) Store(dst + 8 * m, outputMode ? rows[m] : _mm_slli_epi16(rows[m], 6));
        }
    }
}

// The whole call: checks, planar set-up, then the block loop.
template <int Level>
inline int32_t InverseDCT8FullRes(const CInverseDCT& t, int16_t* in, int16_t* out, uint16_t blockCount,
                                  const uint8_t* blockTypes, const IDCTStruct* placement) {
    const bool planar = t.planarOutput == 1;
    const int32_t check = CheckCall(t, in, out, blockCount, blockTypes, placement, {true, planar});
    if (check != 1) return check;

    const unsigned period = t.blocksPerMB;
    FullResPlanes planes;
    if (planar) {
        auto planarTypeOf = [&](unsigned b) -> uint8_t {
            return blockTypes[b % period] == kBlockSkip ? kBlockSkip : blockTypes[b % 8];
        };
        const bool swap56 = blockTypes[4] == kBlockCb && blockTypes[5] == kBlockCr;
        if (const int32_t r = SetUpFullResPlanes(t, *placement, swap56, planes)) return r;
        if (!AllBlocksFit(planes, blockCount, planarTypeOf, 8, 16)) return kIdctNullBuffer;
    }
    const bool decoder = !planar && t.signedOutput != 1 && t.clampInput == 1 && t.mismatchControl != 1 &&
                         t.weightMode != 1 && t.reorderInput != 1 && t.transposedInput != 1;
    if (decoder)
        DecoderBlocks<Level>(in, out, blockCount, blockTypes, period);
    else
        GeneralBlocks<Level>(t, in, out, blockCount, blockTypes, planes);
    return kIdctOk;
}

}  // namespace
}  // namespace idct8
}  // namespace vog

#endif
