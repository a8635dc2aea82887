#include "encoder/MBEntropyCodeBook.h"

#include <algorithm>
#include <cstring>

#include "encoder/EncoderKernels.h"
#include "threads/CpuDetect.h"

namespace vog {
namespace {

uint64_t LowBits(uint64_t value, unsigned length) { return length >= 64 ? value : value & ((uint64_t(1) << length) - 1); }

unsigned Ctz(uint64_t x) { return unsigned(__builtin_ctzll(x)); }

// AC and end-of-block bits of N nested levels (finest first) in one walk over
// the finest level's codes: every code of a coarser level is a code of the
// finest, and one that vanishes there (length 0) adds nothing and leaves that
// level's run going. One walk, one mispredicted loop exit.
template <unsigned N>
inline void WalkLevels(uint64_t finest, const uint16_t (*index)[64], const uint8_t* lengths,
                       const uint8_t* runLength, uint32_t eob, uint32_t* ac) {
    uint32_t total[N];
    unsigned prev[N];
    for (unsigned i = 0; i < N; ++i) {
        total[i] = eob;
        prev[i] = 0;
    }
    for (uint64_t m = finest & ~uint64_t(1); m != 0; m &= m - 1) {
        const unsigned k = Ctz(m);
        total[0] += lengths[index[0][k]] + runLength[k - prev[0]];
        prev[0] = k;
        for (unsigned i = 1; i < N; ++i) {
            // Masks rather than selects: a branch here would follow the data.
            const uint32_t length = lengths[index[i][k]];
            const uint32_t coded = 0u - uint32_t(length != 0);
            total[i] += length + (runLength[k - prev[i]] & coded);
            prev[i] ^= (prev[i] ^ k) & coded;
        }
    }
    for (unsigned i = 0; i < N; ++i) ac[i] += total[i];
}

// Levels counted by one pass of the index kernel.
constexpr unsigned kLevelsPerPass = 3;

}  // namespace

int32_t MBCodeBook::Build(const MBCoderTables& t) {
    m_codes.clear();
    m_lengths.clear();
    if (t.levelCodes == nullptr || t.levelCodesWithRun == nullptr || t.runCodes == nullptr || t.dcCodes == nullptr)
        return -8;
    m_t = t;
    m_kernels = CoderBlockKernelsFor(GetSimdLevel());
    m_stride = t.maxMagnitude + 1;
    m_codes.assign(4 * size_t(m_stride), 0);
    m_lengths.assign(2 * size_t(m_stride), 0);
    for (unsigned afterRun = 0; afterRun < 2; ++afterRun) {
        for (uint32_t v = 1; v <= t.maxMagnitude; ++v) {
            uint32_t high;
            const uint32_t index = LevelCodeIndex(v, high);
            const bool escaped = v >= 64;
            uint32_t code;
            unsigned length;
            PutEntry32(afterRun == 0 ? t.levelCodes[index] : t.levelCodesWithRun[index - 1], code, length);
            const unsigned esc = escaped ? t.escapeBits : 0;
            const uint64_t word = ((LowBits(code, length) << 1) << esc) | LowBits(high, esc);
            const unsigned total = length + 1 + esc;
            const size_t at = afterRun * size_t(m_stride) + v;
            for (unsigned negative = 0; negative < 2; ++negative)
                m_codes[2 * at + negative] = ((word | (uint64_t(negative) << esc)) << 8) | total;
            m_lengths[at] = uint8_t(total);
        }
    }
    for (unsigned d = 2; d < 64; ++d) {
        const uint16_t code = t.runCodes[d - 1];
        m_runLength[d] = uint8_t(code & 0xF);
        m_runCode[d] = uint32_t(LowBits(code >> 4, code & 0xF) << 8) | (code & 0xF);
    }
    uint32_t code;
    PutEntry32(t.levelCodes[0], code, m_eobLength);
    m_eobWord = uint32_t(LowBits(code, m_eobLength));
    m_counter.Build(m_t, m_lengths.data(), m_stride, m_runLength, m_eobLength);
    PrepareWriter();
    return 0;
}

void MBCodeBook::CountLevels(const int16_t* mb, const int16_t* previousMB, unsigned lowest, unsigned count,
                             uint8_t* lastCoef, uint32_t* bits) const {
    CountLevelsWithDC(mb, m_counter.DCBits(m_t, mb, previousMB), lowest, count, lastCoef, bits);
}

void MBCodeBook::CountLevelsWithDC(const int16_t* mb, uint32_t dcBits, unsigned lowest, unsigned count,
                                   uint8_t* lastCoef, uint32_t* bits) const {
    if (count > kQuantLevelCount) count = kQuantLevelCount;
    // The finest level is indexed even when nothing is counted: it bounds the blocks.
    const unsigned indexed = count == 0 ? 1 : count;
    unsigned levels[kQuantLevelCount];
    // Only the index road reads beyond the finest level: the others are filled on demand.
    auto fillLevels = [&] {
        for (unsigned i = 1; i < indexed; ++i) levels[i] = EffectiveLevel(m_t, lowest + i);
    };
    levels[0] = EffectiveLevel(m_t, lowest);
    // The counter takes up to three consecutive levels (always so on the encoder's road).
    if (count > kLevelsPerPass || (count >= 2 && lowest + count - 1 > m_t.maxLevel)) {
        uint32_t ac[kQuantLevelCount] = {};
        fillLevels();
        CountByIndexes(mb, (uint32_t(1) << m_t.blocks) - 1, levels, count, lastCoef, ac);
        for (unsigned i = 0; i < count; ++i) bits[i] = dcBits + ac[i];
        return;
    }
    uint32_t ac[kLevelsPerPass] = {};
    MacroblockVisits visits[(kMaxBlocksPerMB + kVisitBlocks - 1) / kVisitBlocks];
    const unsigned groups = m_counter.Groups();
    uint32_t wide = 0;
    for (unsigned g = 0; g < groups; ++g) {
        m_counter.Collect(mb, g, levels[0], visits[g]);
        const unsigned first = kVisitBlocks * g;
        if (m_t.blocks - first >= kVisitBlocks)
            std::memcpy(lastCoef + first, visits[g].last, kVisitBlocks);
        else
            std::copy_n(visits[g].last, m_t.blocks - first, lastCoef + first);
        wide |= visits[g].wide << first;
    }
    // (Listing wide blocks too, magnitudes held at 127, and mending their
    // large codes afterwards measured no faster: they are the dense blocks,
    // whose visits cost the walk about what this road costs.)
    if (wide != 0) {
        fillLevels();
        CountByIndexes(mb, wide, levels, count, lastCoef, ac);
    }
    for (unsigned g = 0; g < groups; ++g) m_counter.Count(visits[g], count, ac);
    for (unsigned i = 0; i < count; ++i) bits[i] = dcBits + ac[i];
}

void MBCodeBook::CountByIndexes(const int16_t* mb, uint32_t blocks, const unsigned* levels, unsigned count,
                                uint8_t* lastCoef, uint32_t* ac) const {
    const unsigned indexed = count == 0 ? 1 : count;
    const uint8_t* lengths = m_lengths.data();
    alignas(16) uint16_t index[kLevelsPerPass][64];
    // AC and end-of-block bits of the n (1..3) ascending levels indexed.
    auto walk = [&](uint64_t finest, unsigned n, uint32_t* sums) {
        if (n == 1)
            WalkLevels<1>(finest, index, lengths, m_runLength, m_eobLength, sums);
        else if (n == 2)
            WalkLevels<2>(finest, index, lengths, m_runLength, m_eobLength, sums);
        else
            WalkLevels<3>(finest, index, lengths, m_runLength, m_eobLength, sums);
    };
    for (; blocks != 0; blocks &= blocks - 1) {
        const unsigned stored = unsigned(__builtin_ctz(blocks));
        const int16_t* coefs = mb + 64 * stored;
        const bool chroma = (m_counter.ChromaBlocks() >> stored) & 1;
        const int16_t* multipliers = chroma ? m_t.chromaMultipliers : m_t.lumaMultipliers;
        const unsigned n = std::min(kLevelsPerPass, indexed);
        uint64_t finest;
        m_kernels.codeIndexes(coefs, multipliers, levels, n, m_t.maxMagnitude, m_stride, index, &finest);
        finest &= ~uint64_t(1);
        lastCoef[stored] = uint8_t(finest == 0 ? 0 : 63 - __builtin_clzll(finest));
        if (count == 0) continue;
        walk(finest, n, ac);
        // Windows wider than one kernel pass (no caller asks for them on the encoder's road).
        for (unsigned first = kLevelsPerPass; first < count; first += kLevelsPerPass) {
            const unsigned more = std::min(kLevelsPerPass, count - first);
            m_kernels.codeIndexes(coefs, multipliers, levels + first, more, m_t.maxMagnitude, m_stride, index,
                                  &finest);
            walk(finest, more, ac + first);
        }
    }
}

}  // namespace vog
