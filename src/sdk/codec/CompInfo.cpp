/*
 * Builds the engine profile records once from a compact row table, looks them up by compression
 * ID, and completes the resolution-independent IDs 1270 to 1274 with the caller's picture size.
 * MakeRecord expands one kRows row into the wide CompInfo_t, setting the fixed words and leaving
 * every other field zero. BuildRecords fills a static array the first time HDCompInfo runs, and
 * FindCompInfo and MakeCompInfo only read that array. The size predicates judge IDs 1270 to 1274
 * alone; every other ID passes them.
 */
#include "sdk/codec/CompInfo.h"

#include <cstring>

namespace vog {
namespace {

// One row per record, with fields in kRows column order. The rows of IDs 1270 to 1274 leave the
// picture sides zero for MakeCompInfo to write; their bit rate and frame bytes stay zero.
struct CompRow {
    uint32_t id;
    const char* profileName;
    const char* family;
    uint32_t fields;
    uint32_t frameWidth;
    uint32_t linesPerField;
    uint32_t bitRate;
    uint32_t ratio;
    uint32_t frameBytes;
    uint32_t scan;
    uint32_t firstActive, firstActive2;
    uint32_t raster;
    uint32_t codingFamily;
    uint32_t bitDepthCode;
    uint32_t colorSpace;
    uint32_t chroma;
    uint32_t codedWidth;
};

// Short aliases that keep the table columns narrow.
constexpr uint32_t kYUV = kCodingFamilyYCbCr422;
constexpr uint32_t kRGB = kCodingFamilyRGB444;

// clang-format off
const CompRow kRows[kCompInfoCount] = {
    {1235, "VogHD",     "VogHD",  1, 1920, 1080, 220000000,  6,  917504, 1, 42,   0,   64, kYUV, 2, 8, 1, 1920},
    {1237, "VogHD",     "VogHD",  1, 1920, 1080, 145000000,  7,  606208, 1, 42,   0,   64, kYUV, 1, 8, 1, 1920},
    {1238, "VogHD",     "VogHD",  1, 1920, 1080, 220000000,  4,  917504, 1, 42,   0,   64, kYUV, 1, 8, 1, 1920},
    {1250, "VogHD",     "VogHD",  1, 1280,  720, 220000000,  5,  458752, 1, 26,   0,  128, kYUV, 2, 8, 1, 1280},
    {1251, "VogHD",     "VogHD",  1, 1280,  720, 220000000,  4,  458752, 1, 26,   0,  128, kYUV, 1, 8, 1, 1280},
    {1252, "VogHD",     "VogHD",  1, 1280,  720, 145000000,  6,  303104, 1, 26,   0,  128, kYUV, 1, 8, 1, 1280},
    {1241, "VogHD",     "VogHD",  2, 1920,  540, 220000000,  6,  917504, 2, 21, 584,   32, kYUV, 2, 8, 1, 1920},
    {1242, "VogHD",     "VogHD",  2, 1920,  540, 145000000,  7,  606208, 2, 21, 584,   32, kYUV, 1, 8, 1, 1920},
    {1243, "VogHD",     "VogHD",  2, 1920,  540, 220000000,  4,  917504, 2, 21, 584,   32, kYUV, 1, 8, 1, 1920},
    {1244, "VogHD-TR",  "VogHD",  2, 1920,  540, 145000000,  7,  606208, 2, 21, 584,   32, kYUV, 1, 8, 1, 1440},
    {1253, "VogHD",     "VogHD",  1, 1920, 1080,  36000000, 22,  188416, 1, 42,   0,   64, kYUV, 1, 8, 1, 1920},
    {1254, "VogHD",     "VogHD",  2, 1920,  540,  50000000,  7,  218592, 2, 21, 584,   32, kYUV, 1, 8, 1, 1920},
    {1256, "VogHD 444", "Vog444", 1, 1920, 1080, 440000000,  3, 1835008, 1, 42,   0,   64, kRGB, 2, 2, 2, 1920},
    {1257, "VogHD 444", "Vog444", 2, 1920,  540, 440000000,  3, 1835008, 2, 21, 584,   32, kRGB, 2, 2, 2, 1920},
    {1258, "VogHD",     "Vog100", 1, 1280,  720, 100000000,  6,  212992, 1, 26,   0,  128, kYUV, 1, 8, 1,  960},
    {1259, "VogHD",     "Vog100", 1, 1920, 1080, 100000000,  7,  417792, 1, 42,   0,   64, kYUV, 1, 8, 1, 1440},
    {1260, "VogHD",     "Vog100", 2, 1920,  540, 100000000,  7,  417792, 2, 21, 584,   32, kYUV, 1, 8, 1, 1440},
    {1271, "VogHD",     "VogHD",  1,    0,    0,         0,  6,       0, 1, 42,   0, 2048, kYUV, 2, 8, 1,    0},
    {1270, "VogHD 444", "Vog444", 1,    0,    0,         0,  3,       0, 1, 42,   0, 2048, kRGB, 2, 2, 2,    0},
    {1272, "VogHD",     "VogHD",  1,    0,    0,         0,  4,       0, 1, 42,   0, 2048, kYUV, 1, 8, 1,    0},
    {1273, "VogHD",     "VogHD",  1,    0,    0,         0,  7,       0, 1, 42,   0, 2048, kYUV, 1, 8, 1,    0},
    {1274, "VogHD",     "VogHD",  1,    0,    0,         0, 22,       0, 1, 42,   0, 2048, kYUV, 1, 8, 1,    0},
};
// clang-format on

CompInfo_t MakeRecord(const CompRow& r) {
    CompInfo_t c;
    // Zeroing first clears every field not set below, including the string tails, so copying at
    // most size minus one characters always leaves a terminator.
    std::memset(&c, 0, sizeof c);
    c.compressionID = r.id;
    std::strncpy(c.profileName, r.profileName, sizeof c.profileName - 1);
    c.fieldsPerFrame = r.fields;
    c.frameWidth = r.frameWidth;
    c.linesPerField = r.linesPerField;
    c.wordOne0 = 1;
    std::strncpy(c.familyName, r.family, sizeof c.familyName - 1);
    c.bitRate = r.bitRate;
    c.ratio = r.ratio;
    c.codedFrameBytes = r.frameBytes;
    c.wordOne1 = 1;
    c.scan = r.scan;
    c.firstActiveLine = r.firstActive;
    c.firstActiveLine2 = r.firstActive2;
    c.rasterKind = r.raster;
    c.wordTwo0 = 2;
    c.codingFamily = r.codingFamily;
    c.wordsOne2[0] = c.wordsOne2[1] = 1;
    c.bitDepthCode = r.bitDepthCode;
    c.wordOne3 = 1;
    c.colorSpace = r.colorSpace;
    c.chromaFormat = r.chroma;
    // Active and coded heights repeat linesPerField, and activeWidth repeats frameWidth. Only
    // codedWidth can differ from the frame width, for example 1440 against 1920 for ID 1244.
    c.activeHeight = r.linesPerField;
    c.activeWidth = r.frameWidth;
    c.wordTwo1 = 2;
    c.wordMax = 0x7FFFFFFF;
    c.word32 = 32;
    c.codedWidth = r.codedWidth;
    c.codedHeight = r.linesPerField;
    return c;
}

const CompInfo_t* BuildRecords() {
    // Filled in place and returned by address, so the pointers handed out stay valid for the whole
    // run.
    static CompInfo_t records[kCompInfoCount];
    for (int i = 0; i < kCompInfoCount; ++i) records[i] = MakeRecord(kRows[i]);
    return records;
}

}  // namespace

const CompInfo_t* HDCompInfo() {
    // A function-local static is initialised once, so BuildRecords runs on the first call only,
    // even when threads call concurrently.
    static const CompInfo_t* const records = BuildRecords();
    return records;
}

// Linear scan in table order that returns the first match. Each ID appears once in kRows.
const CompInfo_t* FindCompInfo(uint32_t compressionID) {
    const CompInfo_t* records = HDCompInfo();
    for (int i = 0; i < kCompInfoCount; ++i) {
        if (records[i].compressionID == compressionID) return &records[i];
    }
    return nullptr;
}

bool MakeCompInfo(uint32_t compressionID, uint32_t width, uint32_t height, bool twelveBit, CompInfo_t& out) {
    const CompInfo_t* record = FindCompInfo(compressionID);
    if (record == nullptr) return false;
    out = *record;
    // Example: ID 1272 at 3840 x 2160 gets 3840 for frame, active and coded widths and 2160 for
    // every height, while fixed IDs such as 1250 keep 1280 x 720 whatever the caller passes.
    if (compressionID >= 1270 && compressionID <= 1274) {
        out.frameWidth = out.activeWidth = out.codedWidth = width;
        out.linesPerField = out.activeHeight = out.codedHeight = height;
        // The upper bound limits the 12-bit code to IDs 1270 and 1271; 1272 to 1274 keep their
        // table code.
        if (twelveBit && compressionID <= 1271) out.bitDepthCode = kBitDepthCode12;
    }
    return true;
}

bool PictureLargeEnough(uint32_t compressionID, uint32_t width, uint32_t height) {
    if (compressionID < 1270 || compressionID > 1274) return true;
    // Example: ID 1270 at 200 x 120 fails on width, while ID 1250 at 200 x 120 passes because its
    // raster is fixed.
    return width >= 256 && height >= 120;
}

bool PictureSidesFitRecords(uint32_t compressionID, uint32_t width, uint32_t height) {
    if (compressionID < 1270 || compressionID > 1274) return true;
    // Keeps each side within the 16-bit lines and width fields that the formatter configuration
    // holds.
    return width <= 0xFFFF && height <= 0xFFFF;
}

bool PictureSizeAcceptable(uint32_t compressionID, uint32_t width, uint32_t height) {
    return PictureLargeEnough(compressionID, width, height) && PictureSidesFitRecords(compressionID, width, height);
}

}  // namespace vog
