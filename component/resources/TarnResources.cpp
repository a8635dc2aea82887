/*
 * Builds the component's resource file once, on first use, from the codec information record, the
 * settings dialog, its item list and the profile menu. The order of the item list gives the item
 * numbers the settings dialog code uses. The menu lists profiles 1 to 5, so a popup value equals a
 * profile index.
 */
#include "resources/TarnResources.h"

#include <cstring>
#include <vector>

#include "platform/CodecRecords.h"
#include "platform/Dialogs.h"
#include "platform/FourCC.h"
#include "platform/ImageDescription.h"
#include "settings/CodecSettings.h"

using namespace host;

namespace tarn {
namespace {

std::vector<uint8_t> CodecInformation() {
    CodecInfo info{};
    // The type name is stored length-prefixed and cut to the field's size.
    CopyCStringToPascal("VogHR", info.typeName, sizeof info.typeName);
    info.version = 2;
    info.revisionLevel = 2;
    info.vendor = int32_t(kCodecManufacturer);
    info.decompressFlags = 0x00000400;
    info.compressFlags = 0x00000400;
    info.formatFlags = 0x00000020;
    info.compressionAccuracy = 128;
    info.decompressionAccuracy = 128;
    info.compressionSpeed = 200;
    info.decompressionSpeed = 200;
    info.compressionLevel = 128;
    info.minimumHeight = 120;
    info.minimumWidth = 256;
    std::vector<uint8_t> bytes(sizeof info);
    // The resource is the record's raw in-memory bytes, in host byte order and layout.
    std::memcpy(bytes.data(), &info, sizeof info);
    return bytes;
}

ResourceFile BuildResourceFile() {
    ResourceFile file;
    file.Set(FourCC("cdci"), 256, CodecInformation());
    file.Set(FourCC("DLOG"), 128, BuildDialogResource(128, "VogHR Settings"));
    file.Set(FourCC("DITL"), 128,
             BuildItemListResource({
                 {ItemKind::Button, "OK", 0, 1, 0},
                 {ItemKind::Button, "Cancel", 0, 1, 0},
                 {ItemKind::Radio, "Video levels (709)", 0, 1, 0},
                 {ItemKind::Radio, "Full range (RGB)", 0, 1, 0},
                 {ItemKind::StaticText, "Profile:", 0, 0, 0},
                 {ItemKind::Popup, "", 1, 5, 128},
                 {ItemKind::StaticText, "Alpha:", 0, 0, 0},
                 {ItemKind::Radio, "None", 0, 1, 0},
                 {ItemKind::Radio, "Coded as a second frame", 0, 1, 0},
                 {ItemKind::Radio, "Raw 8-bit", 0, 1, 0},
             }));
    std::vector<std::string> profiles;
    // Entry 0 of the table is skipped, so menu item i names profile i.
    for (int i = 1; i <= 5; ++i) profiles.emplace_back(resArray[i].name);
    file.Set(FourCC("MENU"), 128, BuildMenuResource(profiles));
    return file;
}

}  // namespace

const ResourceFile& TarnResourceFile() {
    // Built once on the first call and kept until exit, so a pointer to it can stay in the
    // open-file chain.
    static const ResourceFile file = BuildResourceFile();
    return file;
}

}  // namespace tarn
