#include "encoder/MBBitCounter.h"

#include <emmintrin.h>
#include <algorithm>
#include <cstring>

#include "threads/CpuDetect.h"

namespace vog {

void MBBitCounter::Build(const MBCoderTables& t, const uint8_t* lengths, unsigned stride, const uint8_t* runLength,
                         unsigned eobLength) {
    m_costs.assign(size_t(kVisitMagnitudes) * 64, 0);
    for (unsigned x = 1; x < kVisitMagnitudes && x <= t.maxMagnitude; ++x)
        for (unsigned d = 1; d < 64; ++d)
            m_costs[64 * x + d] = uint8_t(d == 1 ? lengths[x] : lengths[stride + x] + runLength[d]);
    PrepareCountMultipliers(t.lumaMultipliers, m_luma);
    PrepareCountMultipliers(t.chromaMultipliers, m_chroma);
    bool highBeyondLead = false;
    for (unsigned k = 8; k < 64; ++k) highBeyondLead = highBeyondLead || m_luma.high[k] != 0 || m_chroma.high[k] != 0;
    m_kernel = MacroblockVisitsFor(GetSimdLevel(), highBeyondLead);
    m_blocks = t.blocks < kMaxBlocksPerMB ? t.blocks : kMaxBlocksPerMB;
    m_groups = (m_blocks + kVisitBlocks - 1) / kVisitBlocks;
    m_chromaBlocks = 0;
    const CodingBlock* order = CodingOrder(t);
    for (unsigned p = 0; p < m_blocks; ++p)
        if (order[p].chroma) m_chromaBlocks |= uint32_t(1) << order[p].stored;
    uint8_t latest[3] = {0, 1, 2};
    m_dc = DCPlan();
    m_dc.blocks = m_blocks;
    m_dc.limit = t.dcLimit;
    for (unsigned p = 0; p < m_blocks; ++p) {
        const unsigned c = order[p].predictor < 3 ? order[p].predictor : 0;
        m_dc.at[p] = uint16_t(64 * order[p].stored);
        m_dc.from[p] = latest[c];
        latest[c] = uint8_t(3 + p);
        m_dc.lastAt[c] = m_dc.at[p];
    }
    // Lane of each list entry in the level-4 road's two vectors (see DCPlan).
    std::memset(m_dc.pick, 0x80, sizeof m_dc.pick);
    for (unsigned p = 0; p < m_blocks; ++p) {
        const unsigned f = m_dc.from[p];
        const unsigned lane = f < 3 ? 8 + 4 + f : f - 3;
        for (unsigned src = 0; src < 2; ++src)
            for (unsigned byte = 0; byte < 2; ++byte)
                m_dc.pick[p / 8][src][2 * (p % 8) + byte] =
                    lane / 8 == src ? uint8_t(2 * (lane % 8) + byte) : uint8_t(0x80);
    }
    for (unsigned lane = 0; lane < 8; ++lane) {
        m_dc.clamp[0][lane] = int16_t(std::clamp(t.dcLimit, 0, 32767));
        m_dc.clamp[1][lane] = int16_t(-m_dc.clamp[0][lane]);
    }
    for (unsigned lane = 0; lane < 8; ++lane)
        m_dc.lastBlocks[lane] = lane < 8 - (8 * ((m_blocks + 7) / 8) - m_blocks) ? 0xFF : 0;
    m_dc.bySize = t.dcLimit >= 0 && t.dcLimit <= 32767;
    auto bitLength = [](int32_t d) {
        const uint32_t magnitude = uint32_t(d < 0 ? -d : d);
        return magnitude == 0 ? 0u : 32 - unsigned(__builtin_clz(magnitude));
    };
    // The first difference of each bit length (0, 1, 2, 4, ...) fixes its length; all others must agree.
    for (int32_t d = 0; m_dc.bySize && d <= m_dc.limit; d = d == 0 ? 1 : 2 * d)
        m_dc.lengthByBits[bitLength(d)] = uint8_t(t.dcCodes[d] & 0xFF);
    for (int32_t d = -m_dc.limit; m_dc.bySize && d <= m_dc.limit; ++d)
        m_dc.bySize = m_dc.lengthByBits[bitLength(d)] == (t.dcCodes[d] & 0xFF);
    m_dcVector = GetSimdLevel() >= 4 && (m_blocks == 8 || m_blocks == 12) && t.dcLimit >= 0 && t.dcLimit <= 32767;
    m_walkVector = GetSimdLevel() >= 4;
    m_eobLength = eobLength;
}

// B blocks, or m_blocks when B is 0.
template <unsigned B>
uint32_t MBBitCounter::DCBitsOf(const MBCoderTables& t, const int16_t* mb, const int16_t* previousMB) const {
    const unsigned blocks = B != 0 ? B : m_blocks;
    // Every predictor is read off a list rather than carried: no chain through memory from block to block.
    int16_t dcs[3 + kMaxBlocksPerMB];
    for (unsigned c = 0; c < 3; ++c)
        dcs[c] = previousMB == nullptr || m_dc.lastAt[c] == DCPlan::kNoDC ? 0 : previousMB[m_dc.lastAt[c]];
    for (unsigned p = 0; p < blocks; ++p) dcs[3 + p] = mb[m_dc.at[p]];
    uint32_t bits = 0;
    for (unsigned p = 0; p < blocks; ++p) bits += t.dcCodes[CodedDCDifference(t, dcs[3 + p], dcs[m_dc.from[p]])] & 0xFF;
    return bits;
}

uint32_t MBBitCounter::DCBits(const MBCoderTables& t, const int16_t* mb, const int16_t* previousMB) const {
    if (m_dcVector) return CountDCBits_SSE41(m_dc, t.dcCodes, mb, previousMB);
    // Whole unrolled loops for the two macroblock shapes.
    if (m_blocks == 8) return DCBitsOf<8>(t, mb, previousMB);
    if (m_blocks == 12) return DCBitsOf<12>(t, mb, previousMB);
    return DCBitsOf<0>(t, mb, previousMB);
}

void MBBitCounter::Count(const MacroblockVisits& v, unsigned n, uint32_t* ac) const {
    if (m_walkVector && n >= 1 && n <= 3) {
        WalkVisits_SSE41(m_costs.data(), v, n, ac);
        for (unsigned i = 0; i < n; ++i) ac[i] += v.listed * m_eobLength;
        return;
    }
    if (n == 1)
        Walk<1>(v, ac);
    else if (n == 2)
        Walk<2>(v, ac);
    else if (n == 3)
        Walk<3>(v, ac);
}

template <unsigned N>
void MBBitCounter::Walk(const MacroblockVisits& v, uint32_t* ac) const {
    const uint8_t* cost = m_costs.data();
    const uint16_t* words = v.word();
    const __m128i zero = _mm_setzero_si128();
    const __m128i positionBits = _mm_set1_epi16(511);
    const __m128i blockBits = _mm_set1_epi16(0x1C0);
    const __m128i rowBits = _mm_set1_epi16(int16_t(0xFFC0));
    // The last position coded at each coarser level, in every lane.
    __m128i carry[N];
    uint32_t total[N];
    for (unsigned i = 0; i < N; ++i) {
        carry[i] = zero;
        total[i] = 0;
    }
    for (unsigned j = 0; j < v.count; j += 8) {
        const __m128i word = _mm_load_si128(reinterpret_cast<const __m128i*>(words + j));
        const __m128i pos = _mm_and_si128(word, positionBits);
        // Every block's runs start at its position 0 (its DC), 64 b.
        const __m128i blockStart = _mm_and_si128(word, blockBits);
        __m128i index[N];
        for (unsigned i = 0; i < N; ++i) {
            // 64 (x >> i) from x << 9 | position.
            const __m128i row = _mm_and_si128(_mm_srl_epi16(word, _mm_cvtsi32_si128(int(3 + i))), rowBits);
            __m128i previous;
            if (i == 0) {
                // Every visit is coded at the finest level: the distance is from the visit before.
                const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + j - 1));
                previous = _mm_and_si128(before, positionBits);
            } else {
                // Positions coded at this level, then their running maximum:
                // positions ascend through the list, so it is the last coded one.
                __m128i last = _mm_andnot_si128(_mm_cmpeq_epi16(row, zero), pos);
                last = _mm_max_epi16(last, _mm_slli_si128(last, 2));
                last = _mm_max_epi16(last, _mm_slli_si128(last, 4));
                last = _mm_max_epi16(last, _mm_slli_si128(last, 8));
                previous = _mm_max_epi16(_mm_slli_si128(last, 2), carry[i]);
                const __m128i top = _mm_shufflehi_epi16(last, _MM_SHUFFLE(3, 3, 3, 3));
                carry[i] = _mm_max_epi16(carry[i], _mm_unpackhi_epi64(top, top));
            }
            // A visit before the block's start belongs to an earlier block.
            previous = _mm_max_epi16(previous, blockStart);
            index[i] = _mm_add_epi16(row, _mm_sub_epi16(pos, previous));
        }
        for (unsigned i = 0; i < N; ++i) {
            // Four indexes per 64-bit move: lane extracts are slow, and a store and reload no better.
            const uint64_t low = uint64_t(_mm_cvtsi128_si64(index[i]));
            const uint64_t high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index[i], index[i])));
            total[i] += cost[low & 0xFFFF] + cost[(low >> 16) & 0xFFFF] + cost[(low >> 32) & 0xFFFF] + cost[low >> 48] +
                        cost[high & 0xFFFF] + cost[(high >> 16) & 0xFFFF] + cost[(high >> 32) & 0xFFFF] +
                        cost[high >> 48];
        }
    }
    for (unsigned i = 0; i < N; ++i) ac[i] += total[i] + v.listed * m_eobLength;
}

}  // namespace vog
