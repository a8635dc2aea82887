// Band compression: the size queries, pre-compress and the compression of one
// frame, with alpha as a second coded frame or as raw bytes after it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "TarnHandlers.h"
#include "band/BandFormats.h"
#include "extensions/Extensions.h"
#include "pixels/LevelTables.h"
#include "pixels/PixelConversions.h"
#include "platform/Status.h"
#include "settings/CodecSettings.h"

using namespace host;
using namespace tarn;

namespace {

bool KnownAlphaMode(uint32_t mode) { return mode == kAlphaSecondFrame || mode == kAlphaRaw8; }

// Alpha follows the coded frame only in a known mode and from a source that
// carries it; "2vuy" and "v216" have none to give.
bool AppendsAlpha(uint32_t alphaMode, OSType sourceFormat) {
    return KnownAlphaMode(alphaMode) && (sourceFormat == kPixelFormatARGB32 || sourceFormat == kPixelFormatB64a);
}

// Bytes that follow a coded frame of `frameBytes` for a picture of `pixels`.
uint64_t AlphaRoom(uint32_t alphaMode, uint64_t frameBytes, uint64_t pixels) {
    if (alphaMode == kAlphaSecondFrame) return frameBytes;
    if (alphaMode == kAlphaRaw8) return pixels;
    return 0;
}

// Scratch buffers only grow, so equal frames allocate once.
bool GrowTo(AlignedBuffer& buffer, uint64_t bytes) {
    if (buffer.data && buffer.size >= bytes) return true;
    return buffer.Resize(size_t(bytes));
}

int16_t RectSpan(int16_t low, int16_t high) { return int16_t(high - low); }

// Row y of the host's map. Every layout steps by the host's row bytes
// exactly, odd ones included, and reads its samples a byte at a time or
// through memcpy, since neither the rows nor the base need be aligned.
const uint8_t* SourceRow(const PixMap& source, int32_t rowBytes, size_t y) {
    return static_cast<const uint8_t*>(source.baseAddr) + y * size_t(rowBytes);
}

// The source as the encoder's 16-bit A R G B (from RGB sources) or 16-bit
// Cb Y0 Cr Y1 (from 4:2:2 sources), packed rows.
void ConvertSource(const PixMap& source, int32_t rowBytes, uint32_t colorLevels, size_t w, size_t h,
                   uint16_t* argb, uint16_t* yuv) {
    const LevelTable16& toVideo = RGBtoCCIR64();
    switch (source.pixelFormat) {
        case kPixelFormatARGB32:
            for (size_t y = 0; y < h; ++y) {
                const uint8_t* s = SourceRow(source, rowBytes, y);
                uint16_t* d = argb + y * 4 * w;
                for (size_t x = 0; x < w; ++x, s += 4, d += 4) {
                    d[0] = uint16_t(s[0] << 8);
                    d[1] = toVideo[size_t(s[1]) << 8];
                    d[2] = toVideo[size_t(s[2]) << 8];
                    d[3] = toVideo[size_t(s[3]) << 8];
                }
            }
            break;
        case kPixelFormatB64a: {
            // Only full-range sources need their levels moved.
            const bool fullRange = colorLevels == 0;
            for (size_t y = 0; y < h; ++y) {
                const uint8_t* s = SourceRow(source, rowBytes, y);
                uint16_t* d = argb + y * 4 * w;
                for (size_t i = 0; i < 4 * w; ++i) {
                    const uint16_t v = ReadBE16(s + 2 * i);
                    d[i] = fullRange && (i & 3) != 0 ? toVideo[v] : v;
                }
            }
            break;
        }
        case kPixelFormat2vuy:
            for (size_t y = 0; y < h; ++y) {
                const uint8_t* s = SourceRow(source, rowBytes, y);
                uint16_t* d = yuv + y * 2 * w;
                for (size_t i = 0; i < 2 * w; ++i) d[i] = uint16_t(s[i] << 8);
            }
            break;
        case kPixelFormatV216:
            // Native 16-bit samples, copied whole wherever the row starts.
            for (size_t y = 0; y < h; ++y) std::memcpy(yuv + y * 2 * w, SourceRow(source, rowBytes, y), 4 * w);
            break;
        default:
            break;
    }
}

// Packed 16-bit Cb Y0 Cr Y1 pairs to A Y Cb Cr pixels, then to A R G B.
void ExpandToARGB(const uint16_t* yuv, uint16_t* argb, size_t w, size_t h) {
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* s = yuv + y * 2 * w;
        uint16_t* d = argb + y * 4 * w;
        for (size_t x = 0; x < w; ++x, d += 4) {
            const uint16_t* pair = s + 4 * (x / 2);
            d[0] = 65535;
            d[1] = pair[1 + 2 * (x & 1)];
            d[2] = pair[0];
            d[3] = pair[2];
        }
    }
    AYCbCrtoARGB<uint16_t>(int(w), int(h), argb, long(8 * w));
}

// The alpha plane, one value per pixel: the A byte of 32-bit sources, the
// 16-bit A of "b64a" ones.
void ExtractAlpha(const PixMap& source, int32_t rowBytes, size_t w, size_t h, uint8_t* alpha) {
    const bool wide = source.pixelFormat == kPixelFormatB64a;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* s = SourceRow(source, rowBytes, y);
        for (size_t x = 0; x < w; ++x) {
            if (wide) {
                std::memcpy(alpha + 2 * (y * w + x), s + 8 * x, 2);  // kept big-endian
            } else {
                alpha[y * w + x] = s[4 * x];
            }
        }
    }
}

// The inverted alpha as a grey A R G B picture, in which a decoder finds the
// alpha again as full scale minus R or luma.
void BuildAlphaPicture(const uint8_t* alpha, bool wide, size_t pixels, uint16_t* argb) {
    for (size_t i = 0; i < pixels; ++i) {
        const uint16_t v = wide ? uint16_t(65535 - ReadBE16(alpha + 2 * i)) : uint16_t((255 - alpha[i]) << 8);
        uint16_t* d = argb + 4 * i;
        d[0] = 0;
        d[1] = d[2] = d[3] = v;
    }
}

// The description's depth, name and the component's extensions for this
// frame, in place of any an earlier frame left. All or nothing: a
// description missing one of them misdescribes the frame, and one half
// rewritten misdescribes both, so when an extension cannot be added the
// description is left as it was and the failure answered.
ComponentResult DescribeFrame(ImageDescriptionHandle description, const TarnCodecSettings& settings, bool withAlpha) {
    // A decoder told of alpha that never follows would read past the frame.
    TarnCodecSettings written = settings;
    if (!withAlpha) written.alphaMode = 0;
    const ComponentResult replaced = ReplaceTarnExtensions(description, written);
    if (replaced != noErr) return replaced;
    description->depth = withAlpha ? 32 : 24;
    CopyCStringToPascal("VogHR", description->name, sizeof description->name);
    return noErr;
}

}  // namespace

ComponentResult TARN_GetMaxCompressionSize(TARN_GlobalsRecord* storage, PixMap* source, const Rect* sourceRect,
                                           int16_t depth, uint32_t, int32_t* size) {
    if (!size || !sourceRect) return paramErr;
    // Pre-compress raises small pictures; the frame is coded at the raised size.
    const uint32_t w = uint32_t(std::max<int32_t>(sourceRect->right, kMinimumWidth));
    const uint32_t h = uint32_t(std::max<int32_t>(sourceRect->bottom, kMinimumHeight));
    uint64_t frameBytes = 0;
    for (uint32_t id = kProfileRGB; id <= 1274; ++id) {
        frameBytes = std::max<uint64_t>(frameBytes, CodedFrameBytes(id, w, h));
    }
    if (frameBytes == 0) return codecErr;
    const uint64_t pixels = uint64_t(w) * h;
    const uint32_t alphaMode = storage->settings.alphaMode;
    uint64_t room = 0;
    if (KnownAlphaMode(alphaMode) && (!source || AppendsAlpha(alphaMode, source->pixelFormat))) {
        room = AlphaRoom(alphaMode, frameBytes, pixels);
    }
    if (depth == 32) room = std::max(room, pixels);
    const uint64_t total = frameBytes + room;
    if (total > uint64_t(INT32_MAX)) return codecErr;
    *size = int32_t(total);
    return noErr;
}

ComponentResult TARN_GetCompressedImageSize(TARN_GlobalsRecord*, ImageDescriptionHandle, void*, int32_t dataSize,
                                            void*, int32_t* size) {
    if (!size) return paramErr;
    *size = dataSize;
    return noErr;
}

ComponentResult TARN_PreCompress(TARN_GlobalsRecord* storage, CodecCompressParams* params) {
    if (!params || !params->imageDescription || !params->capabilities) return paramErr;
    ImageDescription& description = *params->imageDescription;
    description.width = std::max<int16_t>(description.width, kMinimumWidth);
    description.height = std::max<int16_t>(description.height, kMinimumHeight);

    CodecCapabilities& capabilities = *params->capabilities;
    const OSType format = params->srcPixMap.pixelFormat;
    if (storage->settings.alphaMode != 0) {
        capabilities.wantedPixelSize = 32;
        if (format != kPixelFormatARGB32 && format != kPixelFormatB64a) return codecErr;
        params->wantedSourcePixelType = format;
    } else {
        capabilities.wantedPixelSize = 24;
        if (BytesPerPixel(format) != 0) {
            params->wantedSourcePixelType = format;
        } else {
            params->wantedSourcePixelType =
                uint32_t(ProfileOf(storage->settings).compressionID) == kProfileRGB ? kPixelFormatARGB32
                                                                                   : kPixelFormat2vuy;
        }
    }
    capabilities.extendWidth = 0;
    capabilities.bandMin = RectSpan(params->srcPixMap.bounds.top, params->srcPixMap.bounds.bottom);
    capabilities.bandInc = 0;
    capabilities.pad = 0;
    capabilities.time = 200;
    capabilities.flags = 0x00C00000;

    params->requestedBufferWidth = description.width;
    params->requestedBufferHeight = description.height;
    storage->width = description.width;
    storage->height = description.height;
    return noErr;
}

ComponentResult TARN_BandCompress(TARN_GlobalsRecord* storage, CodecCompressParams* params) {
    if (!params || !params->imageDescription || !params->data) return paramErr;
    ImageDescription& description = *params->imageDescription;
    const PixMap& source = params->srcPixMap;
    const int32_t rowBytes = QTGetPixMapPtrRowBytes(&source);
    storage->frameWidth = description.width;
    storage->frameHeight = description.height;
    const uint32_t id = uint32_t(ProfileOf(storage->settings).compressionID);
    const bool rgbCoded = id == kProfileRGB;

    // Everything is sized from the description's picture: the scratch
    // buffers, the conversions, the encoder and the alpha that follows.
    const uint32_t bytesPerPixel = BytesPerPixel(source.pixelFormat);
    if (bytesPerPixel == 0) return codecErr;
    if (storage->frameWidth <= 0 || storage->frameHeight <= 0) return codecErr;
    const size_t w = size_t(storage->frameWidth);
    const size_t h = size_t(storage->frameHeight);
    const bool from422 = source.pixelFormat == kPixelFormat2vuy || source.pixelFormat == kPixelFormatV216;
    // The 4:2:2 roads pair pixels across a row.
    if ((from422 || !rgbCoded) && w % 2 != 0) return codecErr;
    if (!source.baseAddr || RectSpan(source.bounds.left, source.bounds.right) < storage->frameWidth ||
        RectSpan(source.bounds.top, source.bounds.bottom) < storage->frameHeight || rowBytes < 0 ||
        uint64_t(rowBytes) < uint64_t(w) * bytesPerPixel) {
        return codecErr;
    }

    const uint32_t alphaMode = storage->settings.alphaMode;
    const bool withAlpha = AppendsAlpha(alphaMode, source.pixelFormat);
    storage->alphaType = withAlpha ? alphaMode : 0;

    const uint64_t pixels = uint64_t(w) * h;
    const uint64_t inputBytes = pixels * (rgbCoded ? 8 : 4);
    if (inputBytes > UINT32_MAX) return codecErr;

    const VOG_CompressedParams_t compressed =
        CompressedRecord(id, uint32_t(w), uint32_t(h), rgbCoded ? VOG_COLOR_VOLUME_RGB : VOG_COLOR_VOLUME_YCBCR, 12);
    const VOG_UncompressedParams_t uncompressed =
        UncompressedRecord(id <= kProfile12Bit422 ? VOG_COMPONENT_16BIT_12_4 : VOG_COMPONENT_16BIT_10_6,
                           rgbCoded ? VOG_ORDER_ARGB : VOG_ORDER_CBY0CRY1, 0);
    const VOG_EncodeOperationParams_t operation = {sizeof(VOG_EncodeOperationParams_t),
                                                   uint32_t(storage->threadCount)};
    // An encoder made for another picture or buffer would code this frame
    // wrongly and still succeed.
    if (id != storage->currentCompressionID || !storage->encoder ||
        !SameRecord(compressed, storage->encoderCompressed) ||
        !SameRecord(uncompressed, storage->encoderUncompressed) || !SameRecord(operation, storage->encoderOperation)) {
        storage->currentCompressionID = id;
        VOG_DeleteEncoder(storage->encoder);
        storage->encoder = nullptr;
        if (VOG_CreateEncoder(&compressed, &uncompressed, &operation, &storage->encoder) != VOG_SUCCESS) {
            storage->encoder = nullptr;
            return codecErr;
        }
        storage->encoderCompressed = compressed;
        storage->encoderUncompressed = uncompressed;
        storage->encoderOperation = operation;
    }

    // The whole frame must fit where the host made room, before a byte is written.
    const uint32_t frameBytes = CodedFrameBytes(storage->currentCompressionID, uint32_t(w), uint32_t(h));
    if (frameBytes == 0) return codecErr;
    const uint64_t total = frameBytes + (withAlpha ? AlphaRoom(alphaMode, frameBytes, pixels) : 0);
    if (params->dataCapacity < 0 || uint64_t(params->dataCapacity) < total || total > uint64_t(INT32_MAX)) {
        return codecErr;
    }

    const bool argbScratch = rgbCoded || !from422 || alphaMode == kAlphaSecondFrame;
    if (argbScratch && !GrowTo(storage->convertBuffer, pixels * 8)) return memFullErr;
    if (from422 && !GrowTo(storage->yuvBuffer, pixels * 4)) return memFullErr;
    uint16_t* const argb = reinterpret_cast<uint16_t*>(storage->convertBuffer.data);
    uint16_t* const yuv = reinterpret_cast<uint16_t*>(storage->yuvBuffer.data);

    ConvertSource(source, rowBytes, storage->settings.colorLevels, w, h, argb, yuv);
    if (rgbCoded && from422) ExpandToARGB(yuv, argb, w, h);
    if (!rgbCoded && !from422 && !ARGBtoYCbCr<uint16_t>(int(w), int(h), argb, 0)) return memFullErr;
    const void* input = rgbCoded || !from422 ? static_cast<const void*>(argb) : yuv;

    uint8_t* const destination = static_cast<uint8_t*>(params->data);
    uint32_t written = 0;
    if (VOG_EncodeFrame(storage->encoder, input, destination, uint32_t(inputBytes), frameBytes, &written) !=
            VOG_SUCCESS ||
        written != frameBytes) {
        return codecErr;
    }

    if (withAlpha) {
        const bool wide = source.pixelFormat == kPixelFormatB64a;
        const uint64_t alphaBytes = pixels * (wide ? 2 : 1);
        if (storage->alphaBuffer.size != alphaBytes && !storage->alphaBuffer.Resize(size_t(alphaBytes))) {
            return memFullErr;
        }
        uint8_t* const alpha = storage->alphaBuffer.data;
        ExtractAlpha(source, rowBytes, w, h, alpha);
        if (alphaMode == kAlphaRaw8) {
            uint8_t* out = destination + written;
            for (size_t i = 0; i < pixels; ++i) out[i] = wide ? alpha[2 * i] : alpha[i];
            written += uint32_t(pixels);
        } else {
            std::memset(storage->convertBuffer.data, 0, storage->convertBuffer.size);
            BuildAlphaPicture(alpha, wide, pixels, argb);
            if (!rgbCoded && !ARGBtoYCbCr<uint16_t>(int(w), int(h), argb, 0)) return memFullErr;
            uint32_t alphaWritten = 0;
            if (VOG_EncodeFrame(storage->encoder, argb, destination + written, uint32_t(inputBytes), frameBytes,
                                &alphaWritten) != VOG_SUCCESS ||
                alphaWritten != frameBytes) {
                return codecErr;
            }
            written += alphaWritten;
        }
    }

    // Written with every frame: a second picture's description, or one a
    // host keeps for a sequence whose alpha mode or profile changed, must
    // describe the frame it goes with or the frame cannot be decompressed.
    const ComponentResult described = DescribeFrame(&description, storage->settings, withAlpha);
    if (described != noErr) return described;
    storage->extensionsAdded = 1;

    params->compressedDataSize = int32_t(written);
    params->bufferSize = int32_t(written);
    description.dataSize = int32_t(written);
    return noErr;
}
