/*
 * Thin wrappers through which the encoder drives a CResampler: the configure and resample calls
 * answer kErrNoInitialization for a null resampler and otherwise return the resampler's own
 * status.
 */
#include "encoder/EncoderResampling.h"

#include "resample/Resampler.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

bool EncoderResamplerUsable(const CResampler* resampler) { return resampler != nullptr && resampler->HasWorkBlocks(); }

int32_t ConfigureEncoderResampler(CResampler* resampler, const ICodecResampleData_t* data) {
    if (resampler == nullptr) return kErrNoInitialization;
    return resampler->SetResamplerParameters(data);
}

int32_t ResampleEncoderRows(CResampler* resampler, short* src, short* dst, uint32_t firstLine, uint32_t lineCount) {
    if (resampler == nullptr) return kErrNoInitialization;
    // Only the row range is filled in for Resample; its third argument is passed null.
    FilterStruct rows;
    rows.firstRow = int32_t(firstLine);
    rows.rowCount = int32_t(lineCount);
    return resampler->Resample(src, dst, nullptr, &rows);
}

void DeleteEncoderResampler(CResampler* resampler) { delete resampler; }

}  // namespace vog
