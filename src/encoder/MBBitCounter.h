// Rate control's exact AC bits of a macroblock at one to three consecutive
// quantiser levels, from its blocks' magnitudes at the finest of them: a
// magnitude x there is x >> i at the i-th level, so one walk over the finest
// level's non-zero positions counts them all. A code and the run before it
// cost one entry of a table by (magnitude, distance from the previous coded
// position). The walk goes over the visits of all the macroblock's blocks
// in one loop, each block's DC position restarting the runs, so that the
// loop's unpredictable end comes once per macroblock rather than once per
// block. Blocks with magnitudes of 128 and more (at the finest level) are
// left to the caller's general road.
#ifndef VOG_ENCODER_MBBITCOUNTER_H
#define VOG_ENCODER_MBBITCOUNTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoder/CountKernels.h"
#include "encoder/MBEntropyCoder.h"

namespace vog {

class MBBitCounter {
public:
    // Magnitudes below this take the table.
    static constexpr unsigned kTableMagnitudes = 128;

    // A macroblock's magnitudes and visits while it is counted.
    struct Scratch {
        // Position-tagged magnitudes (see BlockMagnitudes_Base) at 64 x stored block index.
        alignas(16) uint16_t w[kMaxBlocksPerMB * 64];
        // 64 x stored block index + position of every visit; room for one
        // 8-entry store past the last.
        alignas(16) uint16_t visits[kMaxBlocksPerMB * 64 + 8];
        size_t count = 0;
        unsigned blocks = 0;  // blocks added
    };

    // From the code book's lengths: (level code, sign, escape bits) of
    // magnitude v at lengths[v] after no run and lengths[stride + v] after
    // one; the run code's length by distance d (run d - 1) at runLength[d],
    // 0 for d = 1. Takes the kernel of the SIMD level the capability word grants.
    void Build(const MBCoderTables& t, const uint8_t* lengths, unsigned stride, const uint8_t* runLength,
               unsigned eobLength);

    // Magnitudes of stored block `stored` at `level` into the scratch.
    BlockMagnitudeMasks Magnitudes(const int16_t* coefs, bool chroma, unsigned level, unsigned stored,
                                   Scratch& s) const {
        return m_kernel(coefs, chroma ? m_chroma : m_luma, level, s.w + 64 * stored);
    }

    // Adds stored block `stored` to the walk: `finest` holds the non-zero AC
    // positions of its magnitudes, all below kTableMagnitudes.
    static void AddBlock(unsigned stored, uint64_t finest, Scratch& s);

    // Adds the AC and end-of-block bits of the added blocks at n (0..3)
    // consecutive levels, the first that of the magnitudes, to ac[0..n-1].
    void Count(Scratch& s, unsigned n, uint32_t* ac) const {
        if (n == 1)
            Walk<1>(s, ac);
        else if (n == 2)
            Walk<2>(s, ac);
        else if (n == 3)
            Walk<3>(s, ac);
    }

    // The magnitude word of a DC visit: at each of three levels a row
    // (above 128) whose entries around column 0 cost nothing, and not row 0,
    // so that every level's run restarts there.
    static constexpr uint16_t kRestart = 4 * 129 * 64;

private:
    template <unsigned N>
    void Walk(const Scratch& s, uint32_t* ac) const {
        const uint8_t* cost = m_costs.data();
        uint32_t total[N];
        // 64-bit positions index the table without widening instructions.
        uint64_t prev[N];
        for (unsigned i = 0; i < N; ++i) {
            total[i] = s.blocks * m_eobLength;
            prev[i] = 0;
        }
        for (size_t j = 0; j < s.count; ++j) {
            const uint64_t visit = s.visits[j];
            const uint64_t k = visit & 63;
            // 64 x + k: the entry of magnitude x at distance k - prev.
            const uint64_t wk = s.w[visit];
            total[0] += cost[wk - prev[0]];
            prev[0] = k;
            for (unsigned i = 1; i < N; ++i) {
                // 64 (x >> i), as k >> i < 64 >> i cannot carry into it.
                uint64_t row = (wk >> i) & ~uint64_t(63);
                // Hidden from the optimiser, which would otherwise branch on whether the row
                // of the level before is 0 (a branch that follows the data).
                asm("" : "+r"(row));
                // A magnitude that vanishes costs nothing (row 0) and leaves the run going.
                total[i] += cost[row + k - prev[i]];
                prev[i] = row != 0 ? k : prev[i];
            }
        }
        for (unsigned i = 0; i < N; ++i) ac[i] += total[i];
    }

    // Bits of magnitude x (0..127) coded d (1..63) positions after the
    // previous coded one, run code included, at [64 x + d]; 0 for x = 0 and
    // for the rows of kRestart.
    std::vector<uint8_t> m_costs;
    CountMultipliers m_luma{}, m_chroma{};
    BlockMagnitudesKernel m_kernel = BlockMagnitudesFor(3);
    unsigned m_eobLength = 0;
};

}  // namespace vog

#endif
