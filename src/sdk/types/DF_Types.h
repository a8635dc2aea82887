// Buffer and codec enumerations shared by the SDK, the engines and the formatters.
#ifndef VOG_SDK_DFTYPES_H
#define VOG_SDK_DFTYPES_H

#include <cstdint>

// The 4-byte boolean of every interface.
typedef int32_t _zelBool;

enum DF_ComponentType_t : uint32_t {
    DF_COMPONENT_8BIT = 0x1,
    DF_COMPONENT_16BIT = 0x2,        // internal to the reduced-resolution resampled path
    DF_COMPONENT_16BIT_10_6 = 0x4,   // 10 significant bits at the top
    DF_COMPONENT_S2_14 = 0x8,        // signed 2.14 fixed point
    DF_COMPONENT_S16 = 0x10,         // signed 16-bit, RGB only
    DF_COMPONENT_FLOAT = 0x20,
    DF_COMPONENT_10BIT_2_8 = 0x40,   // 8-bit image followed by a 2-bit plane
    DF_COMPONENT_V210 = 0x400,
    DF_COMPONENT_16BIT_12_4 = 0x20000,  // 12 significant bits at the top
};

enum DF_ColorSpace_t : uint32_t {
    DF_COLORSPACE_RGB = 2,
    DF_COLORSPACE_YCBCR_601 = 4,
    DF_COLORSPACE_YCBCR_709 = 8,
};

// Internal component orders, and the public codes that map onto them.
enum DF_ColorComponentOrder_t : uint32_t {
    DF_ORDER_Y0CbY1Cr = 1,
    DF_ORDER_CbY0CrY1 = 2,
    DF_ORDER_ARGB = 4,
    DF_ORDER_BGRA = 8,
    DF_ORDER_3COMP_A = 0x40,  // also the 4:4:4 YCbCr order
    DF_ORDER_3COMP_B = 0x80,
    DF_ORDER_4COMP_C = 0x800,
    DF_ORDER_4COMP_D = 0x1000,
    DF_PUBLIC_ORDER_444_YCBCR = 0x2000,      // -> 0x40
    DF_PUBLIC_ORDER_444_FULLRANGE = 0x4000,  // -> 0x40, ColorVolume 5
    DF_PUBLIC_ORDER_Y0CbY1Cr_FULL = 0x8000,  // -> 1, ColorVolume 5
    DF_PUBLIC_ORDER_CbY0CrY1_FULL = 0x10000, // -> 2, ColorVolume 5
};

enum DF_BufferFieldOrder_t : uint32_t {
    DF_FIELDS_INTERLEAVED = 1,
    DF_FIELDS_1_THEN_2 = 4,
    DF_FIELDS_2_THEN_1 = 8,
    DF_FIELD_1_ONLY = 16,
    DF_FIELD_2_ONLY = 32,
    DF_PROGRESSIVE = 64,
    DF_FIELDS_1_THEN_2_ALT = 128,
    DF_FIELDS_2_THEN_1_ALT = 256,
    DF_FIELD_1_REDUCED = 512,
    DF_FIELD_2_REDUCED = 1024,
};

enum DF_Resolution_t : uint32_t {
    DF_RES_FULL = 1,
    DF_RES_HALF = 2,
    DF_RES_QUARTER = 4,
};

enum CodecOperation_t : uint32_t {
    CODEC_OP_ENCODE = 1,
    CODEC_OP_DECODE = 2,
    CODEC_OP_METADATA_INSERT = 4,
    CODEC_OP_METADATA_EXTRACT = 8,
};

// Coded colour-volume code, log2 of the public colour-volume flag. 5 turns
// off output clamping.
typedef uint32_t ColorVolume;

#endif
