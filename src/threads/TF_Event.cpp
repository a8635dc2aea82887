// Event groups and plain events on a mutex and a condition variable each.
#include "threads/TF_Event.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

class EventGroupImpl : public dummy_EventGroupObj_type {
public:
    std::condition_variable cond;
    std::mutex mutex;
    std::map<int32_t, bool> states;  // ascending ids, so the first set entry is the lowest
    int32_t nextId = 0;
    std::map<int32_t, GroupableEventImpl*> events;
};

namespace {

class PlainEventImpl : public dummy_EventObj_type {
public:
    PlainEventImpl(bool manual, bool initiallySet)
        : manualReset(manual), signalled(initiallySet) {}

    const bool manualReset;
    bool signalled;
    std::condition_variable cond;
    std::mutex mutex;
};

using Clock = std::chrono::steady_clock;

// The deadline is taken once per wait: a wake-up that does not satisfy the
// wait must not restart the time-out. A monotonic clock keeps a change of the
// time of day from shortening or stretching it.
Clock::time_point DeadlineAfter(int milliseconds) {
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

EventGroupImpl* AsGroup(dummy_EventGroupObj_type* group) {
    return static_cast<EventGroupImpl*>(group);
}

GroupableEventImpl* AsGroupable(dummy_GroupableEventObj_type* event) {
    return static_cast<GroupableEventImpl*>(event);
}

PlainEventImpl* AsPlain(dummy_EventObj_type* event) { return static_cast<PlainEventImpl*>(event); }

// Called with the group mutex held.
bool IsSignalled(const EventGroupImpl& group, int32_t id) {
    auto it = group.states.find(id);
    return it != group.states.end() && it->second;
}

void ConsumeIfAutoReset(EventGroupImpl& group, const GroupableEventImpl& event) {
    if (!event.manualReset()) group.states[event.id()] = false;
}

bool AllSignalled(const EventGroupImpl& group) {
    for (const auto& entry : group.states) {
        if (!entry.second) return false;
    }
    return true;
}

}  // namespace

// --- Event groups -----------------------------------------------------------

dummy_EventGroupObj_type* TF_CreateEventGroup() { return new EventGroupImpl; }

dummy_GroupableEventObj_type* TF_AddEventToGroup(dummy_EventGroupObj_type* groupHandle,
                                                 bool manualReset, bool initiallySet) {
    EventGroupImpl* group = AsGroup(groupHandle);
    if (group == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(group->mutex);
    auto* event = new GroupableEventImpl(manualReset, group->nextId, group);
    try {
        group->events[event->id()] = event;
        group->states[event->id()] = initiallySet;
    } catch (...) {
        group->events.erase(event->id());
        delete event;
        throw;
    }
    ++group->nextId;
    // A waiter for any event may now be satisfied.
    if (initiallySet) group->cond.notify_all();
    return event;
}

int TF_RemoveEventFromGroup(dummy_GroupableEventObj_type* handle) {
    GroupableEventImpl* event = AsGroupable(handle);
    if (event == nullptr) return -1;
    EventGroupImpl* group = event->group();
    std::lock_guard<std::mutex> lock(group->mutex);
    group->states.erase(event->id());
    group->events.erase(event->id());
    delete event;
    return 0;
}

int TF_DestroyEventGroup(dummy_EventGroupObj_type* handle) {
    EventGroupImpl* group = AsGroup(handle);
    if (group == nullptr) return -1;
    for (auto& entry : group->events) delete entry.second;
    delete group;
    return 0;
}

int TF_SetEvent(dummy_GroupableEventObj_type* handle) {
    GroupableEventImpl* event = AsGroupable(handle);
    if (event == nullptr) return -1;
    EventGroupImpl* group = event->group();
    std::lock_guard<std::mutex> lock(group->mutex);
    group->states[event->id()] = true;
    // Every waiter re-tests its own condition: waking only one could hand the
    // wake-up to a thread waiting for a different event of the group. Notified
    // under the lock so that a woken owner may destroy the group at once.
    group->cond.notify_all();
    return 0;
}

int TF_ResetEvent(dummy_GroupableEventObj_type* handle) {
    GroupableEventImpl* event = AsGroupable(handle);
    if (event == nullptr) return -1;
    EventGroupImpl* group = event->group();
    std::lock_guard<std::mutex> lock(group->mutex);
    group->states[event->id()] = false;
    return 0;
}

int TF_WaitForEvent(dummy_GroupableEventObj_type* handle) {
    GroupableEventImpl* event = AsGroupable(handle);
    if (event == nullptr) return -1;
    EventGroupImpl* group = event->group();
    std::unique_lock<std::mutex> lock(group->mutex);
    group->cond.wait(lock, [&] { return IsSignalled(*group, event->id()); });
    ConsumeIfAutoReset(*group, *event);
    return 0;
}

int TF_WaitForEventTimed(dummy_GroupableEventObj_type* handle, int milliseconds) {
    if (milliseconds < 0) return TF_WaitForEvent(handle) == 0 ? 1 : 0;
    GroupableEventImpl* event = AsGroupable(handle);
    if (event == nullptr) return 0;
    EventGroupImpl* group = event->group();
    const Clock::time_point deadline = DeadlineAfter(milliseconds);
    std::unique_lock<std::mutex> lock(group->mutex);
    if (!group->cond.wait_until(lock, deadline, [&] { return IsSignalled(*group, event->id()); })) {
        return 0;
    }
    ConsumeIfAutoReset(*group, *event);
    return 1;
}

int TF_WaitForAllEvents(dummy_EventGroupObj_type* handle) {
    EventGroupImpl* group = AsGroup(handle);
    if (group == nullptr) return -1;
    std::unique_lock<std::mutex> lock(group->mutex);
    group->cond.wait(lock, [&] { return AllSignalled(*group); });
    for (auto& entry : group->events) ConsumeIfAutoReset(*group, *entry.second);
    return 0;
}

dummy_GroupableEventObj_type* TF_WaitForAnyEvent(dummy_EventGroupObj_type* handle) {
    EventGroupImpl* group = AsGroup(handle);
    if (group == nullptr) return nullptr;
    std::unique_lock<std::mutex> lock(group->mutex);
    for (;;) {
        for (const auto& entry : group->states) {
            if (!entry.second) continue;
            GroupableEventImpl* event = group->events.at(entry.first);
            ConsumeIfAutoReset(*group, *event);
            return event;
        }
        group->cond.wait(lock);
    }
}

// --- Plain events -----------------------------------------------------------

dummy_EventObj_type* TF_CreateEvent(bool manualReset, bool initiallySet) {
    return new PlainEventImpl(manualReset, initiallySet);
}

int TF_DestroyEvent(dummy_EventObj_type* handle) {
    delete AsPlain(handle);
    return 0;
}

int TF_SetEvent(dummy_EventObj_type* handle) {
    PlainEventImpl* event = AsPlain(handle);
    if (event == nullptr) return -1;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = true;
    // Notified under the lock: a waiter that wakes may destroy the event at
    // once (a thread's done event is destroyed right after its wait).
    if (event->manualReset) {
        event->cond.notify_all();
    } else {
        event->cond.notify_one();
    }
    return 0;
}

int TF_ResetEvent(dummy_EventObj_type* handle) {
    PlainEventImpl* event = AsPlain(handle);
    if (event == nullptr) return -1;
    if (event->manualReset) {
        std::lock_guard<std::mutex> lock(event->mutex);
        event->signalled = false;
    }
    return 0;
}

int TF_WaitForEvent(dummy_EventObj_type* handle) { return TF_WaitForEventTimed(handle, -1); }

int TF_WaitForEventTimed(dummy_EventObj_type* handle, int milliseconds) {
    PlainEventImpl* event = AsPlain(handle);
    if (event == nullptr) return 0;
    std::unique_lock<std::mutex> lock(event->mutex);
    auto signalled = [event] { return event->signalled; };
    if (milliseconds < 0) {
        event->cond.wait(lock, signalled);
    } else if (!event->cond.wait_until(lock, DeadlineAfter(milliseconds), signalled)) {
        return 0;
    }
    if (!event->manualReset) event->signalled = false;
    return 1;
}
