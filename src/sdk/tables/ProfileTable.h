// Compiled-in compression profiles: one entry per compression ID, with the
// picture geometry, frame size and budget, weight matrices and code tables.
#ifndef VOG_SDK_PROFILETABLE_H
#define VOG_SDK_PROFILETABLE_H

#include <cstddef>
#include <cstdint>

namespace vog {

constexpr int kProfileCount = 33;
constexpr int kAcceptedProfileCount = 20;

struct struct_vc_id {
    uint32_t compressionID;
    char label[50];
    char family[50];     // "Vog444" RGB 4:4:4, "Vog100" thin raster, "Tarn_HD"/"Tarn_4K" 4:2:2
    char rateMode[50];   // "Fixed" or "Variable"
    uint32_t nominalRate;  // Mb/s
    uint16_t width;        // coded raster; 0 for resolution-independent entries until configured
    uint16_t height;
    uint8_t bitDepth;      // 8 or 10
    char scan[50];         // "Interlaced" or "Progressive"
    char ratio[25];
    uint32_t codedFrameBytes;  // whole frame: all pictures, padding and trailers
    uint32_t bitBudget;        // bits for the macroblock data of one picture
    uint32_t onePicture;       // 1: one picture per frame; 0: two field pictures
    uint32_t wordOne;
    uint32_t wordsThree[17];
    uint32_t lumaWeights[64];    // natural order
    uint32_t chromaWeights[64];  // natural order
    uint16_t acDecode1[256];     // by the top 8 bits of the window
    uint16_t acDecode2[256];     // by window bits 20-27
    uint16_t acDecode3[512];     // by window bits 16-24
    uint16_t runDecode[1024];    // by the top 10 bits: low byte length, high byte run
    uint32_t levelCodes[129];    // [0] end of block, [1..64] levels, [65..128] escaped levels
    uint32_t levelCodesWithRun[128];
    uint16_t runCodes[63];
    uint16_t dcCodes[14];
    uint8_t dcDecode[128];
    uint16_t acTable1Limit;
    uint16_t acTable2Limit;
    uint16_t dcIndexBits;  // 6 or 7
    uint8_t fixedRaster;   // 0: geometry and sizes come from the caller's picture
};

struct VOG_RIInfo {
    uint32_t compressionID;
    uint32_t referenceMacroblocks;
    uint32_t referenceFrameBytes;
};

// The table in its fixed order; built once on first use.
const struct_vc_id* vc_id_table();
extern const VOG_RIInfo riinfos[5];
extern const uint32_t valid_comp_ids[kAcceptedProfileCount];

// Lookups take the ID truncated to 16 bits, as the callers pass it.
const struct_vc_id* find_vcid_struct(unsigned short compressionID);
const VOG_RIInfo* find_riinfo_struct(unsigned short compressionID);
bool IsAcceptedCompressionID(uint32_t compressionID);

bool IsResolutionIndependentID(uint32_t compressionID);  // 1270 .. 1274

// Picture header bytes for a picture of the given height.
uint32_t PictureHeaderBytes(uint32_t height);

// Coded frame bytes of a resolution-independent profile at width x height:
// the reference frame size scaled by macroblock count, rounded to a multiple
// of 4096 (halves up), at least 8192. 0 when the ID has no reference record.
uint32_t RIFrameBytes(uint32_t compressionID, uint32_t width, uint32_t height);

// Bit budget of one picture of a resolution-independent frame.
uint32_t RIBitBudget(uint32_t pictureBytes, uint32_t width, uint32_t height);

// Completes a copy of a resolution-independent entry for a picture size.
// Fixed-raster entries are left unchanged. Answers false when the entry has
// no reference record.
bool CompleteResolutionIndependentEntry(struct_vc_id& entry, uint32_t width, uint32_t height);

}  // namespace vog

#endif
