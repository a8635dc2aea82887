// The compressor settings: the profile table, the defaults, and the 20-byte
// record the host stores (five big-endian words: magic, version, colour
// levels, profile index, alpha mode).
#ifndef VOG_COMPONENT_SETTINGS_CODECSETTINGS_H
#define VOG_COMPONENT_SETTINGS_CODECSETTINGS_H

#include <cstddef>
#include <cstdint>

#include "TarnGlobals.h"
#include "platform/Dialogs.h"

struct TarnProfileEntry {
    int32_t compressionID;
    int32_t index;
    char name[52];
};

// Entry 0 is a placeholder that is never offered; 1 to 5 are the profiles.
extern const TarnProfileEntry resArray[6];

namespace tarn {

constexpr size_t kSettingsRecordSize = 20;
constexpr uint32_t kFirstProfileIndex = 1;
constexpr uint32_t kLastProfileIndex = 5;

TarnCodecSettings DefaultSettings();

// A profile index that names a profile: out-of-range values become 1.
uint32_t ValidProfileIndex(uint32_t index);
// The profile the settings choose, for any stored index.
const TarnProfileEntry& ProfileOf(const TarnCodecSettings& settings);

void WriteSettingsRecord(const TarnCodecSettings& settings, uint8_t* record);
// A stored record, read and normalised: magic "TARN", version 1, and a valid
// profile index.
TarnCodecSettings ReadSettingsRecord(const uint8_t* record);

// Acts on a hit on item `offset + item` of a dialog showing the settings
// controls: radios follow the choice, the popup sets the profile.
void ApplySettingsItem(host::DialogPtr dialog, int16_t offset, int item, TarnCodecSettings* settings);

}  // namespace tarn

// The modal settings dialog; changes `settings` only when OK ends it.
void DisplayOptionsDialogBox(TARN_GlobalsRecord* storage, host::ModalFilterUPP filter, TarnCodecSettings* settings);

#endif
