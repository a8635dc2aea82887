// The SIMD 8-bit full-resolution transform: SSE2 on eight 16-bit columns.
#include "transform/IDCT_8Bit.h"
#include "transform/IDCT_Common.h"
#include "transform/IDCT_Simd.h"
#include "transform/IDCT_Tables.h"
#include "transform/ZigZagTables.h"

namespace vog {

using namespace idct;

namespace {

// (x x c + 2^(s-1)) >> s from the 32-bit multiply-add of (x, 1) and
// (c, 2^(s-1)), saturated back to 16 bits.
template <int C, int S>
inline __m128i R(__m128i x) {
    // The low 16 bits of each 32-bit word hold C and the high 16 bits hold 2^(S-1); interleaving x
    // with 1 makes each madd give x*C + 2^(S-1), e.g. (x, 1) times (C, 16384) for S = 15.
    const __m128i k = _mm_set1_epi32(int32_t((uint32_t(1) << (S - 1) << 16) | uint32_t(C)));
    const __m128i one = Splat16(1);
    const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, one), k), S);
    const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, one), k), S);
    // packs saturates the shifted 32-bit results to 16 bits, whereas Add and Sub wrap.
    return _mm_packs_epi32(lo, hi);
}

inline __m128i Add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }

// One pass on p[0..7] (frequencies 0, 4, 2, 6, 1, 5, 3, 7), eight lanes at once.
inline void Butterfly(const __m128i* p, __m128i* y) {
    const __m128i m2 = R<23170, 15>(Add(p[2], p[3]));
    const __m128i m1 = R<23170, 15>(Add(p[5], p[6]));
    const __m128i t = Add(p[4], p[6]);
    // p[5] + p[7] wraps before t is added, the same order the scalar Butterfly follows.
    const __m128i m3 = R<23170, 15>(Add(Add(p[5], p[7]), t));
    const __m128i e0 = Add(p[0], p[1]), e1 = Sub(p[0], p[1]);
    const __m128i k0 = R<17734, 15>(Add(p[2], m2)), k1 = R<21407, 14>(Sub(p[2], m2));
    const __m128i a0 = Add(p[4], m1), a1 = Sub(p[4], m1);
    const __m128i k2 = R<17734, 15>(Add(t, m3)), k3 = R<21407, 14>(Sub(t, m3));
    const __m128i E0 = Add(e0, k0), E3 = Sub(e0, k0), E1 = Add(e1, k1), E2 = Sub(e1, k1);
    const __m128i O0 = R<16705, 15>(Add(a0, k2)), O3 = R<20995, 13>(Sub(a0, k2));
    const __m128i O1 = R<19705, 15>(Add(a1, k3)), O2 = R<29490, 15>(Sub(a1, k3));
    y[0] = Add(E0, O0);
    y[7] = Sub(E0, O0);
    y[1] = Add(E1, O1);
    y[6] = Sub(E1, O1);
    y[2] = Add(E2, O2);
    y[5] = Sub(E2, O2);
    y[3] = Add(E3, O3);
    y[4] = Sub(E3, O3);
}

// True when p holds nothing but the DC term (lane 0 of p[0]).
inline bool OnlyFirstTerm(const __m128i* p) {
    // Shifting p[0] right by two bytes drops lane 0, so any ORs together every coefficient except
    // the DC.
    __m128i any = _mm_srli_si128(p[0], 2);
    for (int r = 1; r < 8; ++r) any = _mm_or_si128(any, p[r]);
    // The byte-wise compare sets all 16 mask bits only when every byte of any is zero.
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

COptIDCT_8Bit_FullRes_IEEE::~COptIDCT_8Bit_FullRes_IEEE() = default;

int32_t COptIDCT_8Bit_FullRes_IEEE::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                               const uint8_t* blockTypes, const IDCTStruct* placement) {
    // Unlike the scalar class, signed output may also go to the planes here.
    const bool planar = planarOutput == 1;
    const int32_t check = CheckCall(*this, in, out, blockCount, blockTypes, placement, {true, planar});
    if (check != 1) return check;

    const unsigned period = blocksPerMB;
    // Skips follow blocksPerMB, e.g. with a period of 6, block 7 reads blockTypes[1].
    auto typeOf = [&](unsigned b) { return blockTypes[b % period]; };
    // Weights and plane row steps go by the byte of the block within a 4:2:2 macroblock.
    auto planarTypeOf = [&](unsigned b) -> uint8_t {
        return typeOf(b) == kBlockSkip ? kBlockSkip : blockTypes[b % 8];
    };
    FullResPlanes planes;
    if (planar) {
        const bool swap56 = blockTypes[4] == kBlockCb && blockTypes[5] == kBlockCr;
        if (const int32_t r = SetUpFullResPlanes(*this, *placement, swap56, planes)) return r;
        // Every placed block must fit before any is written; otherwise the call fails with
        // kIdctNullBuffer.
        if (!AllBlocksFit(planes, blockCount, planarTypeOf, 8, 16)) return kIdctNullBuffer;
    }
    const bool outputMode = signedOutput == 1;
    const bool rearrange = weightMode == 1 || reorderInput == 1 || transposedInput == 1;
    // Clamped coefficients are scaled by 8 for signed output and by 16 otherwise.
    const int scaleShift = outputMode ? 3 : 4;
    __m128i roundEven, roundOdd;
    int outShift;
    if (outputMode) {
        // 16 is half of the 2^5 step; 15 rounds halves down on odd rows.
        roundEven = Splat16(16), roundOdd = Splat16(15), outShift = 5;
    } else {
        // Level shift 128 plus rounding: halves up on even rows, down on odd rows.
        roundEven = Splat16(8224), roundOdd = Splat16(8223), outShift = 6;
    }
    // scaleLow pre-scales working rows 0 and 1, and scaleHigh the other six.
    const __m128i scaleLow = Load(mmx_IDCT_Weights_8bit_FR[0]), scaleHigh = Load(mmx_IDCT_Weights_8bit_FR[1]);

    for (unsigned b = 0; b < blockCount; ++b) {
        // Skipped blocks produce no output; their slots or plane areas keep what they held.
        if (typeOf(b) == kBlockSkip) continue;
        const int16_t* src = in + 64 * size_t(b);

        alignas(16) int16_t prepared[64];
        if (rearrange) {
            int16_t words[64];
            for (int k = 0; k < 64; ++k) words[k] = src[k];
            if (weightMode == 1) {
                const uint16_t* w = blockTypes[b % 8] == kBlockLuma ? lumaWeights : chromaWeights;
                // Weights are read as signed 16-bit words, and each product goes through Sat16.
                for (int k = 0; k < 64; ++k) words[k] = int16_t(Sat16(int32_t(words[k]) * int16_t(w[k])));
            }
            if (reorderInput == 1) {
                int16_t moved[64];
                // Each word k moves to IZigZag88[k]; if transposedInput is also set, BitReversal
                // is applied to that result.
                for (int k = 0; k < 64; ++k) moved[IZigZag88[k]] = words[k];
                for (int k = 0; k < 64; ++k) words[k] = moved[k];
            }
            if (transposedInput == 1) {
                int16_t moved[64];
                for (int k = 0; k < 64; ++k) moved[BitReversal[k]] = words[k];
                for (int k = 0; k < 64; ++k) words[k] = moved[k];
            }
            for (int k = 0; k < 64; ++k) prepared[k] = words[k];
            src = prepared;
        }

        __m128i p[8];
        for (int r = 0; r < 8; ++r) p[r] = Load(src + 8 * r);
        if (clampInput == 1) {
            for (int r = 0; r < 8; ++r) p[r] = _mm_slli_epi16(Clamp16(p[r], -1024, 1023), scaleShift);
        }
        if (mismatchControl == 1) {
            // Column sums wrap in 16 bits, then the eight sums add up exactly.
            __m128i cols = p[0];
            for (int r = 1; r < 8; ++r) cols = _mm_add_epi16(cols, p[r]);
            alignas(16) int16_t c[8];
            Store(c, cols);
            int32_t sum = 0;
            for (int i = 0; i < 8; ++i) sum += c[i];
            const int32_t magnitude = sum < 0 ? -sum : sum;
            // _mm_set_epi16 lists lanes from high to low, so 16 flips bit 4 of coefficient 63.
            // With the 16x scale, bit 4 of the sum is the parity of the unscaled sum, so an even
            // sum toggles coefficient 63's lowest unscaled bit.
            if ((magnitude & 16) == 0) p[7] = _mm_xor_si128(p[7], _mm_set_epi16(16, 0, 0, 0, 0, 0, 0, 0));
        }
        // Pre-scale: x -> (2x - hi(2x * C)) >> 1, about x/2, x/sqrt(2) or x.
        for (int r = 0; r < 8; ++r) {
            const __m128i d = _mm_add_epi16(p[r], p[r]);
            // mulhi keeps (2x*C) >> 16, so the step yields about x(1 - C/65536) in 16-bit
            // arithmetic.
            p[r] = _mm_srai_epi16(_mm_sub_epi16(d, _mm_mulhi_epi16(d, r < 2 ? scaleLow : scaleHigh)), 1);
        }

        __m128i rows[8];
        if (OnlyFirstTerm(p)) {
            // Both passes carry a lone DC term unchanged to every sample
            // (R rounds 0 to 0), so the full transform would give this too.
            const __m128i dc = _mm_shufflelo_epi16(p[0], 0);
            // The low shuffle copies lane 0 into lanes 0 to 3, and the 64-bit unpack spreads that
            // to all eight lanes.
            for (int m = 0; m < 8; ++m) rows[m] = _mm_unpacklo_epi64(dc, dc);
        } else {
            __m128i y[8];
            Butterfly(p, y);
            // The transpose lets the second Butterfly run along the other axis with the same lane
            // layout.
            Transpose8x16(y);
            Butterfly(y, rows);
        }

        for (int m = 0; m < 8; ++m) {
            // e.g. unsigned: a word of 96 gives (96 + 8224) >> 6 = 130 on an even row and (96 +
            // 8223) >> 6 = 129 on an odd one.
            __m128i s = _mm_srai_epi16(_mm_add_epi16(rows[m], m % 2 == 0 ? roundEven : roundOdd), outShift);
            if (!outputMode) s = Clamp16(s, 0, 255);
            rows[m] = s;
        }

        if (planar) {
            uint8_t* base = reinterpret_cast<uint8_t*>(out);
            const BlockPlace place = planes.Place(b, planarTypeOf(b));
            // Row m goes to byte offset place.offset + m*rowStep as eight words shifted left by 2.
            for (int m = 0; m < 8; ++m) Store(base + place.offset + m * place.rowStep, _mm_slli_epi16(rows[m], 2));
        } else {
            int16_t* dst = out + 64 * size_t(b);
            // Signed rows are stored as they are; unsigned samples are shifted left by 6, as in
            // the scalar class.
            for (int m = 0; m < 8; ++m) Store(dst + 8 * m, outputMode ? rows[m] : _mm_slli_epi16(rows[m], 6));
        }
    }
    return kIdctOk;
}

}  // namespace vog
