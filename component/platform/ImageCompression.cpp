/*
 * Drives a codec component through the selector sequences a host uses for one frame, with every
 * call going through CallComponent. Compression asks for the maximum size, pre-compresses, fills a
 * buffer of that size and trims it to the written length. Decompression initializes to learn the
 * per-band record size, preflights, then begins, draws and ends one band. The first failing step's
 * result is returned.
 */
#include "platform/ImageCompression.h"

#include <algorithm>

#include "platform/Status.h"

namespace host {

ComponentResult CompressImage(ComponentInstance codec, ImageDescription* description, const PixMap& source,
                              std::vector<uint8_t>* out) {
    if (!description || !out) return paramErr;
    Rect rect = {0, 0, description->height, description->width};
    int32_t maximum = 0;
    // The depth passed to the size query is always 32.
    const int16_t depth = 32;
    ComponentResult result = CallComponent(codec, kCodecGetMaxCompressionSizeSelect, const_cast<PixMap*>(&source),
                                           static_cast<const Rect*>(&rect), depth, uint32_t(0), &maximum);
    if (result != noErr) return result;

    CodecCapabilities capabilities = {};
    CodecCompressParams params = {};
    params.imageDescription = description;
    params.srcPixMap = source;
    params.capabilities = &capabilities;
    result = CallComponent(codec, kCodecPreCompressSelect, &params);
    if (result != noErr) return result;

    // A negative maximum gives an empty buffer instead of a huge allocation.
    out->assign(size_t(std::max<int32_t>(maximum, 0)), 0);
    params.data = out->data();
    params.dataCapacity = maximum;
    result = CallComponent(codec, kCodecBandCompressSelect, &params);
    if (result != noErr) return result;
    // The buffer shrinks to the size the codec reports it wrote.
    out->resize(size_t(params.compressedDataSize));
    return noErr;
}

ComponentResult DecompressImage(ComponentInstance codec, ImageDescription* description, const void* data,
                                int32_t size, const PixMap& destination) {
    // Decompresses into the destination's whole bounds.
    return DecompressImage(codec, description, data, size, destination, destination.bounds);
}

ComponentResult DecompressImage(ComponentInstance codec, ImageDescription* description, const void* data,
                                int32_t size, const PixMap& destination, const Rect& rect) {
    ImageSubCodecDecompressCapabilities subCapabilities = {};
    // The record size is filled in before initialize so the codec can see which layout the host
    // passes.
    subCapabilities.recordSize = sizeof subCapabilities;
    ComponentResult result = CallComponent(codec, kCodecInitializeSelect, &subCapabilities);
    if (result != noErr) return result;

    CodecCapabilities capabilities = {};
    CodecDecompressParams params = {};
    params.imageDescription = description;
    params.data = data;
    params.bufferSize = size;
    params.dstPixMap = destination;
    params.dstRect = rect;
    params.capabilities = &capabilities;
    result = CallComponent(codec, kCodecPreflightSelect, &params);
    if (result != noErr) return result;

    // Sized by the decompressRecordSize the codec reported in initialize; a negative size gives an
    // empty buffer.
    std::vector<uint8_t> record(size_t(std::max<int32_t>(subCapabilities.decompressRecordSize, 0)), 0);
    ImageSubCodecDecompressRecord band = {};
    band.rowBytes = destination.rowBytes;
    band.codecData = data;
    band.userDecompressRecord = record.data();
    result = CallComponent(codec, kCodecBeginBandSelect, &params, &band, uint32_t(0));
    if (result != noErr) return result;
    result = CallComponent(codec, kCodecDrawBandSelect, &band);
    // End band runs whenever begin band succeeded, even if drawing failed, and it receives the
    // draw result as a 16-bit value.
    const ComponentResult ended =
        CallComponent(codec, kCodecEndBandSelect, &band, int16_t(result), int32_t(0));
    // A drawing error takes precedence over the end-band result.
    return result != noErr ? result : ended;
}

}  // namespace host
