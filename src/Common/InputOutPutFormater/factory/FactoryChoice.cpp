/*
 * Works out which formatter, inverse transform or resampler class serves a request, without
 * constructing it. Each Choose function branches on the two factory switches, the colour space
 * and, for output, on resampling and resolution to reach one family table. Pick then scans that
 * table for the component type and applies the row's Rule to turn level and clip into a
 * ClampVariant. A default FactoryChoice, whose product is None, is the null answer: an unhandled
 * space, a type with no row, or a clamp the SIMD level cannot supply.
 */
#include "Common/InputOutPutFormater/factory/FactoryChoice.h"

#include <cstddef>

namespace vog {

namespace {

using P = FactoryProduct;

// How a product turns (level, clip) into its variant.
enum class Rule : uint8_t {
    Plain,            // a class constructed as it is
    Clipping,         // template on ClippingControl
    ClampFlag,        // template on a clamp flag; the level is not consulted
    FlagAtSimdLevel,  // unclamped without clip; with clip only at SIMD level 3 or 4
};

// One row of a family table. type is compared by value with the request's component type, so rows
// of one table are expected to carry distinct types.
struct Entry {
    uint32_t type;  // DF_ComponentType_t
    P product;
    Rule rule;
};

// Rows are scanned in order and the first match wins. Level and clip are copied into the choice
// under every rule, even Plain, which never reads them. A type with no row gives the null choice.
template <std::size_t N>
FactoryChoice Pick(const Entry (&table)[N], uint32_t type, int level, bool clip) {
    for (const Entry& e : table) {
        if (e.type != type) continue;
        FactoryChoice c;
        c.product = e.product;
        c.level = level;
        c.clip = clip;
        switch (e.rule) {
            case Rule::Plain:
                c.clamp = ClampVariant::NotApplicable;
                return c;
            case Rule::Clipping: {
                ClippingControl cc;
                // A clamp requested below level 3 or above 4 nulls the whole choice rather than
                // falling back to the unclamped class. For example, level 2 with clip true makes
                // ClippingControlFor return false.
                if (!ClippingControlFor(level, c.clip, &cc)) return FactoryChoice{};
                // kClipNone maps to Clip0 and kClipSSE2 to Clip30; ClippingControlFor yields only
                // these two or kClipSSE41, so anything else is Clip40.
                c.clamp = cc == kClipNone ? ClampVariant::Clip0 : cc == kClipSSE2 ? ClampVariant::Clip30
                                                                                  : ClampVariant::Clip40;
                return c;
            }
            // No level check, so level 2 with clip true still gives FlagOn.
            case Rule::ClampFlag:
                c.clamp = clip ? ClampVariant::FlagOn : ClampVariant::FlagOff;
                return c;
            case Rule::FlagAtSimdLevel:
                // Level 2 with clip true gives null, level 2 with clip false gives FlagOff, and
                // level 3 with clip true gives FlagOn.
                if (clip && level != 3 && level != 4) return FactoryChoice{};
                c.clamp = clip ? ClampVariant::FlagOn : ClampVariant::FlagOff;
                return c;
        }
    }
    return FactoryChoice{};
}

// Short names so that each table row fits on one line.
constexpr uint32_t T8 = DF_COMPONENT_8BIT;
constexpr uint32_t T16 = DF_COMPONENT_16BIT;
constexpr uint32_t T10_6 = DF_COMPONENT_16BIT_10_6;
constexpr uint32_t T2_14 = DF_COMPONENT_S2_14;
constexpr uint32_t TS16 = DF_COMPONENT_S16;
constexpr uint32_t TF = DF_COMPONENT_FLOAT;
constexpr uint32_t T2_8 = DF_COMPONENT_10BIT_2_8;
constexpr uint32_t TV210 = DF_COMPONENT_V210;
constexpr uint32_t T12_4 = DF_COMPONENT_16BIT_12_4;

constexpr Rule kPlain = Rule::Plain;
constexpr Rule kCC = Rule::Clipping;
constexpr Rule kFlag = Rule::ClampFlag;

// ---- input formatters

const Entry kInRgbCodedOpt[] = {
    {T8, P::COptDCTRGBInputFormatter_RGB_UCHAR, kPlain},
    {T10_6, P::COptDCTRGBInputFormatter_RGB_USHORT_10_6, kPlain},
    {T2_14, P::COptDCTRGBInputFormatter_RGB_USHORT_2_14, kPlain},
    {TS16, P::COPtDCTRGBInputFormatter_RGB_SHORT, kPlain},
    {T12_4, P::COptDCTRGBInputFormatter_RGB_USHORT_12_4, kPlain},
};
// This table has no 12_4 row, so 12_4 input from an RGB-coded stream on the baseline path answers
// null.
const Entry kInRgbCodedBase[] = {
    {T8, P::CBaseDCTRGBInputFormatter_RGB_UCHAR, kPlain},
    {T10_6, P::CBaseDCTRGBInputFormatter_RGB_USHORT_10_6, kPlain},
    {T2_14, P::CBaseDCTRGBInputFormatter_RGB_USHORT_2_14, kPlain},
    {TS16, P::CBaseDCTRGBInputFormatter_RGB_SHORT, kPlain},
};
const Entry kInYuvOpt[] = {
    {T8, P::COptDCTInputFormatter_YUV_UCHAR, kPlain},
    {T10_6, P::COptDCTInputFormatter_YUV_USHORT_10_6, kPlain},
    {T12_4, P::COptDCTInputFormatter_YUV_USHORT_12_4, kPlain},
    {T2_14, P::COptInputFormatter_YUV_USHORT_2_14, kPlain},
    {T2_8, P::COptInputFormatter_YUV_10Bit_2_8, kPlain},
    {TF, P::COptDCTInputFormatter_YUV_FLOAT, kPlain},
    {TV210, P::COptDCTInputFormatter_YUV_V210, kPlain},
};
// This table has no 12_4 row, which only the SIMD YCbCr table carries.
const Entry kInYuvBase[] = {
    {T8, P::CBaseDCTInputFormatter_YUV_UCHAR, kPlain},
    {T10_6, P::CBaseDCTInputFormatter_YUV_USHORT_10_6, kPlain},
    {T2_14, P::CBaseInputFormatterYUV_Short_2_14, kPlain},
    {T2_8, P::CBaseInputFormatterYUV_10_2_8, kPlain},
    {TF, P::CBaseDCTInputFormatter_YUV_FLOAT, kPlain},
    {TV210, P::CBaseInputFormatterYUV_V210, kPlain},
};
const Entry kInRgbOpt[] = {
    {T8, P::COptDCTInputFormatter_RGB_UCHAR, kPlain},
    {T10_6, P::COptDCTInputFormatter_RGB_USHORT_10_6, kPlain},
    {T2_14, P::COptDCTInputFormatter_RGB_USHORT_2_14, kPlain},
    {TS16, P::COptDCTInputFormatter_RGB_SHORT, kPlain},
};
const Entry kInRgbBase[] = {
    {T8, P::CBaseDCTInputFormatter_RGB_UCHAR, kPlain},
    {T10_6, P::CBaseDCTInputFormatter_RGB_USHORT_10_6, kPlain},
    {T2_14, P::CBaseDCTInputFormatter_RGB_USHORT_2_14, kPlain},
    {TS16, P::CBaseDCTInputFormatter_RGB_SHORT, kPlain},
};

// ---- output formatters, RGB-coded streams

const Entry kOutRgbCodedRgbBase[] = {
    {T8, P::CBaseDCTRGBOutputFormatter_RGB_UCHAR, kPlain},
    {T10_6, P::CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6, kPlain},
    {T2_14, P::CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14, kPlain},
    {TS16, P::CBaseDCTRGBOutputFormatter_RGB_SHORT, kPlain},
};
// The 8-bit row takes a clamp flag and exists at every level. The other rows need level 3 or 4
// whenever clip is on.
const Entry kOutRgbCodedRgbOpt[] = {
    {T8, P::createOptDCTRGBOutputFormatter_RGB_UCHAR, kFlag},
    {T10_6, P::createOptDCTRGBOutputFormatter_RGB_USHORT_10_6, kCC},
    {T2_14, P::createOptDCTRGBOutputFormatter_RGB_USHORT_2_14, kCC},
    {TS16, P::createOptDCTRGBOutputFormatter_RGB_SHORT, kCC},
    {T12_4, P::createOptDCTRGBOutputFormatter_RGB_USHORT_12_4, kCC},
};
// Clamped for the clamped volumes; volume 5 (the unclamped 4:4:4 order)
// takes the unclamped instance.
const Entry kOutRgbCoded444Opt[] = {
    {T2_14, P::createOptDCTOutputFormatter_YUV444_USHORT_2_14, kCC},
};
// All rows here are Plain, so these choices ignore level and volume.
const Entry kOutRgbCodedYuvBase[] = {
    {T8, P::CBaseDCTRGBOutputFormatter_YUV_UCHAR, kPlain},
    {T10_6, P::CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6, kPlain},
    {T2_14, P::CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14, kPlain},
    {TF, P::CBaseDCTRGBOutputFormatter_YUV_FLOAT, kPlain},
    {T2_8, P::CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8, kPlain},
    {TV210, P::CBaseDCTRGBOutputFormatter_YUV_V210, kPlain},
};
// The 8-bit row is unclamped at any level but clamped only at levels 3 and 4. The float row is
// Plain and ignores both level and clip.
const Entry kOutRgbCodedYuvOpt[] = {
    {T8, P::createOptDCTRGBOutputFormatter_YUV_UCHAR, Rule::FlagAtSimdLevel},
    {T10_6, P::createOptDCTRGBOutputFormatter_YUV_USHORT_10_6, kCC},
    {T2_14, P::createOptDCTRGBOutputFormatter_YUV_USHORT_2_14, kFlag},
    {TF, P::COptDCTRGBOutputFormatter_YUV_FLOAT, kPlain},
    {T2_8, P::createOptDCTRGBOutputFormatter_YUV_10Bit_2_8, kCC},
    {TV210, P::createOptDCTRGBOutputFormatter_YUV_V210, kCC},
};

// ---- output formatters, YCbCr-coded streams, macroblock path

const Entry kOutYuvBase[] = {
    {T8, P::CBaseDCTOutputFormatter_YUV_UCHAR, kPlain},
    {T10_6, P::CBaseDCTOutputFormatterYUV_USHORT_10_6, kPlain},
    {T2_14, P::CBaseDCTOutputFormatterYUV_USHORT_2_14, kPlain},
    {T2_8, P::CBaseOutputFormatter_YUV_10Bit_2_8, kPlain},
    {TF, P::CBaseDCTOutputFormatterYUV_FLOAT, kPlain},
    {TV210, P::CBaseDCTOutputFormatterYUV_V210, kPlain},
};
// This table has a 12_4 row, which the baseline table above lacks.
const Entry kOutYuvOpt[] = {
    {T8, P::createOptDCTOutputFormatter_YUV_UCHAR, kFlag},
    {T10_6, P::createOptDCTOutputFormatterYUV_USHORT_10_6, kCC},
    {T12_4, P::createOptDCTOutputFormatterYUV_USHORT_12_4, kCC},
    {T2_14, P::createOptDCTOutputFormatterYUV_USHORT_2_14, kCC},
    {T2_8, P::createOptOutputFormatter_YUV_10Bit_2_8, kCC},
    {TF, P::COptDCTOutputFormatter_YUV_FLOAT, kPlain},
    {TV210, P::createOptDCTOutputFormatterYUV_V210, kCC},
};
const Entry kOutRgbBase[] = {
    {T8, P::CBaseDCTOutputFormatter_RGB_UCHAR, kPlain},
    {T10_6, P::CBaseDCTOutputFormatter_RGB_USHORT_10_6, kPlain},
    {T2_14, P::BaseOutputFormatter_RGB_USHORT_2_14, kPlain},
    {TS16, P::CBaseDCTOutputFormatter_RGB_SHORT, kPlain},
};
const Entry kOutRgbOpt[] = {
    {T8, P::createOptDCTOutputFormatter_RGB_UCHAR, kFlag},
    {T10_6, P::createOptDCTOutputFormatter_RGB_USHORT_10_6, kCC},
    {T2_14, P::createOptOutputFormatter_RGB_USHORT_2_14, kFlag},
    {TS16, P::createOptDCTOutputFormatter_RGB_SHORT, kCC},
};

// ---- output formatters, quality resampler (full resolution)

const Entry kOut10InYuvBase[] = {
    {T8, P::CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn, kPlain},
    {T10_6, P::CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn, kPlain},
    {T2_14, P::CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn, kPlain},
    {T2_8, P::CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn, kPlain},
    {TF, P::CBaseDCTOutputFormatterYUV_FLOAT_10BitIn, kPlain},
    {TV210, P::CBaseDCTOutputFormatterYUV_V210_10BitIn, kPlain},
};
// Unlike the macroblock table, the 8-bit row here is ClippingControl-based, so with clip on it
// also needs level 3 or 4.
const Entry kOut10InYuvOpt[] = {
    {T8, P::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, kCC},
    {T10_6, P::createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn, kCC},
    {T2_14, P::createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn, kCC},
    {T2_8, P::createOptOutputFormatter_YUV_10Bit_2_8_10BitIn, kCC},
    {TF, P::COptDCTOutputFormatter_YUV_FLOAT_10BitIn, kPlain},
    {TV210, P::createOptDCTOutputFormatterYUV_V210_10BitIn, kCC},
};
const Entry kOut10InRgbBase[] = {
    {T8, P::CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn, kPlain},
    {T10_6, P::CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn, kPlain},
    {T2_14, P::BaseOutputFormatter_RGB_USHORT_2_14_10BitIn, kPlain},
    {TS16, P::CBaseDCTOutputFormatter_RGB_SHORT_10BitIn, kPlain},
};
const Entry kOut10InRgbOpt[] = {
    {T8, P::createOptDCTOutputFormatter_RGB_UCHAR_10BitIn, kFlag},
    {T10_6, P::createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn, kCC},
    {T2_14, P::createOptOutputFormatter_RGB_USHORT_2_14_10BitIn, kCC},
    {TS16, P::createOptDCTOutputFormatter_RGB_SHORT_10BitIn, kCC},
};

// ---- output formatters, draft resampler (half and quarter resolution)

const Entry kOutReducedBase[] = {
    {T8, P::CBaseDCTOutputFormatter_YUV_UCHAR, kPlain},
    {T16, P::CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn, kPlain},
};
// The draft tables are keyed on 8-bit and 16-bit types only. The 16-bit row selects the 10BitIn
// 8-bit class, with a ClippingControl clamp.
const Entry kOutReducedOpt[] = {
    {T8, P::createOptDCTOutputFormatter_YUV_UCHAR, kFlag},
    {T16, P::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, kCC},
};

// Only these two spaces count as YCbCr. A space that is neither these nor RGB makes the Choose
// functions answer null wherever they test the space.
bool IsYCbCrSpace(uint32_t space) { return space == DF_COLORSPACE_YCBCR_601 || space == DF_COLORSPACE_YCBCR_709; }

bool IsYCbCrVolume(ColorVolume v) { return v == 0 || v == 2 || v == 4; }

// Signed 2.14 words of an RGB-space buffer of an RGB-coded stream are 4:4:4
// YCbCr (Y Cb Cr, chroma signed) under a YCbCr volume, clamped (0, 2, 4) or
// not (5: only the unclamped 4:4:4 order carries it); RGB under 1 and 3.
bool Is444YCbCrWords(uint32_t type, ColorVolume v) { return type == T2_14 && (IsYCbCrVolume(v) || v == 5); }

// For classes without variants, this leaves the clamp at NotApplicable, the level at 0 and clip
// false.
FactoryChoice Product(P product) {
    FactoryChoice c;
    c.product = product;
    return c;
}

// Index 0 is "None", and the rest follow the product macro in order. This matches FactoryProduct,
// whose None is 0 and whose other values come from the same macro.
const char* const kProductNames[] = {
    "None",
#define VOG_FACTORY_NAME(name) #name,
    VOG_FACTORY_PRODUCTS(VOG_FACTORY_NAME)
#undef VOG_FACTORY_NAME
};

}  // namespace

const char* FactoryProductName(FactoryProduct product) {
    const std::size_t i = static_cast<std::size_t>(product);
    // A value past the table gives "None" instead of reading beyond the array.
    return i < sizeof kProductNames / sizeof kProductNames[0] ? kProductNames[i] : "None";
}

// Any resolution other than DF_RES_FULL, including an unrecognised one, selects the half and
// quarter class.
FactoryChoice ChooseInverseDCT8Bit(bool baseline, uint32_t resolution) {
    const bool full = resolution == DF_RES_FULL;
    if (baseline) return Product(full ? P::CBaseIDCT_8Bit_FullRes_IEEE : P::CBaseIDCT_8Bit_Half_QuartRes_IEEE);
    return Product(full ? P::COptIDCT_8Bit_FullRes_IEEE : P::COptIDCT_8Bit_Half_QuartRes_IEEE);
}

// As with the inverse transform, every non-full resolution selects the draft class.
FactoryChoice ChooseResampler(bool baseline, uint32_t resolution) {
    const bool full = resolution == DF_RES_FULL;
    if (baseline) return Product(full ? P::CBaseQualityPolyLine : P::CBaseDraftPolyLine);
    return Product(full ? P::COptQualityPolyLine : P::COptiDraftPolyLine);
}

// Input tables hold only Plain rows, so level 0 and clip false are passed and the variant is
// always NotApplicable.
FactoryChoice ChooseInputFormatter(bool baseline, bool compressedRGB, uint32_t type, uint32_t space,
                                   ColorVolume volume) {
    if (compressedRGB) {
        if (space != DF_COLORSPACE_RGB) return {};
        if (baseline) return Pick(kInRgbCodedBase, type, 0, false);
        // This is tested before the table. Signed 2.14 words under volumes 0, 2, 4 or 5 take the
        // 4:4:4 YCbCr class, while volumes 1 and 3 fall through to the RGB 2.14 row. The baseline
        // path above never takes this branch.
        if (Is444YCbCrWords(type, volume)) return Product(P::COptDCTInputFormatter_YUV444_USHORT_2_14);
        return Pick(kInRgbCodedOpt, type, 0, false);
    }
    if (IsYCbCrSpace(space)) return baseline ? Pick(kInYuvBase, type, 0, false) : Pick(kInYuvOpt, type, 0, false);
    if (space == DF_COLORSPACE_RGB) return baseline ? Pick(kInRgbBase, type, 0, false) : Pick(kInRgbOpt, type, 0, false);
    return {};
}

// The order of the tests is compressedRGB, then resample, then resolution, and the colour space is
// checked inside each branch.
FactoryChoice ChooseOutputFormatter(bool baseline, bool compressedRGB, uint32_t type, uint32_t resolution,
                                    bool resample, uint32_t space, ColorVolume volume, int level) {
    // For example, volume 0 gives clip true, so at level 2 every ClippingControl row answers null.
    // Volume 5 gives clip false, which yields Clip0 or FlagOff at any level.
    const bool clip = volume != 5;  // volume 5 turns output clamping off
    if (compressedRGB) {
        if (space == DF_COLORSPACE_RGB) {
            if (baseline) return Pick(kOutRgbCodedRgbBase, type, level, clip);
            // The 444 table has only a 2.14 row, and Is444YCbCrWords already requires that type,
            // so this Pick cannot miss on type. Under volume 5 it yields Clip0.
            if (Is444YCbCrWords(type, volume)) return Pick(kOutRgbCoded444Opt, type, level, clip);
            return Pick(kOutRgbCodedRgbOpt, type, level, clip);
        }
        // With a compressed RGB stream, any non-RGB space, including an unrecognised one, reaches
        // the YCbCr-buffer tables. The type alone then decides.
        return baseline ? Pick(kOutRgbCodedYuvBase, type, level, clip) : Pick(kOutRgbCodedYuvOpt, type, level, clip);
    }
    if (!resample) {
        if (IsYCbCrSpace(space)) return baseline ? Pick(kOutYuvBase, type, level, clip) : Pick(kOutYuvOpt, type, level, clip);
        if (space == DF_COLORSPACE_RGB)
            return baseline ? Pick(kOutRgbBase, type, level, clip) : Pick(kOutRgbOpt, type, level, clip);
        return {};
    }
    // Full-resolution resampling uses the quality resampler's 10BitIn classes. Lower resolutions
    // fall through to the draft tables.
    if (resolution == DF_RES_FULL) {
        if (IsYCbCrSpace(space))
            return baseline ? Pick(kOut10InYuvBase, type, level, clip) : Pick(kOut10InYuvOpt, type, level, clip);
        if (space == DF_COLORSPACE_RGB)
            return baseline ? Pick(kOut10InRgbBase, type, level, clip) : Pick(kOut10InRgbOpt, type, level, clip);
        return {};
    }
    // The draft resampler serves 8-bit YCbCr output only.
    if (space == DF_COLORSPACE_RGB) return {};
    // Any non-RGB space reaches here, and the component type then decides between the 8-bit and
    // 16-bit rows.
    return baseline ? Pick(kOutReducedBase, type, level, clip) : Pick(kOutReducedOpt, type, level, clip);
}

}  // namespace vog
