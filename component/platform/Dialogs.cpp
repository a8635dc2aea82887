/*
 * Serializes and parses the dialog, item-list and menu resources, builds dialogs from them, and
 * tracks open dialogs so ModalDialog can answer in the latest one. One mutex guards the script of
 * simulated hits, the open-dialog list and the counters. GetNewDialog reads the "DLOG" resource to
 * find the "DITL" item list and parses it into items. A scripted step can set a control's value
 * before reporting the hit. Controls are the embedded records inside each item, so a ControlHandle
 * stays valid only while its dialog's item vector is not reallocated or destroyed.
 */
#include "platform/Dialogs.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/FourCC.h"
#include "platform/Resources.h"
#include "platform/Status.h"

namespace host {
namespace {

std::mutex gDialogLock;
std::deque<DialogScriptStep> gScript;
std::vector<DialogPtr> gOpenDialogs;
DialogLog gLog;

// Texts longer than 255 bytes are cut to 255, because the length must fit the single prefix byte.
void PutString(std::vector<uint8_t>& out, const std::string& text) {
    const size_t length = std::min<size_t>(text.size(), 255);
    out.push_back(uint8_t(length));
    out.insert(out.end(), text.begin(), text.begin() + length);
}

// The high byte is written first. For example, 0x0102 becomes bytes 01 02.
void Put16(std::vector<uint8_t>& out, int16_t value) {
    out.push_back(uint8_t(uint16_t(value) >> 8));
    out.push_back(uint8_t(value));
}

// Item numbers are 1-based. Zero, negative numbers and numbers past the end give null.
DialogItem* ItemAt(DialogPtr dialog, int16_t item) {
    if (!dialog || item < 1 || size_t(item) > dialog->items.size()) return nullptr;
    return &dialog->items[item - 1];
}

DialogPtr Track(DialogPtr dialog) {
    std::lock_guard<std::mutex> lock(gDialogLock);
    gOpenDialogs.push_back(dialog);
    ++gLog.created;
    return dialog;
}

}  // namespace

std::vector<uint8_t> BuildDialogResource(int16_t itemListID, const std::string& title) {
    std::vector<uint8_t> out;
    Put16(out, itemListID);
    PutString(out, title);
    return out;
}

std::vector<uint8_t> BuildItemListResource(const std::vector<ItemSpec>& items) {
    std::vector<uint8_t> out;
    Put16(out, int16_t(items.size()));
    for (const ItemSpec& item : items) {
        out.push_back(uint8_t(item.kind));
        Put16(out, item.minimum);
        Put16(out, item.maximum);
        Put16(out, item.menuID);
        PutString(out, item.text);
    }
    return out;
}

std::vector<uint8_t> BuildMenuResource(const std::vector<std::string>& entries) {
    std::vector<uint8_t> out;
    Put16(out, int16_t(entries.size()));
    for (const std::string& entry : entries) PutString(out, entry);
    return out;
}

bool ParseItemList(const uint8_t* bytes, size_t size, std::vector<DialogItem>* items) {
    if (!bytes || size < 2) return false;
    const size_t count = ReadBE16(bytes);
    size_t at = 2;
    std::vector<DialogItem> parsed;
    for (size_t i = 0; i < count; ++i) {
        // Each item needs 8 header bytes: kind, minimum, maximum, menu ID, and text length. Since
        // at never exceeds size, the subtraction cannot wrap.
        if (size - at < 8) return false;
        const uint8_t kind = bytes[at];
        // Kinds above StaticText (4) make the whole list malformed.
        if (kind > uint8_t(ItemKind::StaticText)) return false;
        DialogItem item{};
        item.kind = ItemKind(kind);
        item.control.minimum = int16_t(ReadBE16(bytes + at + 1));
        item.control.maximum = int16_t(ReadBE16(bytes + at + 3));
        // A control starts at its minimum.
        item.control.value = item.control.minimum;
        item.menuID = int16_t(ReadBE16(bytes + at + 5));
        const size_t length = bytes[at + 7];
        at += 8;
        if (size - at < length) return false;
        item.text.assign(reinterpret_cast<const char*>(bytes + at), length);
        at += length;
        parsed.push_back(std::move(item));
    }
    *items = std::move(parsed);
    return true;
}

DialogPtr GetNewDialog(int16_t id, void*, void*) {
    const std::vector<uint8_t>* dlog = FindResource(FourCC("DLOG"), id);
    if (!dlog || dlog->size() < 2) return nullptr;
    // Only the first two bytes of "DLOG" are used, as the item-list ID; the title is not read.
    const std::vector<uint8_t>* ditl = FindResource(FourCC("DITL"), int16_t(ReadBE16(dlog->data())));
    if (!ditl) return nullptr;
    std::vector<DialogItem> items;
    if (!ParseItemList(ditl->data(), ditl->size(), &items)) return nullptr;
    return Track(new DialogRecord{id, std::move(items), 0, 0});
}

DialogPtr NewHostDialog(int16_t count) {
    // A negative count makes an empty dialog.
    std::vector<DialogItem> items(size_t(std::max<int16_t>(count, 0)));
    for (DialogItem& item : items) item.kind = ItemKind::StaticText;
    return Track(new DialogRecord{0, std::move(items), 0, 0});
}

void DisposeDialog(DialogPtr dialog) {
    if (!dialog) return;
    {
        std::lock_guard<std::mutex> lock(gDialogLock);
        gOpenDialogs.erase(std::remove(gOpenDialogs.begin(), gOpenDialogs.end(), dialog), gOpenDialogs.end());
        ++gLog.disposed;
    }
    delete dialog;
}

ComponentResult AppendDITL(DialogPtr dialog, Handle itemList) {
    if (!dialog || !itemList) return paramErr;
    std::vector<DialogItem> items;
    if (!ParseItemList(reinterpret_cast<const uint8_t*>(*itemList), GetHandleSize(itemList), &items)) return paramErr;
    // New items go after the existing ones, so item n of the list becomes CountDITL + n.
    dialog->items.insert(dialog->items.end(), items.begin(), items.end());
    return noErr;
}

int16_t CountDITL(DialogPtr dialog) { return dialog ? int16_t(dialog->items.size()) : 0; }

ComponentResult SetDialogDefaultItem(DialogPtr dialog, int16_t item) {
    if (!dialog) return paramErr;
    dialog->defaultItem = item;
    return noErr;
}

ComponentResult SetDialogCancelItem(DialogPtr dialog, int16_t item) {
    if (!dialog) return paramErr;
    dialog->cancelItem = item;
    return noErr;
}

ComponentResult GetDialogItemAsControl(DialogPtr dialog, int16_t item, ControlHandle* control) {
    if (!control) return paramErr;
    *control = nullptr;
    DialogItem* found = ItemAt(dialog, item);
    if (!found || found->kind == ItemKind::StaticText) return errItemNotControl;
    *control = &found->control;
    return noErr;
}

void HideDialogItem(DialogPtr dialog, int16_t item) {
    if (DialogItem* found = ItemAt(dialog, item)) found->hidden = true;
}

void SetControlValue(ControlHandle control, int16_t value) {
    if (!control) return;
    // The upper bound is raised to the minimum when the range is inverted, because std::clamp
    // needs lo <= hi. Example: min 1, max 3, value 7 gives 3; min 5, max 2 gives 5.
    control->value = std::clamp(value, control->minimum, std::max(control->minimum, control->maximum));
}

int16_t GetControlValue(ControlHandle control) { return control ? control->value : 0; }

void ModalDialog(ModalFilterUPP filter, int16_t* itemHit) {
    std::lock_guard<std::mutex> lock(gDialogLock);
    ++gLog.modalCalls;
    gLog.lastFilter = filter;
    // The front dialog is the last one tracked, meaning the most recently created that is still
    // open.
    DialogPtr front = gOpenDialogs.empty() ? nullptr : gOpenDialogs.back();
    if (gScript.empty()) {
        *itemHit = front ? front->cancelItem : 0;
        return;
    }
    const DialogScriptStep step = gScript.front();
    gScript.pop_front();
    if (step.setsValue) {
        if (DialogItem* item = ItemAt(front, step.item)) {
            // A scripted value on a static-text item is ignored, but the hit is still reported.
            if (item->kind != ItemKind::StaticText) SetControlValue(&item->control, step.value);
        }
    }
    *itemHit = step.item;
}

DialogScriptStep Hit(int16_t item) { return {item, false, 0}; }

DialogScriptStep Choose(int16_t item, int16_t value) { return {item, true, value}; }

void SetDialogScript(std::vector<DialogScriptStep> steps) {
    std::lock_guard<std::mutex> lock(gDialogLock);
    gScript.assign(steps.begin(), steps.end());
}

const DialogLog& GetDialogLog() { return gLog; }

void ResetDialogLog() {
    std::lock_guard<std::mutex> lock(gDialogLock);
    gLog = DialogLog{};
}

}  // namespace host
