// One band drawn through the selectors, with the band's record and rectangle
// open to change between its calls, and the pixel-map checks the band tests
// share: nothing written, nothing written past the map.
#ifndef VOG_TESTS_COMPONENT_BANDCALL_H
#define VOG_TESTS_COMPONENT_BANDCALL_H

#include <cstdint>
#include <vector>

#include "BandFixture.h"
#include "band/BandFormats.h"
#include "platform/CodecRecords.h"
#include "platform/ImageCompression.h"
#include "platform/Status.h"

namespace component_test {

// One band drawn by selectors, with the band's record and rectangle open to
// change between begin band and draw band.
struct BandCall {
    host::CodecCapabilities capabilities = {};
    host::CodecDecompressParams params = {};
    host::ImageSubCodecDecompressCapabilities sub = {};
    tarn::TARN_DecompressRecord record = {};
    host::ImageSubCodecDecompressRecord band = {};

    BandCall(host::ImageDescription* description, const void* data, int32_t size, const host::PixMap& destination) {
        params.imageDescription = description;
        params.data = data;
        params.bufferSize = size;
        params.dstPixMap = destination;
        params.dstRect = destination.bounds;
        params.capabilities = &capabilities;
        band.rowBytes = destination.rowBytes;
        band.codecData = data;
        band.userDecompressRecord = &record;
    }
    // Initialize, preflight and begin band. A host may preflight before it
    // has the frame: then preflight sees no data and begin band the frame.
    host::ComponentResult Begin(host::ComponentInstance instance, bool preflightSeesData = true) {
        host::ComponentResult result = host::CallComponent(instance, host::kCodecInitializeSelect, &sub);
        const void* data = params.data;
        const int32_t size = params.bufferSize;
        if (!preflightSeesData) {
            params.data = nullptr;
            params.bufferSize = 0;
        }
        if (result == host::noErr) result = host::CallComponent(instance, host::kCodecPreflightSelect, &params);
        params.data = data;
        params.bufferSize = size;
        if (result == host::noErr) {
            result = host::CallComponent(instance, host::kCodecBeginBandSelect, &params, &band, uint32_t(0));
        }
        return result;
    }
    host::ComponentResult Draw(host::ComponentInstance instance) {
        return host::CallComponent(instance, host::kCodecDrawBandSelect, &band);
    }
    host::ComponentResult Run(host::ComponentInstance instance, bool preflightSeesData = true) {
        const host::ComponentResult result = Begin(instance, preflightSeesData);
        return result != host::noErr ? result : Draw(instance);
    }
    // The formats preflight offered, in its order.
    std::vector<host::OSType> Offered() const {
        std::vector<host::OSType> formats;
        if (!params.wantedDestinationPixelTypes) return formats;
        const host::OSType* wanted = reinterpret_cast<const host::OSType*>(*params.wantedDestinationPixelTypes);
        for (size_t i = 0; i < 4 && wanted[i] != 0; ++i) formats.push_back(wanted[i]);
        return formats;
    }
};

inline bool AllZero(PixelBuffer& buffer) {
    for (size_t i = 0; i < buffer.length; ++i)
        if (buffer.bytes[buffer.start + i] != 0) return false;
    return true;
}

// A pixel map with `spare` rows of memory beyond its bounds: a band drawn
// past the map lands there, where it can be seen without corrupting the heap.
struct SpareRowsMap {
    PixelBuffer buffer;
    int h;
    SpareRowsMap(host::OSType format, int w, int h, int32_t rowBytes, size_t offset, int spare = 4)
        : buffer(format, w, h + spare, rowBytes, offset), h(h) {
        buffer.map.bounds.bottom = int16_t(h);
    }
    bool SpareRowsUntouched() {
        for (size_t i = size_t(buffer.map.rowBytes) * h; i < buffer.length; ++i)
            if (buffer.bytes[buffer.start + i] != 0) return false;
        return buffer.GuardsIntact();
    }
};

}  // namespace component_test

#endif
