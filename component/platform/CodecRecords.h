// Plain records the host platform exchanges with an image codec: the codec
// information record, pixel maps and the codec capabilities record.
#ifndef VOG_COMPONENT_PLATFORM_CODECRECORDS_H
#define VOG_COMPONENT_PLATFORM_CODECRECORDS_H

#include <cstdint>

#include "platform/Memory.h"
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

struct ImageDescription;

// What a host hands a compressor for one frame.
struct CodecCompressParams {
    ImageDescription* imageDescription;  // the codec may change it (size, depth, extensions)
    void* data;                          // destination of the compressed bytes
    int32_t dataCapacity;                // bytes the host made room for at `data`
    int32_t bufferSize;                  // out: bytes written
    int32_t compressedDataSize;          // out: bytes written
    PixMap srcPixMap;
    CodecCapabilities* capabilities;
    OSType wantedSourcePixelType;  // out of pre-compress
    int16_t requestedBufferWidth;  // out of pre-compress
    int16_t requestedBufferHeight;
};

// What a host hands a decompressor for one frame.
struct CodecDecompressParams {
    ImageDescription* imageDescription;
    const void* data;    // the compressed bytes
    int32_t bufferSize;  // how many there are
    PixMap dstPixMap;
    Rect dstRect;  // the part of dstPixMap to draw, in its bounds' coordinates
    CodecCapabilities* capabilities;
    Handle wantedDestinationPixelTypes;  // out of preflight: zero-terminated formats, the codec's handle
    int16_t requestedBufferWidth;        // out of preflight
    int16_t requestedBufferHeight;
};

// Asked of a sub-codec once, before its first band.
struct ImageSubCodecDecompressCapabilities {
    int32_t recordSize;
    int32_t decompressRecordSize;  // out: bytes of the codec's own per-band record
    Boolean canAsync;              // out
    uint8_t pad[3];
    uint8_t flagAt12;  // out: the codec clears it
    uint8_t pad2[3];
};

// One band, as the host hands it to begin band and draw band.
struct ImageSubCodecDecompressRecord {
    void* baseAddr;         // set by begin band: the band's first pixel
    int32_t rowBytes;       // of the destination
    const void* codecData;  // the compressed bytes
    void* userDecompressRecord;  // decompressRecordSize bytes the host keeps for the codec
};

// The row bytes of a pixel map.
inline int32_t QTGetPixMapPtrRowBytes(const PixMap* pixMap) { return pixMap ? pixMap->rowBytes : 0; }

}  // namespace host

#endif
