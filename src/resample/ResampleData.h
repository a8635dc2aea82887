// Parameter block of the thin-raster resamplers, filled by the SDK base
// object and copied by every resampler when it is configured.
#ifndef VOG_RESAMPLE_RESAMPLEDATA_H
#define VOG_RESAMPLE_RESAMPLEDATA_H

#include <cstdint>

// Raster kind of a resampler: which pair of rasters it converts between.
enum DF_FilterType_t : int32_t {
    DF_FILTER_1440_1920 = 1,
    DF_FILTER_1280_1920 = 2,
    DF_FILTER_960_1280 = 3,
    DF_FILTER_320_1280 = 4,
};

struct ICodecResampleData_t {
    uint8_t upsample = 0;       // 1: thin coded raster to full raster (decoding); 0: full to thin
    int32_t inputWidth = 0;     // luma samples per input line
    int32_t planeLines = 0;     // lines in each plane of the planar blocks
    int32_t resolution = 0;     // DF_Resolution_t of the client buffer
    int32_t componentType = 0;  // DF_ComponentType_t of the client buffer
    int32_t colorSpace = 0;     // DF_ColorSpace_t of the client buffer
    int32_t rowBytes = 0;       // client row bytes when decoding; 0 derives them
    uint32_t fieldGap = 0;      // bytes between the fields of a field-by-field buffer
    int32_t filterType = 0;     // raster kind: 1, or 3 for the 1280-to-960 raster when decoding
    int32_t outputWidth = 0;    // luma samples per output line
    int32_t outputLines = 0;    // lines of the whole output picture (decoding)
    int32_t fieldOrder = 0;     // DF_BufferFieldOrder_t of the client buffer
    int32_t draftUpFactor = 0;
    int32_t draftDownFactor = 0;
    int32_t draftScale = 0;
    int32_t onePicture = 1;     // 1: the frame is coded as one picture; 0: two fields
    int32_t offsetInput = 0;    // 1: 16-bit up-samplers take input centred on 512
    uint16_t draftTaps = 0;
};

#endif
