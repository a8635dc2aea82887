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

// The compression ID a description's "Qprf" names: codecBadDataErr without
// one, memFullErr when it could not be read.
ComponentResult ProfileOfDescription(ImageDescriptionHandle description, uint32_t* id) {
    Handle profile = nullptr;
    const ComponentResult found = FindExtension(description, kProfileExtension, kProfileExtensionSize, &profile);
    if (found != noErr) return found;
    if (!profile) return codecBadDataErr;
    if (id) *id = ReadBE32(*profile + 4);
    DisposeHandle(profile);
    return noErr;
}

// A word of an extension into `word`, which keeps its default when there is
// no extension large enough; memFullErr when one could not be read, since a
// default would then draw another picture than the description asks for.
ComponentResult ReadExtensionWord(ImageDescriptionHandle description, OSType type, long minimumSize, size_t offset,
                                  uint32_t* word) {
    Handle extension = nullptr;
    const ComponentResult found = FindExtension(description, type, minimumSize, &extension);
    if (found != noErr) return found;
    if (extension) {
        *word = ReadBE32(*extension + offset);
        DisposeHandle(extension);
    }
    return noErr;
}

// What draw band does with the pixels the SDK wrote.
enum class Repack {
    kNone,          // they are the band's own layout
    kARGBTo2vuy,    // 8-bit A R G B
    kYCbCrToB64a,   // 16-bit Cb Y0 Cr Y1
    k444ToB64a,     // 16-bit Y Cb Cr
    k444To2vuy,     // 8-bit Y Cb Cr
};

// How a frame is drawn into a destination format: the SDK's buffer record,
// chosen from the frame itself, and the repacking after it.
struct DrawPlan {
    uint32_t type;
    uint32_t order;
    Repack repack;
    uint32_t rowFactor;      // the decoded rows' bytes, in band row bytes
    uint32_t decodedPixel;   // bytes of a pixel the SDK writes
    bool paired;             // pixels go in pairs, so the width must be even
    // Where a pixel's luma (or R) lies among the decoded 16-bit samples,
    // for restoring alpha coded as a second frame.
    uint32_t lumaFirst;
    uint32_t lumaStep;
};

bool RGBVolume(uint32_t colorVolume) {
    return colorVolume == VOG_COLOR_VOLUME_RGB || colorVolume == VOG_COLOR_VOLUME_RGB_3;
}

// The Y Cb Cr colour volumes whose output codes the SDK clamps. The
// full-range flag goes only with the unclamped orders, which the SDK's
// record check pairs with no other; 0, a code the encoder never writes, is
// read as unclamped too.
bool ClampedYCbCrVolume(uint32_t colorVolume) {
    return colorVolume == VOG_COLOR_VOLUME_YCBCR || colorVolume == VOG_COLOR_VOLUME_YCBCR_2 ||
           colorVolume == VOG_COLOR_VOLUME_YCBCR_4;
}

// The plan for a frame as its header describes it: 1270 by its colour
// volume, every other profile as 4:2:2 Y Cb Cr (the fixed rasters in the
// volume they code, the others clamped or not). False for a format draw
// band does not write and for a frame coded as RGB under any other profile,
// which the SDK's decoder does not turn into Y Cb Cr.
bool PlanFor(const VOG_CompressedParams_t& frame, OSType format, DrawPlan* plan) {
    const bool wide = format == kPixelFormatB64a;
    if (!wide && format != kPixelFormat2vuy) return false;
    const uint32_t id = frame.compressionID;
    if (id == kProfileRGB) {
        if (RGBVolume(frame.colorVolume)) {
            *plan = wide ? DrawPlan{VOG_COMPONENT_16BIT_12_4, VOG_ORDER_ARGB, Repack::kNone, 1, 8, false, 1, 4}
                         : DrawPlan{VOG_COMPONENT_8BIT, VOG_ORDER_ARGB, Repack::kARGBTo2vuy, 2, 4, true, 0, 0};
            return true;
        }
        const uint32_t order =
            ClampedYCbCrVolume(frame.colorVolume) ? VOG_ORDER_444_YCBCR : VOG_ORDER_444_FULL_RANGE;
        *plan = wide ? DrawPlan{VOG_COMPONENT_16BIT_12_4, order, Repack::k444ToB64a, 1, 6, false, 0, 3}
                     : DrawPlan{VOG_COMPONENT_8BIT, order, Repack::k444To2vuy, 2, 3, true, 0, 0};
        return true;
    }
    if (RGBVolume(frame.colorVolume)) return false;
    const uint32_t order =
        ClampedYCbCrVolume(frame.colorVolume) ? VOG_ORDER_CBY0CRY1 : VOG_ORDER_CBY0CRY1_FULL_RANGE;
    const uint32_t wideType = id == kProfile12Bit422 ? VOG_COMPONENT_16BIT_12_4 : VOG_COMPONENT_16BIT_10_6;
    *plan = wide ? DrawPlan{wideType, order, Repack::kYCbCrToB64a, 1, 4, true, 1, 2}
                 : DrawPlan{VOG_COMPONENT_8BIT, order, Repack::kNone, 1, 2, true, 0, 0};
    return true;
}

// Row bytes beyond any fixed raster's row in any layout draw band asks for
// (1920 pixels of at most 8 bytes), whose lines times them stay far below
// 2^32.
constexpr uint32_t kProbeRowBytes = 65536;

// The picture the SDK's decoder writes for a frame into the plan's layout,
// by the SDK's own measure: a resolution-independent frame at its header's
// size (its decoder is made from that header and refuses frames of another),
// a fixed raster at its profile's picture whatever its header says, a thin
// raster widened to the frame width. The size entry gives lines times row
// bytes; at a probe row bytes it gives the lines. False where the SDK takes
// no such buffer for the frame (an interlaced frame in one progressive
// frame, a profile the layout does not go with), as its decoder creation
// would refuse it.
bool DecodedPicture(const VOG_CompressedParams_t& frame, const DrawPlan& plan, size_t* w, size_t* h) {
    VOG_UncompressedParams_t layout = UncompressedRecord(plan.type, plan.order, 0);
    const uint32_t packed = VOG_GetUncompressedBufferSize(&frame, &layout, VOG_RESOLUTION_FULL);
    if (packed == 0) return false;
    if (IsComponentProfile(frame.compressionID)) {
        *w = frame.width;
        *h = frame.height;
        return true;
    }
    layout.rowBytes = kProbeRowBytes;
    const uint32_t probed = VOG_GetUncompressedBufferSize(&frame, &layout, VOG_RESOLUTION_FULL);
    const uint32_t lines = probed / kProbeRowBytes;
    if (lines == 0 || probed % kProbeRowBytes != 0 || packed % lines != 0 ||
        (packed / lines) % plan.decodedPixel != 0) {
        return false;
    }
    *w = packed / lines / plan.decodedPixel;
    *h = lines;
    return true;
}

// A coded frame the SDK can read from a 16-byte boundary: the frame itself,
// or its copy in `copy`, which draw band has sized to it beforehand.
const uint8_t* AlignedFrame(const uint8_t* frame, uint32_t bytes, AlignedBuffer& copy) {
    if (IsAligned16(frame)) return frame;
    std::memcpy(copy.data, frame, bytes);
    return copy.data;
}

// A decoder that could not be made, or a decode that did not run, for lack
// of memory is memFullErr (nothing has been drawn); anything else means
// the frame cannot be drawn. The SDK answers an exception with -1000, and
// on the records the band hands it the only one left is memory running out
// (a handle's own blocks); its parts' allocations answer -7 or -32.
ComponentResult DecoderFailure(int32_t status) {
    return status == VOG_ERR_MEMORY_ALLOCATION || status == VOG_ERR_INITIALIZATION_FAILED ||
                   status == VOG_ERR_SDK_UNEXPECTED
               ? memFullErr
               : codecErr;
}

uint16_t* Row16(uint8_t* base, size_t y, size_t step) { return reinterpret_cast<uint16_t*>(base + y * step); }

// Decoded 16-bit Y Cb Cr rows (Cb Y0 Cr Y1 pairs, or three samples a pixel)
// to A R G B "b64a" pixels, in native order. Begin band admits only even
// "b64a" row bytes, so every pass over the band walks it at the same step.
void RepackToARGB(const uint8_t* decoded, size_t decodedStep, bool paired, uint8_t* band, int32_t bandRowBytes,
                  size_t w, size_t h) {
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(decoded + y * decodedStep);
        uint16_t* d = Row16(band, y, size_t(bandRowBytes));
        for (size_t x = 0; x < w; ++x, d += 4) {
            d[0] = 65535;
            if (paired) {
                const uint16_t* pair = s + 4 * (x / 2);
                d[1] = pair[1 + 2 * (x & 1)];
                d[2] = pair[0];
                d[3] = pair[2];
            } else {
                d[1] = s[3 * x];
                d[2] = s[3 * x + 1];
                d[3] = s[3 * x + 2];
            }
        }
    }
    AYCbCrtoARGB<uint16_t>(int(w), int(h), reinterpret_cast<uint16_t*>(band), long(bandRowBytes));
}

// Decoded 8-bit Y Cb Cr rows to Cb Y0 Cr Y1 pairs, the chroma through the
// component's own half-band filter, rounded; `chroma` holds 2 x w / 2
// doubles.
void Repack444To2vuy(const uint8_t* decoded, size_t decodedStep, uint8_t* band, size_t bandRowBytes, size_t w,
                     size_t h, AlignedBuffer& chroma) {
    const size_t pairs = w / 2;
    double* const cb = reinterpret_cast<double*>(chroma.data);
    double* const cr = cb + pairs;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* s = decoded + y * decodedStep;
        Downsample<uint8_t>(int(w), s + 1, cb);
        Downsample<uint8_t>(int(w), s + 2, cr);
        uint8_t* d = band + y * bandRowBytes;
        for (size_t i = 0; i < pairs; ++i, d += 4) {
            d[0] = uint8_t(cb[i] + 0.5);
            d[1] = s[6 * i];
            d[2] = uint8_t(cr[i] + 0.5);
            d[3] = s[6 * i + 3];
        }
    }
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
    const ComponentResult named = ProfileOfDescription(params->imageDescription, &id);
    if (named != noErr) return named;

    // A 1270 description is offered "b64a" only; the frame itself decides
    // how draw band decodes it.
    const OSType offered[3] = {kPixelFormatB64a, id == kProfileRGB ? OSType(0) : kPixelFormat2vuy, 0};
    std::memcpy(*storage->wantedPixelTypes, offered, sizeof offered);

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
    const ComponentResult named = ProfileOfDescription(description, nullptr);
    if (named != noErr) return named;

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
    // Both extensions are read before anything is set: a band whose levels
    // or alpha could not be read is not begun.
    uint32_t levels = 1;
    uint32_t alphaType = 0;
    ComponentResult read = ReadExtensionWord(description, kLevelsExtension, kLevelsExtensionSize, 8, &levels);
    if (read == noErr) read = ReadExtensionWord(description, kAlphaExtension, 16, 12, &alphaType);
    if (read != noErr) return read;

    TARN_DecompressRecord* record = static_cast<TARN_DecompressRecord*>(band->userDecompressRecord);
    record->dataSize = params->bufferSize > 0 ? uint32_t(params->bufferSize) : 0;
    // The band reaches from its first pixel to the map's far edges.
    record->width = bounds.right - rect.left;
    record->height = bounds.bottom - rect.top;
    record->pixelFormat = format;
    record->depth = format == kPixelFormatB64a ? description->depth : 24;
    band->baseAddr = static_cast<uint8_t*>(destination.baseAddr) + ptrdiff_t(rect.top - bounds.top) * rowBytes +
                     ptrdiff_t(pixelBytes) * (rect.left - bounds.left);
    record->levels = uint16_t(levels);
    storage->alphaType = alphaType;
    record->alpha = alphaType == kAlphaSecondFrame ? kBandAlphaSecondFrame
                    : alphaType == kAlphaRaw8      ? kBandAlphaRaw8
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

    // A frame the SDK cannot describe, or one of a profile it does not
    // take, is one no decoder can be made for.
    VOG_CompressedParams_t info = CompressedRecord(0, 0, 0, 0, 0);
    if (VOG_GetInfoFromCompressedFrame(data, record.dataSize, &info, nullptr, nullptr) != VOG_SUCCESS) {
        return codecErr;
    }
    const uint32_t id = info.compressionID;
    const uint32_t frameBytes = VOG_GetCompressedBufferSize(&info);
    DrawPlan plan;
    size_t w = 0, h = 0;
    if (frameBytes == 0 || !PlanFor(info, record.pixelFormat, &plan) || !DecodedPicture(info, plan, &w, &h)) {
        return codecErr;
    }

    // The band is measured by the picture the decoder writes: it must hold
    // that, and paired pixels need an even width.
    const bool wide = record.pixelFormat == kPixelFormatB64a;
    const size_t pixelBytes = wide ? 8 : 2;
    const int32_t bandRowBytes = band->rowBytes;
    if ((plan.paired && w % 2 != 0) || record.width < 0 || record.height < 0 || w > size_t(record.width) ||
        h > size_t(record.height) || bandRowBytes < 0 || uint64_t(bandRowBytes) < uint64_t(w) * pixelBytes) {
        return codecErr;
    }

    // The data must hold the whole frame with the alpha its band's
    // description said follows it; a coded alpha frame must be the colour
    // frame's kind, or the decoder would read it by the wrong picture.
    const uint16_t alphaType = record.alpha;
    const bool codedAlpha = wide && alphaType == kBandAlphaSecondFrame;
    const uint64_t alphaBytes = alphaType == kBandAlphaSecondFrame ? frameBytes
                                : alphaType == kBandAlphaRaw8      ? uint64_t(w) * h
                                                                   : 0;
    if (uint64_t(record.dataSize) < frameBytes + alphaBytes) return codecErr;
    const uint8_t* const alphaData = data + frameBytes;
    if (codedAlpha) {
        VOG_CompressedParams_t alphaInfo = CompressedRecord(0, 0, 0, 0, 0);
        if (VOG_GetInfoFromCompressedFrame(alphaData, frameBytes, &alphaInfo, nullptr, nullptr) != VOG_SUCCESS ||
            !SameRecord(alphaInfo, info)) {
            return codecErr;
        }
    }

    const uint64_t rowStep = uint64_t(bandRowBytes) * plan.rowFactor;
    const uint64_t decodeBytes = rowStep * h;
    if (rowStep > UINT32_MAX || decodeBytes > UINT32_MAX) return codecErr;
    // What the map holds from the band's first pixel: whole rows down to its
    // last, and on that one the band's width. The SDK asks rows x row bytes
    // of its destination; a map holding less (the band reaching its bottom
    // with padded rows or off its left edge) is decoded aside and copied.
    const uint64_t mapBytes =
        uint64_t(record.height - 1) * uint64_t(bandRowBytes) + uint64_t(record.width) * pixelBytes;
    uint8_t* const bandBase = static_cast<uint8_t*>(band->baseAddr);
    const bool inPlace = plan.repack == Repack::kNone && IsAligned16(bandBase) && mapBytes >= decodeBytes;

    const VOG_UncompressedParams_t uncompressed = UncompressedRecord(plan.type, plan.order, uint32_t(rowStep));
    const VOG_DecodeOperationParams_t operation = {sizeof(VOG_DecodeOperationParams_t),
                                                   uint32_t(storage->threadCount), VOG_RESOLUTION_FULL};
    // A decoder made for another picture or buffer layout would write this
    // frame wrongly and still succeed.
    if (id != storage->currentCompressionID || !storage->decoder || !SameRecord(info, storage->decoderCompressed) ||
        !SameRecord(uncompressed, storage->decoderUncompressed) || !SameRecord(operation, storage->decoderOperation)) {
        storage->currentCompressionID = id;
        VOG_DeleteDecoder(storage->decoder);
        storage->decoder = nullptr;
        const int32_t created = VOG_CreateDecoder(&info, &uncompressed, &operation, &storage->decoder);
        if (created != VOG_SUCCESS) {
            storage->decoder = nullptr;
            return DecoderFailure(created);
        }
        storage->decoderCompressed = info;
        storage->decoderUncompressed = uncompressed;
        storage->decoderOperation = operation;
    }

    // Every block the band needs is had before a pixel of the map is
    // written, so running out of memory leaves the map as it was.
    const bool copyFrames = !IsAligned16(data) || (codedAlpha && !IsAligned16(alphaData));
    if (copyFrames && storage->frameCopyBuffer.size != frameBytes && !storage->frameCopyBuffer.Resize(frameBytes)) {
        return memFullErr;
    }
    if ((!inPlace || codedAlpha) && storage->convertBuffer.size != decodeBytes &&
        !storage->convertBuffer.Resize(size_t(decodeBytes))) {
        return memFullErr;
    }
    AlignedBuffer chroma;
    if (plan.repack == Repack::k444To2vuy && !chroma.Resize(2 * (w / 2) * sizeof(double))) return memFullErr;

    uint8_t* const decoded = inPlace ? bandBase : storage->convertBuffer.data;
    const uint32_t decodedBytes = inPlace ? uint32_t(std::min<uint64_t>(mapBytes, UINT32_MAX)) : uint32_t(decodeBytes);
    const uint8_t* const frame = AlignedFrame(data, frameBytes, storage->frameCopyBuffer);
    // Nothing is written when memory runs out: the decoder fails before its
    // first row.
    const int32_t decodedStatus = VOG_DecodeFrame(storage->decoder, frame, decoded, frameBytes, decodedBytes);
    if (decodedStatus != VOG_SUCCESS) return DecoderFailure(decodedStatus);

    switch (plan.repack) {
        case Repack::kNone:
            if (!inPlace) {
                for (size_t y = 0; y < h; ++y) {
                    std::memcpy(bandBase + y * size_t(bandRowBytes), decoded + y * size_t(rowStep), w * pixelBytes);
                }
            }
            break;
        case Repack::kARGBTo2vuy:
            if (!ARGBtoYCbCr<uint8_t>(int(w), int(h), decoded, long(rowStep - 4 * w))) return memFullErr;
            for (size_t y = 0; y < h; ++y) {
                std::memcpy(bandBase + y * size_t(bandRowBytes), decoded + y * 2 * w, 2 * w);
            }
            break;
        case Repack::k444To2vuy:
            Repack444To2vuy(decoded, size_t(rowStep), bandBase, size_t(bandRowBytes), w, h, chroma);
            break;
        case Repack::kYCbCrToB64a:
        case Repack::k444ToB64a:
            RepackToARGB(decoded, size_t(rowStep), plan.repack == Repack::kYCbCrToB64a, bandBase, bandRowBytes, w, h);
            break;
    }

    if (!wide) return noErr;  // "2vuy" carries no alpha

    if (codedAlpha) {
        const uint8_t* alphaFrame = AlignedFrame(alphaData, frameBytes, storage->frameCopyBuffer);
        uint8_t* const grey = storage->convertBuffer.data;
        if (VOG_DecodeFrame(storage->decoder, alphaFrame, grey, frameBytes, uint32_t(decodeBytes)) != VOG_SUCCESS) {
            return codecErr;
        }
        // Full scale minus the grey picture's luma, or its R.
        for (size_t y = 0; y < h; ++y) {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(grey + y * size_t(rowStep)) + plan.lumaFirst;
            uint16_t* d = Row16(bandBase, y, size_t(bandRowBytes));
            for (size_t x = 0; x < w; ++x) d[4 * x] = uint16_t(65535 - s[plan.lumaStep * x]);
        }
    } else if (alphaType == kBandAlphaRaw8) {
        const uint8_t* alpha = alphaData;
        for (size_t y = 0; y < h; ++y) {
            uint16_t* d = Row16(bandBase, y, size_t(bandRowBytes));
            for (size_t x = 0; x < w; ++x) d[4 * x] = uint16_t(*alpha++ << 8);
        }
    }

    StoreBigEndian(bandBase, bandRowBytes, w, h, record.levels == 2);
    return noErr;
}
