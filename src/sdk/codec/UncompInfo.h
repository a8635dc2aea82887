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

// True for non-zero row bytes off the 16-byte grid in a layout that needs
// it: every type but 8-bit samples and the 16-bit words (10.6, 12.4, signed
// 2.14).
bool RowBytesOffGrid(uint32_t componentType, uint32_t rowBytes);

// True for odd row bytes of 16-bit words (10.6, 12.4, signed 2.14): rows
// would start inside a word.
bool RowBytesSplitWords(uint32_t componentType, uint32_t rowBytes);

// Whether row bytes suit the component type: neither off the grid nor
// splitting words. 0 (computed) always suits.
bool RowBytesSuitType(uint32_t componentType, uint32_t rowBytes);

// Whether the levels suit the buffer: signed 2.14 buffers need white above
// black (ordered), and white and a chroma excursion of 1 to 255 (within the
// formatters' range); other buffers take 16, 235 and 112 whatever the record
// holds.
bool LevelsOrdered(uint32_t componentType, uint16_t black, uint16_t white);
bool LevelsWithinFormatterRange(uint32_t componentType, uint16_t white, uint16_t chroma);
bool LevelsAcceptable(uint32_t componentType, uint16_t black, uint16_t white, uint16_t chroma);

// The output resolutions a transform serves: full, half and quarter.
bool ResolutionServed(uint32_t resolution);

// True for a layout no output formatter writes: a thin raster resampled to
// the frame width at any resolution but full into RGB, or into any type but
// 8-bit samples.
bool OutputRoadMissing(const CompInfo_t& profile, const UncompInfo_t& info);

// The bytes of one frame by the size rules (the order's own colour volume
// decides), or 0 when they refuse the records. VOG_GetUncompressedBufferSize
// answers this, or 0 for what the create entries refuse beyond those rules
// (each with a status of its own, after the statuses of the buffer's kind):
// pictures too small or with sides past 16 bits, signed 2.14 levels,
// resolutions no transform serves, layouts without an output road, row bytes
// off the grid, splitting words or shorter than a row, a gap off the grid,
// sizes past 32 bits.
uint64_t UncompressedFrameBytes(const VOG_CompressedParams_t* compressed,
                                const VOG_UncompressedParams_t* uncompressed, uint32_t resolution);

// Bytes of one pixel pattern; 0 for combinations without one.
uint32_t pix_pattern_lenght(uint32_t componentType, uint32_t colorSpace, uint32_t componentOrder);

}  // namespace vog

#endif
