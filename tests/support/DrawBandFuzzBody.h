// One fuzz input for the component's draw band: four option bytes, then the
// band's data. The options choose the profile the image description names,
// the destination ("2vuy" or "b64a"), the alpha mode and levels it announces,
// the band's size and row bytes, and whether the data and the band start off
// a 16-byte boundary. The band is drawn through the component's dispatcher
// into a destination of exactly its row bytes times its height, so a write
// outside the band is caught by the sanitizer. Shared by the libFuzzer
// target and the component's replay test; needs the component library.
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

constexpr size_t kDrawBandOptionBytes = 4;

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

// Draws one band with an open instance; answers the component's result.
inline host::ComponentResult FuzzDrawBandOne(host::ComponentInstance instance, const uint8_t* input, size_t size) {
    if (size < kDrawBandOptionBytes) return host::noErr;
    const uint8_t o0 = input[0], o1 = input[1], o2 = input[2], o3 = input[3];
    const uint8_t* data = input + kDrawBandOptionBytes;
    const size_t dataSize = size - kDrawBandOptionBytes;

    const uint32_t id = 1270 + (o0 & 7) % 5;
    const bool wide = (o0 & 8) != 0;
    const uint32_t alphaModes[3] = {0, host::FourCC("Tqvc"), host::FourCC("Qrw8")};
    const uint32_t alpha = alphaModes[((o0 >> 4) & 3) % 3];
    const uint32_t levels = (o0 & 0x40) ? 2 : 1;
    const bool misaligned = (o0 & 0x80) != 0;
    const int w = 64 + 4 * o1;  // up to 1084 x 1084
    const int h = 64 + 4 * o2;
    const size_t pixelBytes = wide ? 8 : 2;
    const int32_t rowBytes = int32_t(size_t(w) * pixelBytes + size_t(o3 & 0x3F) * 2);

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

    // The data exactly as long as given; the band exactly its rows.
    const size_t dataOffset = misaligned ? 4 : 0;
    uint8_t* held = static_cast<uint8_t*>(::operator new(dataSize + dataOffset + 1, std::align_val_t(16)));
    if (dataSize) std::memcpy(held + dataOffset, data, dataSize);
    const size_t bandOffset = misaligned ? 8 : 0;
    const size_t bandBytes = size_t(rowBytes) * size_t(h);
    uint8_t* band = static_cast<uint8_t*>(::operator new(bandBytes + bandOffset, std::align_val_t(16)));

    host::PixMap destination = {};
    destination.baseAddr = band + bandOffset;
    destination.rowBytes = rowBytes;
    destination.bounds = {0, 0, int16_t(h), int16_t(w)};
    destination.pixelFormat = wide ? host::FourCC("b64a") : host::FourCC("2vuy");
    destination.pixelSize = int16_t(8 * pixelBytes);
    const host::ComponentResult result = host::DecompressImage(instance, &description,
                                                               held + dataOffset, int32_t(dataSize), destination);
    ::operator delete(band, std::align_val_t(16));
    ::operator delete(held, std::align_val_t(16));
    return result;
}

}  // namespace dectest

#endif
