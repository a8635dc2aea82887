// The modal settings dialog and the item list the host's own compression
// dialog embeds. Items: 1 OK, 2 Cancel, 3 and 4 the colour-level radios,
// 6 the profile popup, 8 to 10 the alpha radios.
#include "TarnHandlers.h"
#include "platform/FourCC.h"
#include "platform/Status.h"
#include "settings/CodecSettings.h"

using namespace host;

namespace {

// Items 5 and 7 are static text and have no entry here; the numbers count from the start of the
// item list.
enum : int16_t {
    kItemOK = 1,
    kItemCancel = 2,
    kItemVideoLevels = 3,
    kItemFullRange = 4,
    kItemProfile = 6,
    kItemNoAlpha = 8,
    kItemAlphaFrame = 9,
    kItemAlphaRaw8 = 10,
};

// These match the "DLOG" and "DITL" 128 resources in the component's resource file.
constexpr int16_t kDialogID = 128;
constexpr int16_t kItemListID = 128;

// Items without a control are passed over.
void SetItemValue(DialogPtr dialog, int item, int16_t value) {
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(dialog, int16_t(item), &control) == noErr && control) SetControlValue(control, value);
}

int16_t ItemValue(DialogPtr dialog, int item) {
    ControlHandle control = nullptr;
    // A missing control reads as 0, which the profile code turns into profile 1.
    if (GetDialogItemAsControl(dialog, int16_t(item), &control) != noErr || !control) return 0;
    return GetControlValue(control);
}

void ShowAlphaMode(DialogPtr dialog, int16_t offset, uint32_t alphaMode) {
    // Exactly one alpha radio is on for the three known modes; any other mode leaves all three
    // off.
    SetItemValue(dialog, offset + kItemNoAlpha, alphaMode == 0);
    SetItemValue(dialog, offset + kItemAlphaRaw8, alphaMode == kAlphaRaw8);
    SetItemValue(dialog, offset + kItemAlphaFrame, alphaMode == kAlphaSecondFrame);
}

}  // namespace

void tarn::ApplySettingsItem(DialogPtr dialog, int16_t offset, int item, TarnCodecSettings* settings) {
    // item is relative to offset, which is 0 for the component's own dialog and the host's item
    // offset when the list is embedded.
    switch (item) {
        case kItemVideoLevels:
        case kItemFullRange:
            // The two colour radios are kept exclusive: video levels store 1 and full range stores
            // 0.
            SetItemValue(dialog, offset + kItemVideoLevels, item == kItemVideoLevels);
            SetItemValue(dialog, offset + kItemFullRange, item == kItemFullRange);
            settings->colorLevels = item == kItemVideoLevels ? 1 : 0;
            break;
        case kItemProfile:
            // A popup without a control, or with a value outside the table,
            // falls back to the first profile.
            settings->profileIndex = ValidProfileIndex(uint32_t(int32_t(ItemValue(dialog, offset + kItemProfile))));
            break;
        case kItemNoAlpha:
        case kItemAlphaFrame:
        case kItemAlphaRaw8: {
            const uint32_t mode = item == kItemNoAlpha ? 0 : item == kItemAlphaFrame ? kAlphaSecondFrame : kAlphaRaw8;
            ShowAlphaMode(dialog, offset, mode);
            settings->alphaMode = mode;
            break;
        }
        // OK, Cancel, the static texts and unknown items change nothing.
        default:
            break;
    }
}

void DisplayOptionsDialogBox(TARN_GlobalsRecord*, ModalFilterUPP filter, TarnCodecSettings* settings) {
    // Hits change only this copy. The caller's settings take it over only on OK, and stay as they
    // were on Cancel or when the dialog cannot be made.
    TarnCodecSettings working = *settings;
    DialogPtr dialog = GetNewDialog(kDialogID, nullptr, reinterpret_cast<void*>(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kItemOK);
    SetDialogCancelItem(dialog, kItemCancel);
    SetItemValue(dialog, kItemVideoLevels, working.colorLevels == 1);
    // Any colour level other than 1 shows as full range.
    SetItemValue(dialog, kItemFullRange, working.colorLevels != 1);
    SetItemValue(dialog, kItemProfile, int16_t(tarn::ValidProfileIndex(working.profileIndex)));
    ShowAlphaMode(dialog, 0, working.alphaMode);

    for (;;) {
        int16_t item = 0;
        // Loops until OK or Cancel, and every other hit is applied to the working copy.
        ModalDialog(filter, &item);
        if (item == kItemOK) {
            *settings = working;
            break;
        }
        if (item == kItemCancel) break;
        tarn::ApplySettingsItem(dialog, 0, item, &working);
    }
    DisposeDialog(dialog);
}

ComponentResult TARN_GetDITLForSize(TARN_GlobalsRecord* storage, Handle* itemList, Point* requestedSize) {
    // Only a requested width of -1 is answered; any other size is refused with
    // badComponentSelector.
    if (!requestedSize || requestedSize->h != -1) return badComponentSelector;
    if (!itemList) return paramErr;
    *itemList = nullptr;
    const ComponentResult result = GetComponentResource(storage->self, FourCC("DITL"), kItemListID, itemList);
    if (result != noErr) return result;
    return *itemList ? noErr : resNotFound;
}

ComponentResult TARN_DITLInstall(TARN_GlobalsRecord* storage, DialogPtr dialog, int16_t itemOffset) {
    const TarnCodecSettings& settings = storage->settings;
    // In the embedding dialog OK and Cancel are hidden, which leaves only the controls, numbered
    // from itemOffset.
    HideDialogItem(dialog, int16_t(itemOffset + kItemOK));
    HideDialogItem(dialog, int16_t(itemOffset + kItemCancel));
    SetItemValue(dialog, itemOffset + kItemProfile, int16_t(tarn::ValidProfileIndex(settings.profileIndex)));
    // The stored colour level is used directly as the radio's value.
    SetItemValue(dialog, itemOffset + kItemVideoLevels, int16_t(settings.colorLevels));
    SetItemValue(dialog, itemOffset + kItemFullRange, settings.colorLevels == 0);
    ShowAlphaMode(dialog, itemOffset, settings.alphaMode);
    return noErr;
}

ComponentResult TARN_DITLItem(TARN_GlobalsRecord* storage, DialogPtr dialog, int16_t itemOffset,
                              int16_t itemNumber) {
    // Example: offset 20 and hit 26 give item 6, the profile popup; items outside 3 to 10 belong
    // to the host and are ignored.
    const int item = itemNumber - itemOffset;
    if (item < kItemVideoLevels || item > kItemAlphaRaw8) return noErr;
    // Changes go straight into the stored settings, with no working copy to discard.
    tarn::ApplySettingsItem(dialog, itemOffset, item, &storage->settings);
    return noErr;
}

ComponentResult TARN_DITLEvent(TARN_GlobalsRecord*, DialogPtr, int16_t, void*, int16_t*, Boolean* handled) {
    // Events are never claimed, so the host handles them all.
    if (handled) *handled = false;
    return noErr;
}

ComponentResult TARN_DITLRemove(TARN_GlobalsRecord*, DialogPtr, int16_t) { return noErr; }

ComponentResult TARN_DITLValidateInput(TARN_GlobalsRecord*, Boolean* ok) {
    // Input is always accepted.
    if (ok) *ok = true;
    return noErr;
}
