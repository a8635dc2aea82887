// Readiness of the encoder's SIMD routine table, marked once at library
// initialisation.
#ifndef VOG_ENCODER_HDHIGHPERFORMANCEROUTINES_H
#define VOG_ENCODER_HDHIGHPERFORMANCEROUTINES_H

#include <cstdint>

class HDHighPerformanceroutines {
public:
    // Marks the routine table ready for the whole process; answers 0.
    static int32_t Init();
    static bool IsInitialized();
};

#endif
