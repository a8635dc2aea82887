// The selector table: every selector is served by its handler, delegated to
// the base codec, answered noErr or refused, exactly as the protocol table
// lists; procedure information guards every call.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ComponentDispatch.h"
#include "ComponentFixture.h"
#include "TarnHandlers.h"

using namespace host;
using component_test::ComponentTest;

namespace dispatch_test {

// The four outcomes a selector can have: handled by a table entry's handler, passed to the base
// codec, answered noErr with no handler, or refused with badComponentSelector.
enum class Road { Served, Delegated, NoErr, Refused };

// The road a selector should take, and for Served rows the procedure information its entry must
// carry; every other road carries 0.
struct Expected {
    Road road;
    ProcInfoType procInfo;
};

// The protocol's table, written out independently of the dispatcher's.
Expected ExpectedFor(int selector) {
    // Maps each selector that has its own handler to the procedure information its table entry
    // must hold, so a handler registered under the wrong call shape fails the test.
    static const std::map<int, ProcInfoType> served = {
        {-4, 0xF0},     {-3, 0x2F0},    {-2, 0x3F0},     {-1, 0x3F0},   {0x00, 0x3F0},  {0x02, 0x3EFF0},
        {0x03, 0x3F0},  {0x04, 0x3F0},  {0x08, 0x3FFF0}, {0x0B, 0x3FF0}, {0x0C, 0x3F0}, {0x0D, 0x3F0},
        {0x2E, 0xFF0},  {0x2F, 0xBF0},  {0x31, 0x2BF0},  {0x200, 0x3F0}, {0x201, 0x3F0}, {0x202, 0x3FF0},
        {0x203, 0x3F0},
    };
    // Served rows are checked first, then the two noErr rows, then the refused list; anything
    // else, for example 0x20 or 0x1000, falls through to Delegated.
    if (auto it = served.find(selector); it != served.end()) return {Road::Served, it->second};
    if (selector == 0x01 || selector == 0x204) return {Road::NoErr, 0};
    if (selector == -6 || selector == -5 || selector == 0x10 || selector == 0x205 || selector == 0x206) {
        return {Road::Refused, 0};
    }
    return {Road::Delegated, 0};
}

// Covers each range from just below to just past its edges, plus the int16 extremes -32768 and
// 0x7FFF and far values such as -300 and 0x1000 that no range holds.
std::vector<int> SelectorsToTry() {
    std::vector<int> selectors = {-32768, -300, -7, 0x7FFF, 0x1FF, 0x3FF, 0x1000};
    for (int s = -6; s <= 0x40; ++s) selectors.push_back(s);
    for (int s = 0x100; s <= 0x102; ++s) selectors.push_back(s);
    for (int s = 0x1FE; s <= 0x210; ++s) selectors.push_back(s);
    selectors.push_back(0x2FF);
    selectors.push_back(0x300);
    return selectors;
}

TEST(DispatchTable, EveryEntryIsTheProtocolsRow) {
    for (int selector : SelectorsToTry()) {
        const Expected expected = ExpectedFor(selector);
        // The selector is narrowed to int16_t because that is the width of the block's what field.
        const tarn::ComponentDispatchEntry* entry = tarn::LookUpSelector(tarn::cdhRangeDispatch, int16_t(selector));
        SCOPED_TRACE(testing::Message() << "selector " << selector);
        switch (expected.road) {
            case Road::Served:
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->marker, tarn::kDispatchCall);
                EXPECT_NE(entry->handler, nullptr);
                EXPECT_EQ(entry->procInfo, expected.procInfo);
                break;
            case Road::NoErr:
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->marker, tarn::kDispatchNoErr);
                break;
            case Road::Refused:
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->marker, tarn::kDispatchBadSelector);
                break;
            case Road::Delegated:
                // A delegated selector may have no entry at all or an explicit delegate entry;
                // both are accepted.
                if (entry) {
                    EXPECT_EQ(entry->marker, tarn::kDispatchDelegate);
                }
                break;
        }
    }
    // The entry count of each of the table's four ranges; a selector past its range's count is
    // delegated, as the hand-built table below shows with selector 2.
    EXPECT_EQ(tarn::cdhRangeDispatch[0].count, 6);
    EXPECT_EQ(tarn::cdhRangeDispatch[1].count, 61);
    EXPECT_EQ(tarn::cdhRangeDispatch[2].count, 0);
    EXPECT_EQ(tarn::cdhRangeDispatch[3].count, 7);
}

class DispatchTest : public ComponentTest {};

TEST_F(DispatchTest, EverySelectorTakesItsRoad) {
    ComponentInstance instance = Open();
    ASSERT_NE(instance, nullptr);
    // Tells the stub base codec to answer can-do with 1 for these selectors: 0x10 and -6 are
    // refused rows and 0x1A is delegated, so the can-do check below shows that refused rows also
    // ask the base codec.
    SetBaseCodecCanDo(0x10, 1);
    SetBaseCodecCanDo(0x1A, 1);
    SetBaseCodecCanDo(-6, 1);
    for (int selector : SelectorsToTry()) {
        // Running open or close here would change the instance that the other selectors use.
        if (selector == -1 || selector == -2) continue;  // open and close have tests of their own
        SCOPED_TRACE(testing::Message() << "selector " << selector);
        const Expected expected = ExpectedFor(selector);
        // Served handlers get a block of their own size, zero-filled; the
        // other roads get marked words that the stub must see unchanged.
        ComponentParameters block{};
        block.what = int16_t(selector);
        if (expected.road == Road::Served) {
            // The size must match what the procedure information describes, or the dispatcher
            // answers paramErr before the handler runs.
            block.paramSize = uint8_t(ParameterBytesOf(expected.procInfo));
        } else {
            // Eight bytes carrying recognisable words, so a delegated call can be checked to
            // arrive with its parameters intact.
            block.paramSize = 8;
            block.params[0] = 0x1111;
            block.params[1] = 0x2222;
        }
        // The stub's call count before the call shows whether this call reached the base codec.
        const size_t before = GetBaseCodecLog().calls.size();
        const ComponentResult result = CallComponentEntry(instance, &block);
        const auto& calls = GetBaseCodecLog().calls;
        switch (expected.road) {
            case Road::Delegated:
                // Delegation passes the caller's own block pointer and returns the base codec's
                // answer unchanged.
                ASSERT_EQ(calls.size(), before + 1);
                EXPECT_EQ(result, kBaseCodecAnswer);
                EXPECT_EQ(calls.back().selector, selector);
                EXPECT_EQ(calls.back().block, &block);
                EXPECT_EQ(calls.back().copy.params[1], 0x2222u);
                break;
            case Road::NoErr:
                EXPECT_EQ(result, noErr);
                EXPECT_EQ(calls.size(), before);
                break;
            case Road::Refused:
                EXPECT_EQ(result, badComponentSelector);
                EXPECT_EQ(calls.size(), before);
                break;
            case Road::Served:
                // Zero-filled parameters may make a handler fail on its own terms, so only
                // delegation and refusal are ruled out.
                EXPECT_NE(result, kBaseCodecAnswer);
                // The item-list handler refuses a missing size itself.
                if (selector != 0x2E) {
                    EXPECT_NE(result, badComponentSelector);
                }
                EXPECT_EQ(calls.size(), before);
                break;
        }

        // Can-do: served and noErr rows answer 1; the others what the base codec says.
        const size_t canDoBefore = GetBaseCodecLog().calls.size();
        const ComponentResult canDo = CallComponent(instance, kComponentCanDoSelect, int16_t(selector));
        if (expected.road == Road::Served || expected.road == Road::NoErr) {
            EXPECT_EQ(canDo, 1);
            EXPECT_EQ(GetBaseCodecLog().calls.size(), canDoBefore);
        } else {
            // These are the three selectors the stub was told to answer yes for.
            const bool stubSaysYes = selector == 0x10 || selector == 0x1A || selector == -6;
            EXPECT_EQ(canDo, stubSaysYes ? 1 : 0);
            ASSERT_EQ(GetBaseCodecLog().calls.size(), canDoBefore + 1);
            EXPECT_EQ(GetBaseCodecLog().calls.back().selector, kComponentCanDoSelect);
        }
    }
    // The version selector is answered by the component itself.
    EXPECT_EQ(CallComponent(instance, kComponentVersionSelect), 0x00020002);
    EXPECT_EQ(CloseComponent(instance), noErr);
}

int gCalls = 0;
// Counts its calls and returns 5, a value no dispatcher path produces, so the result shows the
// handler really ran.
ComponentResult CountingHandler(TARN_GlobalsRecord*, uint32_t) {
    ++gCalls;
    return 5;
}

TEST_F(DispatchTest, ProcedureInformationOfZeroOrTheWrongBlockSizeIsRefused) {
    ComponentInstance instance = Open();
    TARN_GlobalsRecord* globals = Globals(instance);
    // A normal entry and a copy with procedure information 0, so the only difference between the
    // two calls is that field.
    const tarn::ComponentDispatchEntry calling = {tarn::kDispatchCall, &TypedThunk<&CountingHandler>::Call, 0x3F0};
    tarn::ComponentDispatchEntry zero = calling;
    zero.procInfo = 0;
    const tarn::ComponentDispatchEntry entries[2] = {calling, zero};
    // Only the second range has entries: selector 0 reaches the normal entry, 1 the zeroed one,
    // and 2 lies past the count of 2.
    tarn::ComponentRangeDispatch ranges[4] = {{0, 0, nullptr}, {2, 0, entries}, {0, 0, nullptr}, {0, 0, nullptr}};

    gCalls = 0;
    ComponentParameters good = MakeComponentParameters(int16_t(0), uint32_t(1));
    EXPECT_EQ(tarn::DispatchSelector(ranges, &good, globals), 5);
    ComponentParameters refused = MakeComponentParameters(int16_t(1), uint32_t(1));
    EXPECT_EQ(tarn::DispatchSelector(ranges, &refused, globals), badComponentSelector);
    // The same selector with an int16_t parameter, a block size that does not match 0x3F0, is
    // answered paramErr.
    ComponentParameters wrongSize = MakeComponentParameters(int16_t(0), int16_t(1));
    EXPECT_EQ(tarn::DispatchSelector(ranges, &wrongSize, globals), paramErr);
    // Only the good block reached the handler; the refused and wrong-size calls stopped in the
    // dispatcher.
    EXPECT_EQ(gCalls, 1);
    // Outside the short range: delegated.
    ComponentParameters beyond = MakeComponentParameters(int16_t(2), uint32_t(1));
    EXPECT_EQ(tarn::DispatchSelector(ranges, &beyond, globals), kBaseCodecAnswer);
    EXPECT_EQ(CloseComponent(instance), noErr);
}

// With a null record, version, can-do and close still answer. A served selector (0x0C) and a
// delegated one (0x20) both answer badComponentInstance. Can-do on a delegated selector answers 0
// instead of consulting a base codec, and a null block answers paramErr.
TEST_F(DispatchTest, WithoutARecordOnlyInstanceSelectorsRun) {
    ComponentParameters version = MakeComponentParameters(kComponentVersionSelect);
    EXPECT_EQ(TARN_ComponentDispatch(&version, nullptr), 0x00020002);
    ComponentParameters canDo = MakeComponentParameters(kComponentCanDoSelect, int16_t(0x0C));
    EXPECT_EQ(TARN_ComponentDispatch(&canDo, nullptr), 1);
    ComponentParameters canDoDelegated = MakeComponentParameters(kComponentCanDoSelect, int16_t(0x20));
    EXPECT_EQ(TARN_ComponentDispatch(&canDoDelegated, nullptr), 0);
    ComponentParameters close = MakeComponentParameters(kComponentCloseSelect, ComponentInstance(nullptr));
    EXPECT_EQ(TARN_ComponentDispatch(&close, nullptr), noErr);
    ComponentParameters settings = MakeComponentParameters(int16_t(0x0C), Handle(nullptr));
    EXPECT_EQ(TARN_ComponentDispatch(&settings, nullptr), badComponentInstance);
    ComponentParameters delegated = MakeComponentParameters(int16_t(0x20));
    EXPECT_EQ(TARN_ComponentDispatch(&delegated, nullptr), badComponentInstance);
    EXPECT_EQ(TARN_ComponentDispatch(nullptr, nullptr), paramErr);
}

}  // namespace
