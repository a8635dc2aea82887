/*
 * Exercises the event-group API and plain events, running waits on std::async threads and using
 * StillRunning to show that a wait is still blocked. EventGroupTest owns one group per test,
 * created with the fixture and destroyed in its destructor, and Add creates events in it with a
 * reset kind and an initial state. Poll reads with a zero time-out, which also clears a set
 * auto-reset event, so each test polls only after the calls whose effect it checks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <thread>

#include "threads/TF_Event.h"

namespace tf_event_test {

using namespace std::chrono_literals;

// Long enough for a wrongly finished wait to show, never needed by a correct one.
constexpr auto kStillWaiting = 30ms;

// A wait that has not yet been released is still blocked after kStillWaiting, so a timeout status
// means the wait has not ended.
template <typename T>
bool StillRunning(std::future<T>& future) {
    return future.wait_for(kStillWaiting) == std::future_status::timeout;
}

class EventGroupTest : public ::testing::Test {
protected:
    ~EventGroupTest() override { TF_DestroyEventGroup(group); }

    dummy_GroupableEventObj_type* Add(bool manualReset, bool set) {
        return TF_AddEventToGroup(group, manualReset, set);
    }

    // Tests the state; consumes an auto-reset event that is set.
    static bool Poll(dummy_GroupableEventObj_type* event) { return TF_WaitForEventTimed(event, 0) == 1; }

    dummy_EventGroupObj_type* group = TF_CreateEventGroup();
};

struct AnyCase {
    bool lowestManual;
    bool lowestStillSet;
};

void PrintTo(const AnyCase& c, std::ostream* os) { *os << (c.lowestManual ? "manual" : "auto"); }

class EventGroupAny : public EventGroupTest, public ::testing::WithParamInterface<AnyCase> {};

TEST_P(EventGroupAny, ReturnsTheLowestSignalledEventAndClearsOnlyItIfAutoReset) {
    // Ids follow the order of adding, 0, 1, 2; e0 stays clear, so e1 is the lowest set event, and
    // e2 shows that the any-wait leaves other set events alone.
    auto* e0 = Add(false, false);
    auto* e1 = Add(GetParam().lowestManual, true);
    auto* e2 = Add(false, true);
    EXPECT_EQ(TF_WaitForAnyEvent(group), e1);
    EXPECT_EQ(static_cast<GroupableEventImpl*>(e1)->id(), 1);
    EXPECT_FALSE(Poll(e0));
    EXPECT_EQ(Poll(e1), GetParam().lowestStillSet);
    EXPECT_TRUE(Poll(e2));
}

INSTANTIATE_TEST_SUITE_P(ResetKind, EventGroupAny,
                         ::testing::Values(AnyCase{false, false}, AnyCase{true, true}));

// All three events are manual-reset, so the any-wait leaves them set. After e0 is removed, e3
// still gets id 3 rather than reusing 0, so once e1 is reset, e2 (id 2) wins over e3 (id 3).
TEST_F(EventGroupTest, IdsSurviveRemovalSoTheEarliestPresentEventWins) {
    auto* e0 = Add(true, true);
    auto* e1 = Add(true, true);
    auto* e2 = Add(true, true);
    TF_RemoveEventFromGroup(e0);
    EXPECT_EQ(TF_WaitForAnyEvent(group), e1);
    auto* e3 = Add(true, true);
    EXPECT_EQ(static_cast<GroupableEventImpl*>(e3)->id(), 3);
    TF_ResetEvent(e1);
    EXPECT_EQ(TF_WaitForAnyEvent(group), e2);
}

// Adding an event that is clear must not end the wait; only setting it does, and the wait then
// returns that event.
TEST_F(EventGroupTest, AnyEventOnAnEmptyGroupWaitsUntilAnEventIsAddedAndSet) {
    auto waiter = std::async(std::launch::async, [this] { return TF_WaitForAnyEvent(group); });
    EXPECT_TRUE(StillRunning(waiter));
    auto* event = Add(false, false);
    EXPECT_TRUE(StillRunning(waiter));
    TF_SetEvent(event);
    EXPECT_EQ(waiter.get(), event);
}

TEST_F(EventGroupTest, AllEventsOnAnEmptyGroupReturnsAtOnce) { EXPECT_EQ(TF_WaitForAllEvents(group), 0); }

// The wait returns 0 only once both events are set; afterwards the manual-reset event is still set
// and the auto-reset one has been cleared by the wait.
TEST_F(EventGroupTest, AllEventsWaitsForTheLastOneThenClearsOnlyAutoReset) {
    auto* manual = Add(true, true);
    auto* automatic = Add(false, false);
    auto waiter = std::async(std::launch::async, [this] { return TF_WaitForAllEvents(group); });
    EXPECT_TRUE(StillRunning(waiter));
    TF_SetEvent(automatic);
    EXPECT_EQ(waiter.get(), 0);
    EXPECT_TRUE(Poll(manual));
    EXPECT_FALSE(Poll(automatic));
}

// Sets do not accumulate: two sets before the wait leave nothing for a second read.
TEST_F(EventGroupTest, AutoResetEventSetTwiceSatisfiesOneWait) {
    auto* event = Add(false, false);
    TF_SetEvent(event);
    TF_SetEvent(event);
    EXPECT_EQ(TF_WaitForEvent(event), 0);
    EXPECT_FALSE(Poll(event));
}

// Both waiters share one group; each returns 0 once its own event is set, in the reverse order of
// their starts.
TEST_F(EventGroupTest, WaitsOnDifferentEventsOfOneGroupEachWakeForTheirOwn) {
    auto* first = Add(false, false);
    auto* second = Add(false, false);
    auto waitFirst = std::async(std::launch::async, [first] { return TF_WaitForEvent(first); });
    auto waitSecond = std::async(std::launch::async, [second] { return TF_WaitForEvent(second); });
    EXPECT_TRUE(StillRunning(waitFirst));
    TF_SetEvent(second);
    EXPECT_EQ(waitSecond.get(), 0);
    TF_SetEvent(first);
    EXPECT_EQ(waitFirst.get(), 0);
}

// expected is the timed wait's answer (1 signalled, 0 timed out), and setAfterwards is what a
// following zero-time poll should read.
struct TimedCase {
    bool manualReset;
    bool initiallySet;
    int milliseconds;
    int expected;
    bool setAfterwards;
};

void PrintTo(const TimedCase& c, std::ostream* os) {
    *os << (c.manualReset ? "manual_" : "auto_") << (c.initiallySet ? "set_" : "clear_") << c.milliseconds
        << "ms";
}

class EventGroupTimed : public EventGroupTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(EventGroupTimed, AnswersSignalledOrTimedOut) {
    const TimedCase c = GetParam();
    auto* event = Add(c.manualReset, c.initiallySet);
    EXPECT_EQ(TF_WaitForEventTimed(event, c.milliseconds), c.expected);
    EXPECT_EQ(Poll(event), c.setAfterwards);
}

// A set auto-reset event answers 1 and is then clear, a set manual-reset one answers 1 and stays
// set, clear events time out, and -1 on a set event answers 1.
INSTANTIATE_TEST_SUITE_P(Cases, EventGroupTimed,
                         ::testing::Values(TimedCase{false, false, 0, 0, false},
                                           TimedCase{false, true, 0, 1, false},
                                           TimedCase{true, true, 0, 1, true},
                                           TimedCase{true, false, 20, 0, false},
                                           TimedCase{false, true, -1, 1, false}));

TEST_F(EventGroupTest, NegativeTimeWaitsWithoutLimit) {
    auto* event = Add(false, false);
    auto waiter = std::async(std::launch::async, [event] { return TF_WaitForEventTimed(event, -1); });
    EXPECT_TRUE(StillRunning(waiter));
    TF_SetEvent(event);
    EXPECT_EQ(waiter.get(), 1);
}

// other is a manual-reset event in the same group; setting and resetting it keeps waking the group
// without ever satisfying the wait on awaited.
TEST_F(EventGroupTest, WakeUpsForOtherEventsDoNotExtendATimedWait) {
    auto* awaited = Add(false, false);
    auto* other = Add(true, false);
    std::atomic<bool> waiterDone{false};
    std::atomic<bool> pokerGaveUp{false};
    // Keeps waking the group far more often than the time-out; gives up after
    // a time no correct wait comes near.
    std::thread poker([&] {
        const auto giveUp = std::chrono::steady_clock::now() + 3s;
        while (!waiterDone.load()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                pokerGaveUp = true;
                return;
            }
            TF_SetEvent(other);
            TF_ResetEvent(other);
            std::this_thread::sleep_for(1ms);
        }
    });
    // The 50 ms wait must time out with 0; reading pokerGaveUp before waiterDone is set proves the
    // wait ended while the poker was still running, not after its 3 s give-up.
    EXPECT_EQ(TF_WaitForEventTimed(awaited, 50), 0);
    const bool timedOutWhilePoked = !pokerGaveUp.load();
    waiterDone = true;
    poker.join();
    EXPECT_TRUE(timedOutWhilePoked);
}

// --- plain events ------------------------------------------------------------------

TEST(PlainEvent, ManualResetReleasesEveryWaiterAndStaysSetUntilReset) {
    // Unlike the grouped waits above, an untimed wait on a plain event answers 1 when released.
    dummy_EventObj_type* event = TF_CreateEvent(true, false);
    auto first = std::async(std::launch::async, [event] { return TF_WaitForEvent(event); });
    auto second = std::async(std::launch::async, [event] { return TF_WaitForEvent(event); });
    EXPECT_TRUE(StillRunning(first));
    TF_SetEvent(event);
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(second.get(), 1);
    EXPECT_EQ(TF_WaitForEventTimed(event, 0), 1);
    TF_ResetEvent(event);
    EXPECT_EQ(TF_WaitForEventTimed(event, 0), 0);
    TF_DestroyEvent(event);
}

TEST(PlainEvent, AutoResetIsClearedByTheWaitThatTakesIt) {
    dummy_EventObj_type* event = TF_CreateEvent(false, true);
    EXPECT_EQ(TF_WaitForEventTimed(event, 0), 1);
    EXPECT_EQ(TF_WaitForEventTimed(event, 0), 0);
    EXPECT_EQ(TF_WaitForEventTimed(event, 20), 0);
    TF_SetEvent(event);
    EXPECT_EQ(TF_WaitForEvent(event), 1);
    EXPECT_EQ(TF_WaitForEventTimed(event, 0), 0);
    TF_DestroyEvent(event);
}

// The loop lets one waiter through before the second set; each set then releases exactly one
// waiter and leaves the event clear.
TEST(PlainEvent, AutoResetReleasesOneWaiterPerSet) {
    dummy_EventObj_type* event = TF_CreateEvent(false, false);
    std::atomic<int> released{0};
    auto waiter = [&] {
        TF_WaitForEvent(event);
        ++released;
    };
    std::thread a(waiter);
    std::thread b(waiter);
    TF_SetEvent(event);
    while (released.load() == 0) std::this_thread::yield();
    TF_SetEvent(event);
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_EQ(TF_WaitForEventTimed(event, 0), 0);
    TF_DestroyEvent(event);
}

}  // namespace
