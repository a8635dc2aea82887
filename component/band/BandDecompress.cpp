// Band decompression: the sub-codec's capabilities, preflight, begin band and
// draw band, which decodes a frame into "2vuy" or "b64a" pixels, repacks
// what the SDK cannot write directly and restores alpha.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "TarnHandlers.h"
#include "band/BandFormats.h"
#include "extensions/Extensions.h"
#include "pixels/LevelTables.h"
#include "pixels/PixelConversions.h"
#include "platform/Status.h"

using namespace host;
using namespace tarn;

namespace {

// The compression ID a description's "Qprf" names; false without one.
bool ProfileOfDescription(ImageDescriptionHandle description, uint32_t* id) {
    Handle profile = LoadMyExtension(description, kProfileExtension, kExtensionVersion0001, kProfileExtensionSize);
    if (!profile) return false;
    if (id) *id = ReadBE32(*profile + 4);
    DisposeHandle(profile);
    return true;
}

// A word of an extension, or `fallback` without one large enough.
uint32_t ExtensionWord(ImageDescriptionHandle description, OSType type, long minimumSize, size_t offset,
                       uint32_t fallback) {
    Handle extension = LoadMyExtension(description, type, kExtensionVersion0001, minimumSize);
    if (!extension) return fallback;
    const uint32_t word = ReadBE32(*extension + offset);
    DisposeHandle(extension);
    return word;
}

struct DecodeTarget {
    uint32_t type;
    uint32_t order;
    bool direct;  // the SDK writes the band's own layout
};

// What the SDK writes for a destination format and profile.
DecodeTarget TargetFor(OSType format, uint32_t id) {
    if (format == kPixelFormatB64a) {
        if (id == kProfileRGB) return {VOG_COMPONENT_16BIT_12_4, VOG_ORDER_ARGB, true};
        return {id == kProfile12Bit422 ? uint32_t(VOG_COMPONENT_16BIT_12_4) : uint32_t(VOG_COMPONENT_16BIT_10_6),
                VOG_ORDER_CBY0CRY1, false};
    }
    if (id == kProfileRGB) return {VOG_COMPONENT_8BIT, VOG_ORDER_ARGB, false};
    return {VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1, true};
}

// A coded frame the SDK can read from a 16-byte boundary.
const uint8_t* AlignedFrame(const uint8_t* frame, uint32_t bytes, AlignedBuffer& copy) {
    if (IsAligned16(frame)) return frame;
    if (copy.size != bytes && !copy.Resize(bytes)) return nullptr;
    std::memcpy(copy.data, frame, bytes);
    return copy.data;
}

uint16_t* Row16(uint8_t* base, size_t y, size_t step) { return reinterpret_cast<uint16_t*>(base + y * step); }

// Decoded 16-bit Cb Y0 Cr Y1 rows to A R G B "b64a" pixels, in native order.
// Begin band admits only even "b64a" row bytes, so every pass over the band
// walks it at the same step.
void RepackToARGB(const uint8_t* decoded, size_t decodedStep, uint8_t* band, int32_t bandRowBytes, size_t w,
                  size_t h) {
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(decoded + y * decodedStep);
        uint16_t* d = Row16(band, y, size_t(bandRowBytes));
        for (size_t x = 0; x < w; ++x, d += 4) {
            const uint16_t* pair = s + 4 * (x / 2);
            d[0] = 65535;
            d[1] = pair[1 + 2 * (x & 1)];
            d[2] = pair[0];
            d[3] = pair[2];
        }
    }
    AYCbCrtoARGB<uint16_t>(int(w), int(h), reinterpret_cast<uint16_t*>(band), long(bandRowBytes));
}

// Native samples to big-endian ones, expanding video-range RGB when asked.
void StoreBigEndian(uint8_t* band, int32_t bandRowBytes, size_t w, size_t h, bool expand) {
    const LevelTable16& toFull = CCIRtoRGB64();
    for (size_t y = 0; y < h; ++y) {
        uint16_t* p = Row16(band, y, size_t(bandRowBytes));
        for (size_t i = 0; i < 4 * w; ++i) {
            const uint16_t v = expand && (i & 3) != 0 ? toFull[p[i]] : p[i];
            WriteBE16(p + i, v);
        }
    }
}

}  // namespace

ComponentResult TARN_Initialize(TARN_GlobalsRecord*, ImageSubCodecDecompressCapabilities* cap) {
    if (!cap) return paramErr;
    cap->decompressRecordSize = sizeof(TARN_DecompressRecord);
    cap->canAsync = 1;
    cap->flagAt12 = 0;
    return noErr;
}

ComponentResult TARN_Preflight(TARN_GlobalsRecord* storage, CodecDecompressParams* params) {
    if (!params || !params->imageDescription || !params->capabilities) return paramErr;
    params->wantedDestinationPixelTypes = storage->wantedPixelTypes;
    uint32_t id = 0;
    if (!ProfileOfDescription(params->imageDescription, &id)) return codecBadDataErr;

    OSType* wanted = reinterpret_cast<OSType*>(*storage->wantedPixelTypes);
    size_t n = 0;
    wanted[n++] = kPixelFormatB64a;
    if (id != kProfileRGB) wanted[n++] = kPixelFormat2vuy;
    wanted[n] = 0;

    const ImageDescription& description = *params->imageDescription;
    CodecCapabilities& capabilities = *params->capabilities;
    capabilities.wantedPixelSize = 0;
    capabilities.extendWidth = 0;
    capabilities.extendHeight = 0;
    capabilities.bandMin = description.height;  // the whole frame is one band
    capabilities.bandInc = description.width;
    params->requestedBufferWidth = description.width;
    params->requestedBufferHeight = description.height;
    storage->width = description.width;
    storage->height = description.height;
    return noErr;
}

ComponentResult TARN_BeginBand(TARN_GlobalsRecord* storage, CodecDecompressParams* params,
                               ImageSubCodecDecompressRecord* band, uint32_t) {
    if (!params || !params->imageDescription || !band || !band->userDecompressRecord) return paramErr;
    ImageDescriptionHandle description = params->imageDescription;
    if (!ProfileOfDescription(description, nullptr)) return codecBadDataErr;

    const PixMap& destination = params->dstPixMap;
    const Rect& bounds = destination.bounds;
    const Rect& rect = params->dstRect;
    // Only the layouts draw band writes, and a pixel size that agrees with
    // the layout: the band's first pixel is placed by it.
    const OSType format = destination.pixelFormat;
    const uint32_t pixelBytes = DrawnPixelBytes(format);
    if (pixelBytes == 0 || destination.pixelSize != int16_t(8 * pixelBytes) || !destination.baseAddr) return paramErr;
    // A band starting outside the pixel map would be drawn outside it.
    if (rect.top < bounds.top || rect.left < bounds.left || rect.top > bounds.bottom || rect.left > bounds.right) {
        return paramErr;
    }
    // The band's rows are the map's, and each must hold the map's row: the
    // band's offset plus its width, which reaches to the map's right edge.
    const int32_t rowBytes = band->rowBytes;
    if (rowBytes != destination.rowBytes || rowBytes < 0 ||
        uint64_t(bounds.right - bounds.left) * pixelBytes > uint64_t(rowBytes)) {
        return paramErr;
    }
    // "b64a" is written as 16-bit words: rows and pixels on even addresses.
    if (format == kPixelFormatB64a &&
        (rowBytes % 2 != 0 || (reinterpret_cast<uintptr_t>(destination.baseAddr) & 1) != 0)) {
        return paramErr;
    }
    TARN_DecompressRecord* record = static_cast<TARN_DecompressRecord*>(band->userDecompressRecord);
    record->dataSize = params->bufferSize > 0 ? uint32_t(params->bufferSize) : 0;
    // The band reaches from its first pixel to the map's far edges.
    record->width = bounds.right - rect.left;
    record->height = bounds.bottom - rect.top;
    record->pixelFormat = format;
    record->depth = format == kPixelFormatB64a ? description->depth : 24;
    band->baseAddr = static_cast<uint8_t*>(destination.baseAddr) + ptrdiff_t(rect.top - bounds.top) * rowBytes +
                     ptrdiff_t(pixelBytes) * (rect.left - bounds.left);
    record->levels = uint16_t(ExtensionWord(description, kLevelsExtension, kLevelsExtensionSize, 8, 1));
    storage->alphaType = ExtensionWord(description, kAlphaExtension, 16, 12, 0);
    record->alpha = storage->alphaType == kAlphaSecondFrame ? kBandAlphaSecondFrame
                    : storage->alphaType == kAlphaRaw8      ? kBandAlphaRaw8
                                                            : kBandAlphaNone;
    return noErr;
}

ComponentResult TARN_DrawBand(TARN_GlobalsRecord* storage, ImageSubCodecDecompressRecord* band) {
    if (!band || !band->userDecompressRecord) return paramErr;
    const TARN_DecompressRecord& record = *static_cast<const TARN_DecompressRecord*>(band->userDecompressRecord);
    // The host keeps the record; one begin band did not write is refused.
    if (DrawnPixelBytes(record.pixelFormat) == 0 || record.alpha > kBandAlphaRaw8) return paramErr;
    if (record.dataSize == 0 || !band->codecData || !band->baseAddr) return codecErr;
    const uint8_t* const data = static_cast<const uint8_t*>(band->codecData);

    VOG_CompressedParams_t info = CompressedRecord(0, 0, 0, 0, 0);
    if (VOG_GetInfoFromCompressedFrame(data, record.dataSize, &info, nullptr, nullptr) != VOG_SUCCESS) {
        return codecBadDataErr;
    }
    const uint32_t id = info.compressionID;
    const uint32_t frameBytes = VOG_GetCompressedBufferSize(&info);
    if (frameBytes == 0 || info.width == 0 || info.height == 0) return codecBadDataErr;
    const size_t w = info.width;
    const size_t h = info.height;

    // The data must hold the whole frame with the alpha its band's
    // description said follows it.
    const uint16_t alphaType = record.alpha;
    const uint64_t alphaBytes = alphaType == kBandAlphaSecondFrame ? frameBytes
                                : alphaType == kBandAlphaRaw8      ? uint64_t(w) * h
                                                                   : 0;
    if (uint64_t(record.dataSize) < frameBytes + alphaBytes) return codecErr;

    // The frame must fit the band; rows are walked over the frame's picture.
    const bool wide = record.pixelFormat == kPixelFormatB64a;
    const size_t pixelBytes = wide ? 8 : 2;
    const int32_t bandRowBytes = band->rowBytes;
    if (record.width < 0 || record.height < 0 || w > size_t(record.width) || h > size_t(record.height) ||
        bandRowBytes < 0 || uint64_t(bandRowBytes) < uint64_t(w) * pixelBytes) {
        return codecErr;
    }
    const DecodeTarget target = TargetFor(record.pixelFormat, id);
    // Where the SDK cannot write the band's layout the component pairs pixels itself.
    if (!target.direct && w % 2 != 0) return codecErr;

    const uint8_t* frame = AlignedFrame(data, frameBytes, storage->frameCopyBuffer);
    if (!frame) return memFullErr;

    const uint64_t rowStep = uint64_t(bandRowBytes) * (id == kProfileRGB && !wide ? 2 : 1);
    const uint64_t decodeBytes = rowStep * h;
    if (rowStep > UINT32_MAX || decodeBytes > UINT32_MAX) return codecErr;
    uint8_t* const bandBase = static_cast<uint8_t*>(band->baseAddr);
    const bool inPlace = target.direct && IsAligned16(bandBase);
    if (!inPlace && storage->convertBuffer.size != decodeBytes && !storage->convertBuffer.Resize(size_t(decodeBytes))) {
        return memFullErr;
    }
    uint8_t* const decoded = inPlace ? bandBase : storage->convertBuffer.data;

    const VOG_UncompressedParams_t uncompressed = UncompressedRecord(target.type, target.order, uint32_t(rowStep));
    const VOG_DecodeOperationParams_t operation = {sizeof(VOG_DecodeOperationParams_t),
                                                   uint32_t(storage->threadCount), VOG_RESOLUTION_FULL};
    // A decoder made for another picture or buffer layout would write this
    // frame wrongly and still succeed.
    if (id != storage->currentCompressionID || !storage->decoder || !SameRecord(info, storage->decoderCompressed) ||
        !SameRecord(uncompressed, storage->decoderUncompressed) || !SameRecord(operation, storage->decoderOperation)) {
        storage->currentCompressionID = id;
        VOG_DeleteDecoder(storage->decoder);
        storage->decoder = nullptr;
        if (VOG_CreateDecoder(&info, &uncompressed, &operation, &storage->decoder) != VOG_SUCCESS) {
            storage->decoder = nullptr;
            return codecErr;
        }
        storage->decoderCompressed = info;
        storage->decoderUncompressed = uncompressed;
        storage->decoderOperation = operation;
    }
    if (VOG_DecodeFrame(storage->decoder, frame, decoded, frameBytes, uint32_t(decodeBytes)) != VOG_SUCCESS) {
        return codecErr;
    }

    if (!inPlace) {
        if (id == kProfileRGB && !wide) {
            if (!ARGBtoYCbCr<uint8_t>(int(w), int(h), decoded, long(rowStep - 4 * w))) return memFullErr;
            for (size_t y = 0; y < h; ++y) {
                std::memcpy(bandBase + y * size_t(bandRowBytes), decoded + y * 2 * w, 2 * w);
            }
        } else if (wide && id != kProfileRGB) {
            RepackToARGB(decoded, size_t(rowStep), bandBase, bandRowBytes, w, h);
        } else {
            for (size_t y = 0; y < h; ++y) {
                std::memcpy(bandBase + y * size_t(bandRowBytes), decoded + y * size_t(rowStep), w * pixelBytes);
            }
        }
    }

    if (!wide) return noErr;  // "2vuy" carries no alpha

    if (alphaType == kBandAlphaSecondFrame) {
        const uint8_t* alphaData = data + frameBytes;
        // The alpha frame must be the colour frame's kind, or the decoder
        // would read it by the wrong picture.
        VOG_CompressedParams_t alphaInfo = CompressedRecord(0, 0, 0, 0, 0);
        if (VOG_GetInfoFromCompressedFrame(alphaData, frameBytes, &alphaInfo, nullptr, nullptr) != VOG_SUCCESS ||
            !SameRecord(alphaInfo, info)) {
            return codecBadDataErr;
        }
        const uint8_t* alphaFrame = AlignedFrame(alphaData, frameBytes, storage->frameCopyBuffer);
        if (!alphaFrame) return memFullErr;
        if (storage->convertBuffer.size != decodeBytes && !storage->convertBuffer.Resize(size_t(decodeBytes))) {
            return memFullErr;
        }
        uint8_t* const grey = storage->convertBuffer.data;
        if (VOG_DecodeFrame(storage->decoder, alphaFrame, grey, frameBytes, uint32_t(decodeBytes)) != VOG_SUCCESS) {
            return codecErr;
        }
        // Full scale minus the R of A R G B pixels, or the luma of Cb Y0 Cr Y1 pairs.
        const size_t k = id == kProfileRGB ? 4 : 2;
        for (size_t y = 0; y < h; ++y) {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(grey + y * size_t(rowStep));
            uint16_t* d = Row16(bandBase, y, size_t(bandRowBytes));
            for (size_t x = 0; x < w; ++x) d[4 * x] = uint16_t(65535 - s[1 + k * x]);
        }
    } else if (alphaType == kBandAlphaRaw8) {
        const uint8_t* alpha = data + frameBytes;
        for (size_t y = 0; y < h; ++y) {
            uint16_t* d = Row16(bandBase, y, size_t(bandRowBytes));
            for (size_t x = 0; x < w; ++x) d[4 * x] = uint16_t(*alpha++ << 8);
        }
    }

    StoreBigEndian(bandBase, bandRowBytes, w, h, record.levels == 2);
    return noErr;
}
