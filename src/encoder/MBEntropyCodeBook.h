// The macroblock coder's fast path: every run/level code of a coder table set
// laid out by magnitude, ready to count or write whole codes (level code,
// sign, escape bits and run code) for the non-zero coefficients of a block,
// found through a bit mask. Counts and written codes come from the one table,
// and both equal what the reference coder (CodeMacroblockBody) counts and
// writes.
#ifndef VOG_ENCODER_MBENTROPYCODEBOOK_H
#define VOG_ENCODER_MBENTROPYCODEBOOK_H

#include <cstdint>
#include <vector>

#include "encoder/MBEntropyCoder.h"

namespace vog {

class MBCodeBook {
public:
    // Lays out the codes of `t` (copied). 0; -8 when a code table is missing.
    int32_t Build(const MBCoderTables& t);
    bool Ready() const { return !m_codes.empty(); }
    const MBCoderTables& Tables() const { return m_t; }

    // As CountMacroblockLevels.
    void CountLevels(const int16_t* mb, const int16_t* previousMB, unsigned lowest, unsigned count,
                     uint8_t* lastCoef, uint32_t* bits) const;

    // As CodeMacroblockBody into a row writer.
    void WriteBody(RowBitWriter& w, const int16_t* mb, unsigned level, const uint8_t* lastCoef,
                   int16_t predictors[3]) const;

private:
    // Entry of magnitude v (clamped to the largest codable one), after a run
    // (1) or not (0): code bits with a zero sign bit in the low 32 bits, total
    // length at bit 32, position of the sign bit at bit 40.
    // m_runOffset[run] selects the half of the tables (0 or m_stride), a
    // lookup rather than a branch the processor would mispredict.

    MBCoderTables m_t;
    size_t m_stride = 0;
    std::vector<uint64_t> m_codes;
    std::vector<uint8_t> m_lengths;  // the length byte of every entry, for counting
    uint64_t m_runWord[64] = {};     // index 0: no run, no code
    uint8_t m_runLength[64] = {};
    uint32_t m_runOffset[64] = {};
    uint32_t m_eobWord = 0;
    unsigned m_eobLength = 0;
};

}  // namespace vog

#endif
