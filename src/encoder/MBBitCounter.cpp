#include "encoder/MBBitCounter.h"

#include "threads/CpuDetect.h"

namespace vog {

void MBBitCounter::Build(const MBCoderTables& t, const uint8_t* lengths, unsigned stride, const uint8_t* runLength,
                         unsigned eobLength) {
    m_costs.assign(size_t(kTableMagnitudes) * 64, 0);
    for (unsigned x = 1; x < kTableMagnitudes && x <= t.maxMagnitude; ++x)
        for (unsigned d = 1; d < 64; ++d)
            m_costs[64 * x + d] = uint8_t(d == 1 ? lengths[x] : lengths[stride + x] + runLength[d]);
    PrepareCountMultipliers(t.lumaMultipliers, m_luma);
    PrepareCountMultipliers(t.chromaMultipliers, m_chroma);
    m_kernel = BlockMagnitudesFor(GetSimdLevel());
    m_eobLength = eobLength;
}

}  // namespace vog
