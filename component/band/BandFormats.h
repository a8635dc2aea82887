// What the band handlers share: the host's pixel formats, the SDK records
// they build, and the component's per-band decompression record.
#ifndef VOG_COMPONENT_BAND_BANDFORMATS_H
#define VOG_COMPONENT_BAND_BANDFORMATS_H

#include <cstdint>
#include <cstring>

#include "VOG_SDK.h"
#include "platform/FourCC.h"

namespace tarn {

constexpr host::OSType kPixelFormatARGB32 = 0x00000020;  // 8-bit A R G B bytes
constexpr host::OSType kPixelFormat2vuy = host::FourCC("2vuy");  // 8-bit Cb Y0 Cr Y1
constexpr host::OSType kPixelFormatB64a = host::FourCC("b64a");  // 16-bit big-endian A R G B
constexpr host::OSType kPixelFormatV216 = host::FourCC("v216");  // 16-bit native Cb Y0 Cr Y1

constexpr uint32_t kProfileRGB = 1270;      // the one profile coded as RGB
constexpr uint32_t kProfile12Bit422 = 1271;
constexpr uint32_t kLastProfile = 1274;

// One of the component's five profiles (1270 to 1274).
constexpr bool IsComponentProfile(uint32_t id) { return id >= kProfileRGB && id <= kLastProfile; }
constexpr int32_t kMinimumWidth = 256;      // the smallest picture the profiles code
constexpr int32_t kMinimumHeight = 120;

// Bytes per pixel of a host layout, 0 for one the component does not take.
constexpr uint32_t BytesPerPixel(host::OSType format) {
    return format == kPixelFormatARGB32 || format == kPixelFormatV216 ? 4
           : format == kPixelFormatB64a                              ? 8
           : format == kPixelFormat2vuy                              ? 2
                                                                     : 0;
}

// Bytes per pixel draw band writes in a destination layout, 0 for one it
// does not write.
constexpr uint32_t DrawnPixelBytes(host::OSType format) {
    return format == kPixelFormatB64a ? 8 : format == kPixelFormat2vuy ? 2 : 0;
}

// Alpha that follows a band's coded frame, as its record keeps it.
enum : uint16_t { kBandAlphaNone = 0, kBandAlphaSecondFrame = 1, kBandAlphaRaw8 = 2 };

// The component's own per-band record; the host keeps its 24 bytes between
// begin band and draw band. Bands may be queued (the component declares it
// can decompress asynchronously), so everything draw band needs to know
// about a band's frame travels here, not in the instance.
struct TARN_DecompressRecord {
    uint32_t dataSize;  // compressed bytes of the frame
    int32_t width;      // of the band
    int32_t height;
    int32_t depth;
    uint16_t levels;  // "Qlvl" code: 2 expands video-range RGB to full range
    uint16_t alpha;   // kBandAlpha*, from the band's "Qmsk"
    host::OSType pixelFormat;  // kPixelFormatB64a or kPixelFormat2vuy
};
static_assert(sizeof(TARN_DecompressRecord) == 24, "the size the component declares");

inline VOG_CompressedParams_t CompressedRecord(uint32_t id, uint32_t width, uint32_t height, uint32_t colorVolume,
                                               uint32_t bitDepth) {
    return {sizeof(VOG_CompressedParams_t), id, width, height, colorVolume, bitDepth};
}

// One whole progressive frame at the frame width, default levels.
inline VOG_UncompressedParams_t UncompressedRecord(uint32_t type, uint32_t order, uint32_t rowBytes) {
    VOG_UncompressedParams_t record;
    record.size = 34;
    record.componentType = type;
    record.componentOrder = order;
    record.fieldOrder = VOG_FIELDS_PROGRESSIVE;
    record.widthSource = VOG_WIDTH_FRAME;
    record.interFieldGap = 0;
    record.rowBytes = rowBytes;
    record.blackLevel = 16;
    record.whiteLevel = 235;
    record.chromaExcursion = 112;
    return record;
}

// The records hold no padding, so equal bytes are equal fields.
template <typename T>
bool SameRecord(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The coded frame bytes of a profile at a picture size (0 when the SDK
// knows none).
inline uint32_t CodedFrameBytes(uint32_t id, uint32_t width, uint32_t height) {
    const VOG_CompressedParams_t record = CompressedRecord(id, width, height, 0, 0);
    return VOG_GetCompressedBufferSize(&record);
}

inline bool IsAligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

}  // namespace tarn

#endif
