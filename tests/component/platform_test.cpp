// The platform stand-in: handles, resources, components, calls, image
// descriptions, dialogs and system values behave as the component expects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/BaseCodecStub.h"
#include "platform/ComponentCalls.h"
#include "platform/Components.h"
#include "platform/Dialogs.h"
#include "platform/FourCC.h"
#include "platform/ImageDescription.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Status.h"
#include "platform/SystemInfo.h"

using namespace host;

namespace platform_test {

// Each test starts with no injected allocation failure and records how many platform blocks are
// live. TearDown expects the same count at the end, so every handle or pointer a test allocates
// must be disposed before it returns.
class PlatformTest : public testing::Test {
protected:
    void SetUp() override {
        ClearAllocationFailure();
        live_ = LiveBlocks();
    }
    void TearDown() override {
        ClearAllocationFailure();
        EXPECT_EQ(LiveBlocks(), live_);
    }
    // Live-block count taken in SetUp; TearDown compares against it.
    long live_ = 0;
};

// FourCC puts the first character in the most significant byte, and the big-endian writers put the
// most significant byte first. So "TARN" reads back as 0x5441524E and 0x01020304 is stored as
// bytes 1, 2, 3, 4.
TEST_F(PlatformTest, FourCharacterCodesAndBigEndianWords) {
    EXPECT_EQ(FourCC("TARN"), 0x5441524Eu);
    EXPECT_EQ(FourCC("0001"), 0x30303031u);
    uint8_t bytes[6] = {};
    WriteBE32(bytes, 0x01020304u);
    WriteBE16(bytes + 4, 0xA0B0);
    const uint8_t expected[6] = {1, 2, 3, 4, 0xA0, 0xB0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 6));
    EXPECT_EQ(ReadBE32(bytes), 0x01020304u);
    EXPECT_EQ(ReadBE16(bytes + 4), 0xA0B0);
}

// Growing a handle keeps the old bytes and zero-fills the new ones. Shrinking keeps the prefix,
// and a size of zero is allowed.
TEST_F(PlatformTest, HandleResizeKeepsContentsAndZeroesGrowth) {
    Handle handle = NewHandle(4);
    ASSERT_NE(handle, nullptr);
    std::memcpy(*handle, "abcd", 4);
    ASSERT_EQ(SetHandleSize(handle, 10), noErr);
    EXPECT_EQ(GetHandleSize(handle), 10u);
    // Ten bytes are compared: the four written ones followed by six zeroes added by the growth.
    EXPECT_EQ(0, std::memcmp(*handle, "abcd\0\0\0\0\0\0", 10));
    ASSERT_EQ(SetHandleSize(handle, 2), noErr);
    EXPECT_EQ(0, std::memcmp(*handle, "ab", 2));
    ASSERT_EQ(SetHandleSize(handle, 0), noErr);
    EXPECT_EQ(GetHandleSize(handle), 0u);
    DisposeHandle(handle);
    // A null handle is refused with paramErr when resized and reports size zero.
    EXPECT_EQ(SetHandleSize(nullptr, 4), paramErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0u);
}

// The injected index counts every allocation (NewHandle, NewPtr, NewHandleClear alike) from zero.
// With 2, allocations 0 and 1 succeed, allocation 2 (c) fails, and allocation 3 (d) succeeds
// again, so the failure fires once.
TEST_F(PlatformTest, InjectedFailuresHitTheChosenAllocation) {
    InjectAllocationFailure(2);
    Handle a = NewHandle(8);
    void* b = NewPtr(8);
    Handle c = NewHandleClear(8);
    Handle d = NewHandle(8);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);

    // A failed growth leaves the handle as it was.
    std::memcpy(*a, "12345678", 8);
    // Index 0 makes the very next allocation fail, which here is the growth of a.
    InjectAllocationFailure(0);
    EXPECT_EQ(SetHandleSize(a, 64), memFullErr);
    EXPECT_EQ(GetHandleSize(a), 8u);
    EXPECT_EQ(0, std::memcmp(*a, "12345678", 8));
    DisposeHandle(a);
    DisposePtr(b);
    // c is null and is not disposed. The other three are, so TearDown's live-block check balances.
    DisposeHandle(d);
}

// Each opened file becomes current. FindResource searches the current file first and then the
// files opened before it, but not files opened after it.
TEST_F(PlatformTest, ResourceChainSearchesTheCurrentFileAndOlderOnes) {
    ResourceFile first;
    ResourceFile second;
    first.Set(FourCC("TEST"), 1, {1});
    first.Set(FourCC("TEST"), 2, {2});
    second.Set(FourCC("TEST"), 1, {9});
    const int16_t before = CurResFile();
    const int16_t a = OpenResourceFile(&first);
    const int16_t b = OpenResourceFile(&second);
    EXPECT_EQ(CurResFile(), b);
    // The newer file's id 1 hides the older file's id 1.
    EXPECT_EQ((*FindResource(FourCC("TEST"), 1))[0], 9);
    // Id 2 exists only in the older file, so the search falls through to it.
    EXPECT_EQ((*FindResource(FourCC("TEST"), 2))[0], 2);
    // After switching to the older file, the newer one is no longer searched.
    UseResFile(a);
    EXPECT_EQ((*FindResource(FourCC("TEST"), 1))[0], 1);
    EXPECT_EQ(FindResource(FourCC("TEST"), 3), nullptr);
    EXPECT_EQ(CloseResFile(b), noErr);
    // A file that is already closed is refused with paramErr.
    EXPECT_EQ(CloseResFile(b), paramErr);
    EXPECT_EQ(CloseResFile(a), noErr);
    // Restoring the saved current file keeps later tests from seeing this one.
    UseResFile(before);
    EXPECT_EQ(CurResFile(), before);
}

// The values follow one layout: the low four bits are zero, bits 4–5 hold a size code for the
// result, and each parameter gets a two-bit size code starting at bit 6. Code 3 is four bytes,
// used for pointers too, and code 2 is two bytes. Version has only the storage pointer: 3<<4 |
// 3<<6 = 0xF0. CanDo adds an int16 at bit 8: 0x2F0.
TEST_F(PlatformTest, ProcedureInformationDescribesParameterTypes) {
    struct S;
    using Open = ComponentResult (*)(S*, ComponentInstance);
    using CanDo = ComponentResult (*)(S*, int16_t);
    using MaxSize = ComponentResult (*)(S*, void*, const Rect*, int16_t, uint32_t, int32_t*);
    using Item = ComponentResult (*)(S*, void*, int16_t, int16_t);
    using Version = ComponentResult (*)(S*);
    static_assert(ProcInfoOf(Open{}) == 0x3F0);
    static_assert(ProcInfoOf(CanDo{}) == 0x2F0);
    static_assert(ProcInfoOf(MaxSize{}) == 0x3EFF0);
    static_assert(ProcInfoOf(Item{}) == 0x2BF0);
    static_assert(ProcInfoOf(Version{}) == 0xF0);
    // ParameterBytesOf sums the parameters after the storage pointer. For MaxSize that is 4
    // (void*) + 4 (Rect*) + 2 (int16) + 4 (uint32) + 4 (int32*) = 18. Item gives 4 + 2 + 2 = 8,
    // and Version gives 0.
    static_assert(ParameterBytesOf(0x3EFF0) == 18);
    static_assert(ParameterBytesOf(0x2BF0) == 8);
    static_assert(ParameterBytesOf(0xF0) == 0);
}

// Filled in by Recorder so the test can see which arguments the thunk unpacked.
struct CallRecord {
    int calls = 0;
    int16_t small = 0;
    uint32_t word = 0;
    const char* text = nullptr;
};

// Stores its arguments, counts the call, and returns 77 so the test can tell the result came from
// here.
ComponentResult Recorder(CallRecord* storage, int16_t small, uint32_t word, const char* text) {
    ++storage->calls;
    storage->small = small;
    storage->word = word;
    storage->text = text;
    return 77;
}

TEST_F(PlatformTest, TypedThunkUnpacksTheBlockAndTheWordGuardsIt) {
    CallRecord record;
    // Storage pointer 0xF0, int16 2<<8, uint32 3<<10 and the char pointer 3<<12 add up to 0x3EF0.
    constexpr ProcInfoType info = ProcInfoOf(&Recorder);
    static_assert(info == 0x3EF0);
    // The first value is not counted in paramSize. The remaining int16, uint32 and pointer give 2
    // + 4 + 4 = 10, the same total ParameterBytesOf gives for 0x3EF0.
    ComponentParameters block = MakeComponentParameters(int16_t(5), int16_t(-3), uint32_t(0xFEEDBEEF), "x");
    EXPECT_EQ(block.paramSize, 10);
    ComponentThunk thunk = &TypedThunk<&Recorder>::Call;
    EXPECT_EQ(CallComponentFunctionWithStorageProcInfo(&record, &block, thunk, info), 77);
    EXPECT_EQ(record.small, -3);
    EXPECT_EQ(record.word, 0xFEEDBEEFu);
    EXPECT_STREQ(record.text, "x");

    // A zero or mismatched procedure word, here with the low bit set, is refused as
    // badComponentSelector before the thunk reaches Recorder.
    EXPECT_EQ(CallComponentFunctionWithStorageProcInfo(&record, &block, thunk, 0), badComponentSelector);
    EXPECT_EQ(CallComponentFunctionWithStorageProcInfo(&record, &block, thunk, info | 1), badComponentSelector);
    ComponentParameters shortBlock = MakeComponentParameters(int16_t(5), int16_t(1));
    // A block whose paramSize (2) is smaller than the signature needs (10) is refused with
    // paramErr.
    EXPECT_EQ(CallComponentFunctionWithStorageProcInfo(&record, &shortBlock, thunk, info), paramErr);
    // Only the first, valid call reached Recorder; the three refused ones did not.
    EXPECT_EQ(record.calls, 1);
}

// Counters and the open answer used by CountingEntry. Tests reset them before use because they
// outlive each test.
int gOpens = 0;
int gCloses = 0;
ComponentResult gOpenAnswer = noErr;

// Answers the open selector with gOpenAnswer, counts close calls, and returns noErr for every
// other selector.
ComponentResult CountingEntry(ComponentParameters* params, void*) {
    if (params->what == kComponentOpenSelect) {
        ++gOpens;
        return gOpenAnswer;
    }
    if (params->what == kComponentCloseSelect) ++gCloses;
    return noErr;
}

// When the entry rejects open, the platform still sends close, reports the entry's error, and
// leaves the instance null.
TEST_F(PlatformTest, AFailedOpenIsClosedAndReleased) {
    Component component = RegisterComponent({FourCC("test"), FourCC("open"), 0}, &CountingEntry, nullptr);
    gOpens = gCloses = 0;
    gOpenAnswer = -1234;
    ComponentInstance instance = nullptr;
    EXPECT_EQ(OpenComponent(component, &instance), -1234);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(gOpens, 1);
    EXPECT_EQ(gCloses, 1);

    gOpenAnswer = noErr;
    // Lookup by type and subtype finds the registered component once open succeeds.
    EXPECT_EQ(OpenADefaultComponent(FourCC("test"), FourCC("open"), &instance), noErr);
    EXPECT_EQ(CloseComponent(instance), noErr);
    EXPECT_EQ(gCloses, 2);

    // An allocation failure during open is reported as memFullErr. A type and subtype with no
    // registration gives invalidComponentID.
    InjectAllocationFailure(0);
    EXPECT_EQ(OpenComponent(component, &instance), memFullErr);
    EXPECT_EQ(OpenADefaultComponent(FourCC("none"), FourCC("none"), &instance), invalidComponentID);
    UnregisterComponent(component);
}

// Unregistering hides the component from lookup, but an instance already open keeps working until
// it is closed.
TEST_F(PlatformTest, AComponentUnregisteredWithOpenInstancesLivesUntilTheyClose) {
    Component component = RegisterComponent({FourCC("test"), FourCC("late"), 0}, &CountingEntry, nullptr);
    gOpenAnswer = noErr;
    gCloses = 0;
    ComponentInstance instance = nullptr;
    ASSERT_EQ(OpenComponent(component, &instance), noErr);
    UnregisterComponent(component);
    ComponentInstance another = nullptr;
    EXPECT_EQ(OpenADefaultComponent(FourCC("test"), FourCC("late"), &another), invalidComponentID);
    // Selector 3 reaches CountingEntry, which answers noErr for anything but open.
    EXPECT_EQ(CallComponent(instance, int16_t(3)), noErr);
    EXPECT_EQ(CloseComponent(instance), noErr);  // releases the record; the leak checker sees it
    EXPECT_EQ(gCloses, 1);
}

// Delegation passes the caller's own block to the base instance: the stub logs the same pointer
// plus a copy of its contents.
TEST_F(PlatformTest, DelegationHandsTheSameBlockOver) {
    ResetBaseCodecStub();
    Component stub = RegisterBaseCodecStub();
    ComponentInstance base = nullptr;
    ASSERT_EQ(OpenADefaultComponent(FourCC("imdc"), FourCC("base"), &base), noErr);
    ComponentParameters block = MakeComponentParameters(int16_t(0x21), uint32_t(1), uint32_t(2));
    EXPECT_EQ(DelegateComponentCall(&block, base), kBaseCodecAnswer);
    ASSERT_EQ(GetBaseCodecLog().calls.size(), 1u);
    EXPECT_EQ(GetBaseCodecLog().calls[0].block, &block);
    // params[1] is the second uint32 in the block, the value 2.
    EXPECT_EQ(GetBaseCodecLog().calls[0].copy.params[1], 2u);
    // A null target instance is refused with badComponentInstance.
    EXPECT_EQ(DelegateComponentCall(&block, nullptr), badComponentInstance);
    // The stub's can-do answer is set per selector; 0x11 was never set and answers 0.
    SetBaseCodecCanDo(0x10, 1);
    EXPECT_EQ(CallComponentCanDo(base, 0x10), 1);
    EXPECT_EQ(CallComponentCanDo(base, 0x11), 0);
    EXPECT_EQ(CloseComponent(base), noErr);
    UnregisterBaseCodecStub(stub);
}

// Adding an extension copies the handle, so the sources can be disposed at once. Numbering is per
// type and starts at 1: the third add is "aaaa" number 2 and holds b's eight bytes.
TEST_F(PlatformTest, ImageDescriptionExtensionsAreCopiedAndNumberedByType) {
    ImageDescription description;
    Handle a = NewHandleClear(4);
    Handle b = NewHandleClear(8);
    (*b)[0] = 7;
    EXPECT_EQ(AddImageDescriptionExtension(&description, a, FourCC("aaaa")), noErr);
    EXPECT_EQ(AddImageDescriptionExtension(&description, b, FourCC("bbbb")), noErr);
    EXPECT_EQ(AddImageDescriptionExtension(&description, b, FourCC("aaaa")), noErr);
    DisposeHandle(a);
    DisposeHandle(b);
    long count = 0;
    EXPECT_EQ(CountImageDescriptionExtensionType(&description, FourCC("aaaa"), &count), noErr);
    EXPECT_EQ(count, 2);
    Handle second = nullptr;
    ASSERT_EQ(GetImageDescriptionExtension(&description, &second, FourCC("aaaa"), 2), noErr);
    EXPECT_EQ(GetHandleSize(second), 8u);
    EXPECT_EQ((*second)[0], 7);
    // GetImageDescriptionExtension hands out a new handle that the caller must dispose.
    DisposeHandle(second);
    Handle none = nullptr;
    // Indices past the count and index 0 are both refused with paramErr.
    EXPECT_EQ(GetImageDescriptionExtension(&description, &none, FourCC("aaaa"), 3), paramErr);
    EXPECT_EQ(GetImageDescriptionExtension(&description, &none, FourCC("aaaa"), 0), paramErr);
    EXPECT_EQ(CountImageDescriptionExtensionType(nullptr, FourCC("aaaa"), &count), paramErr);
}

// The length byte comes first and the text is cut to the buffer size minus one. A four-byte buffer
// keeps "abc" with length 3.
TEST_F(PlatformTest, CStringToLengthPrefixedIsCutToFit) {
    Str31 name;
    CopyCStringToPascal("VogHR", name, sizeof name);
    EXPECT_EQ(name[0], 5);
    EXPECT_EQ(0, std::memcmp(name + 1, "VogHR", 5));
    unsigned char small[4];
    CopyCStringToPascal("abcdef", small, sizeof small);
    EXPECT_EQ(small[0], 3);
    EXPECT_EQ(0, std::memcmp(small + 1, "abc", 3));
}

// Each spec is kind, text, minimum, maximum and menu ID. The parsed list must match, and every
// strict prefix of the bytes, from empty to one short, must be refused.
TEST_F(PlatformTest, ItemListsRoundTripAndMalformedOnesAreRefused) {
    const std::vector<uint8_t> bytes = BuildItemListResource(
        {{ItemKind::Button, "OK", 0, 1, 0}, {ItemKind::Popup, "P", 1, 5, 128}, {ItemKind::StaticText, "t", 0, 0, 0}});
    std::vector<DialogItem> items;
    ASSERT_TRUE(ParseItemList(bytes.data(), bytes.size(), &items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].kind, ItemKind::Popup);
    EXPECT_EQ(items[1].control.maximum, 5);
    EXPECT_EQ(items[1].menuID, 128);
    EXPECT_EQ(items[2].text, "t");
    for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(ParseItemList(bytes.data(), cut, &items)) << cut;
}

// DLOG 5 names DITL 6. Each scripted Choose sets an item's control value and reports that item.
// Once the script runs out, ModalDialog reports the cancel item.
TEST_F(PlatformTest, ScriptedModalDialogSetsValuesAndEndsOnCancel) {
    ResourceFile file;
    file.Set(FourCC("DLOG"), 5, BuildDialogResource(6, "t"));
    file.Set(FourCC("DITL"), 6,
             BuildItemListResource({{ItemKind::Button, "OK", 0, 1, 0},
                                    {ItemKind::Button, "Cancel", 0, 1, 0},
                                    {ItemKind::Popup, "", 1, 5, 0}}));
    const int16_t saved = CurResFile();
    const int16_t ref = OpenResourceFile(&file);
    DialogPtr dialog = GetNewDialog(5, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    // No DLOG 7 exists, so no dialog is made.
    EXPECT_EQ(GetNewDialog(7, nullptr, nullptr), nullptr);
    SetDialogCancelItem(dialog, 2);
    SetDialogScript({Choose(3, 4), Choose(3, 9)});
    int16_t item = 0;
    ModalDialog(nullptr, &item);
    ControlHandle popup = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(dialog, 3, &popup), noErr);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(GetControlValue(popup), 4);
    ModalDialog(nullptr, &item);
    // Choosing 9 on a popup whose maximum is 5 stores 5.
    EXPECT_EQ(GetControlValue(popup), 5);  // limited to the popup's range
    ModalDialog(nullptr, &item);
    // The script is exhausted, so the cancel item set above (2) is reported.
    EXPECT_EQ(item, 2);
    ControlHandle none = nullptr;
    // The list has only three items, so item 4 is refused with errItemNotControl.
    EXPECT_EQ(GetDialogItemAsControl(dialog, 4, &none), errItemNotControl);
    DisposeDialog(dialog);
    CloseResFile(ref);
    UseResFile(saved);
}

// Processor-count source that reports 24 and succeeds.
int TwentyFour(int32_t* count) {
    *count = 24;
    return 0;
}

// Processor-count source that always fails.
int Failing(int32_t*) { return -1; }

// The default source reports at least one processor. An injected source's count or failure is
// passed through by "hw.ncpu".
TEST_F(PlatformTest, ProcessorCountComesFromTheInjectedSource) {
    int32_t count = 0;
    size_t size = sizeof count;
    ASSERT_EQ(SystemControlByName("hw.ncpu", &count, &size), 0);
    EXPECT_GE(count, 1);
    SetProcessorCountSource(&TwentyFour);
    EXPECT_EQ(SystemControlByName("hw.ncpu", &count, &size), 0);
    EXPECT_EQ(count, 24);
    SetProcessorCountSource(&Failing);
    EXPECT_EQ(SystemControlByName("hw.ncpu", &count, &size), -1);
    SetProcessorCountSource(nullptr);
    // A name other than "hw.ncpu" gives -1.
    EXPECT_EQ(SystemControlByName("hw.other", &count, &size), -1);
    // An output size of 8 bytes for the four-byte count is refused with -1.
    size = 8;
    EXPECT_EQ(SystemControlByName("hw.ncpu", &count, &size), -1);
}

}  // namespace
