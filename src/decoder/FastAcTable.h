// One-lookup decoding of the common AC symbols: indexed by the next 12 bits,
// an entry gives the bits to consume (code and sign), whether the symbol ends
// the block, the sign and the magnitude. Only symbols that the three-table
// lookup decodes the same way whatever bits follow the 12 get an entry;
// everything else (escapes, long or damaged codes) reads 0 and takes
// the three-table road, so both roads give the same results on any table.
#ifndef VOG_DECODER_FASTACTABLE_H
#define VOG_DECODER_FASTACTABLE_H

#include <cstdint>

namespace vog {

struct RowCodeTables;

class FastAcTable {
public:
    static constexpr unsigned kIndexBits = 12;
    static constexpr uint32_t kLengthMask = 0x1F;
    static constexpr uint32_t kEndOfBlock = 0x100;
    static constexpr uint32_t kNegative = 0x200;
    static constexpr uint32_t kRunFollows = 0x400;
    static constexpr unsigned kMagnitudeShift = 16;

    // Rebuilds the entries unless they already serve exactly these tables.
    void Sync(const RowCodeTables& t);
    const uint32_t* Entries() const { return entries_; }

private:
    void Build(const RowCodeTables& t);

    bool built_ = false;
    uint32_t limit1_ = 0, limit2_ = 0;
    uint16_t ac1_[256] = {}, ac2_[256] = {}, ac3_[512] = {};  // the tables the entries serve
    uint32_t entries_[1u << kIndexBits] = {};
};

}  // namespace vog

#endif
