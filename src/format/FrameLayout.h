// Layout of a coded frame: one picture or two field pictures, each a picture
// header, macroblock rows, zero fill and a 4-byte trailer (or CRC-32).
#ifndef VOG_FORMAT_FRAMELAYOUT_H
#define VOG_FORMAT_FRAMELAYOUT_H

#include <cstdint>

#include "sdk/tables/ProfileTable.h"

namespace vog {

// Coding family, from the profile's family name.
enum Vog_Compression_Type : uint32_t {
    kCompressionStandard = 0,  // 4:2:2
    kCompressionVog444 = 1,    // RGB 4:4:4, 12-block macroblocks
    kCompressionVog100 = 2,    // thin raster
};

// Picture type byte of the header.
enum picture_header_type : uint32_t {
    kPictureOneFrame = 1,
    kPictureFirstField = 2,
    kPictureSecondField = 3,
};

constexpr uint32_t Picture_Trailer_Encode = 0x600DC0DE;
constexpr uint32_t kTrailerBytes = 4;

// Byte offsets and values of the picture header.
namespace hdr {
constexpr uint32_t kHeaderSize = 0x000;
constexpr uint32_t kHeaderFormat = 0x004;
constexpr uint32_t kPictureType = 0x005;
constexpr uint32_t kFlags = 0x006;
constexpr uint32_t kGeometry = 0x018;
constexpr uint32_t kGeometryBytes = 16;
constexpr uint32_t kCompressionID = 0x028;
constexpr uint32_t kCoding = 0x02C;
constexpr uint32_t kIdentification = 0x030;
constexpr uint32_t kIdentificationWords = 8;
constexpr uint32_t kTimeCode = 0x050;
constexpr uint32_t kTimeCodeBytes = 12;
constexpr uint32_t kUserDataLabel = 0x05F;
constexpr uint32_t kUserData = 0x060;
constexpr uint32_t kUserDataBytes = 260;
constexpr uint32_t kUserDataEnd = kUserData + kUserDataBytes;  // 0x164
constexpr uint32_t kScanIndexMarker = 0x164;
constexpr uint32_t kScanIndexLength = 0x168;
constexpr uint32_t kScanIndexRows = 0x16C;
constexpr uint32_t kScanIndex = 0x170;

constexpr uint8_t kFlagsFixed = 0x80;      // byte 0x006 bit 7, always set
constexpr uint8_t kFlagVog100Interlaced = 0x20;
constexpr uint8_t kFlagCrc = 0x10;         // trailer holds the picture's CRC-32
constexpr uint8_t kByte7 = 0xA0;
constexpr uint8_t kMetaDataFlag = 0x80;    // byte 0x05F bit 7
constexpr uint32_t kScanIndexPresent = 2;  // word at 0x164
constexpr uint16_t kLinesPerRow = 16;

constexpr uint8_t kFormatStandard = 1;
constexpr uint8_t kFormatFamily = 2;       // fixed raster of the "Vog444" or "Vog100" family
constexpr uint8_t kFormatResolutionIndependent = 3;
}  // namespace hdr

// Pictures per frame and bytes per picture of a (completed) profile entry.
inline uint32_t FramePictureCount(const struct_vc_id& entry) { return entry.onePicture == 1 ? 1u : 2u; }
inline uint32_t FramePictureBytes(const struct_vc_id& entry) {
    return entry.onePicture == 1 ? entry.codedFrameBytes : entry.codedFrameBytes / 2;
}

}  // namespace vog

#endif
