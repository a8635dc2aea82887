#include "decoder/FastAcTable.h"

#include <cstring>

#include "decoder/RowSyntax.h"

namespace vog {

namespace {

// What the three-table lookup makes of a 16-bit window: 0 for a refused
// entry, else the entry with bit 16 set when it ends the block.
uint32_t Lookup(const RowCodeTables& t, uint32_t p) {
    using namespace rowsyntax;
    uint16_t e;
    if ((p >> 8) <= t.limit1) {
        e = t.ac1[p >> 8];
        if (e != kAcFiller && (e & kAcEndOfBlock) != 0) {
            const unsigned length = e & 0x1Fu;
            if (length == 0 || length > kMaxAcCodeBits) return 0;
            return 0x10000u | e;
        }
    } else if ((p >> 4) <= t.limit2) {
        e = t.ac2[(p >> 4) & 0xFFu];
    } else {
        e = t.ac3[p & 0x1FFu];
    }
    const unsigned length = e & 0x1Fu;
    if (e == kAcFiller || length == 0 || length > kMaxAcCodeBits) return 0;
    return e;
}

}  // namespace

void FastAcTable::Sync(const RowCodeTables& t) {
    if (built_ && limit1_ == t.limit1 && limit2_ == t.limit2 && std::memcmp(ac1_, t.ac1, sizeof ac1_) == 0 &&
        std::memcmp(ac2_, t.ac2, sizeof ac2_) == 0 && std::memcmp(ac3_, t.ac3, sizeof ac3_) == 0)
        return;
    std::memcpy(ac1_, t.ac1, sizeof ac1_);
    std::memcpy(ac2_, t.ac2, sizeof ac2_);
    std::memcpy(ac3_, t.ac3, sizeof ac3_);
    limit1_ = t.limit1;
    limit2_ = t.limit2;
    Build(t);
    built_ = true;
}

void FastAcTable::Build(const RowCodeTables& t) {
    constexpr unsigned kRest = 16 - kIndexBits;
    for (uint32_t prefix = 0; prefix < (1u << kIndexBits); ++prefix) {
        uint32_t& out = entries_[prefix];
        out = 0;
        const uint32_t found = Lookup(t, prefix << kRest);
        if (found == 0) continue;
        bool same = true;
        for (uint32_t low = 1; low < (1u << kRest) && same; ++low) same = Lookup(t, (prefix << kRest) | low) == found;
        if (!same) continue;
        const uint32_t e = found & 0xFFFFu;
        const unsigned length = e & 0x1Fu;
        if (found & 0x10000u) {
            if (length <= kIndexBits) out = kEndOfBlock | length;
            continue;
        }
        if ((e & rowsyntax::kAcEscape) != 0 || length + 1 > kIndexBits) continue;
        const bool negative = ((prefix >> (kIndexBits - 1 - length)) & 1u) != 0;
        out = ((e >> 9) << kMagnitudeShift) | (negative ? kNegative : 0u) |
              ((e & rowsyntax::kAcRun) != 0 ? kRunFollows : 0u) | (length + 1);
    }
}

}  // namespace vog
