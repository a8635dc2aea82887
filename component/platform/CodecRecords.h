// Plain records the host platform exchanges with an image codec: the codec
// information record, pixel maps and the codec capabilities record.
#ifndef VOG_COMPONENT_PLATFORM_CODECRECORDS_H
#define VOG_COMPONENT_PLATFORM_CODECRECORDS_H

#include <cstdint>

#include "platform/PlatformTypes.h"

namespace host {

// 72 bytes, copied whole from the codec's "cdci" resource.
struct CodecInfo {
    Str31 typeName;
    int16_t version;
    int16_t revisionLevel;
    int32_t vendor;
    int32_t decompressFlags;
    int32_t compressFlags;
    int32_t formatFlags;
    uint8_t compressionAccuracy;
    uint8_t decompressionAccuracy;
    uint16_t compressionSpeed;
    uint16_t decompressionSpeed;
    uint8_t compressionLevel;
    uint8_t reserved;
    int16_t minimumHeight;
    int16_t minimumWidth;
    int16_t decompressPipelineLatency;
    int16_t compressPipelineLatency;
    int32_t privateData;
};
static_assert(sizeof(CodecInfo) == 72, "codec information record layout");

struct PixMap {
    void* baseAddr;
    int32_t rowBytes;
    Rect bounds;
    OSType pixelFormat;  // 32 for 32-bit ARGB, else a four-character code
    int16_t pixelSize;
};

struct CodecCapabilities {
    int32_t flags;
    int16_t wantedPixelSize;
    int16_t extendWidth;
    int16_t extendHeight;
    int16_t bandMin;
    int16_t bandInc;
    int16_t pad;
    uint32_t time;
};

// The compress and decompress parameter records and the sub-codec band
// records arrive with the band handlers.
struct CodecCompressParams;
struct CodecDecompressParams;
struct ImageSubCodecDecompressCapabilities;
struct ImageSubCodecDecompressRecord;

}  // namespace host

#endif
