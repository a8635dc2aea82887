/*
 * Keeps the stub's state in file-level variables behind one mutex: the call log, the can-do
 * answers by selector and the open result. The entry function reads this state, and the setters
 * below change it.
 */
#include "platform/BaseCodecStub.h"

#include <mutex>

#include "platform/FourCC.h"
#include "platform/Status.h"

namespace host {
namespace {

std::mutex gStubLock;
BaseCodecLog gLog;
std::map<int16_t, ComponentResult> gCanDo;
ComponentResult gOpenResult = noErr;

// Runs under the lock for each call, so concurrent instances log in some single order.
ComponentResult BaseCodecEntry(ComponentParameters* params, void* storage) {
    std::lock_guard<std::mutex> lock(gStubLock);
    switch (params->what) {
        // Open and close are only counted, not logged, so `calls` holds only the protocol traffic.
        case kComponentOpenSelect:
            ++gLog.opens;
            return gOpenResult;
        case kComponentCloseSelect:
            ++gLog.closes;
            return noErr;
        default:
            break;
    }
    // Keeps both the block's address and a copy of it. A check can then tell whether the same
    // block was handed through and what it held at call time.
    gLog.calls.push_back({params->what, params, *params, storage});
    switch (params->what) {
        case kComponentCanDoSelect: {
            auto it = gCanDo.find(FromSlot<int16_t>(params->params[0]));
            return it == gCanDo.end() ? 0 : it->second;
        }
        case kComponentTargetSelect:
            gLog.target = FromSlot<ComponentInstance>(params->params[0]);
            return noErr;
        default:
            // A fixed, recognisable answer, so a result that came from delegation can be told
            // apart.
            return kBaseCodecAnswer;
    }
}

}  // namespace

Component RegisterBaseCodecStub() {
    return RegisterComponent({FourCC("imdc"), FourCC("base"), FourCC("host")}, &BaseCodecEntry, nullptr);
}

void UnregisterBaseCodecStub(Component stub) { UnregisterComponent(stub); }

BaseCodecLog& GetBaseCodecLog() { return gLog; }

void ResetBaseCodecStub() {
    std::lock_guard<std::mutex> lock(gStubLock);
    gLog = BaseCodecLog{};
    gCanDo.clear();
    gOpenResult = noErr;
}

void SetBaseCodecCanDo(int16_t selector, ComponentResult answer) {
    std::lock_guard<std::mutex> lock(gStubLock);
    gCanDo[selector] = answer;
}

void SetBaseCodecOpenResult(ComponentResult result) {
    std::lock_guard<std::mutex> lock(gStubLock);
    gOpenResult = result;
}

}  // namespace host
