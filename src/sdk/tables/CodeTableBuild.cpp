// Decode tables derived from the code sets.
#include <algorithm>
#include <iterator>

#include "sdk/tables/CodeTables.h"

namespace vog {
namespace {

constexpr uint16_t kAcUnreached = 0xFFFF;
constexpr uint16_t kAcRunFollows = 0x20;
constexpr uint16_t kAcEscapeFollows = 0x40;
constexpr uint16_t kAcEndOfBlock = 0x8080;
constexpr unsigned kAcMaxLength = 16;  // table 3 serves 16-bit prefixes
constexpr unsigned kRunIndexBits = 10;
constexpr unsigned kDcTableSize = 128;

// A code of `length` bits as the range of `width`-bit values it prefixes.
// False when the code cannot be placed in such a table.
bool PrefixRange(uint32_t code, unsigned length, unsigned width, uint32_t& first, uint32_t& count)
{
    if (length == 0 || length > width || (code >> length) != 0) return false;
    first = code << (width - length);
    count = 1u << (width - length);
    return true;
}

// Writes `value` at (p & mask) for p in [first, first + count) clipped to
// [lo, hi]. A range longer than the table wraps onto itself with the same
// value, so at most mask + 1 writes are needed.
void FillWrapped(uint16_t* table, uint32_t mask, uint32_t first, uint32_t count, uint32_t lo, uint32_t hi,
                 uint16_t value)
{
    const uint32_t begin = std::max(first, lo);
    const uint32_t end = std::min(first + count - 1, hi);  // inclusive
    if (begin > end) return;
    const uint32_t writes = std::min(end - begin + 1, mask + 1);
    for (uint32_t k = 0; k < writes; ++k) table[(begin + k) & mask] = value;
}

void PlaceAcCode(const AcCodeSet& set, uint32_t packed, uint16_t value, AcDecodeTables& out)
{
    const unsigned length = packed & 0xFF;
    const uint32_t code = packed >> 8;
    if (length > kAcMaxLength) return;
    // Limits are widened to 32 bits so that any stored value is safe.
    const uint32_t limit1 = set.table1Limit;
    const uint32_t limit2 = set.table2Limit;
    uint32_t first = 0;
    uint32_t count = 0;
    if (PrefixRange(code, length, 8, first, count)) {
        FillWrapped(out.table1, 0xFF, first, count, 0, std::min<uint32_t>(limit1, 0xFF), value);
    }
    if (PrefixRange(code, length, 12, first, count)) {
        FillWrapped(out.table2, 0xFF, first, count, (limit1 + 1) * 16, limit2, value);
    }
    if (PrefixRange(code, length, 16, first, count)) {
        FillWrapped(out.table3, 0x1FF, first, count, (limit2 + 1) * 16, 0xFFFF, value);
    }
}

uint16_t LevelEntry(unsigned length, unsigned index, bool withRun)
{
    const bool escaped = index > 64;
    const unsigned magnitude = escaped ? index - 64 : index;
    return static_cast<uint16_t>((magnitude << 9) | (escaped ? kAcEscapeFollows : 0) |
                                 (withRun ? kAcRunFollows : 0) | (length & 0x1F));
}

}  // namespace

void BuildAcDecodeTables(const AcCodeSet& set, AcDecodeTables& out)
{
    std::fill(std::begin(out.table1), std::end(out.table1), kAcUnreached);
    std::fill(std::begin(out.table2), std::end(out.table2), kAcUnreached);
    std::fill(std::begin(out.table3), std::end(out.table3), kAcUnreached);

    const uint32_t eob = set.levelCodes[0];
    PlaceAcCode(set, eob, static_cast<uint16_t>(kAcEndOfBlock | (eob & 0x1F)), out);
    for (unsigned index = 1; index <= 128; ++index) {
        const uint32_t packed = set.levelCodes[index];
        PlaceAcCode(set, packed, LevelEntry(packed & 0xFF, index, false), out);
    }
    for (unsigned index = 1; index <= 128; ++index) {
        const uint32_t packed = set.levelCodesWithRun[index - 1];
        PlaceAcCode(set, packed, LevelEntry(packed & 0xFF, index, true), out);
    }
}

void BuildRunDecodeTable(const AcCodeSet& set, uint16_t out[1024])
{
    std::fill(out, out + (1u << kRunIndexBits), uint16_t{0});
    // Run 0 has no code: a coefficient with no zeros before it uses the plain form.
    for (unsigned run = 1; run < 63; ++run) {
        uint32_t first = 0;
        uint32_t count = 0;
        const uint16_t packed = set.runCodes[run];
        if (!PrefixRange(packed >> 4, packed & 0xF, kRunIndexBits, first, count)) continue;
        std::fill(out + first, out + first + count, static_cast<uint16_t>((run << 8) | (packed & 0xF)));
    }
}

void BuildDcDecodeTable(const DcCodeSet& set, uint8_t out[128])
{
    std::fill(out, out + kDcTableSize, uint8_t{0});
    const unsigned indexBits = set.indexBits;
    if (indexBits == 0 || (1u << std::min(indexBits, 8u)) > kDcTableSize) return;
    for (unsigned size = 0; size < 14; ++size) {
        uint32_t first = 0;
        uint32_t count = 0;
        const uint16_t packed = set.codes[size];
        if (!PrefixRange(packed >> 8, packed & 0xFF, indexBits, first, count)) continue;
        std::fill(out + first, out + first + count, static_cast<uint8_t>((size << 4) | (packed & 0xFF)));
    }
}

}  // namespace vog
