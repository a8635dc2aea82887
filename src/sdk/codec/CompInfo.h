// Engine profile records: the raster as the client sees it and as it is coded.
#ifndef VOG_SDK_COMPINFO_H
#define VOG_SDK_COMPINFO_H

#include <cstdint>

namespace vog {

enum : uint32_t {
    kCodingFamilyYCbCr422 = 0x2000,
    kCodingFamilyRGB444 = 0x10000000,
    kBitDepthCode8 = 1,
    kBitDepthCode10 = 2,
    kBitDepthCode12 = 0x40000,
    kChromaFormat422 = 1,
    kChromaFormat444 = 2,
    kScanProgressive = 1,
    kScanInterlaced = 2,
};

struct CompInfo_t {
    uint32_t compressionID;
    char profileName[256];
    uint32_t fieldsPerFrame;
    uint32_t frameWidth;
    uint32_t linesPerField;
    uint32_t wordOne0;
    char familyName[256];
    uint32_t bitRate;
    uint32_t ratio;
    uint32_t codedFrameBytes;
    uint32_t wordsZero0[2];
    uint32_t wordOne1;
    uint32_t scan;
    uint32_t firstActiveLine;
    uint32_t firstActiveLine2;
    uint32_t rasterKind;
    uint32_t wordTwo0;
    uint32_t codingFamily;
    uint32_t wordsOne2[2];
    uint32_t bitDepthCode;
    uint32_t wordOne3;
    uint32_t colorSpace;
    uint32_t chromaFormat;
    uint32_t activeHeight;
    uint32_t activeWidth;
    uint32_t wordsZero1[3];
    uint32_t wordTwo1;
    uint32_t wordZero2;
    uint32_t wordMax;
    uint32_t word32;
    uint32_t codedWidth;
    uint32_t codedHeight;
    uint32_t wordsZero3[13];
};

// The engine records, in table order.
constexpr int kCompInfoCount = 22;
const CompInfo_t* HDCompInfo();

// First record with the ID, or null.
const CompInfo_t* FindCompInfo(uint32_t compressionID);

// Copy of the record of the ID, completed with the caller's picture size for
// the resolution-independent profiles (and the 12-bit code for 1270/1271 when
// twelveBit is set). False when no record has the ID.
bool MakeCompInfo(uint32_t compressionID, uint32_t width, uint32_t height, bool twelveBit, CompInfo_t& out);

// Whether the caller's picture suits the ID: the resolution-independent
// profiles take 256 x 120 at least and sides that fit the profile entry's
// 16-bit raster fields; the fixed rasters ignore the caller's picture.
bool PictureLargeEnough(uint32_t compressionID, uint32_t width, uint32_t height);
bool PictureSidesFitRecords(uint32_t compressionID, uint32_t width, uint32_t height);
bool PictureSizeAcceptable(uint32_t compressionID, uint32_t width, uint32_t height);

}  // namespace vog

#endif
