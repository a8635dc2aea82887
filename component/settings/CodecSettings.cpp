// The settings record and the get, set and request handlers.
#include "settings/CodecSettings.h"

#include <cstring>
#include <string>

#include "TarnHandlers.h"
#include "platform/FourCC.h"
#include "platform/Status.h"

using namespace host;

// Each entry's index field equals its position, so a profile index selects its own row.
const TarnProfileEntry resArray[6] = {
    {0, 0, ""},
    {1270, 1, "VogHR 4:4:4"},
    {1271, 2, "VogHR High Quality (12 bit)"},
    {1272, 3, "VogHR High Quality (8 bit)"},
    {1273, 4, "VogHR Standard Quality"},
    {1274, 5, "VogHR Low Bandwidth"},
};

namespace tarn {

// Magic, version 1, video levels (1), the first profile and alpha mode 0.
TarnCodecSettings DefaultSettings() { return {kSettingsMagic, 1, 1, 1, 0}; }

uint32_t ValidProfileIndex(uint32_t index) {
    // Example: 0 and 6 become 1, while 3 stays 3.
    return index >= kFirstProfileIndex && index <= kLastProfileIndex ? index : kFirstProfileIndex;
}

const TarnProfileEntry& ProfileOf(const TarnCodecSettings& settings) {
    return resArray[ValidProfileIndex(settings.profileIndex)];
}

void WriteSettingsRecord(const TarnCodecSettings& settings, uint8_t* record) {
    // Magic and version are always written fresh rather than taken from settings, and the record
    // needs room for 20 bytes.
    WriteBE32(record, kSettingsMagic);
    WriteBE32(record + 4, 1);
    WriteBE32(record + 8, settings.colorLevels);
    WriteBE32(record + 12, settings.profileIndex);
    WriteBE32(record + 16, settings.alphaMode);
}

TarnCodecSettings ReadSettingsRecord(const uint8_t* record) {
    // The stored magic and version are not read back, and colour levels and alpha mode are taken
    // as stored.
    return {kSettingsMagic, 1, ReadBE32(record + 8), ValidProfileIndex(ReadBE32(record + 12)), ReadBE32(record + 16)};
}

}  // namespace tarn

ComponentResult TARN_GetSettings(TARN_GlobalsRecord* storage, Handle settings) {
    if (!settings) return paramErr;
    // Resizing first makes room for the record; on failure the error is passed on and nothing is
    // written.
    const ComponentResult result = SetHandleSize(settings, tarn::kSettingsRecordSize);
    if (result != noErr) return result;
    tarn::WriteSettingsRecord(storage->settings, reinterpret_cast<uint8_t*>(*settings));
    return noErr;
}

ComponentResult TARN_SetSettings(TARN_GlobalsRecord* storage, Handle settings) {
    const size_t size = GetHandleSize(settings);
    // A null or empty handle resets the settings to the defaults.
    if (size == 0) {
        storage->settings = tarn::DefaultSettings();
        return noErr;
    }
    // Records that are too short, and records of version 0, leave the settings unchanged without
    // an error; only a wrong magic is refused.
    if (size < tarn::kSettingsRecordSize) return noErr;
    const uint8_t* record = reinterpret_cast<const uint8_t*>(*settings);
    if (ReadBE32(record) != kSettingsMagic) return paramErr;
    if (ReadBE32(record + 4) == 0) return noErr;
    storage->settings = tarn::ReadSettingsRecord(record);
    return noErr;
}

ComponentResult TARN_RequestSettings(TARN_GlobalsRecord* storage, Handle settings, Rect*, ModalFilterUPP filter) {
    // Restored at the end on every path, whatever the resource file calls leave current.
    const int16_t savedResFile = CurResFile();

    TarnCodecSettings working = storage->settings;
    // Stays true unless the handle already holds a valid record; such a record then seeds the
    // dialog in place of the stored settings.
    bool mustResize = true;
    if (GetHandleSize(settings) >= tarn::kSettingsRecordSize) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(*settings);
        if (ReadBE32(record) == kSettingsMagic && ReadBE32(record + 4) != 0) {
            working = tarn::ReadSettingsRecord(record);
            mustResize = false;
        }
    }

    int16_t refNum = 0;
    ComponentResult result = OpenAComponentResFile(storage->self, &refNum);
    if (result == noErr) {
        // The dialog changes working only on OK, so after Cancel the same values are stored back.
        DisplayOptionsDialogBox(storage, filter, &working);
        storage->settings = working;
        result = CloseComponentResFile(refNum);
    }

    if (settings) {
        if (mustResize) {
            // The host would otherwise keep a record it believes was written.
            const ComponentResult resized = SetHandleSize(settings, tarn::kSettingsRecordSize);
            // A resize error is reported only when opening and closing the resource file
            // succeeded.
            if (resized != noErr && result == noErr) result = resized;
        }
        // The chosen settings are written even when the resource file could not be opened, as long
        // as the handle is big enough.
        if (GetHandleSize(settings) >= tarn::kSettingsRecordSize) {
            tarn::WriteSettingsRecord(working, reinterpret_cast<uint8_t*>(*settings));
        }
    }
    UseResFile(savedResFile);
    return result;
}

ComponentResult TARN_GetSettingsAsText(TARN_GlobalsRecord* storage, Handle* text) {
    if (!text) return paramErr;
    std::string line = "Format: ";
    line += tarn::ProfileOf(storage->settings).name;
    line += " Color Levels: ";
    // Example: profile 2 with video levels gives "Format: VogHR High Quality (12 bit) Color
    // Levels: 709"; any nonzero level prints 709, and the alpha mode is not shown.
    line += storage->settings.colorLevels != 0 ? "709" : "RGB";
    // One extra zeroed byte holds the terminating NUL, which the copy includes.
    Handle out = NewHandleClear(line.size() + 1);
    if (out) std::memcpy(*out, line.c_str(), line.size() + 1);
    *text = out;
    return noErr;
}
