// The settings record as the host stores it, the modal dialog driven by a
// script, and the item list embedded in the host's dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ComponentFixture.h"
#include "TarnHandlers.h"
#include "settings/CodecSettings.h"

using namespace host;
using component_test::BytesOf;
using component_test::ComponentTest;
using component_test::HandleWithBytes;

namespace settings_test {

// Selectors passed as the first value of CallComponent for the codec's settings and item-list
// calls.
constexpr int16_t kGetSettings = 0x0C;
constexpr int16_t kSetSettings = 0x0D;
constexpr int16_t kRequestSettings = 0x0B;
constexpr int16_t kGetDITLForSize = 0x2E;
constexpr int16_t kDITLInstall = 0x2F;
constexpr int16_t kDITLItem = 0x31;

// Builds a 20-byte record as the component stores it: five big-endian words at offsets 0, 4, 8, 12
// and 16, in the order magic, version, color levels, profile index, alpha mode.
std::vector<uint8_t> Record(uint32_t magic, uint32_t version, uint32_t levels, uint32_t profile, uint32_t alpha) {
    std::vector<uint8_t> bytes(20);
    WriteBE32(&bytes[0], magic);
    WriteBE32(&bytes[4], version);
    WriteBE32(&bytes[8], levels);
    WriteBE32(&bytes[12], profile);
    WriteBE32(&bytes[16], alpha);
    return bytes;
}

// Compares the five stored fields one by one.
bool SameSettings(const TarnCodecSettings& a, const TarnCodecSettings& b) {
    return a.magic == b.magic && a.version == b.version && a.colorLevels == b.colorLevels &&
           a.profileIndex == b.profileIndex && a.alphaMode == b.alphaMode;
}

// Each test gets one open instance, plus a pointer to its globals so settings can be set or
// checked directly without going through the dialog. TearDown closes the instance before the base
// fixture's TearDown runs.
class SettingsTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        instance_ = Open();
        globals_ = Globals(instance_);
    }
    void TearDown() override {
        EXPECT_EQ(CloseComponent(instance_), noErr);
        ComponentTest::TearDown();
    }
    // Reads the settings through the get-settings selector into a fresh empty handle and returns
    // its bytes.
    std::vector<uint8_t> Stored() {
        Handle handle = NewHandle(0);
        EXPECT_EQ(CallComponent(instance_, kGetSettings, handle), noErr);
        std::vector<uint8_t> bytes = BytesOf(handle);
        DisposeHandle(handle);
        return bytes;
    }
    ComponentInstance instance_ = nullptr;
    TARN_GlobalsRecord* globals_ = nullptr;
};

// The defaults are magic "TARN", version 1, color levels 1, profile 1 and alpha mode 0.
TEST_F(SettingsTest, AFreshInstanceStoresTheDefaults) {
    const std::vector<uint8_t> expected = {'T', 'A', 'R', 'N', 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(Stored(), expected);
}

// The handle is resized to exactly 20 bytes, even when it starts larger. If that resize fails,
// memFullErr is returned and the handle keeps its old size of zero. A null handle gives paramErr.
TEST_F(SettingsTest, GetSettingsResizesAnyHandleAndReportsAFailedResize) {
    Handle large = HandleWithBytes(std::vector<uint8_t>(64, 0xFF));
    EXPECT_EQ(CallComponent(instance_, kGetSettings, large), noErr);
    EXPECT_EQ(GetHandleSize(large), 20u);
    DisposeHandle(large);

    Handle small = NewHandle(0);
    InjectAllocationFailure(0);
    EXPECT_EQ(CallComponent(instance_, kGetSettings, small), memFullErr);
    ClearAllocationFailure();
    EXPECT_EQ(GetHandleSize(small), 0u);
    DisposeHandle(small);
    EXPECT_EQ(CallComponent(instance_, kGetSettings, Handle(nullptr)), paramErr);
}

// One set-settings input. changes selects whether the instance should end with `after` or keep the
// custom settings it had before.
struct SetCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool nullHandle;
    ComponentResult result;
    bool changes;
    TarnCodecSettings after;
};

// As the cases show, a null or empty handle resets to the defaults. A record shorter than 20 bytes
// is ignored without error, and another magic gives paramErr. Version 0 is ignored, while any
// higher version is accepted and stored as version 1. Bytes past 20 are ignored. A profile outside
// 1..5 becomes 1, and color levels and alpha mode are kept as given.
TEST_F(SettingsTest, SetSettingsAppliesOnlyWellFormedRecords) {
    const TarnCodecSettings custom = {FourCC("TARN"), 1, 0, 4, FourCC("Qrw8")};
    const TarnCodecSettings defaults = {FourCC("TARN"), 1, 1, 1, 0};
    const SetCase cases[] = {
        {"null handle", {}, true, noErr, true, defaults},
        {"empty handle", {}, false, noErr, true, defaults},
        {"12 bytes", std::vector<uint8_t>(12, 0), false, noErr, false, {}},
        {"19 bytes", std::vector<uint8_t>(19, 0), false, noErr, false, {}},
        {"other magic", Record(FourCC("TARX"), 1, 0, 2, 0), false, paramErr, false, {}},
        {"version 0", Record(FourCC("TARN"), 0, 0, 2, 0), false, noErr, false, {}},
        {"version 1", Record(FourCC("TARN"), 1, 1, 3, FourCC("Tqvc")), false, noErr, true,
         {FourCC("TARN"), 1, 1, 3, FourCC("Tqvc")}},
        {"version 7", Record(FourCC("TARN"), 7, 0, 5, 0), false, noErr, true, {FourCC("TARN"), 1, 0, 5, 0}},
        {"longer record", [] { auto r = Record(FourCC("TARN"), 1, 0, 2, 0); r.resize(32, 9); return r; }(), false,
         noErr, true, {FourCC("TARN"), 1, 0, 2, 0}},
        {"profile 0", Record(FourCC("TARN"), 1, 0, 0, 0), false, noErr, true, {FourCC("TARN"), 1, 0, 1, 0}},
        {"profile 6", Record(FourCC("TARN"), 1, 0, 6, 0), false, noErr, true, {FourCC("TARN"), 1, 0, 1, 0}},
        {"profile -1", Record(FourCC("TARN"), 1, 0, 0xFFFFFFFF, 0), false, noErr, true,
         {FourCC("TARN"), 1, 0, 1, 0}},
        {"other values kept", Record(FourCC("TARN"), 1, 7, 2, FourCC("zzzz")), false, noErr, true,
         {FourCC("TARN"), 1, 7, 2, FourCC("zzzz")}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from non-default settings, so a reset to the defaults is visible.
        globals_->settings = custom;
        Handle handle = c.nullHandle ? nullptr : HandleWithBytes(c.bytes);
        EXPECT_EQ(CallComponent(instance_, kSetSettings, handle), c.result);
        EXPECT_TRUE(SameSettings(globals_->settings, c.changes ? c.after : custom));
        DisposeHandle(handle);
    }
}

// A record set through the component reads back byte for byte.
TEST_F(SettingsTest, StoredRecordRoundTrips) {
    Handle handle = HandleWithBytes(Record(FourCC("TARN"), 1, 0, 5, FourCC("Tqvc")));
    ASSERT_EQ(CallComponent(instance_, kSetSettings, handle), noErr);
    EXPECT_EQ(Stored(), Record(FourCC("TARN"), 1, 0, 5, FourCC("Tqvc")));
    DisposeHandle(handle);
}

// Profiles 1..5 map to their own table entry and anything else maps to entry 1. The compression ID
// is 1269 plus the entry, so index 1000 gives entry 1 and ID 1270.
TEST_F(SettingsTest, ProfileInUseIsAlwaysInTheTable) {
    for (uint32_t index : {0u, 1u, 3u, 5u, 6u, 1000u, 0xFFFFFFFFu}) {
        TarnCodecSettings settings = tarn::DefaultSettings();
        settings.profileIndex = index;
        const TarnProfileEntry& entry = tarn::ProfileOf(settings);
        const uint32_t expected = index >= 1 && index <= 5 ? index : 1;
        EXPECT_EQ(entry.index, int32_t(expected));
        EXPECT_EQ(entry.compressionID, int32_t(1269 + expected));
    }
}

// Hit(2) is Cancel. The instance settings stay as they were, and the empty handle still receives
// them as a record. The filter reaches the dialog, one dialog is created and disposed, and the
// current resource file is restored.
TEST_F(SettingsTest, RequestOnAnEmptyHandleWritesTheInstanceSettingsAfterCancel) {
    globals_->settings = {FourCC("TARN"), 1, 0, 3, FourCC("Qrw8")};
    const int16_t resFile = CurResFile();
    SetDialogScript({Hit(4), Hit(10), Hit(2)});
    Handle handle = NewHandle(0);
    // A lambda without captures converts to the filter function-pointer type.
    auto filter = [](DialogPtr, void*, int16_t*) -> Boolean { return false; };
    EXPECT_EQ(CallComponent(instance_, kRequestSettings, handle, static_cast<Rect*>(nullptr),
                            static_cast<ModalFilterUPP>(filter)),
              noErr);
    EXPECT_EQ(BytesOf(handle), Record(FourCC("TARN"), 1, 0, 3, FourCC("Qrw8")));
    EXPECT_TRUE(SameSettings(globals_->settings, {FourCC("TARN"), 1, 0, 3, FourCC("Qrw8")}));
    EXPECT_EQ(GetDialogLog().created, 1);
    EXPECT_EQ(GetDialogLog().disposed, 1);
    EXPECT_EQ(GetDialogLog().lastFilter, static_cast<ModalFilterUPP>(filter));
    EXPECT_EQ(CurResFile(), resFile);
    DisposeHandle(handle);
}

// The handle's version-3 record is valid, so the dialog starts from it. Choose(6, 4) sets the
// popup to profile 4, Hit(4) sets color levels 0, Hit(9) sets alpha "Tqvc", and Hit(1) is OK. The
// record is written back with version 1.
TEST_F(SettingsTest, RequestWithOkAppliesTheDialogToHandleAndInstance) {
    Handle handle = HandleWithBytes(Record(FourCC("TARN"), 3, 1, 2, 0));
    SetDialogScript({Choose(6, 4), Hit(4), Hit(5), Hit(7), Hit(9), Hit(1)});
    EXPECT_EQ(CallComponent(instance_, kRequestSettings, handle, static_cast<Rect*>(nullptr), ModalFilterUPP(nullptr)),
              noErr);
    EXPECT_EQ(BytesOf(handle), Record(FourCC("TARN"), 1, 0, 4, FourCC("Tqvc")));
    EXPECT_TRUE(SameSettings(globals_->settings, {FourCC("TARN"), 1, 0, 4, FourCC("Tqvc")}));
    DisposeHandle(handle);
}

TEST_F(SettingsTest, RequestStartsFromTheHandlesRecordWhenItIsValid) {
    // The dialog shows the handle's values, and OK alone keeps them.
    Handle handle = HandleWithBytes(Record(FourCC("TARN"), 1, 0, 5, FourCC("Qrw8")));
    SetDialogScript({Hit(1)});
    EXPECT_EQ(CallComponent(instance_, kRequestSettings, handle, static_cast<Rect*>(nullptr), ModalFilterUPP(nullptr)),
              noErr);
    EXPECT_TRUE(SameSettings(globals_->settings, {FourCC("TARN"), 1, 0, 5, FourCC("Qrw8")}));
    EXPECT_EQ(BytesOf(handle), Record(FourCC("TARN"), 1, 0, 5, FourCC("Qrw8")));
    DisposeHandle(handle);

    // A stored profile outside the table is shown, and kept, as the first one.
    handle = HandleWithBytes(Record(FourCC("TARN"), 1, 1, 9, 0));
    SetDialogScript({Hit(1)});
    EXPECT_EQ(CallComponent(instance_, kRequestSettings, handle, static_cast<Rect*>(nullptr), ModalFilterUPP(nullptr)),
              noErr);
    EXPECT_EQ(globals_->settings.profileIndex, 1u);
    EXPECT_EQ(BytesOf(handle), Record(FourCC("TARN"), 1, 1, 1, 0));
    DisposeHandle(handle);
}

// Changes made in the dialog before Cancel are dropped from both the handle and the instance.
TEST_F(SettingsTest, CancelLeavesHandleAndInstanceAsTheyWere) {
    const std::vector<uint8_t> before = Record(FourCC("TARN"), 1, 1, 2, 0);
    globals_->settings = {FourCC("TARN"), 1, 1, 2, 0};
    Handle handle = HandleWithBytes(before);
    SetDialogScript({Choose(6, 5), Hit(4), Hit(10), Hit(2)});
    EXPECT_EQ(CallComponent(instance_, kRequestSettings, handle, static_cast<Rect*>(nullptr), ModalFilterUPP(nullptr)),
              noErr);
    EXPECT_EQ(BytesOf(handle), before);
    EXPECT_TRUE(SameSettings(globals_->settings, {FourCC("TARN"), 1, 1, 2, 0}));
    DisposeHandle(handle);
}

// Registered without a resource file, the request returns resFNotFound and creates no dialog. The
// empty handle still gets the instance's record.
TEST_F(SettingsTest, WithoutAResourceFileTheDialogDoesNotRunButTheRecordIsWritten) {
    ComponentInstance bare = nullptr;
    Register(nullptr);
    ASSERT_EQ(OpenComponent(component_, &bare), noErr);
    Globals(bare)->settings = {FourCC("TARN"), 1, 0, 2, 0};
    Handle handle = NewHandle(0);
    SetDialogScript({Hit(1)});
    EXPECT_EQ(CallComponent(bare, kRequestSettings, handle, static_cast<Rect*>(nullptr), ModalFilterUPP(nullptr)),
              resFNotFound);
    EXPECT_EQ(GetDialogLog().created, 0);
    EXPECT_EQ(BytesOf(handle), Record(FourCC("TARN"), 1, 0, 2, 0));
    DisposeHandle(handle);
    EXPECT_EQ(CloseComponent(bare), noErr);
}

// Hit(3) then OK would reach the handle write, but the injected failure makes the resize fail.
// memFullErr is returned and the handle stays empty.
TEST_F(SettingsTest, RequestReportsAHandleThatCannotBeResized) {
    Handle handle = NewHandle(0);
    SetDialogScript({Hit(3), Hit(1)});
    // The dialog itself takes no platform blocks; the resize is the first allocation.
    InjectAllocationFailure(0);
    EXPECT_EQ(CallComponent(instance_, kRequestSettings, handle, static_cast<Rect*>(nullptr), ModalFilterUPP(nullptr)),
              memFullErr);
    ClearAllocationFailure();
    EXPECT_EQ(GetHandleSize(handle), 0u);
    DisposeHandle(handle);
}

// The dialog's popup as other resource files may make it: without a control,
// or with a range wider than the table.
TEST_F(SettingsTest, PopupValuesOutsideTheTableChooseTheFirstProfile) {
    // A popup item kind and range, the value chosen in it, and the profile expected afterwards.
    struct PopupCase {
        ItemKind kind;
        int16_t minimum;
        int16_t maximum;
        int16_t chosen;
        uint32_t expected;
    };
    // The instance starts at profile 3, so an expected 1 shows the chosen value replaced it. Only
    // 5 lies in 1..5; 0, 7, -2, and a static-text item with no control all give 1.
    const PopupCase cases[] = {
        {ItemKind::Popup, 0, 9, 0, 1}, {ItemKind::Popup, 0, 9, 7, 1},         {ItemKind::Popup, 0, 9, 5, 5},
        {ItemKind::Popup, -5, 9, -2, 1}, {ItemKind::StaticText, 0, 0, 3, 1},
    };
    for (const PopupCase& c : cases) {
        ResourceFile file = tarn::TarnResourceFile();
        std::vector<ItemSpec> items;
        // Ten items: 1 and 2 are buttons, item 6 is the case's popup with menu 128, and the rest
        // are radios.
        for (int i = 1; i <= 10; ++i) items.push_back({ItemKind::Radio, "", 0, 1, 0});
        items[0].kind = items[1].kind = ItemKind::Button;
        items[5] = {c.kind, "", c.minimum, c.maximum, 128};
        file.Set(FourCC("DITL"), 128, BuildItemListResource(items));
        // Registering again points the component at this resource file; the last line restores the
        // default file.
        Register(&file);
        ComponentInstance instance = Open();
        Globals(instance)->settings.profileIndex = 3;
        Handle handle = NewHandle(0);
        SetDialogScript({Choose(6, c.chosen), Hit(1)});
        EXPECT_EQ(CallComponent(instance, kRequestSettings, handle, static_cast<Rect*>(nullptr),
                                ModalFilterUPP(nullptr)),
                  noErr);
        EXPECT_EQ(Globals(instance)->settings.profileIndex, c.expected) << c.chosen;
        // The profile index sits at offset 12 of the written record.
        EXPECT_EQ(ReadBE32(*handle + 12), c.expected);
        DisposeHandle(handle);
        EXPECT_EQ(CloseComponent(instance), noErr);
    }
    Register(&tarn::TarnResourceFile());
}

// Only the variable-size point {0, -1} is answered, with a copy of DITL 128. A null point or
// another size gives badComponentSelector, and a resource file without DITL 128 gives resNotFound.
TEST_F(SettingsTest, ItemListIsHandedOutOnlyForTheVariableSize) {
    Handle list = nullptr;
    Point wrong = {0, 200};
    Point variable = {0, -1};
    EXPECT_EQ(CallComponent(instance_, kGetDITLForSize, &list, static_cast<Point*>(nullptr)), badComponentSelector);
    EXPECT_EQ(CallComponent(instance_, kGetDITLForSize, &list, &wrong), badComponentSelector);
    ASSERT_EQ(CallComponent(instance_, kGetDITLForSize, &list, &variable), noErr);
    EXPECT_EQ(BytesOf(list), *tarn::TarnResourceFile().Find(FourCC("DITL"), 128));
    DisposeHandle(list);

    ResourceFile file = tarn::TarnResourceFile();
    file.Remove(FourCC("DITL"), 128);
    Register(&file);
    ComponentInstance instance = Open();
    EXPECT_EQ(CallComponent(instance, kGetDITLForSize, &list, &variable), resNotFound);
    EXPECT_EQ(CloseComponent(instance), noErr);
    Register(&tarn::TarnResourceFile());
}

// Appends the component's item list to a host dialog that already has kOffset items of its own, so
// list item n is dialog item kOffset + n.
class AppendedItemsTest : public SettingsTest {
protected:
    static constexpr int16_t kOffset = 5;
    void SetUp() override {
        SettingsTest::SetUp();
        dialog_ = NewHostDialog(kOffset);
        Handle list = nullptr;
        Point variable = {0, -1};
        ASSERT_EQ(CallComponent(instance_, kGetDITLForSize, &list, &variable), noErr);
        ASSERT_EQ(AppendDITL(dialog_, list), noErr);
        DisposeHandle(list);
    }
    void TearDown() override {
        DisposeDialog(dialog_);
        SettingsTest::TearDown();
    }
    // Reads the control value of list item `item`, shifted past the host's items.
    int16_t Value(int item) {
        ControlHandle control = nullptr;
        EXPECT_EQ(GetDialogItemAsControl(dialog_, int16_t(kOffset + item), &control), noErr);
        return GetControlValue(control);
    }
    DialogPtr dialog_ = nullptr;
};

// The items array is zero-based, so items[kOffset + 0] is list item 1 (OK). Install hides OK and
// Cancel and sets the controls from the settings. Color levels 0 turns on item 4 rather than 3,
// profile 4 goes to popup item 6, and alpha "Qrw8" turns on item 10 of the 8..10 group.
TEST_F(AppendedItemsTest, InstallHidesOkAndCancelAndShowsTheSettings) {
    globals_->settings = {FourCC("TARN"), 1, 0, 4, FourCC("Qrw8")};
    EXPECT_EQ(CallComponent(instance_, kDITLInstall, dialog_, kOffset), noErr);
    EXPECT_TRUE(dialog_->items[kOffset + 0].hidden);
    EXPECT_TRUE(dialog_->items[kOffset + 1].hidden);
    EXPECT_FALSE(dialog_->items[kOffset + 2].hidden);
    EXPECT_EQ(Value(3), 0);
    EXPECT_EQ(Value(4), 1);
    EXPECT_EQ(Value(6), 4);
    EXPECT_EQ(Value(8), 0);
    EXPECT_EQ(Value(9), 0);
    EXPECT_EQ(Value(10), 1);
}

// Hitting item 9 sets alpha "Tqvc" and updates the 8..10 group so only 9 is on. Hitting item 4
// sets color levels 0. Hitting the popup (item 6) reads its current control value as the profile.
TEST_F(AppendedItemsTest, ItemHitsChangeTheInstanceSettings) {
    globals_->settings = tarn::DefaultSettings();
    ASSERT_EQ(CallComponent(instance_, kDITLInstall, dialog_, kOffset), noErr);

    EXPECT_EQ(CallComponent(instance_, kDITLItem, dialog_, kOffset, int16_t(kOffset + 9)), noErr);
    EXPECT_EQ(globals_->settings.alphaMode, FourCC("Tqvc"));
    EXPECT_EQ(Value(8), 0);
    EXPECT_EQ(Value(9), 1);
    EXPECT_EQ(Value(10), 0);

    EXPECT_EQ(CallComponent(instance_, kDITLItem, dialog_, kOffset, int16_t(kOffset + 4)), noErr);
    EXPECT_EQ(globals_->settings.colorLevels, 0u);
    EXPECT_EQ(Value(3), 0);
    EXPECT_EQ(Value(4), 1);

    ControlHandle popup = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(dialog_, kOffset + 6, &popup), noErr);
    SetControlValue(popup, 5);
    EXPECT_EQ(CallComponent(instance_, kDITLItem, dialog_, kOffset, int16_t(kOffset + 6)), noErr);
    EXPECT_EQ(globals_->settings.profileIndex, 5u);

    // Outside 3..10 (OK, Cancel, the host's own items, beyond the list): nothing.
    const TarnCodecSettings before = globals_->settings;
    // Each of these item numbers falls outside list items 3..10: beyond the list, Cancel, OK, a
    // host item, or far past the end.
    for (int item : {kOffset + 11, kOffset + 2, kOffset + 1, 1, kOffset + 40}) {
        EXPECT_EQ(CallComponent(instance_, kDITLItem, dialog_, kOffset, int16_t(item)), noErr);
        EXPECT_TRUE(SameSettings(globals_->settings, before)) << item;
    }
}

// Profile 4 is named "Standard Quality" and profile index 0, mapped to entry 1, is named "4:4:4".
// Levels 0 reads "RGB" and 1 reads "709". The handle size includes the terminating NUL. If the
// text cannot be allocated, the call still returns noErr and leaves the handle null.
TEST_F(SettingsTest, SettingsAsTextNamesProfileAndLevels) {
    Handle text = nullptr;
    globals_->settings = {FourCC("TARN"), 1, 0, 4, 0};
    ASSERT_EQ(TARN_GetSettingsAsText(globals_, &text), noErr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(*text), "Format: VogHR Standard Quality Color Levels: RGB");
    EXPECT_EQ(GetHandleSize(text), std::strlen(*text) + 1);
    DisposeHandle(text);
    globals_->settings = {FourCC("TARN"), 1, 1, 0, 0};
    ASSERT_EQ(TARN_GetSettingsAsText(globals_, &text), noErr);
    EXPECT_EQ(std::string(*text), "Format: VogHR 4:4:4 Color Levels: 709");
    DisposeHandle(text);
    InjectAllocationFailure(0);
    EXPECT_EQ(TARN_GetSettingsAsText(globals_, &text), noErr);
    ClearAllocationFailure();
    EXPECT_EQ(text, nullptr);

    Boolean flag = true;
    // The event call reports the event as not handled, validation always reports the input valid,
    // and remove does nothing but return noErr.
    EXPECT_EQ(TARN_DITLEvent(globals_, nullptr, 0, nullptr, nullptr, &flag), noErr);
    EXPECT_FALSE(flag);
    flag = false;
    EXPECT_EQ(TARN_DITLValidateInput(globals_, &flag), noErr);
    EXPECT_TRUE(flag);
    EXPECT_EQ(TARN_DITLRemove(globals_, nullptr, 0), noErr);
}

}  // namespace
