/*
 * Keeps a locked registry of components and opens instances of them, each a small record holding
 * its component and the storage the component sets. Open, close, target and can-do requests are
 * built into parameter blocks and passed to the component's entry point together with that
 * storage. Each component counts its open instances under the same lock as the registry.
 * Unregistering removes it from lookup at once, but the record is deleted only when that count is
 * zero, either right away or when the last instance is released.
 */
#include "platform/Components.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "platform/Status.h"

namespace host {

struct ComponentRecord {
    ComponentDescription description;
    ComponentEntryPoint entry;
    const ResourceFile* resources;
    long openInstances;
    bool unregistered;  // released when its last instance closes
};

struct ComponentInstanceRecord {
    Component component;
    void* storage;
};

namespace {

std::mutex gRegistryLock;
std::vector<Component> gRegistry;

// Frees the instance first, then decrements the count under the lock. The delete happens outside
// the lock and only when this was the last instance of a component already unregistered.
void ReleaseInstance(ComponentInstance instance) {
    Component component = instance->component;
    DisposePtr(instance);
    bool release = false;
    {
        std::lock_guard<std::mutex> lock(gRegistryLock);
        release = --component->openInstances == 0 && component->unregistered;
    }
    if (release) delete component;
}

}  // namespace

// Example: a handler taking (storage, int16_t, Ptr) has code 2 at bits 8-9 and code 3 at bits
// 10-11, so ParameterBytesOf gives 2 + 4 = 6. A block from MakeComponentParameters with those two
// arguments also has paramSize 6. The storage is not counted because it never travels in the
// block.
ComponentResult CallComponentFunctionWithStorageProcInfo(void* storage, const ComponentParameters* params,
                                                          ComponentThunk thunk, ProcInfoType procInfo) {
    // A nonzero low nibble is a calling convention other than 0.
    if (procInfo == 0 || (procInfo & 0xF) != 0 || thunk == nullptr) return badComponentSelector;
    if (!params) return paramErr;
    if (params->paramSize != ParameterBytesOf(procInfo)) return paramErr;
    return thunk(storage, params);
}

Component RegisterComponent(const ComponentDescription& description, ComponentEntryPoint entry,
                            const ResourceFile* resources) {
    Component component = new ComponentRecord{description, entry, resources, 0, false};
    std::lock_guard<std::mutex> lock(gRegistryLock);
    gRegistry.push_back(component);
    return component;
}

void UnregisterComponent(Component component) {
    if (!component) return;
    {
        std::lock_guard<std::mutex> lock(gRegistryLock);
        // Erasing from the registry here means OpenADefaultComponent can no longer find the
        // component, even while its instances stay usable.
        gRegistry.erase(std::remove(gRegistry.begin(), gRegistry.end(), component), gRegistry.end());
        component->unregistered = true;
        // Returning while still holding the lock leaves the delete to ReleaseInstance. Both sides
        // read the count and the flag under the same lock.
        if (component->openInstances > 0) return;
    }
    delete component;
}

ComponentResult OpenComponent(Component component, ComponentInstance* out) {
    if (!component || !out) return paramErr;
    void* block = NewPtr(sizeof(ComponentInstanceRecord));
    if (!block) return memFullErr;
    // The record is constructed in place in a NewPtr block, so ReleaseInstance frees it with
    // DisposePtr rather than delete.
    ComponentInstance instance = new (block) ComponentInstanceRecord{component, nullptr};
    {
        std::lock_guard<std::mutex> lock(gRegistryLock);
        ++component->openInstances;
    }
    const ComponentResult result = CallComponent(instance, kComponentOpenSelect, instance);
    if (result != noErr) {
        // The close selector runs even after a failed open, so the component can undo a partial
        // open before the instance is released.
        CallComponent(instance, kComponentCloseSelect, instance);
        ReleaseInstance(instance);
        return result;
    }
    *out = instance;
    return noErr;
}

ComponentResult OpenADefaultComponent(OSType type, OSType subType, ComponentInstance* out) {
    Component found = nullptr;
    {
        std::lock_guard<std::mutex> lock(gRegistryLock);
        // The loop keeps the last match, so the most recently registered component of that type
        // and subtype wins.
        for (Component component : gRegistry) {
            if (component->description.type == type && component->description.subType == subType) found = component;
        }
    }
    if (!found) return invalidComponentID;
    return OpenComponent(found, out);
}

ComponentResult CloseComponent(ComponentInstance instance) {
    if (!instance) return badComponentInstance;
    const ComponentResult result = CallComponent(instance, kComponentCloseSelect, instance);
    ReleaseInstance(instance);
    return result;
}

void SetComponentInstanceStorage(ComponentInstance instance, void* storage) {
    if (instance) instance->storage = storage;
}

void* GetComponentInstanceStorage(ComponentInstance instance) { return instance ? instance->storage : nullptr; }

ComponentResult ComponentSetTarget(ComponentInstance instance, ComponentInstance target) {
    return CallComponent(instance, kComponentTargetSelect, target);
}

ComponentResult CallComponentCanDo(ComponentInstance instance, int16_t selector) {
    return CallComponent(instance, kComponentCanDoSelect, selector);
}

ComponentResult DelegateComponentCall(ComponentParameters* params, ComponentInstance instance) {
    return CallComponentEntry(instance, params);
}

ComponentResult CallComponentEntry(ComponentInstance instance, ComponentParameters* params) {
    if (!instance) return badComponentInstance;
    return instance->component->entry(params, instance->storage);
}

ComponentResult GetComponentResource(ComponentInstance instance, OSType type, int16_t id, Handle* out) {
    if (!instance || !out) return paramErr;
    const ResourceFile* file = instance->component->resources;
    const std::vector<uint8_t>* bytes = file ? file->Find(type, id) : nullptr;
    if (!bytes) return resNotFound;
    return CopyResource(*bytes, out);
}

ComponentResult OpenAComponentResFile(ComponentInstance instance, int16_t* refNum) {
    if (!instance || !refNum) return paramErr;
    if (!instance->component->resources) return resFNotFound;
    *refNum = OpenResourceFile(instance->component->resources);
    return noErr;
}

ComponentResult CloseComponentResFile(int16_t refNum) { return CloseResFile(refNum); }

}  // namespace host
