// COptIDCT_10Bit_Half_QuartRes_IEEE<Level>: include only from the unit that
// instantiates the level. SSE2 code at both levels.
#ifndef VOG_TRANSFORM_IDCT_10BIT_HALFQUARTRES_OPT_IMPL_H
#define VOG_TRANSFORM_IDCT_10BIT_HALFQUARTRES_OPT_IMPL_H

#include "transform/IDCT_10Bit.h"
#include "transform/IDCT_10Bit_Reduced.h"
#include "transform/IDCT_simd.h"
#include "transform/IDCT_Tables.h"

namespace vog {
namespace idct {
namespace {

// The eight input rows times 8 in the working layout.
static inline void LoadRows10(const CInverseDCT& t, const int16_t* src, bool luma, __m128i* X) {
    // Weighting or a transposed input goes through the scalar ReducedCall10::LoadInput into an
    // aligned buffer. When both are set, weighting takes precedence and no reorder is done, as in
    // LoadInput. The plain case does the times-8 scaling in the lanes, one input row per vector.
    if (t.weightMode == 1 || t.transposedInput != 0) {
        alignas(16) int16_t prepared[64];
        ReducedCall10::LoadInput(t, src, luma, prepared);
        for (int k = 0; k < 8; ++k) X[k] = Load(prepared + 8 * k);
    } else {
        for (int k = 0; k < 8; ++k) X[k] = _mm_slli_epi16(Load(src + 8 * k), 3);
    }
}

// Mirrored output stage of an 8-point transform: output k is E_k + O_k and output 7 - k is E_k -
// O_k, for k = 0..3, with every sum wrapping at 16 bits.
static inline void Butterfly8(__m128i E0, __m128i E1, __m128i E2, __m128i E3, __m128i O0, __m128i O1, __m128i O2,
                              __m128i O3, __m128i* o) {
    o[0] = _mm_add_epi16(E0, O0);
    o[1] = _mm_add_epi16(E1, O1);
    o[2] = _mm_add_epi16(E2, O2);
    o[3] = _mm_add_epi16(E3, O3);
    o[4] = _mm_sub_epi16(E3, O3);
    o[5] = _mm_sub_epi16(E2, O2);
    o[6] = _mm_sub_epi16(E1, O1);
    o[7] = _mm_sub_epi16(E0, O0);
}

// Luma: lanes x of o[y] (x = 0..3, repeated in lanes 4..7) hold row y.
static inline void LumaRows10(const __m128i* X, __m128i* o) {
    // Only input rows 0, 2, 4 and 6 enter the luma path. Each is weighted by a high-half multiply
    // and then doubled by the shift.
    const __m128i a0 = _mm_slli_epi16(_mm_mulhi_epi16(X[0], Load(mmx_IDCT_Weights_Luma[0])), 1);
    const __m128i a2 = _mm_slli_epi16(_mm_mulhi_epi16(X[2], Load(mmx_IDCT_Weights_Luma[1])), 1);
    const __m128i a1 = _mm_slli_epi16(_mm_mulhi_epi16(X[4], Load(mmx_IDCT_Weights_Luma[2])), 1);
    const __m128i a3 = _mm_slli_epi16(_mm_mulhi_epi16(X[6], Load(mmx_IDCT_Weights_Luma[2])), 1);
    // Four-point pass on those rows: s and d combine rows 0 and 2, e and f carry the rotated rows
    // 4 and 6, and Y[0..3] are s+e, d+f, d-f, s-e.
    const __m128i t = MulQ(_mm_add_epi16(a3, a1), 23170, 0, 1);
    const __m128i s = _mm_add_epi16(a0, a2), d = _mm_sub_epi16(a0, a2);
    const __m128i e = MulQ(_mm_add_epi16(a1, t), 17734, 0, 1);
    const __m128i f = MulQ(_mm_sub_epi16(a1, t), 21407, 0, 2);
    const __m128i Y[4] = {_mm_add_epi16(s, e), _mm_add_epi16(d, f), _mm_sub_epi16(d, f), _mm_sub_epi16(s, e)};
    __m128i z[8];
    // The four result vectors become the eight inputs z of the second, 8-point pass.
    Transpose4x8Doubled(Y, z);

    // The even half (z[0..3]) gives P, N, c and dd, and the odd half (z[4..7]) gives F, ff, g and
    // h. Butterfly8 then mirrors them into the eight lines o[0..7].
    const __m128i b = MulQ(_mm_add_epi16(z[2], z[3]), 23170, 0, 1);
    const __m128i P = _mm_add_epi16(z[0], z[1]), N = _mm_sub_epi16(z[0], z[1]);
    const __m128i c = MulQ(_mm_add_epi16(z[2], b), 17734, 0, 1);
    const __m128i dd = MulQ(_mm_sub_epi16(z[2], b), 21407, 0, 2);
    const __m128i a = MulQ(_mm_add_epi16(z[5], z[6]), 23170, 0, 1);
    const __m128i ss = _mm_add_epi16(z[4], z[6]);
    const __m128i m = MulQ(_mm_add_epi16(_mm_add_epi16(z[5], z[7]), ss), 23170, 0, 1);
    const __m128i F = _mm_add_epi16(z[4], a), ff = _mm_sub_epi16(z[4], a);
    const __m128i g = MulQ(_mm_add_epi16(ss, m), 17734, 0, 1);
    const __m128i h = MulQ(_mm_sub_epi16(ss, m), 21407, 0, 2);
    Butterfly8(_mm_add_epi16(P, c), _mm_add_epi16(N, dd), _mm_sub_epi16(N, dd), _mm_sub_epi16(P, c),
               MulQ(_mm_add_epi16(F, g), 8352, 0, 2), MulQ(_mm_add_epi16(ff, h), 9852, 0, 2),
               MulQ(_mm_sub_epi16(ff, h), 14745, 0, 2), MulQ(_mm_sub_epi16(F, g), 20995, 0, 3), o);
}

// Chroma: the even columns of the 8-point horizontal transform; K carries
// the rounding and level shift.
static inline void ChromaRows10(const __m128i* X, int K, __m128i* o) {
    // Rows 0 and 1 take the first weight vector, rows 2 to 7 the second.
    const __m128i w0 = Load(mmx_IDCT_Weights_8bit_HR[0]), w1 = Load(mmx_IDCT_Weights_8bit_HR[1]);
    __m128i p[8];
    for (int k = 0; k < 8; ++k) p[k] = _mm_mulhi_epi16(X[k], k < 2 ? w0 : w1);
    const __m128i m = MulQ(_mm_add_epi16(_mm_add_epi16(p[7], p[5]), _mm_add_epi16(p[6], p[4])), 23170, 1, 0);
    const __m128i b = MulQ(_mm_add_epi16(p[2], p[3]), 23170, 1, 0);
    const __m128i a = MulQ(_mm_add_epi16(p[5], p[6]), 23170, 1, 0);
    const __m128i P = _mm_add_epi16(p[0], p[1]), N = _mm_sub_epi16(p[0], p[1]);
    const __m128i d = MulQ(_mm_sub_epi16(p[2], b), 21407, 1, 1);
    const __m128i c = MulQ(_mm_add_epi16(p[2], b), 17734, 1, 0);
    const __m128i F = _mm_add_epi16(p[4], a), f = _mm_sub_epi16(p[4], a), s = _mm_add_epi16(p[6], p[4]);
    const __m128i g = MulQ(_mm_add_epi16(s, m), 17734, 0, 1);
    const __m128i h = MulQ(_mm_sub_epi16(s, m), 21407, 1, 1);
    const __m128i O0 = MulQ(_mm_add_epi16(F, g), 8352, 0, 2), O3 = MulQ(_mm_sub_epi16(F, g), 20995, 2, 1);
    const __m128i O2 = MulQ(_mm_sub_epi16(f, h), 14745, 1, 1), O1 = MulQ(_mm_add_epi16(f, h), 9852, 0, 2);
    const __m128i E0 = _mm_add_epi16(P, c), E3 = _mm_sub_epi16(P, c);
    const __m128i E1 = _mm_add_epi16(N, d), E2 = _mm_sub_epi16(N, d);
    // Only the even horizontal outputs are formed. Z[0..3] are outputs 0, 2, 4 and 6 (E0+O0,
    // E2+O2, E3-O3, E1-O1), which become the four reduced columns.
    const __m128i Z[4] = {_mm_add_epi16(E0, O0), _mm_add_epi16(E2, O2), _mm_sub_epi16(E3, O3),
                          _mm_sub_epi16(E1, O1)};
    __m128i z[8];
    Transpose4x8Doubled(Z, z);

    // K enters once, through z[0], and reaches every output line with gain one through PP/NN and
    // both butterflies. With K = 8200 = 8192 + 8, the later >> 4 adds 512 to each sample and
    // rounds to nearest. K = 8 for signed output only rounds that shift.
    const __m128i A = _mm_add_epi16(z[0], Splat16(K));
    const __m128i PP = _mm_add_epi16(A, z[1]), NN = _mm_sub_epi16(A, z[1]);
    const __m128i aa = MulQ(_mm_add_epi16(z[5], z[6]), 23170, 1, 0);
    const __m128i mm = MulQ(_mm_add_epi16(_mm_add_epi16(z[7], z[5]), _mm_add_epi16(z[6], z[4])), 23170, 0, 1);
    const __m128i bb = MulQ(_mm_add_epi16(z[2], z[3]), 23170, 1, 0);
    const __m128i ss = _mm_add_epi16(z[6], z[4]);
    const __m128i FF = _mm_add_epi16(z[4], aa), ff = _mm_sub_epi16(z[4], aa);
    const __m128i cc = MulQ(_mm_add_epi16(z[2], bb), 17734, 0, 1);
    const __m128i dd = MulQ(_mm_sub_epi16(z[2], bb), 21407, 1, 1);
    const __m128i gg = MulQ(_mm_add_epi16(ss, mm), 17734, 0, 1);
    const __m128i hh = MulQ(_mm_sub_epi16(ss, mm), 21407, 1, 1);
    Butterfly8(_mm_add_epi16(PP, cc), _mm_add_epi16(NN, dd), _mm_sub_epi16(NN, dd), _mm_sub_epi16(PP, cc),
               MulQ(_mm_add_epi16(FF, gg), 8352, 0, 2), MulQ(_mm_add_epi16(ff, hh), 9852, 0, 2),
               MulQ(_mm_sub_epi16(ff, hh), 14745, 0, 2), MulQ(_mm_sub_epi16(FF, gg), 20995, 1, 2), o);
}

// (lanes 0-3 of a, lanes 0-3 of b)
static inline __m128i Join(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }

// Quarter-resolution luma of two row pairs at once: v holds pair one in
// lanes 0-3 and pair two in lanes 4-7 of the vertical half-sums; returns
// words 0-1 and 2-3 holding each pair's two averages, words 4-7 zero.
static inline __m128i QuarterPairs(__m128i v) {
    // even gathers words 0, 2 and 4, 6 of v, and odd gathers words 1, 3 and 5, 7. The unsigned
    // rounded average then puts (v0+v1+1)>>1 in word 0, (v2+v3+1)>>1 in word 1, and the same for
    // the second pair in words 4-5. Example: 100 and 103 give 102.
    const __m128i even = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 2, 0)), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i odd = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 1)), _MM_SHUFFLE(3, 3, 3, 1));
    const __m128i q = _mm_avg_epu16(even, odd);
    // The dword shuffle packs words 0-1 and 4-5 of q into words 0-3, and _mm_move_epi64 clears
    // words 4-7, as the scalar quarter store zeroes them.
    return _mm_move_epi64(_mm_shuffle_epi32(q, _MM_SHUFFLE(3, 3, 2, 0)));
}

// Vertical half-sum of two rows at the 14-bit scale (unsigned).
static inline __m128i HalfSum(__m128i a, __m128i b) { return _mm_srli_epi16(_mm_add_epi16(a, b), 1); }

}  // namespace
}  // namespace idct

template <int Level>
COptIDCT_10Bit_Half_QuartRes_IEEE<Level>::COptIDCT_10Bit_Half_QuartRes_IEEE() = default;

template <int Level>
COptIDCT_10Bit_Half_QuartRes_IEEE<Level>::~COptIDCT_10Bit_Half_QuartRes_IEEE() = default;

template <int Level>
int32_t COptIDCT_10Bit_Half_QuartRes_IEEE<Level>::InverseDCT(int16_t* in, int16_t* out, uint16_t blockCount,
                                                             const uint8_t* blockTypes,
                                                             const IDCTStruct* placement) {
    using namespace idct;
    ReducedCall10 call;
    const int32_t check = call.Prepare(*this, in, out, blockCount, blockTypes, placement);
    if (check != 1) return check;
    // The decoder's modes are stored here with SIMD; the others share the
    // scalar placement of the reference class.
    const bool direct = !call.isSigned && !call.planar && !call.interleave;
    // On the direct road with onePicture set, Prepare has already rejected a negative parity, so
    // every S[p + ...] below is read with p >= 0.
    const int p = call.parity;

    for (unsigned b = 0; b < blockCount; ++b) {
        // Block types repeat every eight blocks, and a skipped block leaves its output slot
        // unwritten.
        const uint8_t type = blockTypes[b % 8];
        if (type == kBlockSkip) continue;
        const bool luma = type == kBlockLuma;
        __m128i X[8], o[8];
        LoadRows10(*this, in + 64 * size_t(b), luma, X);
        if (luma)
            LumaRows10(X, o);
        else
            ChromaRows10(X, call.isSigned ? 8 : 8200, o);
        int16_t* slot = out + 64 * size_t(b);

        // Lanes 0-3 of each line are the four reduced columns; lanes 4-7 are not needed.
        if (!direct) {
            int32_t rows[8][4];
            for (int y = 0; y < 8; ++y) {
                alignas(16) int16_t v[8];
                Store(v, o[y]);
                for (int x = 0; x < 4; ++x) rows[y][x] = v[x];
            }
            call.Store(b, luma, rows, out);
            continue;
        }

        // Samples at the 14-bit scale.
        __m128i S[8];
        for (int y = 0; y < 8; ++y) {
            // The saturating add matches Sat16 in LumaSample. 4100 = 4096 + 4, so the >> 3 adds
            // 512 and rounds; o = 0 gives 512. Chroma's bias already came in through K.
            const __m128i s = luma ? _mm_srai_epi16(_mm_adds_epi16(o[y], Splat16(4100)), 3) : _mm_srai_epi16(o[y], 4);
            // The clamped 10-bit sample moves to the 14-bit scale of the slots: 1023 becomes
            // 16368.
            S[y] = _mm_slli_epi16(Clamp16(s, 0, 1023), 4);
        }
        if (call.half) {
            if (call.onePicture) {
                // One picture keeps lines p, p+2, p+4 and p+6 in 16 words. Otherwise all eight
                // lines are stored in 32 words, even lines first, the order of kAll in the scalar
                // store.
                Store(slot, Join(S[p], S[p + 2]));
                Store(slot + 8, Join(S[p + 4], S[p + 6]));
            } else {
                Store(slot, Join(S[0], S[2]));
                Store(slot + 8, Join(S[4], S[6]));
                Store(slot + 16, Join(S[1], S[3]));
                Store(slot + 24, Join(S[5], S[7]));
            }
        } else if (luma) {
            if (call.onePicture) {
                // Lines p and p+2 fill words 0-1, and lines p+4 and p+6 fill words 2-3. Two 14-bit
                // samples sum to at most 32736, so HalfSum cannot overflow its unsigned lanes.
                Store(slot, QuarterPairs(HalfSum(Join(S[p], S[p + 4]), Join(S[p + 2], S[p + 6]))));
            } else {
                Store(slot, QuarterPairs(HalfSum(Join(S[0], S[4]), Join(S[1], S[5]))));
                Store(slot + 8, QuarterPairs(HalfSum(Join(S[2], S[6]), Join(S[3], S[7]))));
            }
        } else {
            // Chroma keeps reduced columns 0 and 2 of the pair's first row.
            auto cols02 = [](__m128i a, __m128i c) {
                // The shuffle brings columns 0 and 2 of a into words 0-1, and the unpack appends
                // those of c as words 2-3. Store64 writes only these four words.
                return _mm_unpacklo_epi32(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 2, 0)),
                                          _mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 2, 0)));
            };
            if (call.onePicture) {
                Store64(slot, cols02(S[p], S[p + 4]));
            } else {
                Store64(slot, cols02(S[0], S[4]));
                Store64(slot + 8, cols02(S[2], S[6]));
            }
        }
    }
    return kIdctOk;
}

}  // namespace vog

#endif
