// The per-instance record of the image codec component and its settings.
#ifndef VOG_COMPONENT_TARNGLOBALS_H
#define VOG_COMPONENT_TARNGLOBALS_H

#include <cstdint>

#include "pixels/AlignedBuffer.h"
#include "platform/Components.h"
#include "platform/FourCC.h"
#include "platform/Memory.h"
#include "VOG_SDK.h"

// The compressor settings in native byte order; the host stores them as five
// big-endian words (see settings/CodecSettings.h).
struct TarnCodecSettings {
    uint32_t magic;
    uint32_t version;
    uint32_t colorLevels;   // 1 video levels, 0 full range
    uint32_t profileIndex;  // entry of resArray, 1 to 5
    uint32_t alphaMode;     // 0, kAlphaSecondFrame or kAlphaRaw8
};

constexpr host::OSType kSettingsMagic = host::FourCC("TARN");
constexpr host::OSType kAlphaSecondFrame = host::FourCC("Tqvc");
constexpr host::OSType kAlphaRaw8 = host::FourCC("Qrw8");

struct TARN_GlobalsRecord {
    host::ComponentInstance self = nullptr;
    host::ComponentInstance baseCodec = nullptr;  // unserved selectors go here
    host::ComponentInstance target = nullptr;
    _VOG_Decoder* decoder = nullptr;  // made by the first decoded frame
    _VOG_Encoder* encoder = nullptr;  // made by the first compressed frame
    TarnCodecSettings settings = {};
    uint8_t extensionsAdded = 0;  // a frame was described (every frame writes its own description)
    AlignedBuffer convertBuffer;    // 16-bit ARGB when compressing, decode target when decompressing
    AlignedBuffer yuvBuffer;        // 16-bit 4:2:2 sources when compressing
    AlignedBuffer frameCopyBuffer;  // aligned copy of a coded frame when decompressing
    int32_t width = 0;              // set by the compress or decompress preflight
    int32_t height = 0;
    int32_t frameWidth = 0;  // the image description's, at the last compressed frame
    int32_t frameHeight = 0;
    uint32_t currentCompressionID = 0;  // of the latest encoder or decoder creation
    host::Handle wantedPixelTypes = nullptr;  // 16 bytes, zero-terminated pixel formats
    host::OSType alphaType = 0;               // alpha mode of the current frame
    int32_t threadCount = 1;                  // 1 to 16
    host::Handle reserveHandle = nullptr;     // 1024 bytes
    AlignedBuffer alphaBuffer;                // the extracted alpha plane when compressing
    // The records `encoder` and `decoder` were made from: a handle is made
    // again when any field of the records for the next frame differs.
    VOG_CompressedParams_t encoderCompressed = {};
    VOG_UncompressedParams_t encoderUncompressed = {};
    VOG_EncodeOperationParams_t encoderOperation = {};
    VOG_CompressedParams_t decoderCompressed = {};
    VOG_UncompressedParams_t decoderUncompressed = {};
    VOG_DecodeOperationParams_t decoderOperation = {};
};

#endif
