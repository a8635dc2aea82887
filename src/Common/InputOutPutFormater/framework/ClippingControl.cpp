/*
 * Maps a SIMD output formatter's level and clip onto its ClippingControl instantiation.
 */
#include "Common/InputOutPutFormater/framework/ClippingControl.h"

namespace vog {

bool ClippingControlFor(int level, bool clip, ClippingControl* out) {
    ClippingControl cc;
    if (!clip) {
        cc = kClipNone;
    } else if (level == 3) {
        cc = kClipSSE2;
    } else if (level == 4) {
        cc = kClipSSE41;
    } else {
        return false;
    }
    // out may be null, which lets a caller only test availability.
    if (out != nullptr) *out = cc;
    return true;
}

}  // namespace vog
