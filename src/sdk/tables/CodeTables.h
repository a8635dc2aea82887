// Variable-length code sets and weight matrices of the compression profiles,
// and the rule that derives the decode tables from the codes.
#ifndef VOG_SDK_CODETABLES_H
#define VOG_SDK_CODETABLES_H

#include <cstdint>

namespace vog {

// One AC code set: the codes of the coefficient levels with and without a
// following run, and the run codes. Entry formats:
//   levelCodes / levelCodesWithRun: bits 0-7 code length L (sign bit not
//     counted), bits 8-31 the code; length 0 = absent.
//   levelCodes[0] is end of block, [1..64] levels 1..64, [65..128] escaped
//     levels; levelCodesWithRun[i] is level index i + 1.
//   runCodes[r]: bits 0-3 length, bits 4-15 code; run 0 holds 0.
struct AcCodeSet {
    char name;              // 'A' .. 'G'
    uint16_t table1Limit;   // largest top-8-bit value served by decode table 1
    uint16_t table2Limit;   // largest top-12-bit value served by decode table 2
    uint32_t levelCodes[129];
    uint32_t levelCodesWithRun[128];
    uint16_t runCodes[63];
};

// DC codes by DC size 0..13: low byte length, high byte code; length 0 = absent.
struct DcCodeSet {
    uint8_t indexBits;  // width of the DC decode table index: 6 or 7
    uint16_t codes[14];
};

// Luma and chroma weights, natural (row-major) order.
struct WeightMatrices {
    uint32_t luma[64];
    uint32_t chroma[64];
};

// The designed sets (CodeTableData.cpp). Unknown names give null.
const AcCodeSet* GetAcCodeSet(char name);
const DcCodeSet* GetDcCodeSet(int bitDepth);  // 8 or 10

// Weight matrix sets are named by the first compression ID of their group:
// 1235 (1235, 1271), 1256 and 1270 (luma of 1235, chroma of their own),
// 1236 (1236, 1241, 1257), 1237 (1237, 1253, 1259, 1273, 1274),
// 1238 (1238, 1272), 1240 (1240, 1243), 1242 (1242, 1254), 1244 (1244, 1260),
// 1252 (1252, 1258), 1251, 1250, 1239 (1239, 32768-32770, 36864),
// 1233 (1233, 32771-32773). Any ID of a group finds the group's matrices;
// other IDs give null.
const WeightMatrices* GetWeightMatrices(uint32_t compressionID);

// Decode tables built from the codes. Indexes no code reaches hold 0xFFFF
// (AC) or 0 (run, DC). The builders accept any data: codes that cannot be
// placed (length 0, longer than the table serves, or a code wider than its
// length) are left out, and nothing is written outside the tables. Where
// malformed codes overlap, the later code in table order wins (AC: end of
// block, levels, levels with run; run and DC: by run and size).
struct AcDecodeTables {
    uint16_t table1[256];
    uint16_t table2[256];
    uint16_t table3[512];
};
void BuildAcDecodeTables(const AcCodeSet& set, AcDecodeTables& out);
void BuildRunDecodeTable(const AcCodeSet& set, uint16_t out[1024]);
void BuildDcDecodeTable(const DcCodeSet& set, uint8_t out[128]);

}  // namespace vog

#endif
