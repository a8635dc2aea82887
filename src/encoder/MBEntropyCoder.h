// Macroblock entropy coding: quantisation, the run/level and DC codes of a
// macroblock, and the two consumers of those codes, a bit counter (rate
// control) and a row writer (bit-stream generation). Both go through the one
// template below, so the bits counted for a macroblock are by construction the
// bits written for it. This is the reference form; the stage handlers run the
// table-driven form of MBEntropyCodeBook.h, held to give the same counts and
// bytes.
#ifndef VOG_ENCODER_MBENTROPYCODER_H
#define VOG_ENCODER_MBENTROPYCODER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/FrameLayout.h"
#include "sdk/tables/ProfileTable.h"

namespace vog {

constexpr unsigned kQuantLevelCount = 11;  // scales 1, 2, 4, ..., 1024
constexpr unsigned kMaxBlocksPerMB = 12;
constexpr unsigned kMBHeaderBits = 12;

// Everything the coder reads, fixed at set-up. The code tables belong to the
// profile entry and the DC table to the SDK object; nothing here is owned.
struct MBCoderTables {
    const uint32_t* levelCodes = nullptr;         // 129: [0] end of block, [1..64] levels, [65..128] escapes
    const uint32_t* levelCodesWithRun = nullptr;  // 128: index i at [i - 1]
    const uint16_t* runCodes = nullptr;           // 63
    const uint32_t* dcCodes = nullptr;            // addressed by the DC difference itself
    int32_t dcLimit = 0;                          // largest |difference| the DC table holds
    unsigned escapeBits = 0;                      // profile bit depth - 4
    uint32_t maxMagnitude = 0;                    // 64 << escapeBits: the largest codable magnitude
    unsigned blocks = 8;                          // 8 (4:2:2) or 12 (4:4:4)
    uint32_t family = kCompressionStandard;
    bool fieldModeHeader = false;                 // interlaced "Vog100": field flag + 10-bit scale
    unsigned maxLevel = kQuantLevelCount - 1;     // 9 where the scale field cannot hold 1024
    int16_t lumaMultipliers[64] = {};             // reciprocal weight / 4, scan order
    int16_t chromaMultipliers[64] = {};
};

// Fills the tables from the profile entry, the encoder DC code table (its
// centre entry, difference 0) and the reciprocal weight tables (scan order).
// 0; -8 for a missing table; -35 for a profile bit depth other than 8 or 10.
int32_t InitMBCoderTables(MBCoderTables& t, const struct_vc_id* profile, const uint32_t* dcCodeTable,
                          const uint32_t* lumaReciprocals, const uint32_t* chromaReciprocals, uint32_t family,
                          bool interlaced);

// The highest level a macroblock of these tables can be coded at: larger
// level indexes are coded (and counted) at this one.
inline unsigned EffectiveLevel(const MBCoderTables& t, unsigned level) {
    return level > t.maxLevel ? t.maxLevel : level;
}

// The 12-bit macroblock header.
uint32_t MacroblockHeader(const MBCoderTables& t, unsigned level, uint32_t flag);

// Block b in coding order: its stored index, DC predictor class and whether
// it uses the chroma multipliers.
struct CodingBlock {
    uint8_t stored;
    uint8_t predictor;
    uint8_t chroma;
};

// 4:2:2 macroblocks are coded half by half: the top luma pair, the top Cb
// and Cr blocks, then the bottom ones (stored 0 1 4 6 2 3 5 7).
inline constexpr CodingBlock kOrder422[8] = {
    {0, 0, 0}, {1, 0, 0}, {4, 1, 1}, {6, 2, 1}, {2, 0, 0}, {3, 0, 0}, {5, 1, 1}, {7, 2, 1},
};

// 4:4:4 macroblocks are coded in stored order; the component of a block
// gives its predictor, and every block uses the luma weights.
inline constexpr CodingBlock kOrder444[12] = {
    {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0},  {5, 2, 0},
    {6, 0, 0}, {7, 0, 0}, {8, 1, 0}, {9, 1, 0}, {10, 2, 0}, {11, 2, 0},
};

// kOrder444 for 12 blocks, else kOrder422.
const CodingBlock* CodingOrder(const MBCoderTables& t);

// Level-0 magnitudes of one block: floor(4|c| x M / 65536) computed without
// the 16-bit wrap, so that every coefficient value gives a defined result.
// Magnitudes at level L are q0 >> L.
void QuantiseBlockLevel0(const int16_t* coefs, const int16_t* multipliers, uint16_t* q0);

// Highest scan position in 1..bound whose magnitude at `level` is non-zero; 0 when none.
inline unsigned LastNonZero(const uint16_t* q0, unsigned level, unsigned bound) {
    if (bound > 63) bound = 63;
    for (unsigned k = bound; k >= 1; --k)
        if ((q0[k] >> level) != 0) return k;
    return 0;
}

// DC difference as coded: modulo 2^16, then held inside the DC table (a
// difference the table cannot hold is coded as the nearest one it can).
inline int32_t CodedDCDifference(const MBCoderTables& t, int16_t dc, int16_t predictor) {
    int32_t d = static_cast<int16_t>(static_cast<uint16_t>(dc - predictor));
    if (d > t.dcLimit) d = t.dcLimit;
    if (d < -t.dcLimit) d = -t.dcLimit;
    return d;
}

inline void PutEntry32(uint32_t entry, uint32_t& code, unsigned& length) {
    length = entry & 0xFF;
    if (length > 24) length = 24;  // the code field has 24 bits
    code = entry >> 8;
}

// Level-code index of magnitude v (1..maxMagnitude). 64 and above take the
// escape form: index 64 + lo, with the escape bits high = (v - 1) / 64;
// below 64 the index is v and high is 0.
inline uint32_t LevelCodeIndex(uint32_t v, uint32_t& high) {
    high = v >= 64 ? (v - 1) >> 6 : 0;
    return v >= 64 ? 64 + (v - (high << 6)) : v;
}

// The AC codes of one block at `level`, positions 1..last, then end of block.
template <class Sink>
inline void CodeBlockAC(Sink& sink, const MBCoderTables& t, const uint16_t* q0, const int16_t* coefs, unsigned level,
                        unsigned last) {
    unsigned run = 0;
    for (unsigned k = 1; k <= last; ++k) {
        uint32_t v = q0[k] >> level;
        if (v == 0) {
            ++run;
            continue;
        }
        if (v > t.maxMagnitude) v = t.maxMagnitude;
        uint32_t high;
        const uint32_t index = LevelCodeIndex(v, high);
        const bool escaped = v >= 64;
        uint32_t code;
        unsigned length;
        PutEntry32(run == 0 ? t.levelCodes[index] : t.levelCodesWithRun[index - 1], code, length);
        sink.Put(code, length);
        sink.Put(coefs[k] < 0 ? 1u : 0u, 1);
        if (escaped) sink.Put(high, t.escapeBits);
        if (run != 0) {
            const uint16_t r = t.runCodes[run];
            sink.Put(r >> 4, r & 0xF);
            run = 0;
        }
    }
    uint32_t code;
    unsigned length;
    PutEntry32(t.levelCodes[0], code, length);
    sink.Put(code, length);
}

template <class Sink>
inline void CodeDC(Sink& sink, const MBCoderTables& t, int16_t dc, int16_t& predictor) {
    const uint32_t entry = t.dcCodes[CodedDCDifference(t, dc, predictor)];
    predictor = dc;
    sink.Put(entry >> 8, entry & 0xFF);
}

// One macroblock without its header: for every block in coding order the DC
// code, the AC codes and the end of block. `predictors` carries the three DC
// predictors along the row; `lastCoef` bounds each stored block's last
// non-zero position. Answers nothing; the sink sees every code.
template <class Sink>
inline void CodeMacroblockBody(Sink& sink, const MBCoderTables& t, const int16_t* mb, unsigned level,
                               const uint8_t* lastCoef, int16_t predictors[3]) {
    level = EffectiveLevel(t, level);
    const CodingBlock* order = CodingOrder(t);
    uint16_t q0[64];
    for (unsigned p = 0; p < t.blocks; ++p) {
        const CodingBlock& b = order[p];
        const int16_t* coefs = mb + 64 * b.stored;
        CodeDC(sink, t, coefs[0], predictors[b.predictor]);
        QuantiseBlockLevel0(coefs, b.chroma ? t.chromaMultipliers : t.lumaMultipliers, q0);
        CodeBlockAC(sink, t, q0, coefs, level, LastNonZero(q0, level, lastCoef[b.stored]));
    }
}

// Sums code lengths.
struct BitCounter {
    uint32_t bits = 0;
    void Put(uint32_t, unsigned length) { bits += length; }
};

// DC predictors at the start of a macroblock: the last DC of each class in
// the previous macroblock of the row (coding order), or 0 for the row's first.
void PredictorsAfter(const MBCoderTables& t, const int16_t* previousMB, int16_t predictors[3]);

// Exact bits of one macroblock at `level`, header excluded, given the
// macroblock before it in its row (null for the row's first).
uint32_t CountMacroblockBits(const MBCoderTables& t, const int16_t* mb, const int16_t* previousMB, unsigned level,
                             const uint8_t* lastCoef);

// Writes one macroblock row into a bounded room, most significant bit first;
// the row ends padded with zero bits to a multiple of 32. While 8 bytes of
// room remain ahead, every code is followed by one 8-byte store and the write
// position moves on by the whole bytes completed, so no branch depends on
// code lengths; near the room's end the bits wait in the accumulator for
// Finish. Nothing is stored at or beyond start + room; a row that needs more
// is reported as overflowed. Bytes of the room past the padded end may be
// overwritten with zeros.
class RowBitWriter {
public:
    void Reset(unsigned char* start, size_t room) {
        m_start = start;
        m_pos = start;
        m_end = start + room;
        m_fastLast = room >= 8 ? reinterpret_cast<uintptr_t>(m_end) - 8 : 0;
        m_acc = 0;
        m_bits = 0;
        m_overflow = false;
        m_uncounted = 0;
    }

    void Put(uint32_t value, unsigned length) {
        if (length == 0) return;
        if (length > 32) length = 32;
        Put64(length == 32 ? value : (value & ((1u << length) - 1)), length);
    }

    // `value` holds exactly `length` bits, 1 to 57.
    void Put64(uint64_t value, unsigned length) {
        if (length > 56) {
            PutCode(value >> 32, length - 32);
            PutCode(value & 0xFFFFFFFFu, 32);
            return;
        }
        PutCode(value, length);
    }

    // `value` holds exactly `length` bits, 1 to 56.
    void PutCode(uint64_t value, unsigned length) {
        if (reinterpret_cast<uintptr_t>(m_pos) <= m_fastLast) {
            Cursor c{m_pos, m_acc, m_bits};
            PutFast(c, value, length);
            m_pos = c.pos;
            m_acc = c.acc;
            m_bits = c.bits;
            return;
        }
        PutNearEnd(value, length);
    }

    // The write position and the waiting bits, for a coder that bounds its
    // own codes: it takes them, puts codes through PutFast while FastRoom
    // allows, and gives them back before any other call. A copy in the
    // coder's registers spares a round trip through memory per code.
    struct Cursor {
        unsigned char* pos;
        uint64_t acc;   // waiting bits, from the top
        unsigned bits;  // how many (0..7)
    };
    Cursor Take() const { return {m_pos, m_acc, m_bits}; }
    void Give(const Cursor& c) {
        m_pos = c.pos;
        m_acc = c.acc;
        m_bits = c.bits;
    }
    // Whether codes of at most `bytes` bytes in all can go through PutFast from `c`.
    bool FastRoom(const Cursor& c, size_t bytes) const {
        const uintptr_t at = reinterpret_cast<uintptr_t>(c.pos);
        return at <= m_fastLast && m_fastLast - at >= bytes;
    }
    // How many bytes codes put through PutFast from `c` may move on before
    // the last one (0 when none may go).
    size_t FastBytes(const Cursor& c) const {
        const uintptr_t at = reinterpret_cast<uintptr_t>(c.pos);
        return at <= m_fastLast ? size_t(m_fastLast - at) : 0;
    }
    // `value` holds exactly `length` bits, 0 to 56; one 8-byte store, no branch.
    static void PutFast(Cursor& c, uint64_t value, unsigned length) {
        // (The mask, free on x86, keeps an empty code defined.)
        PutFastTop(c, value << ((64 - length) & 63), length);
    }

    // As PutFast for a code held from the top of `word` (bits below the
    // code zero), `length` 0 to 56: one shift fewer per put. At most 7 bits
    // wait in the accumulator, so the code fits beside them.
    static void PutFastTop(Cursor& c, uint64_t word, unsigned length) {
        c.acc |= word >> c.bits;
        c.bits += length;
        const uint64_t be = __builtin_bswap64(c.acc);
        std::memcpy(c.pos, &be, 8);
        const unsigned whole = c.bits & ~7u;
        c.pos += whole >> 3;
        c.acc <<= whole;
        c.bits -= whole;
    }

    // Stores the bits still held, padded; false when the row did not fit its room.
    bool Finish() {
        const uint64_t total = BitCount();
        const uint64_t padded = (total + 31) & ~uint64_t(31);
        if (!m_overflow) {
            const size_t need = size_t(padded / 8) - size_t(m_pos - m_start);
            if (need > size_t(m_end - m_pos)) {
                m_overflow = true;
            } else {
                for (size_t i = 0; i < need; ++i) m_pos[i] = i < 8 ? uint8_t(m_acc >> (56 - 8 * i)) : 0;
                m_pos += need;
                // Later codes start after the padding, which BitCount leaves out.
                m_uncounted -= int64_t(padded - total);
                m_bits = 0;
            }
        }
        m_uncounted += m_bits;  // bits of an overflowed row that were never stored
        m_acc = 0;
        m_bits = 0;
        return !m_overflow;
    }

    // Bits put since Reset (stored or not).
    uint64_t BitCount() const { return uint64_t(int64_t(m_pos - m_start) * 8 + m_bits + m_uncounted); }
    bool Overflowed() const { return m_overflow; }

private:
    // Fewer than 8 bytes of room are left: the bits stay in the accumulator;
    // more than it holds can never fit.
    void PutNearEnd(uint64_t value, unsigned length) {
        if (!m_overflow && m_bits + length > 64) m_overflow = true;
        if (m_overflow) {
            m_uncounted += length;
            return;
        }
        m_bits += length;
        m_acc |= value << (64 - m_bits);
    }

    unsigned char* m_start = nullptr;
    unsigned char* m_pos = nullptr;
    unsigned char* m_end = nullptr;
    uintptr_t m_fastLast = 0;  // the last position an 8-byte store may start at; 0 for none
    uint64_t m_acc = 0;     // waiting bits, from the top
    unsigned m_bits = 0;    // how many
    bool m_overflow = false;
    int64_t m_uncounted = 0;  // bits dropped after an overflow, less the padding of Finish
};

}  // namespace vog

#endif
