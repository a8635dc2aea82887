// Dialogs and controls of the host platform stand-in. Dialogs are built from
// "DLOG" and "DITL" resources of the current resource file; the user is a
// script of item hits, each optionally choosing a control value first (a
// popup choice), so modal loops run unattended in tests.
#ifndef VOG_COMPONENT_PLATFORM_DIALOGS_H
#define VOG_COMPONENT_PLATFORM_DIALOGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Memory.h"
#include "platform/PlatformTypes.h"

namespace host {

constexpr ComponentResult errItemNotControl = -30599;

enum class ItemKind : uint8_t { Button = 0, Radio = 1, Checkbox = 2, Popup = 3, StaticText = 4 };

struct ControlRecord {
    int16_t value;
    int16_t minimum;
    int16_t maximum;
};
using ControlHandle = ControlRecord*;

struct DialogItem {
    ItemKind kind;
    std::string text;
    int16_t menuID;
    bool hidden;
    ControlRecord control;  // unused for static text
};

struct DialogRecord {
    int16_t resourceID;
    std::vector<DialogItem> items;  // item n is items[n - 1]
    int16_t defaultItem;
    int16_t cancelItem;
};
using DialogPtr = DialogRecord*;

using ModalFilterUPP = Boolean (*)(DialogPtr dialog, void* event, int16_t* itemHit);

// Resource layouts of our own, all numbers big-endian:
//   "DLOG": item-list ID (16 bits), then the title as a length-prefixed string.
//   "DITL": item count (16 bits); per item: kind (8 bits), minimum, maximum and
//           menu ID (16 bits each), then the text as a length-prefixed string.
//   "MENU": entry count (16 bits), then each entry as a length-prefixed string.
struct ItemSpec {
    ItemKind kind;
    std::string text;
    int16_t minimum;
    int16_t maximum;
    int16_t menuID;
};
std::vector<uint8_t> BuildDialogResource(int16_t itemListID, const std::string& title);
std::vector<uint8_t> BuildItemListResource(const std::vector<ItemSpec>& items);
std::vector<uint8_t> BuildMenuResource(const std::vector<std::string>& entries);
// The items of an item list, or false when the bytes are malformed.
bool ParseItemList(const uint8_t* bytes, size_t size, std::vector<DialogItem>* items);

// Null when the resources are missing or malformed. `behind` is not used.
DialogPtr GetNewDialog(int16_t id, void* storage, void* behind);
void DisposeDialog(DialogPtr dialog);
// A host dialog holding `count` static items of its own.
DialogPtr NewHostDialog(int16_t count);
// Appends an item list to a host dialog; its item n becomes count + n.
ComponentResult AppendDITL(DialogPtr dialog, Handle itemList);
int16_t CountDITL(DialogPtr dialog);

ComponentResult SetDialogDefaultItem(DialogPtr dialog, int16_t item);
ComponentResult SetDialogCancelItem(DialogPtr dialog, int16_t item);
ComponentResult GetDialogItemAsControl(DialogPtr dialog, int16_t item, ControlHandle* control);
void HideDialogItem(DialogPtr dialog, int16_t item);
void SetControlValue(ControlHandle control, int16_t value);  // limited to the control's range
int16_t GetControlValue(ControlHandle control);

// Answers the next scripted hit in the front (latest) dialog; when the
// script is used up, the dialog's cancel item.
void ModalDialog(ModalFilterUPP filter, int16_t* itemHit);

struct DialogScriptStep {
    int16_t item;
    bool setsValue;
    int16_t value;  // the control value chosen before the hit
};
DialogScriptStep Hit(int16_t item);
DialogScriptStep Choose(int16_t item, int16_t value);

struct DialogLog {
    int created = 0;
    int disposed = 0;
    int modalCalls = 0;
    ModalFilterUPP lastFilter = nullptr;
};
void SetDialogScript(std::vector<DialogScriptStep> steps);
const DialogLog& GetDialogLog();
void ResetDialogLog();

}  // namespace host

#endif
