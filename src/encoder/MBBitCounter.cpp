#include "encoder/MBBitCounter.h"

#include <emmintrin.h>

#include "threads/CpuDetect.h"

namespace vog {
namespace {

// The set bits of every byte value, as positions 0..7 (unused entries 0),
// and how many there are.
struct BytePositions {
    alignas(16) uint16_t positions[256][8];
    uint8_t counts[256];
};

constexpr BytePositions MakeBytePositions() {
    BytePositions t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned n = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if ((b >> bit) & 1) t.positions[b][n++] = uint16_t(bit);
        t.counts[b] = uint8_t(n);
    }
    return t;
}

constexpr BytePositions kBytePositions = MakeBytePositions();

}  // namespace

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
    size_t n = s.count;
    __m128i at = _mm_set1_epi16(int16_t(base));
    const __m128i eight = _mm_set1_epi16(8);
    // Eight positions per byte from a table, without a branch on the bits.
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned byte = unsigned(mask >> (8 * i)) & 0xFF;
        const __m128i positions = _mm_load_si128(reinterpret_cast<const __m128i*>(kBytePositions.positions[byte]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s.visits + n), _mm_add_epi16(positions, at));
        n += kBytePositions.counts[byte];
        at = _mm_add_epi16(at, eight);
    }
    s.count = n;
    ++s.blocks;
}

}  // namespace vog
