// One fuzz input for the component's draw band: eight option bytes, then the
// band's data. The options choose the profile the image description names,
// the alpha mode and levels it announces, the frame's size, and the host's
// pixel map: its format (the two draw band writes, or another) and pixel
// size (true or not), its row bytes (padded, odd, or shorter than its row),
// the origin of its bounds, the band's rectangle (at any offset inside the
// map or outside it), row bytes of the band that differ from the map's, and
// whether the data and the map start off a 16-byte boundary. The map spans
// the band's offset plus the frame's size. It is allocated exactly its row
// bytes times its height between guard bytes, so a write outside it lands in
// the guards or is caught by the sanitizer.
// With the "made frame" option the band's data is instead a frame the SDK's
// encoder made (any profile it makes, thin rasters and every colour volume
// of the component's profiles included; see DrawBandFrames.h) followed by the
// alpha the description announces, and the input's data patches it; the map
// is as wide as the frame's header says or as its picture, plus some, and
// the band's offset is added to that width or lies inside it.
// Shared by the libFuzzer target and the component's replay test; needs the
// component library.
#ifndef VOG_TESTS_SUPPORT_DRAWBANDFUZZBODY_H
#define VOG_TESTS_SUPPORT_DRAWBANDFUZZBODY_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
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
#include "support/DrawBandFrames.h"

namespace dectest {

constexpr size_t kDrawBandOptionBytes = 8;
// FuzzDrawBandOne's answer when something was written into the guard bytes
// around the map: a value no component result has.
constexpr host::ComponentResult kDrawBandWroteOutsideMap = 0x7FFF0001;
constexpr size_t kDrawBandGuardBytes = 64;
constexpr uint8_t kDrawBandGuardByte = 0xA5;
// Option bits of o3 (its low six bits pad the rows).
constexpr uint8_t kDrawBandPreflightWithoutData = 0x40;
constexpr uint8_t kDrawBandMadeFrame = 0x80;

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
// band, end band; the band's row bytes are the host's to choose. A host may
// preflight before it has the frame (as for the first of queued bands), so
// draw band can meet data preflight never saw.
// `window` is told when begin, draw and end band are entered (true) and
// left (false), so that a fuzzer can fail allocations inside them and not in
// the body's own buffers; null for none.
using DrawBandWindow = void (*)(bool entering);

inline host::ComponentResult DrawBandSequence(host::ComponentInstance instance, host::ImageDescription* description,
                                              const void* data, int32_t size, const host::PixMap& destination,
                                              const host::Rect& rect, int32_t bandRowBytes,
                                              bool preflightSeesData = true, DrawBandWindow window = nullptr) {
    host::ImageSubCodecDecompressCapabilities sub = {};
    sub.recordSize = sizeof sub;
    host::ComponentResult result = host::CallComponent(instance, host::kCodecInitializeSelect, &sub);
    if (result != host::noErr) return result;
    host::CodecCapabilities capabilities = {};
    host::CodecDecompressParams params = {};
    params.imageDescription = description;
    params.data = preflightSeesData ? data : nullptr;
    params.bufferSize = preflightSeesData ? size : 0;
    params.dstPixMap = destination;
    params.dstRect = rect;
    params.capabilities = &capabilities;
    result = host::CallComponent(instance, host::kCodecPreflightSelect, &params);
    if (result != host::noErr) return result;
    params.data = data;
    params.bufferSize = size;
    std::vector<uint8_t> record(size_t(sub.decompressRecordSize > 0 ? sub.decompressRecordSize : 0), 0);
    host::ImageSubCodecDecompressRecord band = {};
    band.rowBytes = bandRowBytes;
    band.codecData = data;
    band.userDecompressRecord = record.data();
    if (window != nullptr) window(true);
    result = host::CallComponent(instance, host::kCodecBeginBandSelect, &params, &band, uint32_t(0));
    if (result == host::noErr) {
        result = host::CallComponent(instance, host::kCodecDrawBandSelect, &band);
        const host::ComponentResult ended =
            host::CallComponent(instance, host::kCodecEndBandSelect, &band, int16_t(result), int32_t(0));
        if (result == host::noErr) result = ended;
    }
    if (window != nullptr) window(false);
    return result;
}

// The made frame an input asks for: o1 the profile, o2's low four bits the
// picture and variant of the resolution-independent profiles, or whether a
// thin raster is coded from its coded raster or its picture. Made once per
// process and kept; empty when the encoder refuses the recipe.
inline const std::vector<uint8_t>& MadeFrameFor(uint8_t o1, uint8_t o2) {
    static std::map<uint32_t, std::vector<uint8_t>> made;
    const size_t index = o1 % kMadeProfileCount;
    const MadeProfile& profile = kMadeProfiles[index];
    const uint32_t picture = profile.width ? 0 : o2 & 3u;
    const uint32_t variant = !profile.width ? (o2 >> 2) & 3u : profile.codedWidth ? (o2 >> 2) & 1u : 0;
    const uint32_t key = uint32_t(index) * 16 + picture * 4 + variant;
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    static constexpr uint32_t kPictures[4][2] = {{256, 120}, {257, 121}, {720, 486}, {1280, 720}};
    uint32_t width = kPictures[picture][0];
    if (profile.id != 1270) width += width % 2;  // 4:2:2 pictures pair their pixels
    return made[key] = MakeProfileFrame(profile, width, kPictures[picture][1], variant);
}

// Draws one band with an open instance; answers the component's result, or
// kDrawBandWroteOutsideMap when the guard bytes around the map changed.
inline host::ComponentResult FuzzDrawBandOne(host::ComponentInstance instance, const uint8_t* input, size_t size,
                                             DrawBandWindow window = nullptr) {
    if (size < kDrawBandOptionBytes) return host::noErr;
    const uint8_t o0 = input[0], o1 = input[1], o2 = input[2], o3 = input[3];
    const uint8_t o4 = input[4], o5 = input[5], o6 = input[6], o7 = input[7];
    const uint8_t* const patch = input + kDrawBandOptionBytes;
    const size_t patchSize = size - kDrawBandOptionBytes;

    const uint32_t id = 1270 + (o0 & 7) % 5;
    const bool wide = (o0 & 8) != 0;
    const uint32_t alphaModes[3] = {0, host::FourCC("Tqvc"), host::FourCC("Qrw8")};
    const uint32_t alpha = alphaModes[((o0 >> 4) & 3) % 3];
    const uint32_t levels = (o0 & 0x40) ? 2 : 1;
    const bool misaligned = (o0 & 0x80) != 0;

    // The band's data and the frame's size as the map is laid out for it:
    // the input's bytes and a size up to 1084 x 1084, or a made frame with
    // the alpha announced, patched by the input, and its header's size or
    // its picture's, widened by up to 24 pixels.
    std::vector<uint8_t> data;
    int w = 64 + 4 * o1;
    int h = 64 + 4 * o2;
    bool offsetInside = false;  // the map is that wide, the band's offset inside it
    if (o3 & kDrawBandMadeFrame) {
        const std::vector<uint8_t>& frame = MadeFrameFor(o1, o2);
        VOG_CompressedParams_t info = {sizeof(VOG_CompressedParams_t), 0, 0, 0, 0, 0};
        if (frame.empty() || VOG_GetInfoFromCompressedFrame(frame.data(), frame.size(), &info, nullptr, nullptr) != 0) {
            return host::noErr;
        }
        const MadeProfile& profile = kMadeProfiles[o1 % kMadeProfileCount];
        const bool picture = (o2 & 0x10) != 0 && profile.width != 0;
        w = int(picture ? profile.width : info.width) + 8 * ((o2 >> 5) & 3);
        offsetInside = (o2 & 0x80) != 0;
        h = int(picture ? profile.height : info.height);
        data = frame;
        if (alpha == host::FourCC("Tqvc")) data.insert(data.end(), frame.begin(), frame.end());
        // Raw alpha has a byte for each pixel of the picture the frame
        // decodes to, a fixed raster's whatever its header says.
        const size_t pixels = profile.width ? size_t(profile.width) * profile.height : size_t(info.width) * info.height;
        if (alpha == host::FourCC("Qrw8")) data.resize(data.size() + pixels, 0x80);
        for (size_t i = 0; i + 4 <= patchSize; i += 4) {
            const size_t at = ((size_t(patch[i]) << 16) | (size_t(patch[i + 1]) << 8) | patch[i + 2]) % data.size();
            data[at] ^= patch[i + 3];
        }
    } else {
        data.assign(patch, patch + patchSize);
    }
    const size_t dataSize = data.size();

    // The map: its format, and a pixel size that may contradict it.
    const host::OSType others[4] = {0x20, host::FourCC("yuvs"), host::FourCC("v216"), host::FourCC("r408")};
    const host::OSType format = (o4 & 3) == 2 ? others[(o4 >> 2) & 3] : wide ? host::FourCC("b64a")
                                                                             : host::FourCC("2vuy");
    const size_t pixelBytes = wide ? 8 : 2;  // what the map is laid out with
    const int16_t lies[8] = {0, 8, 16, 24, 32, 48, 64, 128};
    const int16_t pixelSize = (o4 & 0x10) ? lies[(o4 >> 5) & 7] : int16_t(8 * pixelBytes);

    // The band's offset in the map, which spans the offset plus the frame.
    const int left = o5 & 0x3F, top = o6 & 0x3F;
    const int mapW = offsetInside ? std::max(w, left) : w + left, mapH = h + top;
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

    // The data exactly as long as given; the map exactly its rows, between
    // guard bytes (the bytes before a misaligned map count as guards).
    const size_t dataOffset = misaligned ? 4 : 0;
    uint8_t* held = static_cast<uint8_t*>(::operator new(dataSize + dataOffset + 1, std::align_val_t(16)));
    if (dataSize) std::memcpy(held + dataOffset, data.data(), dataSize);
    const size_t mapOffset = misaligned ? ((o4 & 0x0C) == 0x0C ? 1 : 8) : 0;
    const size_t mapBytes = size_t(rowBytes) * size_t(mapH);
    const size_t before = kDrawBandGuardBytes + mapOffset;
    const size_t memoryBytes = before + mapBytes + kDrawBandGuardBytes;
    uint8_t* memory = static_cast<uint8_t*>(::operator new(memoryBytes, std::align_val_t(16)));
    std::memset(memory, kDrawBandGuardByte, memoryBytes);
    std::memset(memory + before, 0, mapBytes);

    host::PixMap destination = {};
    destination.baseAddr = memory + before;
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
        DrawBandSequence(instance, &description, held + dataOffset, int32_t(dataSize), destination, rect, bandRowBytes,
                         (o3 & kDrawBandPreflightWithoutData) == 0, window);
    const auto isGuard = [](uint8_t b) { return b == kDrawBandGuardByte; };
    const bool guarded = std::all_of(memory, memory + before, isGuard) &&
                         std::all_of(memory + before + mapBytes, memory + memoryBytes, isGuard);
    ::operator delete(memory, std::align_val_t(16));
    ::operator delete(held, std::align_val_t(16));
    return guarded ? result : kDrawBandWroteOutsideMap;
}

}  // namespace dectest

#endif
