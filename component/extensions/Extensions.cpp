#include "extensions/Extensions.h"

#include <cstring>

#include "platform/Status.h"
#include "settings/CodecSettings.h"

using namespace host;

namespace tarn {

std::array<uint8_t, kProfileExtensionSize> ProfileExtension(uint32_t compressionID) {
    std::array<uint8_t, kProfileExtensionSize> bytes{};
    WriteBE32(&bytes[0], kExtensionVersion0001);
    WriteBE32(&bytes[4], compressionID);
    WriteBE32(&bytes[8], compressionID == 1270 ? 2 : 0);
    WriteBE32(&bytes[12], compressionID == 1270 || compressionID == 1271 ? 3 : 1);
    WriteBE16(&bytes[16], compressionID == 1270 ? 1 : 0);
    return bytes;
}

std::array<uint8_t, kLevelsExtensionSize> LevelsExtension(uint32_t colorLevels) {
    std::array<uint8_t, kLevelsExtensionSize> bytes{};
    WriteBE32(&bytes[0], kLevelsExtension);
    WriteBE32(&bytes[4], kExtensionVersion0001);
    WriteBE32(&bytes[8], colorLevels != 0 ? 1 : 2);
    return bytes;
}

std::array<uint8_t, kAlphaExtensionSize> AlphaExtension(uint32_t alphaMode) {
    std::array<uint8_t, kAlphaExtensionSize> bytes{};
    WriteBE32(&bytes[0], kAlphaExtension);
    WriteBE32(&bytes[4], kExtensionVersion0001);
    WriteBE32(&bytes[8], 1);
    WriteBE32(&bytes[12], alphaMode);
    return bytes;
}

namespace {

template <size_t N>
void AddExtension(ImageDescriptionHandle description, const std::array<uint8_t, N>& bytes, OSType type) {
    Handle handle = NewHandleClear(N);
    if (!handle) return;
    std::memcpy(*handle, bytes.data(), N);
    AddImageDescriptionExtension(description, handle, type);
    DisposeHandle(handle);
}

}  // namespace

void AddTarnExtensions(ImageDescriptionHandle description, const TarnCodecSettings& settings) {
    AddExtension(description, LevelsExtension(settings.colorLevels), kLevelsExtension);
    if (settings.alphaMode != 0) AddExtension(description, AlphaExtension(settings.alphaMode), kAlphaExtension);
    AddExtension(description, ProfileExtension(uint32_t(ProfileOf(settings).compressionID)), kProfileExtension);
}

}  // namespace tarn

Handle LoadMyExtension(ImageDescriptionHandle description, OSType type, uint32_t, long minimumSize) {
    long count = 0;
    if (CountImageDescriptionExtensionType(description, type, &count) != noErr || count <= 0) return nullptr;
    Handle found = nullptr;
    for (long index = 1; index <= count; ++index) {
        Handle extension = nullptr;
        if (GetImageDescriptionExtension(description, &extension, type, index) != noErr || !extension) continue;
        if (long(GetHandleSize(extension)) < minimumSize) {
            DisposeHandle(extension);
            continue;
        }
        DisposeHandle(found);
        found = extension;
    }
    return found;
}
