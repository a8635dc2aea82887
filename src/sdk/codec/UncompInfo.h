// Buffer descriptions: the engine's view of the caller's pixel buffer, the
// buffer/profile compatibility check and the buffer sizes.
#ifndef VOG_SDK_UNCOMPINFO_H
#define VOG_SDK_UNCOMPINFO_H

#include <cstdint>

#include "sdk/codec/CompInfo.h"
#include "sdk/types/DF_Types.h"
#include "VOG_SDK.h"

namespace vog {

struct UncompInfo_t {
    uint32_t colorSpace;      // DF_ColorSpace_t
    uint32_t componentOrder;  // internal order
    uint32_t components;      // 1 4:2:2 YCbCr, 4 four-component, 2 three-component
    uint32_t resolution;      // DF_Resolution_t
    uint32_t reserved;
    uint32_t componentType;   // DF_ComponentType_t
    uint32_t wordOne0;
    uint32_t fieldOrder;      // DF_BufferFieldOrder_t
    uint32_t wordOne1;
    uint32_t widthSource;     // 4: coded raster width
    uint32_t alpha;
    uint32_t word16;
    uint32_t alphaLimit;
};

// Fills the description and the colour-volume code from the public values.
// -1002 for a public component order outside the twelve known ones.
int32_t PopulateUncompInfo(UncompInfo_t* info, ColorVolume* volume, uint32_t componentType,
                           uint32_t colorVolumeFlag, uint32_t publicOrder, uint32_t widthSource,
                           uint32_t resolution, uint32_t fieldOrder);

// 0, or -1002 when buffer and profile don't go together.
int32_t BaseCheckCompAndUncompInfos(const CompInfo_t* profile, const UncompInfo_t* info,
                                    uint32_t colorVolumeFlag, uint32_t publicOrder);

// Buffers the entries tie to other profiles than the ID, beyond the record
// check. Types: the split 10-bit layout serves the fixed rasters only,
// signed 16-bit words 1256 only. Orders: the 4:4:4 YCbCr and unclamped 4:2:2
// orders serve the resolution-independent profiles only.
bool TypeTiedToOtherProfiles(uint32_t compressionID, uint32_t componentType);
bool OrderTiedToOtherProfiles(uint32_t compressionID, uint32_t publicOrder);

// Least row bytes of the buffer.
uint32_t CalcRowBytes(const CompInfo_t* profile, const UncompInfo_t* info);

// -1002 when non-zero row bytes are below what one line of the layout needs.
int32_t CheckRowBytes(const CompInfo_t* profile, const UncompInfo_t* info, uint32_t rowBytes);

// True for odd row bytes of 16-bit words (10.6, 12.4, signed 2.14): rows
// would start inside a word.
bool RowBytesSplitWords(uint32_t componentType, uint32_t rowBytes);

// Whether row bytes suit the component type: any for 8-bit samples, an even
// count for 16-bit words, a multiple of 16 for the others. 0 (computed)
// always suits.
bool RowBytesSuitType(uint32_t componentType, uint32_t rowBytes);

// Whether the levels suit the buffer: signed 2.14 buffers need
// black < white <= 255 and 0 < chroma excursion <= 255; other buffers take
// 16, 235 and 112 whatever the record holds.
bool LevelsAcceptable(uint32_t componentType, uint16_t black, uint16_t white, uint16_t chroma);

// True for a layout no output formatter writes: a thin raster resampled to
// the frame width at half or quarter resolution into RGB.
bool OutputRoadMissing(const CompInfo_t& profile, const UncompInfo_t& info);

// The frame bytes of VOG_GetUncompressedBufferSize without its refusals of
// split words and missing output roads, which the create and configure
// entries answer with statuses of their own (-22 or -23, -16).
uint32_t UncompressedFrameBytes(const VOG_CompressedParams_t* compressed,
                                const VOG_UncompressedParams_t* uncompressed, uint32_t resolution);

// Bytes of one pixel pattern; 0 for combinations without one.
uint32_t pix_pattern_lenght(uint32_t componentType, uint32_t colorSpace, uint32_t componentOrder);

}  // namespace vog

#endif
