// The clamp choice of the SIMD output formatters: their template argument
// and how a creation function's (level, clip) maps onto it.
#ifndef VOG_FORMATTER_CLIPPINGCONTROL_H
#define VOG_FORMATTER_CLIPPINGCONTROL_H

namespace vog {

// Template argument of the clamping SIMD output formatters.
enum ClippingControl : int {
    kClipNone = 0,    // no clamp
    kClipSSE2 = 30,   // clamp with SSE2 instructions (SIMD level 3)
    kClipSSE41 = 40,  // clamp with SSE4.1 instructions (SIMD level 4)
};

// The ClippingControl instantiation a creation function builds for (level,
// clip): clip false gives kClipNone, clip true kClipSSE2 at level 3 and
// kClipSSE41 at level 4; false (no class) at any other level.
bool ClippingControlFor(int level, bool clip, ClippingControl* out);

}  // namespace vog

#endif
