// Events for the thread layer: event groups whose events share one mutex and
// condition variable (so one thread can wait for any or all of them), and
// stand-alone plain events. Every object is reached through an opaque handle.
#ifndef VOG_THREADS_TF_EVENT_H
#define VOG_THREADS_TF_EVENT_H

#include <cstdint>

// Handle types. The objects behind them derive from these empty tags.
struct dummy_EventGroupObj_type {};
struct dummy_GroupableEventObj_type {};
struct dummy_EventObj_type {};

class EventGroupImpl;

// One event of a group. Its signalled state lives in the group's state map,
// so that a wait for several events tests them all under one lock.
class GroupableEventImpl : public dummy_GroupableEventObj_type {
public:
    GroupableEventImpl(bool manualReset, int32_t id, EventGroupImpl* group)
        : m_manualReset(manualReset), m_id(id), m_group(group) {}

    bool manualReset() const { return m_manualReset; }
    int32_t id() const { return m_id; }
    EventGroupImpl* group() const { return m_group; }

private:
    bool m_manualReset;
    int32_t m_id;
    EventGroupImpl* m_group;
};

// --- Event groups -----------------------------------------------------------

dummy_EventGroupObj_type* TF_CreateEventGroup();

// Ids grow from 0 in the order events are added and are never reused.
dummy_GroupableEventObj_type* TF_AddEventToGroup(dummy_EventGroupObj_type* group, bool manualReset,
                                                 bool initiallySet);

// Nobody may be waiting for the event. The handle is invalid afterwards.
int TF_RemoveEventFromGroup(dummy_GroupableEventObj_type* event);

// Deletes the group and every event still in it. Nobody may use it any more.
int TF_DestroyEventGroup(dummy_EventGroupObj_type* group);

int TF_SetEvent(dummy_GroupableEventObj_type* event);
int TF_ResetEvent(dummy_GroupableEventObj_type* event);

// Waits until the event is signalled and clears it when it is auto-reset; 0.
int TF_WaitForEvent(dummy_GroupableEventObj_type* event);

// 1 when signalled (cleared if auto-reset), 0 when the time ran out (state
// untouched). A negative time waits without limit.
int TF_WaitForEventTimed(dummy_GroupableEventObj_type* event, int milliseconds);

// Waits until every event of the group is signalled at once, then clears the
// auto-reset ones; a group without events returns at once. 0.
int TF_WaitForAllEvents(dummy_EventGroupObj_type* group);

// Waits until an event is signalled and returns the signalled event with the
// lowest id, clearing only that one and only if it is auto-reset.
dummy_GroupableEventObj_type* TF_WaitForAnyEvent(dummy_EventGroupObj_type* group);

// --- Plain events -----------------------------------------------------------

dummy_EventObj_type* TF_CreateEvent(bool manualReset, bool initiallySet);
int TF_DestroyEvent(dummy_EventObj_type* event);

// Wakes every waiter of a manual-reset event, one waiter of an auto-reset one.
int TF_SetEvent(dummy_EventObj_type* event);

// Clears a manual-reset event; an auto-reset event is left as it is.
int TF_ResetEvent(dummy_EventObj_type* event);

// Waits until signalled (an auto-reset event is cleared by the wait); 1.
int TF_WaitForEvent(dummy_EventObj_type* event);

// 1 when signalled, 0 when the time ran out; a negative time never runs out.
int TF_WaitForEventTimed(dummy_EventObj_type* event, int milliseconds);

#endif
