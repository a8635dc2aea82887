// Resampled path of the row decoder: thin coded rasters decoded to the full
// frame width. Each macroblock is transformed into the planes, field-coded
// macroblocks are put back into frame line order (and, at reduced
// resolution, decimated), and the planes go to the resampler, which hands
// each output line to the formatter.
#include "decoder/FieldOrderHelpers.h"
#include "decoder/HDDecoder.h"
#include "resample/Resampler.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

namespace {
int32_t PartStatus(int32_t s) {
    if (s == 0) return kSuccessful;
    return s == -2 ? kErrMemoryAllocation : kErrNoInitialization;
}
}  // namespace

void HDDecoder::DeleteResampler() {
    delete resampler_;
    resampler_ = nullptr;
}

int32_t HDDecoder::ReconstructResampled(int16_t* rowCoefficients, const _zelBool* swapFlags) {
    // Configuration refuses a resampled picture without a resampler.
    if (resampler_ == nullptr || idct_ == nullptr || formatter_ == nullptr || planes == nullptr)
        return kErrNoInitialization;
    const uint32_t n = macroblocksPerRow;
    const unsigned blocks = mode_ == kDecodeModeRGB444 ? 12u : 8u;
    const bool fieldCoded = mode_ == kDecodeModeVog100 && interlaced_;
    const uint32_t shift = resolution == DF_RES_HALF ? 1 : resolution == DF_RES_QUARTER ? 2 : 0;
    if (n > 0xFFFF) return kErrNoInitialization;

    for (uint32_t i = 0; i < n; ++i) {
        idctOptions_.mbOffset = int32_t(fieldCoded ? 32 * i : (32 * i) >> shift);
        const int32_t s = idct_->InverseDCT(rowCoefficients + size_t(i) * blocks * 64, planes, uint16_t(blocks),
                                            blockTypes_, &idctOptions_);
        if (s != 0) return PartStatus(s);
    }
    if (fieldCoded) {
        RestoreFieldOrderPlanar(uint16_t(n), swapFlags);
        DownSamplePlanarYUV(DF_Resolution_t(resolution), DF_BufferFieldOrder_t(bufferFieldOrder), planes,
                            reinterpret_cast<unsigned char*>(planes), 16ul * n);
    }

    const uint32_t visible = lastRowPartial == 1 && linesBeyond < 16 ? 16 - linesBeyond : 16;
    uint32_t lines;
    if (mode_ == kDecodeModeVog100) lines = visible >> shift;
    else lines = resolution == DF_RES_QUARTER ? visible >> 1 : visible;
    FilterStruct rows;
    rows.firstRow = 0;
    rows.rowCount = int32_t(lines);
    rows.lowBitsBase = lowBitsPointer_;
    rows.destBase = imagePointer_;
    return PartStatus(resampler_->Resample(planes, nullptr, formatter_, &rows));
}

}  // namespace vog
