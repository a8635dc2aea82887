/*
 * Defines the pre-scale tables declared in the header. VOG_ROW fills an 8-entry row with its first
 * value in columns 0 and 1 and its second in columns 2 to 7, so IWeights_88 differs only between
 * rows 0-1 and rows 2-7.
 */
#include "transform/IDCT_Tables.h"

namespace vog {

#define VOG_ROW(a, b) a, a, b, b, b, b, b, b

alignas(16) const int16_t IWeights_88[64] = {
    VOG_ROW(16384, 23168), VOG_ROW(16384, 23168), VOG_ROW(23168, 32767), VOG_ROW(23168, 32767),
    VOG_ROW(23168, 32767), VOG_ROW(23168, 32767), VOG_ROW(23168, 32767), VOG_ROW(23168, 32767),
};

alignas(16) const int16_t mmx_IDCT_Weights_Luma[4][8] = {
    {VOG_ROW(4096, 5792)},
    {VOG_ROW(4095, 5791)},
    {VOG_ROW(5792, 8191)},
    {VOG_ROW(5792, 8191)},
};

alignas(16) const int16_t mmx_IDCT_Weights_8bit_HR[2][8] = {
    {VOG_ROW(16384, 23168)},
    {VOG_ROW(23168, 32764)},
};

alignas(16) const int16_t mmx_IDCT_Weights_8bit_FR[2][8] = {
    {VOG_ROW(32767, 19200)},
    {VOG_ROW(19200, 8)},
};

#undef VOG_ROW

}  // namespace vog
