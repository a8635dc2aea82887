// Rate control's exact AC bits of a macroblock at one to three consecutive
// quantiser levels, from the visits of its blocks at the finest of them
// (CountKernels.h): a magnitude x there is x >> i at the i-th level, so one
// list of visits counts every level. A code and the run before it cost
// one entry of a table by (magnitude, distance from the previous coded
// position); the distances of all visits come from vector scans of the list,
// so that the table sums carry no dependency from visit to visit and the
// walk's unpredictable end comes once per eight blocks (per level on the
// level-4 road, which walks each level's own codes). Wide blocks (a
// magnitude of 128 or more at the finest level) are left to the caller's
// general road.
#ifndef VOG_ENCODER_MBBITCOUNTER_H
#define VOG_ENCODER_MBBITCOUNTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoder/CountKernels.h"
#include "encoder/MBEntropyCoder.h"

namespace vog {

// Where a macroblock's DCs and their predictors lie, for the DC bit count.
// The level-4 road takes the DCs of coding positions 0..7 as one vector and
// those of 8..11 with the previous macroblock's three predictors (lanes
// 4..6) as another; `pick` shuffles each block's predictor out of them.
struct DCPlan {
    static constexpr uint16_t kNoDC = 0xFFFF;
    // Block p in coding order: its DC at mb[at[p]].
    uint16_t at[kMaxBlocksPerMB] = {};
    // Predictor of block p at dcs[from[p]] of the scalar road's list (the
    // previous macroblock's three predictors, then this one's DCs in coding order).
    uint8_t from[kMaxBlocksPerMB] = {};
    // The previous macroblock's last DC of each predictor class; kNoDC: none (predictor 0).
    uint16_t lastAt[3] = {kNoDC, kNoDC, kNoDC};
    // Byte shuffles [output vector][source vector] of the level-4 road.
    alignas(16) uint8_t pick[2][2][16] = {};
    // The clamp of the differences, limit then -limit, in every lane.
    alignas(16) int16_t clamp[2][8] = {};
    // Where every DC code's length is that of its difference's bit length
    // (the usual size-class tables), those lengths by bit length (0..15):
    // looked up sixteen at a time.
    alignas(16) uint8_t lengthByBits[16] = {};
    // 0xFF per block of the last output vector that is a block (12 blocks: the first four).
    alignas(16) uint8_t lastBlocks[16] = {};
    bool bySize = false;
    unsigned blocks = 0;
    int32_t limit = 0;
};

// Level 4 (SSE4.1) only; blocks 8 or 12 and limit 0..32767. DC bits as
// MBBitCounter::DCBits counts them with dcCodes (addressed by the clamped difference).
uint32_t CountDCBits_SSE41(const DCPlan& plan, const uint32_t* dcCodes, const int16_t* mb,
                           const int16_t* previousMB);

// Level 4 (SSE4.1) only. Adds the AC bits (end-of-block bits not included)
// of the listed blocks of v at n (1..3) consecutive levels, the first that
// of the visits, to ac[0..n-1], with the cost table of MBBitCounter.
void WalkVisits_SSE41(const uint8_t* costs, const MacroblockVisits& v, unsigned n, uint32_t* ac);

class MBBitCounter {
public:
    // From the code book's lengths: (level code, sign, escape bits) of
    // magnitude v at lengths[v] after no run and lengths[stride + v] after
    // one; the run code's length by distance d (run d - 1) at runLength[d],
    // 0 for d = 1. Takes the kernel of the SIMD level the capability word grants.
    void Build(const MBCoderTables& t, const uint8_t* lengths, unsigned stride, const uint8_t* runLength,
               unsigned eobLength);

    // Bit b: stored block b takes the chroma multipliers.
    uint32_t ChromaBlocks() const { return m_chromaBlocks; }

    // Groups of kVisitBlocks stored blocks (the last may have fewer) a macroblock's visits take.
    unsigned Groups() const { return m_groups; }

    // The visits of group `group` of macroblock `mb` (stored block order) at `level`.
    void Collect(const int16_t* mb, unsigned group, unsigned level, MacroblockVisits& v) const {
        const unsigned first = kVisitBlocks * group;
        m_kernel(mb + 64 * first, m_blocks - first, m_chromaBlocks >> first, m_luma, m_chroma, level, v);
    }

    // DC bits of a macroblock of the tables the counter was built from, given
    // the macroblock before it in its row (null for the row's first): the
    // same at every level.
    uint32_t DCBits(const MBCoderTables& t, const int16_t* mb, const int16_t* previousMB) const;

    // Adds the AC and end-of-block bits of the listed blocks of a group at
    // n (0..3) consecutive levels, the first that of the visits, to ac[0..n-1].
    void Count(const MacroblockVisits& v, unsigned n, uint32_t* ac) const;

private:
    template <unsigned N>
    void Walk(const MacroblockVisits& v, uint32_t* ac) const;
    template <unsigned B>
    uint32_t DCBitsOf(const MBCoderTables& t, const int16_t* mb, const int16_t* previousMB) const;

    // Bits of magnitude x (0..127) coded d (1..63) positions after the
    // previous coded one, run code included, at [64 x + d]; 0 for x = 0 and
    // for d = 0 (the copies that pad a list of visits).
    std::vector<uint8_t> m_costs;
    CountMultipliers m_luma{}, m_chroma{};
    MacroblockVisitsKernel m_kernel = MacroblockVisitsFor(3, true);
    unsigned m_blocks = 0;
    unsigned m_groups = 0;
    uint32_t m_chromaBlocks = 0;  // bit b: stored block b is chroma
    DCPlan m_dc;
    bool m_dcVector = false;  // the level-4 DC road serves these tables
    bool m_walkVector = false;  // the level-4 walk serves these tables
    unsigned m_eobLength = 0;
};

}  // namespace vog

#endif
