// One-lookup decoding of the common AC symbols: indexed by the next
// kIndexBits bits, an entry gives everything one symbol does (level code,
// sign and, when the level has one, run code): the bits to consume, the step
// of the scan index, the signed level, or that the symbol ends the block.
// Only symbols that the three-table and run-table lookups decode the same way
// whatever bits follow the index get an entry; everything else (escapes, long
// or damaged codes, runs that do not fit) is marked special without an end of
// block and takes the table-by-table road, so both roads give the same results
// on any tables.
#ifndef VOG_DECODER_FASTACTABLE_H
#define VOG_DECODER_FASTACTABLE_H

#include <cstdint>

namespace vog {

struct RowCodeTables;

class FastAcTable {
public:
    // 13 bits (32 KB of entries) took about an eighth less time than 12 on the
    // RGB-coded photograph at full rate, as fewer symbols take the slow
    // road; 14 was slower again (the table leaves the first-level cache).
    static constexpr unsigned kIndexBits = 13;
    // Entry layout: length in bits 0..5 (six bits, as a 64-bit shift takes
    // its count, so the length needs no masking before the shift), the
    // special and end-of-block flags, the scan step (run + 1) in bits 8..15,
    // the level in bits 16..31 as its code (the magnitude, or its ones'
    // complement when negative; LevelCode), read by one arithmetic shift.
    static constexpr uint32_t kLengthMask = 0x3F;
    static_assert(kIndexBits <= kLengthMask, "a length fits its field");
    static constexpr uint32_t kSpecial = 0x40;     // end of block or slow road
    static constexpr uint32_t kEndOfBlock = 0x80;
    static constexpr unsigned kStepShift = 8;
    static constexpr uint32_t kStepMask = 0xFF;
    // The largest step an entry carries: a longer run leaves any block, and
    // takes the table-by-table road, which refuses it.
    static constexpr unsigned kMaxStep = 63;
    static constexpr unsigned kLevelShift = 16;
    // An end of block whose index also holds the DC code that follows it
    // (when a block of the same macroblock follows) carries that code too:
    // the bits of end, DC code and amplitude together in bits 8..15 (zero:
    // no DC code known), the end and DC code alone in bits 16..23 (where the
    // amplitude starts), the amplitude's size in bits 24..28. The next
    // block's start then needs no lookup of its own on the chain of the bit
    // position.
    static constexpr unsigned kDcTotalShift = 8;
    static constexpr unsigned kDcAmplitudeShift = 16;
    static constexpr unsigned kDcSizeShift = 24;
    static constexpr uint32_t kDcFieldMask = 0xFF;
    static constexpr uint32_t kDcSizeMask = 0x1F;
    // The largest DC amplitude size an end of block carries, and so the
    // most bits such an entry consumes (end and DC code inside the index).
    static constexpr unsigned kMaxDcSize = 13;
    static constexpr unsigned kMaxDcAfterEnd = kIndexBits + kMaxDcSize;

    // Rebuilds the entries unless they already serve exactly these tables.
    void Sync(const RowCodeTables& t);
    const uint32_t* Entries() const { return entries_; }

private:
    void Build(const RowCodeTables& t);
    // The DC fields of an end of block that takes `used` bits of `prefix`.
    uint32_t DcAfterEnd(uint32_t prefix, unsigned used) const;

    bool built_ = false;
    uint32_t limit1_ = 0, limit2_ = 0;
    unsigned dcBits_ = 0;
    // The tables the entries serve.
    uint16_t ac1_[256] = {}, ac2_[256] = {}, ac3_[512] = {}, run_[1024] = {};
    uint8_t dc_[128] = {};
    uint32_t entries_[1u << kIndexBits] = {};
    static_assert(kLengthMask == 63, "SkipLow6 takes the length field as it is");
};

}  // namespace vog

#endif
