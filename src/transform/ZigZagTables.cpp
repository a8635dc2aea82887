/*
 * Builds the 8x8 coefficient orders at compile time. The zig-zag walk maps scan position to
 * natural index, and Invert turns that round. MakeBitReversal gives the working layout, and
 * MakeIZigZag chains the walk into it. Each constexpr table is then copied into an exported
 * aligned C array.
 */
#include "transform/ZigZagTables.h"

#include <array>

namespace vog {
namespace {

using Table = std::array<uint16_t, 64>;

// Walks the anti-diagonals, alternating direction, as the JPEG scan does.
constexpr Table MakeScanToNatural() {
    Table t{};
    int pos = 0;
    // Fifteen anti-diagonals u + v = d cover the block; past d = 7 the pairs outside it are
    // skipped, so pos ends at exactly 64.
    for (int d = 0; d < 15; ++d) {
        for (int i = 0; i <= d; ++i) {
            // For example, d = 1 gives natural 1 then 8, and d = 2 gives 16, 9, 2.
            const int u = (d % 2 == 0) ? d - i : i;  // even diagonals run upwards
            const int v = d - u;
            if (u < 8 && v < 8) t[pos++] = uint16_t(8 * u + v);
        }
    }
    return t;
}

constexpr Table Invert(const Table& t) {
    Table r{};
    // Relies on t being a permutation of 0..63, so every entry of r is written exactly once.
    for (int i = 0; i < 64; ++i) r[t[i]] = uint16_t(i);
    return r;
}

constexpr int Reverse3(int x) { return ((x & 1) << 2) | (x & 2) | ((x & 4) >> 2); }

constexpr Table MakeBitReversal() {
    Table t{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) t[8 * r + c] = uint16_t(8 * Reverse3(c) + Reverse3(r));
    return t;
}

constexpr Table kScanToNatural = MakeScanToNatural();
constexpr Table kNaturalToScan = Invert(kScanToNatural);
constexpr Table kBitReversal = MakeBitReversal();

constexpr Table MakeIZigZag() {
    Table t{};
    // For example, z = 2 is natural 8 (r = 1, c = 0), stored at 8 x R(0) + R(1) = 4.
    for (int z = 0; z < 64; ++z) t[z] = kBitReversal[kScanToNatural[z]];
    return t;
}
constexpr Table kIZigZag = MakeIZigZag();


}  // namespace

#define VOG_TABLE_INIT(t)                                                                                     \
    {t[0],  t[1],  t[2],  t[3],  t[4],  t[5],  t[6],  t[7],  t[8],  t[9],  t[10], t[11], t[12], t[13], t[14], \
     t[15], t[16], t[17], t[18], t[19], t[20], t[21], t[22], t[23], t[24], t[25], t[26], t[27], t[28], t[29], \
     t[30], t[31], t[32], t[33], t[34], t[35], t[36], t[37], t[38], t[39], t[40], t[41], t[42], t[43], t[44], \
     t[45], t[46], t[47], t[48], t[49], t[50], t[51], t[52], t[53], t[54], t[55], t[56], t[57], t[58], t[59], \
     t[60], t[61], t[62], t[63]}

alignas(16) const uint16_t ZigZagShort[64] = VOG_TABLE_INIT(kNaturalToScan);
alignas(16) const uint16_t ZigZagNatural[64] = VOG_TABLE_INIT(kScanToNatural);
alignas(16) const uint16_t BitReversal[64] = VOG_TABLE_INIT(kBitReversal);
alignas(16) const uint16_t IZigZag88[64] = VOG_TABLE_INIT(kIZigZag);
const uint16_t (&DCT_ZigZag1)[64] = ZigZagShort;
const uint16_t (&ZigZagOrder88)[64] = ZigZagShort;

#undef VOG_TABLE_INIT

}  // namespace vog
