// Kernels of the encoder's stage 2 and 3 fast paths: level-0 quantisation of
// a block with the masks of its non-zero magnitudes, the code book indexes of
// a block at one or more levels (at level 4 also packed in list order for the
// writer), and the rate controller's level choice of a macroblock. The SSE2
// and SSE4.1 forms give exactly the scalar forms' results; SSE2 is the x86-64
// baseline, so the SSE2 forms serve level 3, and the SSE4.1 forms
// (EncoderKernels_sse41.cpp) level 4.
#ifndef VOG_ENCODER_ENCODERKERNELS_H
#define VOG_ENCODER_ENCODERKERNELS_H

#include <cstddef>
#include <cstdint>

namespace vog {

struct CountMultipliers;

// Bit k set when (q0[k] >> level) != 0, for k = 0..63 (level 0..15).
uint64_t NonZeroMask_Base(const uint16_t* q0, unsigned level);

// Quantises a block as QuantiseBlockLevel0 (M in 0..32767) into `q0`
// (16-byte aligned), and gives masks[i] = NonZeroMask_Base(q0, levels[i])
// for i < n, from the same registers.
void QuantiseBlockMasks_SSE2(const int16_t* coefs, const int16_t* multipliers, uint16_t* q0, const unsigned* levels,
                             unsigned n, uint64_t* masks);

// Code book indexes of one block for the table-driven coder. The block is
// quantised as QuantiseBlockLevel0; at level L (0..15), with
// v[k] = min(q0[k] >> L, maxMagnitude) and a[k] = stride when position
// k - 1 (k >= 2) is zero at L, else 0:
//   CodeIndexes:        index[i][k] = v[k] + a[k] at L = levels[i], i < n (n 1..3)
//   SignedCodeIndexes:  index[k] = 2 (v[k] + a[k]) + (coefs[k] < 0 ? 1 : 0)
// for k = 1..63 (entry 0 is left undefined). The mask, of the first (for
// CodeIndexes the finest: levels ascend) level, has bit k set when v[k] != 0
// (k = 1..63) and bit 0 set. maxMagnitude + stride < 32768.
void CodeIndexes_Base(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                      unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64], uint64_t* mask);
void CodeIndexes_SSE2(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                      unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64], uint64_t* mask);
void SignedCodeIndexes_Base(const int16_t* coefs, const int16_t* multipliers, unsigned level, unsigned maxMagnitude,
                            unsigned stride, uint16_t* index, uint64_t* mask);
void SignedCodeIndexes_SSE2(const int16_t* coefs, const int16_t* multipliers, unsigned level, unsigned maxMagnitude,
                            unsigned stride, uint16_t* index, uint64_t* mask);
// Level 4 (SSE4.1) only.
void CodeIndexes_SSE41(const int16_t* coefs, const int16_t* multipliers, const unsigned* levels, unsigned n,
                       unsigned maxMagnitude, unsigned stride, uint16_t (*index)[64], uint64_t* mask);
void SignedCodeIndexes_SSE41(const int16_t* coefs, const int16_t* multipliers, unsigned level, unsigned maxMagnitude,
                             unsigned stride, uint16_t* index, uint64_t* mask);

// The signed code book indexes of a macroblock's blocks packed in position
// order, for a writer that reads them in turn and adds the after-run half
// itself (an entry follows a run exactly when its position is more than one
// past the entry before). Block p of `blocks` (taken in turn) gives, with
// v[k] and the mask as SignedCodeIndexes at `level` with the multipliers of
// its kind: position 0 with index 0 and position value 64 p, then every k in
// 1..min(last, 63) whose mask bit is set, ascending, with position value k
// and index 2 v[k] + (coefs[k] < 0 ? 1 : 0). Answers the number of entries
// in all. Each block's entries are stored in whole groups of eight, so the
// outputs need room for 64 entries a block. The multipliers are those of
// SignedCodeIndexes prepared by PrepareCountMultipliers; `highBeyondLead`
// says whether any of their `high` lanes past the first eight is set.
struct CodeListBlock {
    const int16_t* coefs;
    uint32_t last;
    uint32_t kind;  // 0 luma, 1 chroma
};
struct CodeListParams {
    const CountMultipliers* multipliers[2];  // by kind
    bool highBeyondLead[2];
    unsigned level;
    unsigned maxMagnitude;
};
// Level 4 (SSE4.1) only.
unsigned SignedCodeList_SSE41(const CodeListBlock* blocks, unsigned count, const CodeListParams& p,
                              uint16_t* indexes, uint16_t* positions);

// The block kernels of a SIMD level: the level-4 forms at 4, else the SSE2
// ones; signedCodeList is null below level 4.
struct CoderBlockKernels {
    void (*codeIndexes)(const int16_t*, const int16_t*, const unsigned*, unsigned, unsigned, unsigned, uint16_t (*)[64],
                        uint64_t*);
    void (*signedCodeIndexes)(const int16_t*, const int16_t*, unsigned, unsigned, unsigned, uint16_t*, uint64_t*);
    unsigned (*signedCodeList)(const CodeListBlock*, unsigned, const CodeListParams&, uint16_t*, uint16_t*);
};
CoderBlockKernels CoderBlockKernelsFor(int simdLevel);

// The first level l in 0..highest (highest <= 10) with the smallest
// distortion[l] + lambda x costs[l], computed in double precision, the
// product first and then the sum: the rate controller's choice among all eleven
// levels. `distortion` holds 12 values; `costs` 11.
unsigned FirstMinimumLevel_Base(const double* distortion, const uint16_t* costs, double lambda, unsigned highest);
unsigned FirstMinimumLevel_SSE2(const double* distortion, const uint16_t* costs, double lambda, unsigned highest);
// Over `count` macroblocks whose 11 costs follow one another from `costs`:
// the sums of costs[l] (modulo 2^32) and of distortionSums[l] at each one's
// level l as FirstMinimumLevel_SSE2 chooses it.
void SumFirstMinimumLevels_SSE2(const double* distortion, const uint32_t* distortionSums, const uint16_t* costs,
                                size_t count, double lambda, unsigned highest, uint32_t* bits,
                                unsigned long long* distortionTotal);

// The first level l in lowest..highest (lowest <= highest <= 10) with the
// smallest costs[l]: the same choice as above wherever lambda times a cost
// step outweighs every distortion step (and no rounding hides it).
// `costs` holds 11 values. The scalar form is inlined where windows are
// short (static: the SSE4.1 units include this header).
static inline unsigned FirstLowestCostLevel_Base(const uint16_t* costs, unsigned lowest, unsigned highest) {
    unsigned chosen = lowest;
    for (unsigned l = lowest + 1; l <= highest; ++l)
        if (costs[l] < costs[chosen]) chosen = l;
    return chosen;
}
unsigned FirstLowestCostLevel_SSE2(const uint16_t* costs, unsigned lowest, unsigned highest);

}  // namespace vog

#endif
