// The SIMD 8-bit full-resolution inverse transform, built once per SIMD
// level: IDCT_8Bit_FullRes_Opt_sse2.cpp (SSE2) and IDCT_8Bit_FullRes_Opt_sse41.cpp
// include it. Both builds give the same words for every input; level 4 only
// forms the rounding products with fewer instructions. Everything here has
// internal linkage, so the SSE4.1 copy never serves level-3 code.
#ifndef VOG_TRANSFORM_IDCT_8BIT_FULLRES_OPT_IMPL_H
#define VOG_TRANSFORM_IDCT_8BIT_FULLRES_OPT_IMPL_H

#include <cstddef>
#include <cstdint>

#include "transform/IDCT_8Bit.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_simd.h"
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

// The two-block transform is one long straight-line body. GCC allocates its
// registers in source order and spills some sixty vectors per pair of
// blocks; scheduling for register pressure before allocation keeps nearly
// all of them in registers (about 10% fewer cycles per block at level 4 on
// a picture's blocks). Other compilers are left to schedule on their own.
#if defined(__GNUC__) && !defined(__clang__)
#define VOG_IDCT8_SCHEDULED __attribute__((optimize("schedule-insns", "sched-pressure")))
#else
#define VOG_IDCT8_SCHEDULED
#endif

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

// Butterfly for inputs whose only nonzero ones are p[0] and p[4]
// (frequencies 0 and 1), with the zero terms dropped: every sum with zero
// and every product of zero is exact, so the results are Butterfly's.
template <int Level>
inline void ButterflyLow(__m128i p0, __m128i p4, __m128i* y) {
    const __m128i m3 = R<Level, 23170, 15>(p4);
    const __m128i k2 = R<Level, 17734, 15>(Add(p4, m3)), k3 = R<Level, 21407, 14>(Sub(p4, m3));
    const __m128i O0 = R<Level, 16705, 15>(Add(p4, k2)), O3 = R<Level, 20995, 13>(Sub(p4, k2));
    const __m128i O1 = R<Level, 19705, 15>(Add(p4, k3)), O2 = R<Level, 29490, 15>(Sub(p4, k3));
    y[0] = Add(p0, O0);
    y[7] = Sub(p0, O0);
    y[1] = Add(p0, O1);
    y[6] = Sub(p0, O1);
    y[2] = Add(p0, O2);
    y[5] = Sub(p0, O2);
    y[3] = Add(p0, O3);
    y[4] = Sub(p0, O3);
}

// 1 when any bit of v is set, else 0.
template <int Level>
inline unsigned AnyNonzero(__m128i v) {
#if defined(__SSE4_1__)
    if constexpr (Level == 4) return unsigned(_mm_testz_si128(v, v)) ^ 1u;
#endif
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF);
}

// The decoder's configuration: clamped coefficients in working order, no
// weights, macroblock output at the 14-bit scale. Kept apart so the block
// loop carries no per-block choices.
template <int Level>
class DecoderRoad {
public:
    DecoderRoad() {
        const __m128i low = Load(mmx_IDCT_Weights_8bit_FR[0]), high = Load(mmx_IDCT_Weights_8bit_FR[1]);
        if constexpr (Level == 4) {
            // (C + 1) / 2 for the rounding multiply of PrepareRow.
            scale_[0] = _mm_srli_epi16(_mm_add_epi16(low, one_), 1);
            scale_[1] = _mm_srli_epi16(_mm_add_epi16(high, one_), 1);
        } else {
            scale_[0] = low, scale_[1] = high;
        }
    }

    void Run(const int16_t* in, int16_t* out, unsigned blockCount, const uint8_t* types, unsigned period) const;

private:
    // Row r of the block clamped to -1024..1023, scaled and pre-scaled.
    __m128i PrepareRow(const int16_t* src, int r) const {
        const __m128i c = _mm_min_epi16(_mm_max_epi16(Load(src + 8 * r), lo_), hi_);
        const __m128i scale = scale_[r < 2 ? 0 : 1];
        if constexpr (Level == 4) {
            // x - (x C + 2^15) >> 16 from x = 16c, one step shorter than
            // PreScale and equal to it for every clamped c.
            const __m128i x = _mm_slli_epi16(c, 4);
            return _mm_sub_epi16(x, _mm_mulhrs_epi16(x, scale));
        } else {
            return PreScale(_mm_slli_epi16(c, 5), scale);  // 32c: no wrap
        }
    }
    void Prepare(const int16_t* src, __m128i* p) const {
        for (int r = 0; r < 8; ++r) p[r] = PrepareRow(src, r);
    }
    // Odd rows round halves down. Clamping v to 0..16383 and dropping the
    // low six bits is the clamp of v >> 6 to 0..255, shifted back.
    __m128i Sample(__m128i v) const { return _mm_and_si128(_mm_min_epi16(_mm_max_epi16(v, zero_), top_), keep_); }
    void Finish(int16_t* dst, const __m128i* rows) const {
        for (int m = 0; m < 8; ++m) Store(dst + 8 * m, Sample(m % 2 == 0 ? rows[m] : Sub(rows[m], one_)));
    }

    // Only the DC word nonzero: every butterfly sum but the DC path adds
    // zeros, so each output is the pre-scaled DC word plus the offset.
    void Flat(const int16_t* src, int16_t* dst) const {
        __m128i v = Add(PrepareRow(src, 0), offset_);
        v = _mm_shuffle_epi32(_mm_shufflelo_epi16(v, 0), 0);
        const __m128i even = Sample(v), odd = Sample(Sub(v, one_));
        for (int m = 0; m < 8; m += 2) {
            Store(dst + 8 * m, even);
            Store(dst + 8 * m + 8, odd);
        }
    }

    // Only words in rows 0 and 4 and columns 0 and 4 nonzero (horizontal
    // and vertical frequencies 0 and 1), common in chroma blocks.
    void Low(const int16_t* src, int16_t* dst) const {
        __m128i y[8], rows[8];
        ButterflyLow<Level>(PrepareRow(src, 0), PrepareRow(src, 4), y);
        // The transpose reduced to lanes 0 and 4, the only nonzero ones:
        // four 16-bit values gathered per 64-bit half by shifts.
        auto gather = [](const __m128i* v) {
            return _mm_or_si128(_mm_or_si128(v[0], _mm_slli_epi64(v[1], 16)),
                                _mm_or_si128(_mm_slli_epi64(v[2], 32), _mm_slli_epi64(v[3], 48)));
        };
        const __m128i a = gather(y), b = gather(y + 4);
        ButterflyLow<Level>(Add(_mm_unpacklo_epi64(a, b), offset_), _mm_unpackhi_epi64(a, b), rows);
        Finish(dst, rows);
    }

    // Any block, with the level shift and rounding offset entering through
    // the DC input of the second pass (see TransformBlock). N blocks at
    // once: independent chains of dependent steps keep more SIMD units busy
    // than one.
    template <unsigned N>
    VOG_IDCT8_SCHEDULED void Full(const int16_t* in, int16_t* out, const uint16_t* index) const {
        __m128i p[N][8], y[N][8];
        for (unsigned j = 0; j < N; ++j) Prepare(in + 64 * size_t(index[j]), p[j]);
        for (unsigned j = 0; j < N; ++j) Butterfly<Level>(p[j], y[j]);
        for (unsigned j = 0; j < N; ++j) Transpose8x16(y[j]);
        for (unsigned j = 0; j < N; ++j) y[j][0] = Add(y[j][0], offset_);
        for (unsigned j = 0; j < N; ++j) Butterfly<Level>(y[j], p[j]);
        for (unsigned j = 0; j < N; ++j) Finish(out + 64 * size_t(index[j]), p[j]);
    }

    __m128i scale_[2];
    const __m128i lo_ = Splat16(-1024), hi_ = Splat16(1023);
    const __m128i offset_ = Splat16(8224), one_ = Splat16(1);
    const __m128i zero_ = _mm_setzero_si128(), top_ = Splat16(16383), keep_ = Splat16(~63);
};

// Blocks go in groups: a first sweep sorts them by shape without branching
// on the coefficients, then each shape's road runs over its blocks, so the
// roads do not alternate unpredictably. Each block is read before its own
// slot is written, so the call may work in place.
template <int Level>
void DecoderRoad<Level>::Run(const int16_t* in, int16_t* out, unsigned blockCount, const uint8_t* types,
                             unsigned period) const {
    constexpr unsigned kGroup = 64;
    const __m128i notDC = _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0);
    const __m128i notLow = _mm_set_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    unsigned phase = 0;
    for (unsigned g = 0; g < blockCount; g += kGroup) {
        const unsigned end = blockCount - g < kGroup ? blockCount : g + kGroup;
        uint16_t full[kGroup], low[kGroup], flat[kGroup];
        unsigned nFull = 0, nLow = 0, nFlat = 0;
        for (unsigned b = g; b < end; ++b) {
            const unsigned live = types[phase] != kBlockSkip;
            if (++phase == period) phase = 0;
            const int16_t* src = in + 64 * size_t(b);
            const __m128i r0 = Load(src), r4 = Load(src + 32);
            __m128i mid = _mm_or_si128(Load(src + 8), Load(src + 16));
            mid = _mm_or_si128(mid, _mm_or_si128(Load(src + 24), Load(src + 40)));
            mid = _mm_or_si128(mid, _mm_or_si128(Load(src + 48), Load(src + 56)));
            // Outside rows and columns 0 and 4; outside the DC word. Bitwise
            // sums, so that no branch depends on them.
            const unsigned outsideLow =
                AnyNonzero<Level>(_mm_or_si128(mid, _mm_and_si128(_mm_or_si128(r0, r4), notLow)));
            const unsigned outsideDC = AnyNonzero<Level>(_mm_or_si128(r4, _mm_and_si128(r0, notDC)));
            full[nFull] = low[nLow] = flat[nFlat] = uint16_t(b);
            nFull += live & outsideLow;
            nLow += live & (outsideLow ^ 1u) & outsideDC;
            nFlat += live & ((outsideLow | outsideDC) ^ 1u);
        }
        for (unsigned i = 0; i < nFlat; ++i) Flat(in + 64 * size_t(flat[i]), out + 64 * size_t(flat[i]));
        for (unsigned i = 0; i < nLow; ++i) Low(in + 64 * size_t(low[i]), out + 64 * size_t(low[i]));
        unsigned i = 0;
        for (; i + 2 <= nFull; i += 2) Full<2>(in, out, full + i);
        if (i < nFull) Full<1>(in, out, full + i);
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
        DecoderRoad<Level>().Run(in, out, blockCount, blockTypes, period);
    else
        GeneralBlocks<Level>(t, in, out, blockCount, blockTypes, planes);
    return kIdctOk;
}

}  // namespace
}  // namespace idct8
}  // namespace vog

#undef VOG_IDCT8_SCHEDULED

#endif
