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

// The run entry the symbol of `prefix` reads when its level code and sign
// take `used` bits; 0 unless every continuation past the index gives the
// same valid entry whose code ends inside the index.
uint16_t RunEntry(const RowCodeTables& t, uint32_t prefix, unsigned used) {
    using namespace rowsyntax;
    constexpr unsigned kBits = FastAcTable::kIndexBits;
    if (used >= kBits) return 0;
    const unsigned rest = kBits - used;  // prefix bits after level code and sign
    const unsigned known = rest < kRunIndexBits ? rest : kRunIndexBits;  // of the run index
    const unsigned unknown = kRunIndexBits - known;
    const uint32_t head = ((prefix & ((1u << rest) - 1u)) >> (rest - known)) << unknown;
    const uint16_t r = t.run[head];
    const unsigned length = r & 0xFFu;
    const int run = int8_t(uint8_t(r >> 8));
    if (length == 0 || length > known || run <= 0) return 0;
    for (uint32_t low = 1; low < (1u << unknown); ++low)
        if (t.run[head | low] != r) return 0;
    return r;
}

}  // namespace

void FastAcTable::Sync(const RowCodeTables& t) {
    // No DC table: the ends of block carry no DC code.
    uint8_t dc[sizeof dc_] = {};
    if (t.dc != nullptr) std::memcpy(dc, t.dc, sizeof dc);
    const unsigned dcBits = t.dc != nullptr ? t.dcBits : 0u;
    if (built_ && limit1_ == t.limit1 && limit2_ == t.limit2 && dcBits_ == dcBits &&
        std::memcmp(ac1_, t.ac1, sizeof ac1_) == 0 && std::memcmp(ac2_, t.ac2, sizeof ac2_) == 0 &&
        std::memcmp(ac3_, t.ac3, sizeof ac3_) == 0 && std::memcmp(run_, t.run, sizeof run_) == 0 &&
        std::memcmp(dc_, dc, sizeof dc_) == 0)
        return;
    std::memcpy(ac1_, t.ac1, sizeof ac1_);
    std::memcpy(ac2_, t.ac2, sizeof ac2_);
    std::memcpy(ac3_, t.ac3, sizeof ac3_);
    std::memcpy(run_, t.run, sizeof run_);
    std::memcpy(dc_, dc, sizeof dc_);
    limit1_ = t.limit1;
    limit2_ = t.limit2;
    dcBits_ = dcBits;
    Build(t);
    built_ = true;
}

uint32_t FastAcTable::DcAfterEnd(uint32_t prefix, unsigned used) const {
    // Only a DC code whose whole index lies inside this one, with an entry
    // the DC decoding accepts (the others take the DC lookup and its
    // refusal).
    if (dcBits_ == 0 || dcBits_ > 7 || used + dcBits_ > kIndexBits) return 0;
    const uint8_t entry = dc_[(prefix >> (kIndexBits - used - dcBits_)) & ((1u << dcBits_) - 1u)];
    const unsigned codeLength = entry & 0x0Fu, size = entry >> 4;
    if (codeLength == 0 || codeLength > dcBits_ || size > kMaxDcSize) return 0;
    const unsigned amplitudeAt = used + codeLength;
    return ((amplitudeAt + size) << kDcTotalShift) | (amplitudeAt << kDcAmplitudeShift) | (size << kDcSizeShift);
}

void FastAcTable::Build(const RowCodeTables& t) {
    static_assert(kIndexBits <= 16 && kIndexBits > 0, "the level lookup reads 16 bits");
    constexpr unsigned kRest = 16 - kIndexBits;
    for (uint32_t prefix = 0; prefix < (1u << kIndexBits); ++prefix) {
        uint32_t& out = entries_[prefix];
        out = kSpecial;
        const uint32_t found = Lookup(t, prefix << kRest);
        if (found == 0) continue;
        bool same = true;
        for (uint32_t low = 1; low < (1u << kRest) && same; ++low) same = Lookup(t, (prefix << kRest) | low) == found;
        if (!same) continue;
        const uint32_t e = found & 0xFFFFu;
        const unsigned length = e & 0x1Fu;
        if (found & 0x10000u) {
            if (length <= kIndexBits) out = kSpecial | kEndOfBlock | length | DcAfterEnd(prefix, length);
            continue;
        }
        const unsigned used = length + 1;  // code and sign
        if ((e & rowsyntax::kAcEscape) != 0 || used > kIndexBits) continue;
        unsigned total = used, step = 1;
        if ((e & rowsyntax::kAcRun) != 0) {
            const uint16_t r = RunEntry(t, prefix, used);
            if (r == 0) continue;
            total += r & 0xFFu;
            step += unsigned(int8_t(uint8_t(r >> 8)));
            if (step > kMaxStep) continue;
        }
        const bool negative = ((prefix >> (kIndexBits - used)) & 1u) != 0;
        const uint32_t level = uint32_t(rowsyntax::LevelCode(e >> 9, negative ? ~0u : 0u));
        out = (level << kLevelShift) | (step << kStepShift) | total;
    }
}

}  // namespace vog
