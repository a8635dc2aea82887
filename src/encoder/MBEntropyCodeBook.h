// The macroblock coder's fast path: every run/level code of a coder table set
// laid out by code book index (magnitude, whether a run precedes it, sign),
// ready to count or write whole codes (level code, sign, escape bits and run
// code) for the non-zero coefficients of a block, found through a bit mask.
// A block kernel of the SIMD level quantises a block and gives the indexes of
// all its positions at once. Counts and written codes come from the one
// layout, and both equal what the reference coder (CodeMacroblockBody)
// counts and writes. Counts of blocks with small magnitudes take the
// counter of MBBitCounter.h, whose table is built from the same lengths.
#ifndef VOG_ENCODER_MBENTROPYCODEBOOK_H
#define VOG_ENCODER_MBENTROPYCODEBOOK_H

#include <cstdint>
#include <vector>

#include "encoder/EncoderKernels.h"
#include "encoder/MBBitCounter.h"
#include "encoder/MBEntropyCoder.h"

namespace vog {

class MBCodeBook {
public:
    // Lays out the codes of `t` (copied) and takes the block kernels of the
    // SIMD level the capability word grants. 0; -8 when a code table is missing.
    int32_t Build(const MBCoderTables& t);
    bool Ready() const { return !m_codes.empty(); }
    const MBCoderTables& Tables() const { return m_t; }

    // As CountMacroblockLevels.
    void CountLevels(const int16_t* mb, const int16_t* previousMB, unsigned lowest, unsigned count,
                     uint8_t* lastCoef, uint32_t* bits) const;
    // The same with the macroblock's DC bits already known (they do not
    // depend on the level): the DC lines need not be read again.
    void CountLevelsWithDC(const int16_t* mb, uint32_t dcBits, unsigned lowest, unsigned count, uint8_t* lastCoef,
                           uint32_t* bits) const;

    // As CodeMacroblockBody into a row writer.
    void WriteBody(RowBitWriter& w, const int16_t* mb, unsigned level, const uint8_t* lastCoef,
                   int16_t predictors[3]) const;

    // What a run of WriteMacroblock calls on one thread keeps between them.
    struct RowScratch {
        // The run codes by distance, then the current macroblock's lead words.
        uint64_t runs[64 + kMaxBlocksPerMB];
    };
    void StartRow(RowScratch& s) const;
    // The macroblock's 12-bit header `header`, then as WriteBody; `s` set by StartRow.
    void WriteMacroblock(RowBitWriter& w, uint32_t header, const int16_t* mb, unsigned level,
                         const uint8_t* lastCoef, int16_t predictors[3], RowScratch& s) const;

private:
    // Turns the writer's words into the layout WriteBody reads and sets up
    // the packed-list kernel's multipliers (called by Build).
    void PrepareWriter();
    template <bool kPacked>
    void WriteBlocks(RowBitWriter& w, uint32_t header, const int16_t* mb, unsigned level, const uint8_t* lastCoef,
                     int16_t predictors[3], RowScratch& s) const;
    // CountLevels' road for the stored blocks of `blocks` (bit per block):
    // AC bits of `count` levels (levels[0..count-1]) added to ac, and their
    // last-coefficient entries at levels[0] (one level indexed when count is 0).
    void CountByIndexes(const int16_t* mb, uint32_t blocks, const unsigned* levels, unsigned count,
                        uint8_t* lastCoef, uint32_t* ac) const;

    // Code book index of magnitude v (clamped to the largest codable one):
    // v after no run, stride + v after a run (see CodeIndexes); the write
    // table doubles it and adds the sign. Entries of v = 0 are empty.

    MBCoderTables m_t;
    CoderBlockKernels m_kernels = CoderBlockKernelsFor(3);
    unsigned m_stride = 0;
    // At 2 index + sign: the code bits with the sign from the top, | total
    // length (after PrepareWriter; (code << 8) | length before).
    std::vector<uint64_t> m_codes;
    std::vector<uint8_t> m_lengths;  // total length at index, for counting
    // By the distance d from the previous coded position (run d - 1), 0 for
    // d = 1: the run code laid out as m_codes, and the length alone. 64-bit
    // words: the writer copies them beside its own 64-bit words.
    uint64_t m_runCode[64] = {};
    uint8_t m_runLength[64] = {};
    uint32_t m_eobWord = 0;
    unsigned m_eobLength = 0;
    uint64_t m_eobTop = 0;  // the end-of-block code laid out as m_codes
    // By DC difference d + dcLimit: the end of block then d's DC code, laid
    // out as m_codes (a block's lead, see WriteBlocks).
    std::vector<uint64_t> m_eobDc;
    MBBitCounter m_counter;  // CountLevels' road for blocks of small magnitudes
    // The writer's packed-list kernel's multipliers, luma then chroma, and
    // whether their 4M reaches 65536 past the first eight positions.
    CountMultipliers m_listMultipliers[2];
    bool m_listHighBeyondLead[2] = {};
};

}  // namespace vog

#endif
