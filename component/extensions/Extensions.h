// The image-description extensions the component writes on the first
// compressed frame and reads when decompressing: "Qprf" (profile), "Qlvl"
// (colour levels) and "Qmsk" (alpha mode). All numbers are big-endian.
#ifndef VOG_COMPONENT_EXTENSIONS_EXTENSIONS_H
#define VOG_COMPONENT_EXTENSIONS_EXTENSIONS_H

#include <array>
#include <cstdint>

#include "TarnGlobals.h"
#include "platform/FourCC.h"
#include "platform/ImageDescription.h"
#include "platform/Memory.h"

enum extensionVersionCodes : uint32_t {
    kExtensionVersion0001 = host::FourCC("0001"),
};

namespace tarn {

constexpr host::OSType kProfileExtension = host::FourCC("Qprf");
constexpr host::OSType kLevelsExtension = host::FourCC("Qlvl");
constexpr host::OSType kAlphaExtension = host::FourCC("Qmsk");

constexpr size_t kProfileExtensionSize = 24;
constexpr size_t kLevelsExtensionSize = 16;
constexpr size_t kAlphaExtensionSize = 20;

std::array<uint8_t, kProfileExtensionSize> ProfileExtension(uint32_t compressionID);
std::array<uint8_t, kLevelsExtensionSize> LevelsExtension(uint32_t colorLevels);
std::array<uint8_t, kAlphaExtensionSize> AlphaExtension(uint32_t alphaMode);

// Adds "Qlvl", then "Qmsk" when the settings ask for alpha, then "Qprf" for
// the settings' profile. An extension that cannot be allocated or added is
// left out.
void AddTarnExtensions(host::ImageDescriptionHandle description, const TarnCodecSettings& settings);

// The extensions AddTarnExtensions writes, in place of every "Qlvl", "Qmsk"
// and "Qprf" the description holds; its other extensions stay. All or
// nothing: when one cannot be allocated or added the description is left
// exactly as it was and the failure (memFullErr) is answered.
host::ComponentResult ReplaceTarnExtensions(host::ImageDescriptionHandle description,
                                            const TarnCodecSettings& settings);

}  // namespace tarn

// The last extension of the type, in index order, holding at least
// `minimumSize` bytes, in a handle the caller disposes of; null when there is
// none. The version code is not compared. An extension that cannot be fetched
// is skipped, so null also follows a fetch that ran out of memory.
host::Handle LoadMyExtension(host::ImageDescriptionHandle description, host::OSType type, uint32_t versionCode,
                             long minimumSize);

namespace tarn {

// LoadMyExtension for readers that must tell an absent extension from one
// they could not read: noErr with `*found` null when there is none large
// enough; memFullErr, with `*found` null, when a fetch ran out of memory.
host::ComponentResult FindExtension(host::ImageDescriptionHandle description, host::OSType type, long minimumSize,
                                    host::Handle* found);

}  // namespace tarn

#endif
