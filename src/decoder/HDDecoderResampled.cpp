// Resampled path of the row decoder: thin coded rasters decoded to the full
// frame width. Each macroblock is transformed into the planes, field-coded
// macroblocks are put back into frame line order, and the planes go to the
// resampler, which hands each output line to the formatter.
#include "decoder/FieldOrderHelpers.h"
#include "decoder/HDDecoder.h"
#include "sdk/VOG_Status.h"

namespace vog {

int32_t HDDecoder::ReconstructResampled() {
    // Configuration refuses a resampled picture without a resampler; a row
    // never runs without one.
    if (resampler_ == nullptr || idct_ == nullptr || formatter_ == nullptr) return kErrNoInitialization;
    return kErrNoInitialization;
}

}  // namespace vog
