// Field-order restore of field-coded macroblocks, decimation for reduced
// output resolution and the resolution-to-factor mapping.
//
// A field-coded macroblock carries one field in lines 0-7 of each 16-line
// column and the other in lines 8-15; the restore puts old line j at 2j and
// old line 8 + j at 2j + 1. Macroblocks whose flag is not 1 stay as they are.
#ifndef VOG_DECODER_FIELDORDERHELPERS_H
#define VOG_DECODER_FIELDORDERHELPERS_H

#include <cstdint>

#include "sdk/types/DF_Types.h"

namespace vog {

// 4:2:2 macroblock data (8 blocks of 64 samples each): the column pairs
// 0/2, 1/3, 4/5 and 6/7.
void SwapMBRowsRevert_SSE2(short* mbData, uint16_t mbCount, const _zelBool* flags);
void SwapMBRowsRevert_Base(short* mbData, uint16_t mbCount, const _zelBool* flags);

// Planes of one macroblock row: luma 16 lines x 16N samples, then Cb and Cr
// 16 lines x 8N samples each.
void SwapMBRowsRevertPlanar_SSE2(short* planes, uint16_t mbCount, const _zelBool* flags);
void SwapMBRowsRevertPlanar_Base(short* planes, uint16_t mbCount, const _zelBool* flags);

// Does nothing.
void IDCToverflowTest(short*, short*, short);

// 1, 2 or 4 for resolution 1, 2 or 4; 0 otherwise.
int get_downsample_factor(DF_Resolution_t resolution);

// Keeps every f-th sample of every f-th line (f = 2 half, 4 quarter), from
// line 0 for layouts 16 and 512 and from line 1 otherwise, shifted right by 2
// into bytes: luma 16/f lines of w/f, then Cb and Cr of (w/2)/f each. The
// destination may be the source. Nothing at full or an unknown resolution.
void DownSamplePlanarYUV(DF_Resolution_t resolution, DF_BufferFieldOrder_t layout, const short* planes,
                         unsigned char* out, unsigned long lumaWidth);

// The same decimation inside each 8x8 block of 4:2:2 macroblock data,
// packed at the start of the block. The fourth argument is not read.
void DownSampleMBYUV(DF_Resolution_t resolution, DF_BufferFieldOrder_t layout, short* mbData, short*,
                     unsigned long mbCount);

// One field of full-resolution 4:2:2 macroblock data (a picture coded as one
// frame) brought to half or quarter resolution in place, in the block form
// the reduced-resolution transforms give such a picture: per block, the
// field's lines (from line 0 for layouts 16 and 512, from line 1 otherwise)
// as 4 lines of 4 samples at half resolution, each the mean of two
// neighbours in a field line, or 2 lines of 2 at quarter, each the mean of
// four neighbours in two field lines, packed at the start of the block.
// Nothing at full or an unknown resolution.
void ReduceFieldMBYUV(DF_Resolution_t resolution, DF_BufferFieldOrder_t layout, short* mbData,
                      unsigned long mbCount);

}  // namespace vog

#endif
