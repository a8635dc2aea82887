#include "encoder/MBBitCounter.h"

#include "encoder/SetBitPositions.h"
#include "threads/CpuDetect.h"

namespace vog {

void MBBitCounter::Build(const MBCoderTables& t, const uint8_t* lengths, unsigned stride, const uint8_t* runLength,
                         unsigned eobLength) {
    // Up to the rows a restart visit reads at the finest level.
    m_costs.assign(size_t(kRestart) + 64, 0);
    for (unsigned x = 1; x < kTableMagnitudes && x <= t.maxMagnitude; ++x)
        for (unsigned d = 1; d < 64; ++d)
            m_costs[64 * x + d] = uint8_t(d == 1 ? lengths[x] : lengths[stride + x] + runLength[d]);
    PrepareCountMultipliers(t.lumaMultipliers, m_luma);
    PrepareCountMultipliers(t.chromaMultipliers, m_chroma);
    m_kernel = BlockMagnitudesFor(GetSimdLevel());
    m_eobLength = eobLength;
}

void MBBitCounter::AddBlock(unsigned stored, uint64_t finest, Scratch& s) {
    const unsigned base = 64 * stored;
    s.w[base] = kRestart;
    // The DC position leads the block's visits and restarts its runs.
    const uint64_t mask = finest | 1;
    s.count = size_t(setbits::Append(s.visits + s.count, mask, uint16_t(base)) - s.visits);
    ++s.blocks;
}

}  // namespace vog
