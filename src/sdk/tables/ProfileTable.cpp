// The compression profile table and its lookups.
#include "sdk/tables/ProfileTable.h"

#include <cstring>
#include <memory>

#include "sdk/tables/CodeTables.h"

namespace vog {
namespace {

// One profile in compact form. BuildEntry copies the scalar fields into a struct_vc_id and uses
// acSet, dcSetBits and weightGroup as keys for GetAcCodeSet, GetDcCodeSet and GetWeightMatrices.
// Rows with fixedRaster 0 hold geometry and sizes that CompleteResolutionIndependentEntry replaces
// for a caller's picture.
struct ProfileRow {
    uint32_t id;
    const char* label;
    const char* family;
    const char* rateMode;
    uint32_t nominalRate;
    uint16_t width, height;
    uint8_t bitDepth;
    const char* scan;
    const char* ratio;
    uint32_t codedFrameBytes;
    uint32_t bitBudget;
    uint32_t onePicture;
    uint8_t fixedRaster;
    char acSet;
    uint8_t dcSetBits;     // which DC code set: 8 or 10
    uint32_t weightGroup;  // key of GetWeightMatrices
};

// Shared label strings. Entries never point at them, because BuildEntry copies every text field
// into the entry's own arrays.
constexpr const char* kHD = "Tarn_HD";
constexpr const char* kFixed = "Fixed";
constexpr const char* kI = "Interlaced";
constexpr const char* kP = "Progressive";

// clang-format off
const ProfileRow kRows[kProfileCount] = {
    {1233,  "9:1x-dbg",  kHD,       kFixed,     145, 1920, 1080, 10, kI, "8.55:1",  606208,  4720762,  1, 1, 'G', 10, 1233},
    {1236,  "6:1x-dbg",  "Tarn_4K", kFixed,     880, 4096, 2160, 10, kP, "5.65:1",  606208,  4720762,  1, 1, 'A', 10, 1236},
    {1235,  "6:1x",      kHD,       kFixed,     220, 1920, 1080, 10, kP, "5.65:1",  917504,  7198678,  1, 1, 'A', 10, 1235},
    {1239,  "7:1-dbg",   kHD,       kFixed,     145, 1920, 1080,  8, kI, "6.84:1",  606208,  4720762,  1, 1, 'B',  8, 1239},
    {1240,  "4:1-dbg",   kHD,       kFixed,     220, 1920, 1080,  8, kI, "4.52:1",  917504,  7198678,  1, 1, 'C',  8, 1240},
    {1237,  "7:1",       kHD,       kFixed,     145, 1920, 1080,  8, kP, "6.84:1",  606208,  4720762,  1, 1, 'B',  8, 1237},
    {1238,  "4:1",       kHD,       kFixed,     220, 1920, 1080,  8, kP, "4.52:1",  917504,  7198678,  1, 1, 'C',  8, 1238},
    {1252,  "6:1",       kHD,       kFixed,     145, 1280,  720,  8, kP, "6.10:1",  303104,  2363210,  1, 1, 'D',  8, 1252},
    {1251,  "4:1",       kHD,       kFixed,     220, 1280,  720,  8, kP, "4.02:1",  458752,  3602168,  1, 1, 'E',  8, 1251},
    {1250,  "5:1x",      kHD,       kFixed,     220, 1280,  720, 10, kP, "5.02:1",  458752,  3602168,  1, 1, 'F', 10, 1250},
    {32768, "ZRV-DBG-1", kHD,       kFixed,       0,   64,   32,  8, kI, "1:1",       4096,    26387,  1, 1, 'B',  8, 1239},
    {32769, "ZRV-DBG-2", kHD,       kFixed,       3,  128,  128,  8, kI, "2:1",      16384,   119593,  1, 1, 'B',  8, 1239},
    {32770, "ZRV-DBG-3", kHD,       kFixed,      18,  480,  320,  8, kI, "4:1",      77824,   586173,  1, 1, 'B',  8, 1239},
    {32771, "ZRV-DBG-4", kHD,       kFixed,       0,   64,   32, 10, kI, "1:1",       4096,    26387,  1, 1, 'G', 10, 1233},
    {32772, "ZRV-DBG-5", kHD,       kFixed,       3,  128,  128, 10, kI, "2:1",      16384,   119593,  1, 1, 'G', 10, 1233},
    {32773, "ZRV-DBG-6", kHD,       kFixed,      18,  480,  320, 10, kI, "4:1",      77824,   586173,  1, 1, 'G', 10, 1233},
    {36864, "ZRV-DBG-3", kHD,       kFixed,      18,  720,  512,  8, kI, "4:1",     208896,  1587609,  1, 1, 'B',  8, 1239},
    {1241,  "6:1x",      kHD,       kFixed,     220, 1920, 1080, 10, kI, "5.65:1",  917504,  3596776,  0, 1, 'A', 10, 1236},
    {1242,  "7:1",       kHD,       kFixed,     145, 1920, 1080,  8, kI, "6.84:1",  606208,  2357818,  0, 1, 'B',  8, 1242},
    {1243,  "4:1",       kHD,       kFixed,     220, 1920, 1080,  8, kI, "4.52:1",  917504,  3596776,  0, 1, 'C',  8, 1240},
    {1244,  "7:1",       kHD,       kFixed,     145, 1440, 1080,  8, kI, "6.84:1",  606208,  2357818,  0, 1, 'B',  8, 1244},
    {1253,  "22:1",      kHD,       kFixed,      36, 1920, 1080,  8, kP, "22.01:1", 188416,  1395137,  1, 1, 'B',  8, 1237},
    {1254,  "19:1",      kHD,       kFixed,      50, 1920, 1080,  8, kI, "18.97:1", 218592,   815106,  0, 0, 'B',  8, 1242},
    {1256,  "3:1x",      "Vog444",  kFixed,     440, 1920, 1080, 10, kP, "5.65:1", 1835008, 14397356,  1, 1, 'A', 10, 1256},
    {1257,  "3:1x",      "Vog444",  kFixed,     440, 1920, 1080, 10, kI, "5.65:1", 1835008,  7193552,  0, 1, 'A', 10, 1236},
    {1258,  "6:1",       "Vog100",  kFixed,     100,  960,  720,  8, kP, "6.10:1",  212992,  1656314,  1, 1, 'D',  8, 1252},
    {1259,  "7:1",       "Vog100",  kFixed,     100, 1440, 1080,  8, kP, "6.84:1",  417792,  3253754,  1, 1, 'B',  8, 1237},
    {1260,  "7:1",       "Vog100",  kFixed,     100, 1440, 1080,  8, kI, "6.84:1",  417792,  3253754,  1, 1, 'B',  8, 1244},
    {1270,  "RI 4:4:4",  "Vog444",  "Variable",   0,    0,    0, 10, kP, "4:1",          0,        0,  1, 0, 'A', 10, 1270},
    {1271,  "6:1x",      kHD,       kFixed,       0,    0,    0, 10, kP, "5.65:1",       0,        0,  1, 0, 'A', 10, 1235},
    {1272,  "4:1",       kHD,       kFixed,       0,    0,    0,  8, kP, "4.52:1",       0,        0,  1, 0, 'C',  8, 1238},
    {1273,  "7:1",       kHD,       kFixed,       0,    0,    0,  8, kP, "6.84:1",       0,        0,  1, 0, 'B',  8, 1237},
    {1274,  "22:1",      kHD,       kFixed,       0,    0,    0,  8, kP, "22.01:1",      0,        0,  1, 0, 'B',  8, 1237},
};
// clang-format on

template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
    // strncpy writes no terminator when src has N - 1 or more characters, so the last byte is set
    // explicitly. Longer text is cut to N - 1 characters rather than running past the field.
    std::strncpy(dst, src, N - 1);
    dst[N - 1] = '\0';
}

void BuildEntry(const ProfileRow& row, struct_vc_id& e) {
    // Zeroing first makes every field not set below, padding included, read as 0. If a set lookup
    // fails, the weights and all code tables of the entry stay zero.
    std::memset(&e, 0, sizeof e);
    e.compressionID = row.id;
    CopyText(e.label, row.label);
    CopyText(e.family, row.family);
    CopyText(e.rateMode, row.rateMode);
    e.nominalRate = row.nominalRate;
    e.width = row.width;
    e.height = row.height;
    e.bitDepth = row.bitDepth;
    CopyText(e.scan, row.scan);
    CopyText(e.ratio, row.ratio);
    e.codedFrameBytes = row.codedFrameBytes;
    e.bitBudget = row.bitBudget;
    e.onePicture = row.onePicture;
    e.wordOne = 1;
    for (uint32_t& w : e.wordsThree) w = 3;
    e.fixedRaster = row.fixedRaster;

    const WeightMatrices* weights = GetWeightMatrices(row.weightGroup);
    const AcCodeSet* ac = GetAcCodeSet(row.acSet);
    const DcCodeSet* dc = GetDcCodeSet(row.dcSetBits);
    if (weights == nullptr || ac == nullptr || dc == nullptr) return;  // caught by the table tests

    std::memcpy(e.lumaWeights, weights->luma, sizeof e.lumaWeights);
    std::memcpy(e.chromaWeights, weights->chroma, sizeof e.chromaWeights);

    // Built on the stack and copied out, because AcDecodeTables groups the three tables while the
    // entry holds them as separate arrays of the same sizes (256, 256, 512).
    AcDecodeTables decode;
    BuildAcDecodeTables(*ac, decode);
    std::memcpy(e.acDecode1, decode.table1, sizeof e.acDecode1);
    std::memcpy(e.acDecode2, decode.table2, sizeof e.acDecode2);
    std::memcpy(e.acDecode3, decode.table3, sizeof e.acDecode3);
    BuildRunDecodeTable(*ac, e.runDecode);
    std::memcpy(e.levelCodes, ac->levelCodes, sizeof e.levelCodes);
    std::memcpy(e.levelCodesWithRun, ac->levelCodesWithRun, sizeof e.levelCodesWithRun);
    std::memcpy(e.runCodes, ac->runCodes, sizeof e.runCodes);
    e.acTable1Limit = ac->table1Limit;
    e.acTable2Limit = ac->table2Limit;

    std::memcpy(e.dcCodes, dc->codes, sizeof e.dcCodes);
    // The builder zeroes all 128 bytes first, so with 6 index bits only the first 64 entries can
    // be non-zero.
    BuildDcDecodeTable(*dc, e.dcDecode);
    e.dcIndexBits = dc->indexBits;
}

// Entry i is built from kRows[i], so the order of kRows is the fixed order that vc_id_table
// exposes.
const struct_vc_id* BuildTable() {
    // Leaked on purpose: the table lives as long as the process and is read
    // by threads that may outlive static destruction.
    auto* table = new struct_vc_id[kProfileCount];
    for (int i = 0; i < kProfileCount; ++i) BuildEntry(kRows[i], table[i]);
    return table;
}

}  // namespace

// Reference records of the five resolution-independent IDs. 8160 is 120 x 68 macroblocks, that is
// 1920x1080 coded as 1088 lines. Each frame size equals the codedFrameBytes of a fixed row:
// 1835008 of 1256, 917504 of 1235 and 1238, 606208 of 1237, and 188416 of 1253.
const VOG_RIInfo riinfos[5] = {
    {1270, 8160, 1835008}, {1271, 8160, 917504}, {1272, 8160, 917504},
    {1273, 8160, 606208},  {1274, 8160, 188416},
};

// 13 of the 33 rows are absent from this list, yet find_vcid_struct still returns them, so
// acceptance must be checked separately.
const uint32_t valid_comp_ids[kAcceptedProfileCount] = {
    1235, 1237, 1238, 1250, 1251, 1252, 1241, 1242, 1243, 1244,
    1253, 1256, 1258, 1259, 1260, 1270, 1271, 1272, 1273, 1274,
};

// A function-local static is initialised once even when threads make the first call together, so
// BuildTable runs a single time.
const struct_vc_id* vc_id_table() {
    static const struct_vc_id* const table = BuildTable();
    return table;
}

// Linear search over the 33 entries. The IDs in kRows are unique and all fit in 16 bits, so the
// first match is the only one.
const struct_vc_id* find_vcid_struct(unsigned short compressionID) {
    const struct_vc_id* table = vc_id_table();
    for (int i = 0; i < kProfileCount; ++i) {
        if (table[i].compressionID == compressionID) return &table[i];
    }
    return nullptr;
}

const VOG_RIInfo* find_riinfo_struct(unsigned short compressionID) {
    for (const VOG_RIInfo& info : riinfos) {
        if (info.compressionID == compressionID) return &info;
    }
    return nullptr;
}

// Takes the full 32-bit ID, unlike the lookups. 1235 + 65536 is rejected here, while
// find_vcid_struct, handed that ID truncated, finds entry 1235.
bool IsAcceptedCompressionID(uint32_t compressionID) {
    for (uint32_t id : valid_comp_ids) {
        if (id == compressionID) return true;
    }
    return false;
}

bool IsResolutionIndependentID(uint32_t compressionID) {
    return compressionID >= 1270 && compressionID <= 1274;
}

// Heights up to 1080 use a fixed 640 bytes. Taller pictures use 368 bytes plus 4 per 16-line row,
// rounded up. For height 2160 that is 135 rows and 368 + 540 = 908.
uint32_t PictureHeaderBytes(uint32_t height) {
    return height <= 1080 ? 640u : 368u + 4u * ((height + 15u) / 16u);
}

uint32_t RIFrameBytes(uint32_t compressionID, uint32_t width, uint32_t height) {
    // IDs above 0xFFFF are refused before the 16-bit lookup can truncate them onto a real record.
    // Sizes above 0xFFFF would not fit the entry's 16-bit width and height.
    const VOG_RIInfo* info = compressionID <= 0xFFFF ? find_riinfo_struct(uint16_t(compressionID)) : nullptr;
    if (info == nullptr || width > 0xFFFF || height > 0xFFFF) return 0;
    const uint64_t columns = (uint64_t(width) + 15) / 16;
    const uint64_t rows = (uint64_t(height) + 15) / 16;
    // 64-bit arithmetic keeps the product from overflowing. For 1271 at 1280x720 there are 80 x 45
    // = 3600 macroblocks, and 3600 x 917504 / 8160 = 404781, which rounds to 405504 (99 x 4096). A
    // 16x16 picture gives 112, which rounds to 0 and is then raised to 8192.
    uint64_t bytes = columns * rows * info->referenceFrameBytes / info->referenceMacroblocks;
    bytes = (bytes + 2048) / 4096 * 4096;
    if (bytes < 8192) bytes = 8192;
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

uint32_t RIBitBudget(uint32_t pictureBytes, uint32_t width, uint32_t height) {
    const uint64_t macroblocks = ((uint64_t(width) + 15) / 16) * ((uint64_t(height) + 15) / 16);
    // The budget is the picture bytes minus the header, in bits, less 13.4 bits per macroblock
    // (computed as integer 134/10) and 32 bits. Signed arithmetic lets a picture that is too small
    // go negative and return 0 rather than wrap. For 405504 bytes at 1280x720 with a 640-byte
    // header: 8 x 404864 - 48240 - 32 = 3190640.
    const int64_t budget = 8 * (int64_t(pictureBytes) - int64_t(PictureHeaderBytes(height))) -
                           int64_t(134 * macroblocks / 10) - 32;
    return budget > 0 ? uint32_t(budget) : 0;
}

// The frame size is computed before any field is written, so an entry whose ID has no reference
// record comes back unchanged with false. The 16-bit casts lose nothing, because RIFrameBytes
// refused sizes above 0xFFFF.
bool CompleteResolutionIndependentEntry(struct_vc_id& entry, uint32_t width, uint32_t height) {
    if (entry.fixedRaster) return true;
    const uint32_t frameBytes = RIFrameBytes(entry.compressionID, width, height);
    if (frameBytes == 0) return false;
    entry.width = uint16_t(width);
    entry.height = uint16_t(height);
    entry.codedFrameBytes = frameBytes;
    // Two-field frames split the frame bytes evenly, and the budget is per picture.
    const uint32_t pictureBytes = entry.onePicture ? frameBytes : frameBytes / 2;
    entry.bitBudget = RIBitBudget(pictureBytes, width, height);
    return true;
}

}  // namespace vog
