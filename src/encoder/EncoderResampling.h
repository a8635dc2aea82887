// The encoder's use of the thin-raster resampler, kept in one place: full
// raster Y, Cb, Cr planes down to the coded raster, 16 lines at a time.
#ifndef VOG_ENCODER_ENCODERRESAMPLING_H
#define VOG_ENCODER_ENCODERRESAMPLING_H

#include <cstdint>

#include "resample/ResampleData.h"

namespace vog {

class CResampler;

// Whether a resampler exists and has every work block it needs.
bool EncoderResamplerUsable(const CResampler* resampler);
// Configures the resampler from the SDK object's block; 0 or a resampler code.
int32_t ConfigureEncoderResampler(CResampler* resampler, const ICodecResampleData_t* data);
// Resamples lines firstLine .. firstLine + lineCount - 1 of the three planes
// at src into the thin planes at dst. 0, or the resampler's code.
int32_t ResampleEncoderRows(CResampler* resampler, short* src, short* dst, uint32_t firstLine, uint32_t lineCount);
void DeleteEncoderResampler(CResampler* resampler);

}  // namespace vog

#endif
