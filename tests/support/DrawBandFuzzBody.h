// One fuzz input for the component's draw band: eight option bytes, then the
// band's data. The options choose the profile the image description names,
// the alpha mode and levels it announces, the frame's size, and the host's
// pixel map: its format (the two draw band writes, or another) and pixel
// size (true or not), its row bytes (padded, odd, or shorter than its row),
// the origin of its bounds, the band's rectangle (at any offset inside the
// map or outside it), row bytes of the band that differ from the map's, and
// whether the data and the map start off a 16-byte boundary. The map spans
// the band's offset plus the frame's size and is allocated exactly its row
// bytes times its height, so a write outside it is caught by the sanitizer.
// Shared by the libFuzzer target and the component's replay test; needs the
// component library.
#ifndef VOG_TESTS_SUPPORT_DRAWBANDFUZZBODY_H
#define VOG_TESTS_SUPPORT_DRAWBANDFUZZBODY_H

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "ComponentDispatch.h"
#include "extensions/Extensions.h"
#include "platform/BaseCodecStub.h"
#include "platform/CodecRecords.h"
#include "platform/Components.h"
#include "platform/ImageCompression.h"
#include "platform/ImageDescription.h"
#include "platform/Status.h"
#include "resources/TarnResources.h"

namespace dectest {

constexpr size_t kDrawBandOptionBytes = 8;

// An instance of the component for the fuzzer, opened once over the base
// codec stub and kept for the process.
inline host::ComponentInstance DrawBandFuzzInstance() {
    static host::ComponentInstance instance = [] {
        host::RegisterBaseCodecStub();
        host::Component component =
            host::RegisterComponent({host::FourCC("imco"), tarn::kCodecSubType, tarn::kCodecManufacturer},
                                    &TARN_ComponentDispatch, &tarn::TarnResourceFile());
        host::ComponentInstance opened = nullptr;
        host::OpenComponent(component, &opened);
        return opened;
    }();
    return instance;
}

inline void AddExtensionBytes(host::ImageDescription* description, const uint8_t* bytes, size_t size,
                              host::OSType type) {
    host::Handle handle = host::NewHandle(size);
    if (!handle) return;
    std::memcpy(*handle, bytes, size);
    host::AddImageDescriptionExtension(description, handle, type);
    host::DisposeHandle(handle);
}

// What a host calls for one band: initialize, preflight, begin band, draw
// band, end band; the band's row bytes are the host's to choose.
inline host::ComponentResult DrawBandSequence(host::ComponentInstance instance, host::ImageDescription* description,
                                              const void* data, int32_t size, const host::PixMap& destination,
                                              const host::Rect& rect, int32_t bandRowBytes) {
    host::ImageSubCodecDecompressCapabilities sub = {};
    sub.recordSize = sizeof sub;
    host::ComponentResult result = host::CallComponent(instance, host::kCodecInitializeSelect, &sub);
    if (result != host::noErr) return result;
    host::CodecCapabilities capabilities = {};
    host::CodecDecompressParams params = {};
    params.imageDescription = description;
    params.data = data;
    params.bufferSize = size;
    params.dstPixMap = destination;
    params.dstRect = rect;
    params.capabilities = &capabilities;
    result = host::CallComponent(instance, host::kCodecPreflightSelect, &params);
    if (result != host::noErr) return result;
    std::vector<uint8_t> record(size_t(sub.decompressRecordSize > 0 ? sub.decompressRecordSize : 0), 0);
    host::ImageSubCodecDecompressRecord band = {};
    band.rowBytes = bandRowBytes;
    band.codecData = data;
    band.userDecompressRecord = record.data();
    result = host::CallComponent(instance, host::kCodecBeginBandSelect, &params, &band, uint32_t(0));
    if (result != host::noErr) return result;
    result = host::CallComponent(instance, host::kCodecDrawBandSelect, &band);
    const host::ComponentResult ended =
        host::CallComponent(instance, host::kCodecEndBandSelect, &band, int16_t(result), int32_t(0));
    return result != host::noErr ? result : ended;
}

// Draws one band with an open instance; answers the component's result.
inline host::ComponentResult FuzzDrawBandOne(host::ComponentInstance instance, const uint8_t* input, size_t size) {
    if (size < kDrawBandOptionBytes) return host::noErr;
    const uint8_t o0 = input[0], o1 = input[1], o2 = input[2], o3 = input[3];
    const uint8_t o4 = input[4], o5 = input[5], o6 = input[6], o7 = input[7];
    const uint8_t* data = input + kDrawBandOptionBytes;
    const size_t dataSize = size - kDrawBandOptionBytes;

    const uint32_t id = 1270 + (o0 & 7) % 5;
    const bool wide = (o0 & 8) != 0;
    const uint32_t alphaModes[3] = {0, host::FourCC("Tqvc"), host::FourCC("Qrw8")};
    const uint32_t alpha = alphaModes[((o0 >> 4) & 3) % 3];
    const uint32_t levels = (o0 & 0x40) ? 2 : 1;
    const bool misaligned = (o0 & 0x80) != 0;
    const int w = 64 + 4 * o1;  // the frame, up to 1084 x 1084
    const int h = 64 + 4 * o2;

    // The map: its format, and a pixel size that may contradict it.
    const host::OSType others[4] = {0x20, host::FourCC("yuvs"), host::FourCC("v216"), host::FourCC("r408")};
    const host::OSType format = (o4 & 3) == 2 ? others[(o4 >> 2) & 3] : wide ? host::FourCC("b64a")
                                                                             : host::FourCC("2vuy");
    const size_t pixelBytes = wide ? 8 : 2;  // what the map is laid out with
    const int16_t lies[8] = {0, 8, 16, 24, 32, 48, 64, 128};
    const int16_t pixelSize = (o4 & 0x10) ? lies[(o4 >> 5) & 7] : int16_t(8 * pixelBytes);

    // The band's offset in the map, which spans the offset plus the frame.
    const int left = o5 & 0x3F, top = o6 & 0x3F;
    const int mapW = w + left, mapH = h + top;
    int32_t rowBytes = int32_t(size_t(mapW) * pixelBytes + size_t(o3 & 0x3F) * 2);
    if (o7 & 1) rowBytes += 1;                                      // odd
    if (o7 & 2) rowBytes -= int32_t(2 + 2 * ((o7 >> 2) & 7)) * int32_t(pixelBytes);  // short of the row
    if (rowBytes < 0) rowBytes = 0;
    const int16_t origins[4] = {0, -7, 5, 100};
    const int16_t ox = origins[(o7 >> 5) & 3], oy = origins[(o7 >> 4) & 1 ? 1 : 0];

    host::ImageDescription description;
    description.width = int16_t(w);
    description.height = int16_t(h);
    description.depth = 32;
    const auto profile = tarn::ProfileExtension(id);
    AddExtensionBytes(&description, profile.data(), profile.size(), tarn::kProfileExtension);
    const auto level = tarn::LevelsExtension(levels == 2 ? 0 : 1);
    AddExtensionBytes(&description, level.data(), level.size(), tarn::kLevelsExtension);
    if (alpha != 0) {
        const auto mask = tarn::AlphaExtension(alpha);
        AddExtensionBytes(&description, mask.data(), mask.size(), tarn::kAlphaExtension);
    }

    // The data exactly as long as given; the map exactly its rows.
    const size_t dataOffset = misaligned ? 4 : 0;
    uint8_t* held = static_cast<uint8_t*>(::operator new(dataSize + dataOffset + 1, std::align_val_t(16)));
    if (dataSize) std::memcpy(held + dataOffset, data, dataSize);
    const size_t mapOffset = misaligned ? ((o4 & 0x0C) == 0x0C ? 1 : 8) : 0;
    const size_t mapBytes = size_t(rowBytes) * size_t(mapH);
    uint8_t* map = static_cast<uint8_t*>(::operator new(mapBytes + mapOffset + 1, std::align_val_t(16)));

    host::PixMap destination = {};
    destination.baseAddr = map + mapOffset;
    destination.rowBytes = rowBytes;
    destination.bounds = {oy, ox, int16_t(oy + mapH), int16_t(ox + mapW)};
    destination.pixelFormat = format;
    destination.pixelSize = pixelSize;
    // The band's rectangle: at its offset, or starting outside the map.
    host::Rect rect = {int16_t(oy + top), int16_t(ox + left), destination.bounds.bottom, destination.bounds.right};
    if (o5 & 0x40) rect.left = int16_t((o5 & 0x80) ? ox - 1 - (o5 & 7) : ox + mapW + 1 + (o5 & 7));
    if (o6 & 0x40) rect.top = int16_t((o6 & 0x80) ? oy - 1 - (o6 & 7) : oy + mapH + 1 + (o6 & 7));
    // Band rows the map does not have, longer or shorter than its own.
    const int32_t bandRowBytes = (o6 & 0xC0) == 0x80 ? rowBytes + ((o7 & 0x80) ? 2 : -2) : rowBytes;

    const host::ComponentResult result =
        DrawBandSequence(instance, &description, held + dataOffset, int32_t(dataSize), destination, rect, bandRowBytes);
    ::operator delete(map, std::align_val_t(16));
    ::operator delete(held, std::align_val_t(16));
    return result;
}

}  // namespace dectest

#endif
