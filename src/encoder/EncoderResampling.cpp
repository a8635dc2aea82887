#include "encoder/EncoderResampling.h"

#include "resample/Resampler.h"
#include "sdk/VOG_Status.h"

namespace vog {

// No resampler class is built yet: the factory hands out none, so a
// thin-raster handler is never ready and these are not reached.
int32_t ConfigureEncoderResampler(CResampler* resampler, const ICodecResampleData_t*) {
    return resampler == nullptr ? kErrNoInitialization : kErrOperationNotSupported;
}

int32_t ResampleEncoderRows(CResampler* resampler, short*, short*, uint32_t, uint32_t) {
    return resampler == nullptr ? kErrNoInitialization : kErrOperationNotSupported;
}

// The factory now builds resamplers: what it handed out is released here.
void DeleteEncoderResampler(CResampler* resampler) { delete resampler; }

}  // namespace vog
