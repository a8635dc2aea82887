// Components of the host platform stand-in: registration, instances with
// their storage and target, opening by type, delegation, the can-do query,
// and each component's resource file.
#ifndef VOG_COMPONENT_PLATFORM_COMPONENTS_H
#define VOG_COMPONENT_PLATFORM_COMPONENTS_H

#include <cstdint>

#include "platform/ComponentCalls.h"
#include "platform/Memory.h"
#include "platform/PlatformTypes.h"
#include "platform/Resources.h"

namespace host {

struct ComponentDescription {
    OSType type;
    OSType subType;
    OSType manufacturer;
};

using ComponentEntryPoint = ComponentResult (*)(ComponentParameters* params, void* storage);

struct ComponentRecord;
struct ComponentInstanceRecord;
using Component = ComponentRecord*;
using ComponentInstance = ComponentInstanceRecord*;

// `resources` may be null (a component without a resource file); it must
// outlive the registration. A component unregistered while instances are open
// is no longer found, but stays usable until its last instance closes.
Component RegisterComponent(const ComponentDescription& description, ComponentEntryPoint entry,
                            const ResourceFile* resources);
void UnregisterComponent(Component component);

// Opening calls the open selector; when it fails the close selector runs and
// the instance is released, as a host does.
ComponentResult OpenComponent(Component component, ComponentInstance* out);
// The most recently registered component of the type and subtype.
ComponentResult OpenADefaultComponent(OSType type, OSType subType, ComponentInstance* out);
ComponentResult CloseComponent(ComponentInstance instance);

void SetComponentInstanceStorage(ComponentInstance instance, void* storage);
void* GetComponentInstanceStorage(ComponentInstance instance);

ComponentResult ComponentSetTarget(ComponentInstance instance, ComponentInstance target);
ComponentResult CallComponentCanDo(ComponentInstance instance, int16_t selector);
// Hands a caller's parameter block to another instance unchanged;
// badComponentInstance for a null instance.
ComponentResult DelegateComponentCall(ComponentParameters* params, ComponentInstance instance);
// The host's side of a call: builds the parameter block and calls the entry.
ComponentResult CallComponentEntry(ComponentInstance instance, ComponentParameters* params);

template <typename... A>
ComponentResult CallComponent(ComponentInstance instance, int16_t selector, A... args) {
    ComponentParameters block = MakeComponentParameters(selector, args...);
    return CallComponentEntry(instance, &block);
}

// A copy of a resource of the instance's component: resNotFound when there
// is none, memFullErr when the copy cannot be allocated.
ComponentResult GetComponentResource(ComponentInstance instance, OSType type, int16_t id, Handle* out);
// Opens the component's resource file and makes it current; resFNotFound when
// the component has none.
ComponentResult OpenAComponentResFile(ComponentInstance instance, int16_t* refNum);
ComponentResult CloseComponentResFile(int16_t refNum);

}  // namespace host

#endif
