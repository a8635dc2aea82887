// The SDK's initialisation state, set by VOG_Initialize. Kept out of the
// status codes so that the layers below the SDK see only the codes.
#ifndef VOG_SDK_SDKSTATE_H
#define VOG_SDK_SDKSTATE_H

#include <cstdint>

namespace vog {

// True once VOG_Initialize has succeeded.
bool SdkInitialized();

// What every create and configure entry answers first: 0 once the SDK is
// initialised, -1004 before.
int32_t CheckSdkState();

}  // namespace vog

#endif
