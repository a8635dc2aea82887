// The reference draft filter's eight-tap sum in SSE3 form. Kept apart so the
// unit built with SSE3 code generation sees nothing else.
#ifndef VOG_RESAMPLE_DRAFTDOT_H
#define VOG_RESAMPLE_DRAFTDOT_H

#include <cstdint>

namespace vog {

// Dot product of eight taps with a delay line; only for processors that
// report SSE3.
int32_t DraftDot8_SSE3(const int16_t* taps, const int16_t* delay);

}  // namespace vog

#endif
