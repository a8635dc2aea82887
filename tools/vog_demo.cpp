// Demo: prints the SDK version.
#include <cstdio>

#include "sdk/VOG_SDK.h"

int main() {
    uint32_t a = 0, b = 0, c = 0, d = 0;
    char stage = '?';
    VOG_GetVersion(&a, &b, &c, &d, &stage);
    std::printf("VOG SDK %u.%u.%u%c%u\n", a, b, c, stage, d);
    return VOG_Initialize() == 0 ? 0 : 1;
}
