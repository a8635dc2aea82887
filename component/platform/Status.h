// Result codes of the host platform that the component answers or receives.
#ifndef VOG_COMPONENT_PLATFORM_STATUS_H
#define VOG_COMPONENT_PLATFORM_STATUS_H

#include "platform/PlatformTypes.h"

namespace host {

constexpr ComponentResult noErr = 0;
constexpr ComponentResult unimpErr = -4;
constexpr ComponentResult paramErr = -50;
constexpr ComponentResult memFullErr = -108;
constexpr ComponentResult resNotFound = -192;
constexpr ComponentResult resFNotFound = -193;
constexpr ComponentResult invalidComponentID = -3000;
constexpr ComponentResult codecErr = -8960;
constexpr ComponentResult codecBadDataErr = -8969;
constexpr ComponentResult badComponentInstance = int32_t(0x80008001u);
constexpr ComponentResult badComponentSelector = int32_t(0x80008002u);

}  // namespace host

#endif
