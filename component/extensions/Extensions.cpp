#include "extensions/Extensions.h"

#include <cstring>
#include <iterator>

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

constexpr OSType kTarnExtensionTypes[] = {kLevelsExtension, kAlphaExtension, kProfileExtension};

template <size_t N>
ComponentResult AddExtension(ImageDescriptionHandle description, const std::array<uint8_t, N>& bytes, OSType type) {
    Handle handle = NewHandleClear(N);
    if (!handle) return memFullErr;
    std::memcpy(*handle, bytes.data(), N);
    const ComponentResult result = AddImageDescriptionExtension(description, handle, type);
    DisposeHandle(handle);
    return result;
}

// Adds "Qlvl", "Qmsk" when the settings ask for alpha, then "Qprf". With
// `stopAtFailure` the first that cannot be added ends it, its status
// answered; without, each such one is left out.
ComponentResult AddInOrder(ImageDescriptionHandle description, const TarnCodecSettings& settings,
                           bool stopAtFailure) {
    ComponentResult result = AddExtension(description, LevelsExtension(settings.colorLevels), kLevelsExtension);
    if (result != noErr && stopAtFailure) return result;
    if (settings.alphaMode != 0) {
        result = AddExtension(description, AlphaExtension(settings.alphaMode), kAlphaExtension);
        if (result != noErr && stopAtFailure) return result;
    }
    return AddExtension(description, ProfileExtension(uint32_t(ProfileOf(settings).compressionID)),
                        kProfileExtension);
}

long CountOf(ImageDescriptionHandle description, OSType type) {
    long count = 0;
    return CountImageDescriptionExtensionType(description, type, &count) == noErr ? count : -1;
}

// Extensions of a type are numbered in the order they were added, so those
// past the first `keep` are the ones added since they were counted.
void RemoveAfter(ImageDescriptionHandle description, OSType type, long keep) {
    while (CountOf(description, type) > keep) {
        if (RemoveImageDescriptionExtension(description, type, keep + 1) != noErr) return;
    }
}

}  // namespace

void AddTarnExtensions(ImageDescriptionHandle description, const TarnCodecSettings& settings) {
    AddInOrder(description, settings, false);
}

ComponentResult ReplaceTarnExtensions(ImageDescriptionHandle description, const TarnCodecSettings& settings) {
    long before[std::size(kTarnExtensionTypes)];
    for (size_t i = 0; i < std::size(kTarnExtensionTypes); ++i) {
        before[i] = CountOf(description, kTarnExtensionTypes[i]);
        if (before[i] < 0) return paramErr;
    }
    // The new ones go in after the old, so a failed add is undone by
    // removing what was added, and the old are removed only once every new
    // one is in (removing one that exists never fails).
    const ComponentResult added = AddInOrder(description, settings, true);
    for (size_t i = 0; i < std::size(kTarnExtensionTypes); ++i) {
        if (added != noErr) {
            RemoveAfter(description, kTarnExtensionTypes[i], before[i]);
            continue;
        }
        for (long n = 0; n < before[i]; ++n) RemoveImageDescriptionExtension(description, kTarnExtensionTypes[i], 1);
    }
    return added;
}

}  // namespace tarn

namespace {

// The walk both lookups share; with `stopOnMemory` a fetch that runs out of
// memory ends it with that status, else the extension is skipped.
ComponentResult LastLargeEnough(ImageDescriptionHandle description, OSType type, long minimumSize,
                                bool stopOnMemory, Handle* result) {
    *result = nullptr;
    long count = 0;
    if (CountImageDescriptionExtensionType(description, type, &count) != noErr || count <= 0) return noErr;
    Handle found = nullptr;
    for (long index = 1; index <= count; ++index) {
        Handle extension = nullptr;
        const ComponentResult fetched = GetImageDescriptionExtension(description, &extension, type, index);
        if (fetched == memFullErr && stopOnMemory) {
            DisposeHandle(found);
            return memFullErr;
        }
        if (fetched != noErr || !extension) continue;
        if (long(GetHandleSize(extension)) < minimumSize) {
            DisposeHandle(extension);
            continue;
        }
        DisposeHandle(found);
        found = extension;
    }
    *result = found;
    return noErr;
}

}  // namespace

Handle LoadMyExtension(ImageDescriptionHandle description, OSType type, uint32_t, long minimumSize) {
    Handle found = nullptr;
    LastLargeEnough(description, type, minimumSize, false, &found);
    return found;
}

namespace tarn {

ComponentResult FindExtension(ImageDescriptionHandle description, OSType type, long minimumSize, Handle* found) {
    return LastLargeEnough(description, type, minimumSize, true, found);
}

}  // namespace tarn
