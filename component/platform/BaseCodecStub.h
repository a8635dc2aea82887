// The system's base image codec, as a stub: it answers every selector with a
// recognisable value and records what it receives, so delegation can be
// checked call by call.
#ifndef VOG_COMPONENT_PLATFORM_BASECODECSTUB_H
#define VOG_COMPONENT_PLATFORM_BASECODECSTUB_H

#include <cstdint>
#include <map>
#include <vector>

#include "platform/Components.h"

namespace host {

// What the stub answers to any selector of the codec protocol.
constexpr ComponentResult kBaseCodecAnswer = 0x0BA5E;

struct BaseCodecCall {
    int16_t selector;
    const ComponentParameters* block;  // the block as handed over
    ComponentParameters copy;
    void* storage;
};

struct BaseCodecLog {
    std::vector<BaseCodecCall> calls;  // every call but open and close
    int opens = 0;
    int closes = 0;
    ComponentInstance target = nullptr;
};

// Registers the stub as the default "imdc" / "base" component.
Component RegisterBaseCodecStub();
void UnregisterBaseCodecStub(Component stub);

BaseCodecLog& GetBaseCodecLog();
void ResetBaseCodecStub();  // clears the log, the can-do answers and the open result
// The stub's can-do answer for a selector (0 unless set).
void SetBaseCodecCanDo(int16_t selector, ComponentResult answer);
// What the stub's open answers (noErr unless set).
void SetBaseCodecOpenResult(ComponentResult result);

}  // namespace host

#endif
