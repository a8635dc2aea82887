// The component's resource file: codec information ("cdci" 256), the
// settings dialog ("DLOG" 128), its item list ("DITL" 128) and the profile
// popup's menu ("MENU" 128).
#ifndef VOG_COMPONENT_RESOURCES_TARNRESOURCES_H
#define VOG_COMPONENT_RESOURCES_TARNRESOURCES_H

#include "platform/Components.h"
#include "platform/FourCC.h"
#include "platform/Resources.h"

namespace tarn {

// The codec's type codes: a compressor and a decompressor of this subtype.
constexpr host::OSType kCodecSubType = host::FourCC("VgHR");
constexpr host::OSType kCodecManufacturer = host::FourCC("Vogc");

const host::ResourceFile& TarnResourceFile();

}  // namespace tarn

#endif
