// The conformance registry: one row per SIMD product the factory builds,
// with the request that makes the factory choose it, the client layout it
// reads or writes, and its oracle: the reference twin (the factory's
// baseline choice for the same request) on the roads where the two agree,
// else the scalar model the family registers beside it.
//
// Adding a family: add its product's row to InputRows() or OutputRows() (a
// layout constant if its client layout is new; where its reference twin
// differs from it, its model in conformance_models.h and an adaptor here).
// The coverage test fails for any SIMD product the factory builds without a
// row. Products that also take 8-bit planes or semi-planar data name those
// roads in PlaneRows(); their model serves those roads too.
#ifndef VOG_TESTS_COMMON_CONFORMANCE_REGISTRY_H
#define VOG_TESTS_COMMON_CONFORMANCE_REGISTRY_H

// ---- The formatter headers this test reads (all includes of formatter code
// in one place; paths follow the formatter folder as it stands).
#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/factory/FactoryChoice.h"
#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/framework/FormattingStructs.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "resample/Resampler.h"
#include "transform/InverseDCT.h"
// ----

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/conformance/conformance_models.h"
#include "sdk/types/DF_Types.h"

namespace conformance {

using vog::FactoryProduct;

// The roads of a formatter. Input: macroblocks by count (whole macroblocks),
// by pixel width (any width), planes of the thin-raster path. Output:
// macroblocks by count, by pixel width, planar lines (8-bit lines from the
// draft resampler or 10-bit lines from the quality resampler).
enum RoadBit : unsigned { kByCount = 1, kByWidth = 2, kPlanar = 4 };
constexpr unsigned kAllRoads = kByCount | kByWidth | kPlanar;
// Output from 8-bit planes (three, or luma and interleaved Cb, Cr pairs),
// whole pictures of client planes with the edge flags of the call; and from
// 4:2:0 planes of 10-bit words.
enum PlaneRoadBit : unsigned { kPlanes8 = 8, kSemiPlanar8 = 16, kPlanes10 = 32 };

// ---- the families' models in the registry's form

namespace fam = vog_test::models;
using vog_test::ModelLine;
using vog_test::PictureShape;

inline vog_test::Road WalkRoad(unsigned road) {
    return road == kByCount ? vog_test::Road::Aligned : road == kByWidth ? vog_test::Road::ByWidth
                                                                         : vog_test::Road::Planar;
}
inline int32_t Shift(const PictureShape& s) { return 1 << (s.depth - 1); }
// First pixel of a width's last, partly covered macroblock.
inline unsigned TailFrom(const PictureShape& s) { return s.width / 16 * 16; }

inline ModelLine ModelYuv8(const uint8_t* line, const PictureShape& s, unsigned) {
    return fam::yuv8::YuvModel(line, s);
}
inline ModelLine ModelUshort106(const uint8_t* line, const PictureShape& s, unsigned road) {
    return vog_test::WordPairModel(line, s, 2, fam::ushort::kMidWord,
                                   [&](const uint8_t* w, bool, unsigned, vog_test::Road) {
                                       return fam::ushort::Code106(fam::LoadU16(w), s.depth) - Shift(s);
                                   },
                                   WalkRoad(road));
}
inline ModelLine ModelUshort124(const uint8_t* line, const PictureShape& s, unsigned road) {
    return vog_test::WordPairModel(line, s, 2, fam::ushort::kMidWord,
                                   [&](const uint8_t* w, bool, unsigned x, vog_test::Road r) {
                                       const bool rounded = r == vog_test::Road::ByWidth && x >= TailFrom(s);
                                       return fam::ushort::Code124(fam::LoadU16(w), s.depth, rounded) - Shift(s);
                                   },
                                   WalkRoad(road));
}
inline ModelLine ModelS214(const uint8_t* line, const PictureShape& s, unsigned road) {
    static const uint8_t kZeroWord[2] = {0, 0};
    return vog_test::WordPairModel(line, s, 2, kZeroWord,
                                   [&](const uint8_t* w, bool luma, unsigned x, vog_test::Road r) {
                                       const bool tail = r == vog_test::Road::ByWidth && x >= TailFrom(s);
                                       return fam::s214::S214Sample(fam::LoadS16(w), luma, s.depth,
                                                                    fam::s214::kLevelSets[0], r, tail, Shift(s));
                                   },
                                   WalkRoad(road));
}
inline ModelLine ModelS214_444(const uint8_t* line, const PictureShape& s, unsigned road) {
    return fam::s214::Model444(line, s, fam::s214::kLevelSets[0], WalkRoad(road), Shift(s));
}
inline ModelLine ModelFloat(const uint8_t* line, const PictureShape& s, unsigned road) {
    return vog_test::WordPairModel(line, s, 4, fam::flt::kMidFloat,
                                   [&](const uint8_t* w, bool luma, unsigned, vog_test::Road) {
                                       return fam::flt::FloatCode(fam::flt::LoadFloat(w), luma, s.depth) - Shift(s);
                                   },
                                   WalkRoad(road));
}
template <fam::rgb::Kind K>
ModelLine ModelRgb(const uint8_t* line, const PictureShape& s, unsigned) {
    fam::rgb::Settings st;
    st.depth = s.depth;
    return fam::rgb::RgbModel(line, s, K, K == fam::rgb::Kind::Uchar ? 1 : 2, st);
}
template <fam::dctrgb::Kind K>
ModelLine ModelDctRgb(const uint8_t* line, const PictureShape& s, unsigned road) {
    fam::dctrgb::Settings st;
    st.depth = s.depth;
    return fam::dctrgb::DctRgbModel(line, s, K, st, road == kByWidth);
}

inline void ModelRgbCodedYuv8(const OutputCall& c, uint8_t* expected) {
    const FormatterInfo_t& i = *c.info;
    for (uint32_t r = 0; r < (16u - i.paddingLines) / i.resolution; ++r)
        fam::rgbcoded::Yuv8Row(fam::rgbcoded::RowPixels(c.macroblocks, i.width, i.resolution, r, i.matrixSelector),
                               i.componentOrder, c.clip, expected + r * c.pitch);
}
// RGB-coded macroblocks into the RGB layouts: one sample model per layout,
// the rest of the call (lines, pixels, order, alpha) common.
inline void RgbCodedRgbRow(const OutputCall& c, uint8_t* expected, int bytes, uint16_t alpha, bool singleQuarter3,
                           const fam::rgbcodedrgb::SampleModel& map) {
    const FormatterInfo_t& i = *c.info;
    fam::rgbcodedrgb::RowCase rc;
    rc.bytes = bytes, rc.order = i.componentOrder, rc.resolution = i.resolution, rc.width = i.width;
    rc.padding = i.paddingLines, rc.widthEntry = c.road == kByWidth, rc.clamp = c.clip;
    rc.rowBytes = uint32_t(c.pitch), rc.alpha = alpha, rc.bitDepth = i.bitDepth;
    rc.black = i.blackLevel, rc.white = i.whiteLevel;
    // The 8-bit width entry at quarter resolution writes three-component
    // orders pixel by pixel.
    rc.singleAll = singleQuarter3 && rc.widthEntry && rc.resolution == 4 && (rc.order == 64 || rc.order == 128);
    fam::rgbcodedrgb::WriteRgbCodedRow(rc, c.macroblocks, expected, map);
}
inline void ModelRgbCodedSplit28(const OutputCall& c, uint8_t* expected) {
    const FormatterInfo_t& i = *c.info;
    for (uint32_t r = 0; r < 16u - i.paddingLines; ++r)
        fam::rgbcoded::Split28Row(fam::rgbcoded::RowPixels(c.macroblocks, i.width, 1, r, i.matrixSelector),
                                  i.componentOrder, c.clip, expected + c.imageOffset + r * c.pitch,
                                  expected + r * (c.pitch / 4));
}
inline void ModelRgbCodedFloat(const OutputCall& c, uint8_t* expected) {
    const FormatterInfo_t& i = *c.info;
    for (uint32_t r = 0; r < 16u - i.paddingLines; ++r)
        fam::rgbcoded::FloatRow(fam::rgbcoded::RowPixels(c.macroblocks, i.width, 1, r, i.matrixSelector),
                                i.componentOrder, expected + r * c.pitch);
}
// The reference float classes scale by the nearest singles to 1/56064 and
// 1/57344, the SIMD ones by the processor's reciprocal estimates: every
// single the twin wrote is taken back to its 16-bit value (wrapped to 16
// bits, as the SIMD classes take it) and scaled again by the estimates.
inline void RescaleFloatTwin(uint8_t* bytes, size_t n, uint32_t order) {
    const float rY = fam::rgbcoded::FloatScale(56064.0f), rC = fam::rgbcoded::FloatScale(57344.0f);
    const float kY = 1.0f / 56064.0f, kC = 1.0f / 57344.0f;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        float f;
        std::memcpy(&f, bytes + i, 4);
        if (!(f > -1e3f && f < 1e3f)) continue;  // a sentinel, not written
        const bool luma = ((i / 4) % 2 == 1) == (order == 2);
        const long zero = luma ? 4096 : 32768;
        const long v = (std::lround(double(f) / (luma ? kY : kC)) + zero) & 0xFFFF;
        f = float(v - zero) * (luma ? rY : rC);
        std::memcpy(bytes + i, &f, 4);
    }
}
inline void ModelRgbCodedRgb8(const OutputCall& c, uint8_t* expected) {
    RgbCodedRgbRow(c, expected, 1, 255, true, fam::rgbcodedrgb::Model8);
}
inline void ModelRgbCodedRgb106(const OutputCall& c, uint8_t* expected) {
    RgbCodedRgbRow(c, expected, 2, 0xFFFF, false, fam::rgbcodedrgb::Model10_6);
}
inline void ModelRgbCodedRgb124(const OutputCall& c, uint8_t* expected) {
    RgbCodedRgbRow(c, expected, 2, 0xFFFF, false, fam::rgbcodedrgb::Model12_4);
}
inline void ModelRgbCodedRgbShort(const OutputCall& c, uint8_t* expected) {
    const bool limit10 = c.info->bitDepth == 10;
    RgbCodedRgbRow(c, expected, 2, 0xFFFF, false, [limit10](uint16_t s, bool clamp, bool) {
        return fam::rgbcodedrgb::ModelShort(s, clamp, limit10);
    });
}
inline void ModelRgbCodedRgb214(const OutputCall& c, uint8_t* expected) {
    const int black = c.info->blackLevel, white = c.info->whiteLevel;
    RgbCodedRgbRow(c, expected, 2, 0x4000, false, [black, white](uint16_t s, bool clamp, bool single) {
        return fam::rgbcodedrgb::Model2_14(s, clamp, single, black, white);
    });
}
inline void ModelRgbCodedV210(const OutputCall& c, uint8_t* expected) {
    const FormatterInfo_t& i = *c.info;
    for (uint32_t r = 0; r < 16u - i.paddingLines; ++r)
        fam::rgbcoded::V210Row(fam::rgbcoded::RowPixels(c.macroblocks, i.width, 1, r, i.matrixSelector), c.clip,
                               vog::V210LineBytes(i.width), expected + r * c.pitch);
}

// 16-bit YCbCr words from YCbCr-coded macroblocks: the sample models over
// the placement of the reference walk (the twins' placement), each line
// written to the picture width rounded up to a pair, within the row pitch.
// word(sample, component 0 / 1 / 2, pixel of a width's partial macroblock).
template <class Word>
void Model422Words(const OutputCall& c, uint8_t* expected, Word word) {
    vog::CDCTOutputFormatter f;
    f.OutputDataFormatSetParameters(c.info);
    vog::OutPutFormattingStruct o;
    o.lastRowPartial = c.info->paddingLines != 0 ? 1 : 0;
    f.samplesPerPixel = 2;
    f.SetOutBufParams(&o, 2);
    vog::outwalk::ApplyPartialRow(f, o);
    const uint32_t W = c.info->width;
    f.width = uint16_t((W + 1) & ~1u);
    vog::outwalk::WalkOptions w;
    w.stripAdvance = f.samplesPerMB;
    const bool order2 = c.info->componentOrder == 2;
    for (uint32_t k = 0; k < (W + 15) / 16; ++k) {
        const bool tail = c.road == kByWidth && k == W / 16;
        uint8_t* out = expected + 2 * (uint64_t(k) * f.samplesPerMB);
        vog::outwalk::WalkMacroblock(f, o, c.macroblocks + k * 512, k, w, [&](const vog::outwalk::Line& ln) {
            vog::outwalk::ForEachPair<1>(f, ln, [&](uint32_t pair, const uint16_t* const* y, const uint16_t* cb,
                                                  const uint16_t* cr) {
                const uint16_t y0 = word(y[0][0], 0, tail), y1 = word(y[0][1], 0, tail);
                const uint16_t b = word(cb[0], 1, tail), r = word(cr[0], 2, tail);
                const uint16_t v[4] = {order2 ? b : y0, order2 ? y0 : b, order2 ? r : y1, order2 ? y1 : r};
                std::memcpy(out + 2 * ln.dst + 8 * pair, v, sizeof v);
            });
        });
    }
}
inline fam::words16::Levels2_14 LevelsOf(const FormatterInfo_t& i) {
    return {i.blackLevel, i.whiteLevel, i.chromaExcursion};
}
// Sampling mode 256 of the 16-bit word and v210 families: 8-bit planes,
// semi-planar data and 10-bit planes (the call's planes and options), by
// the line-plan models; 10-bit lines corrected by the reference converter
// of the same description.
inline void ModelWords420(const OutputCall& c, uint8_t* expected, fam::words420::Kind kind) {
    namespace w = fam::words420;
    const FormatterInfo_t& i = *c.info;
    const vog::OutPutFormattingStruct& o = *c.options;
    w::Call k;
    k.kind = kind, k.road = c.road, k.W = i.width, k.order = i.componentOrder;
    k.colorSpace = i.colorConversion != 0 ? i.colorSpace : 0;
    k.rowBytes = i.dstRowBytes, k.spacing = o.rowSpacing, k.n = c.count;
    k.perLine = o.chromaEveryRow == 1, k.phase = o.chromaOnOddRows != 0;
    k.top = o.atPictureTop != 0, k.bottom = o.atPictureBottom != 0;
    k.clip = c.clip, k.levels = {i.blackLevel, i.whiteLevel, i.chromaExcursion};
    if (c.road != kPlanes10) return w::Eight(k, c.planes8[0], c.planes8[1], c.planes8[2], expected);
    vog::BaseColorConversion conv;
    conv.SetParameters(c.info);
    w::Ten(k, c.planes[0], c.planes[1], c.planes[2],
           [&](uint16_t* y, uint16_t* cb, uint16_t* cr) { conv.PerformPlanarColorConversion_10Bit(y, cb, cr, y, cb, cr); },
           expected);
}
constexpr unsigned kPlaneRoads = kPlanes8 | kSemiPlanar8 | kPlanes10;
// v210 from 10-bit planes: the placement, line plan and in-place correction
// of v210planes10, on the call's plane copies.
inline void ModelV210Planes(const OutputCall& c, uint8_t* expected) {
    if (c.road != kPlanes10) return ModelWords420(c, expected, fam::words420::Kind::V210);
    const FormatterInfo_t& i = *c.info;
    fam::v210planes10::Call k;
    k.W = i.width, k.height = i.lines, k.structure = i.pictureStructure, k.mode = i.samplingMode;
    k.rowBytes = i.dstRowBytes, k.gap = i.interFieldGap, k.first = c.first, k.n = c.count;
    k.record = c.options != nullptr;
    if (k.record)
        k.phase = c.options->chromaOnOddRows != 0, k.top = c.options->atPictureTop != 0,
        k.bottom = c.options->atPictureBottom != 0;
    k.clip = c.clip, k.convert = i.colorConversion != 0;
    vog::BaseColorConversion conv;
    conv.SetParameters(c.info);
    fam::v210planes10::Write(k, c.planesAfter[0], c.planesAfter[1], c.planesAfter[2],
                             [&](uint16_t* y, uint16_t* cb, uint16_t* cr) {
                                 conv.PerformPlanarColorConversion_10Bit(y, cb, cr, y, cb, cr);
                             },
                             expected);
}
inline void ModelWords106Planes(const OutputCall& c, uint8_t* expected) {
    ModelWords420(c, expected, fam::words420::Kind::Words10_6);
}
inline void ModelWords106(const OutputCall& c, uint8_t* expected) {
    if (c.road & kPlaneRoads) return ModelWords420(c, expected, fam::words420::Kind::Words10_6);
    Model422Words(c, expected, [&](uint16_t s, int, bool tail) {
        return tail ? fam::words16::TailWord(s, c.clip, 10) : fam::words16::TopWord(s, c.clip);
    });
}
inline void ModelWords124(const OutputCall& c, uint8_t* expected) {
    Model422Words(c, expected, [&](uint16_t s, int, bool tail) {
        return tail ? fam::words16::TailWord(s, c.clip, 12) : fam::words16::TopWord(s, c.clip);
    });
}
inline void ModelWords214(const OutputCall& c, uint8_t* expected) {
    if (c.road & kPlaneRoads) return ModelWords420(c, expected, fam::words420::Kind::Words2_14);
    const fam::words16::Levels2_14 l = LevelsOf(*c.info);
    Model422Words(c, expected, [&](uint16_t s, int comp, bool tail) {
        return uint16_t(fam::words16::Sample2_14(s, comp == 0, c.clip, tail, l));
    });
}
// RGB-coded macroblocks into 4:2:2 words: the 16-bit Y, Cb, Cr of each pixel
// (chroma of a pair from its first pixel) through `word(v16, luma)`.
template <class Word>
void RgbCodedWordsRows(const OutputCall& c, uint8_t* expected, Word word) {
    const FormatterInfo_t& i = *c.info;
    const uint32_t W = (i.width + 1) & ~1u;
    const uint32_t pairs = std::min<uint32_t>(W / 2, uint32_t(c.pitch / 8));
    const bool order2 = i.componentOrder == 2;
    for (uint32_t r = 0; r < 16u - i.paddingLines; ++r) {
        const auto px = fam::rgbcoded::RowPixels(c.macroblocks, W, 1, r, i.matrixSelector);
        for (uint32_t p = 0; p < pairs; ++p) {
            const uint16_t y0 = word(px[2 * p].y, true), y1 = word(px[2 * p + 1].y, true);
            const uint16_t b = word(px[2 * p].cb, false), cr = word(px[2 * p].cr, false);
            const uint16_t v[4] = {order2 ? b : y0, order2 ? y0 : b, order2 ? cr : y1, order2 ? y1 : cr};
            std::memcpy(expected + r * c.pitch + 8 * p, v, sizeof v);
        }
    }
}
inline void ModelRgbCodedWords106(const OutputCall& c, uint8_t* expected) {
    RgbCodedWordsRows(c, expected, [&](int64_t v, bool) {
        return c.clip ? fam::words16::Limit(v, 0x0100, 0xFE00) : uint16_t(v);
    });
}
// 2.14: the 16-bit values cut to 14 bits, the rounded factors; clamped to
// the images of the 8-bit codes 1 and 254 (truncated factors).
inline void ModelRgbCodedWords214(const OutputCall& c, uint8_t* expected) {
    const fam::words16::Levels2_14 l = LevelsOf(*c.info);
    RgbCodedWordsRows(c, expected, [&](int64_t v, bool luma) {
        int16_t w = fam::words16::Word2_14(v >> 2, luma, true, l);
        if (c.clip)
            w = int16_t(std::min<int>(std::max<int>(w, fam::words16::Word2_14(64, luma, false, l)),
                                      fam::words16::Word2_14(16256, luma, false, l)));
        return uint16_t(w);
    });
}
// 4:4:4 macroblocks (components in the R, G, B block places) into Y Cb Cr
// words, exactly the picture's pixels within the row pitch.
inline void ModelWords444(const OutputCall& c, uint8_t* expected) {
    const FormatterInfo_t& i = *c.info;
    const fam::words16::Levels2_14 l = LevelsOf(i);
    const uint32_t W = std::min<uint32_t>(i.width, uint32_t(c.pitch / 6));
    for (uint32_t r = 0; r < 16u - i.paddingLines; ++r)
        for (uint32_t x = 0; x < W; ++x)
            for (uint32_t comp = 0; comp < 3; ++comp) {
                const uint16_t s = c.macroblocks[(x / 16) * 768 + ((r < 8 ? 0 : 6) + 2 * comp + (x % 16) / 8) * 64 +
                                                 (r % 8) * 8 + x % 8];
                const bool tail = c.road == kByWidth && x >= i.width / 16 * 16;
                const uint16_t v = uint16_t(fam::words16::Sample2_14(s, comp == 0, c.clip, tail, l));
                std::memcpy(expected + r * c.pitch + 6 * x + 2 * comp, &v, 2);
            }
}

// YCbCr-coded macroblocks into the RGB layouts: each line where the
// reference walk places it (a reference formatter computes the stepping),
// each pixel of the picture width by the family's model; orders without a
// four-component layout write nothing.
template <fam::ycbcrrgb::Layout L>
void ModelRgbPlanes8(const OutputCall& c, uint8_t* expected);
template <fam::ycbcrrgb::Layout L>
void ModelYcbcrRgb(const OutputCall& c, uint8_t* expected) {
    namespace m = fam::ycbcrrgb;
    if (c.road == kPlanes8 || c.road == kSemiPlanar8) return ModelRgbPlanes8<L>(c, expected);
    const FormatterInfo_t& i = *c.info;
    int slot[4];
    if (fam::rgbcodedrgb::SlotsOf(i.componentOrder, slot) != 4) return;
    vog::FactoryChoice choice;
    choice.product = FactoryProduct::CBaseDCTOutputFormatter_RGB_SHORT;
    std::unique_ptr<vog::CDCTOutputFormatter> f(vog::Factory::Construct(choice).output);
    f->OutputDataFormatSetParameters(&i);
    f->samplesPerPixel = 4;
    const int bytes = L == m::Layout::Uchar ? 1 : 2;
    vog::OutPutFormattingStruct o;
    o.lastRowPartial = i.paddingLines != 0 ? 1 : 0;
    f->SetOutBufParams(&o, uint8_t(bytes));
    vog::outwalk::ApplyPartialRow(*f, o);
    const uint32_t px = vog::outwalk::PixelsPerMB(*f), n = px / 2;
    const uint32_t visible = uint32_t(i.width) * px / 16;
    const uint16_t alpha = m::AlphaOf(L);
    for (uint32_t mb = 0; mb < (i.width + 15u) / 16u; ++mb) {
        vog::outwalk::WalkMacroblock(*f, o, c.macroblocks + 512 * mb, mb, vog::outwalk::WalkOptions{},
                                     [&](const vog::outwalk::Line& ln) {
            uint16_t y[16];
            for (uint32_t p = 0; p < px; ++p) y[p] = p < n ? ln.left[0][p] : ln.right[0][p - n];
            for (uint32_t p = 0; p < px && ln.column + p < visible; ++p) {
                int64_t rgb[3];
                m::Pixel(y, ln.cb, ln.cr, n, p, i.matrixSelector != 0, rgb);
                uint16_t v[4];
                for (int k = 0; k < 3; ++k) v[k] = m::Word(L, rgb[k], c.clip, i.blackLevel, i.whiteLevel);
                v[3] = alpha;
                uint8_t* d = expected + (int64_t(mb) * f->samplesPerMB + ln.dst + 4 * p) * bytes;
                for (int k = 0; k < 4; ++k) {
                    if (bytes == 1) d[k] = uint8_t(v[slot[k]]);
                    else std::memcpy(d + 2 * k, &v[slot[k]], 2);
                }
            }
        });
    }
}

// 10-bit planar lines into the RGB layouts: rows placed by the picture
// structure (a call of one line is a frame row), pixels up to the row
// bytes; whole 16-pixel groups interpolate chroma inside the group, the
// last pixels inside their own pairs.
template <fam::ycbcrrgb::Layout L>
void ModelYcbcrRgbLines(const OutputCall& c, uint8_t* expected) {
    namespace m = fam::ycbcrrgb;
    const FormatterInfo_t& i = *c.info;
    int slot[4];
    if (fam::rgbcodedrgb::SlotsOf(i.componentOrder, slot) != 4) return;
    const int bytes = L == m::Layout::Uchar ? 1 : 2;
    const size_t W = i.width, C = W / 2, P = c.pitch, pixelBytes = 4 * size_t(bytes);
    const size_t pixels = std::min(W, P / pixelBytes), groups = pixels / 16, tailPairs = (pixels - 16 * groups + 1) / 2;
    const bool fields = c.count > 1 && (i.pictureStructure == 4 || i.pictureStructure == 8 ||
                                        i.pictureStructure == 128 || i.pictureStructure == 256);
    const bool firstFieldFirst = i.pictureStructure == 4 || i.pictureStructure == 128;
    for (unsigned long line = 0; line < c.count; ++line) {
        size_t at = (c.first + line) * P;
        if (fields) {
            const size_t second = size_t(i.lines / 2) * P + i.interFieldGap;
            const bool inSecond = (line % 2 == 1) == firstFieldFirst;
            at = c.first * P / 2 + (line / 2) * P + (inSecond ? second : 0);
        }
        const uint16_t* Y = c.planes[0] + line * W;
        const uint16_t* Cb = c.planes[1] + line * C;
        const uint16_t* Cr = c.planes[2] + line * C;
        for (size_t x = 0; x < pixels; ++x) {
            const size_t j = std::min(x / 2, C - 1);
            const size_t pairInGroup = (x % 16) / 2, pairsInGroup = x < 16 * groups ? 8 : tailPairs;
            const bool mean = x % 2 == 1 && pairInGroup + 1 < pairsInGroup;
            // An odd width's last pair takes the last chroma sample.
            const size_t n = mean ? std::min(x / 2 + 1, C - 1) : j;
            int64_t rgb[3];
            m::Pixel16(m::Luma16(Y[x], 6), m::Chroma16(Cb[j], 6), m::Chroma16(Cr[j], 6), m::Chroma16(Cb[n], 6),
                       m::Chroma16(Cr[n], 6), mean, i.matrixSelector != 0, rgb);
            uint16_t v[4];
            for (int k = 0; k < 3; ++k) v[k] = m::Word(L, rgb[k], c.clip, i.blackLevel, i.whiteLevel, true);
            v[3] = m::AlphaOf(L);
            uint8_t* d = expected + at + x * pixelBytes;
            for (int k = 0; k < 4; ++k) {
                if (bytes == 1) d[k] = uint8_t(v[slot[k]]);
                else std::memcpy(d + 2 * k, &v[slot[k]], 2);
            }
        }
    }
}

// 8-bit planes into the RGB layouts. 4:2:2 (mode 1): planes addressed by
// the absolute line (semi-planar: from the call's first line); 4:2:0: the
// row maps of the line plans. Planes: luma rows 32 bytes per 16-pixel group
// apart; chroma rows 16 bytes per group (4:2:2 and paired plans) or the
// chroma width rounded up to 16 (per-line plan); semi-planar chroma as far
// as luma, or half as far (per-line plan). Semi-planar calls need two
// groups and a table entry of 0..8; orders without four components write
// nothing from planes and A R G B from semi-planar lines. The 10.6 planes'
// per-line mean plan gives its last line at the bottom edge its own row.
template <fam::ycbcrrgb::Layout L>
void ModelRgbPlanes8(const OutputCall& c, uint8_t* expected) {
    namespace p8 = fam::planes8;
    const FormatterInfo_t& i = *c.info;
    const vog::OutPutFormattingStruct& o = *c.options;
    const bool semi = c.road == kSemiPlanar8;
    int slot[4];
    if (fam::rgbcodedrgb::SlotsOf(i.componentOrder, slot) != 4) {
        if (!semi) return;
        fam::rgbcodedrgb::SlotsOf(4, slot);
    }
    const uint64_t W = i.width, C = (W + 1) / 2, lumaPitch = 32 * ((W + 15) / 16);
    if (semi && (W < 32 || i.matrixIndex > 8)) return;
    const bool rows420 = i.samplingMode == 256, perLine = o.chromaEveryRow == 1, phase = o.chromaOnOddRows != 0;
    const uint64_t cp = semi ? (rows420 && perLine ? lumaPitch / 2 : lumaPitch)
                        : rows420 && perLine ? 16 * ((C + 15) / 16)
                                             : 16 * ((W + 15) / 16);
    const int bytes = L == fam::ycbcrrgb::Layout::Uchar ? 1 : 2;
    const size_t pb = 4 * size_t(bytes), pixels = std::min<size_t>(W, c.pitch / pb);
    const int64_t scale = L == fam::ycbcrrgb::Layout::Short ? 257 : 256;
    const long n = long(c.count);
    std::vector<uint8_t> cb(semi ? 2 * C : C), cr(C);
    std::vector<int64_t> rgb;
    for (long line = 0; line < n; ++line) {
        const long at = rows420 || semi ? line : long(c.first) + line;
        const bool top = o.atPictureTop != 0, bottom = o.atPictureBottom != 0;
        p8::RowPair r = rows420 ? p8::FullRows(perLine, phase, top, bottom, n, line) : p8::Pair(at, at);
        if (L == fam::ycbcrrgb::Layout::Ushort10_6 && !semi && rows420 && perLine && phase && bottom && line == n - 1)
            r = p8::Pair(line, line);
        if (!r.written) continue;
        const uint8_t* y = c.planes8[0] + at * int64_t(lumaPitch);
        for (int plane = 1; plane <= (semi ? 1 : 2); ++plane) {
            std::vector<uint8_t>& v = plane == 1 ? cb : cr;
            const uint8_t* A = c.planes8[plane] + r.a * int64_t(cp);
            const uint8_t* B = c.planes8[plane] + r.b * int64_t(cp);
            for (size_t j = 0; j < v.size(); ++j) v[j] = uint8_t((A[j] + B[j] + 1) >> 1);
        }
        if (semi) p8::Q13Line(y, cb.data(), pixels, scale, i.matrixIndex, rgb);
        else p8::Q14Line(y, cb.data(), cr.data(), pixels, scale, i.matrixSelector != 0, rgb);
        uint8_t* out = expected + size_t(line) * o.rowSpacing * c.pitch;
        for (size_t x = 0; x < pixels; ++x) {
            uint16_t v[4];
            for (int k = 0; k < 3; ++k)
                v[k] = p8::Word(L, rgb[3 * x + size_t(k)], c.clip && !semi, i.blackLevel, i.whiteLevel);
            v[3] = fam::ycbcrrgb::AlphaOf(L);
            uint8_t* d = out + x * pb;
            for (int k = 0; k < 4; ++k) {
                if (bytes == 1) d[k] = uint8_t(v[slot[k]]);
                else std::memcpy(d + 2 * k, &v[slot[k]], 2);
            }
        }
    }
}

// 8-bit planes in sampling mode 256 into 8-bit 4:2:2 YCbCr: output row r
// at r x line step x 16 x floor(row bytes / 16); luma rows 32G bytes apart
// (G whole 16-pixel groups), chroma rows 8G (per-line plan) or 16G; pairs
// of the whole groups only, never past the row bytes. Full resolution: the
// line plans; half: one chroma row, every second pixel pair; quarter: row r
// from luma line 2r, every fourth pair. No correction here (the formatter's
// own tests cover it).
inline void ModelYuv8Semi(const OutputCall& c, uint8_t* expected);
inline void ModelYuv8Planes420(const OutputCall& c, uint8_t* expected) {
    if (c.road == kSemiPlanar8) return ModelYuv8Semi(c, expected);
    namespace p8 = fam::planes8;
    const FormatterInfo_t& i = *c.info;
    const vog::OutPutFormattingStruct& o = *c.options;
    const uint32_t f = i.resolution, G = i.width >> 4, R = i.dstRowBytes;
    const bool perLine = o.chromaEveryRow == 1, phase = o.chromaOnOddRows != 0;
    const bool top = o.atPictureTop != 0, bottom = o.atPictureBottom != 0;
    const uint64_t rowPitch = uint64_t(o.rowSpacing) * 16 * (R / 16);
    const int64_t lumaStride = 32 * int64_t(G), chromaStride = perLine ? 8 * int64_t(G) : 16 * int64_t(G);
    const uint32_t pairs = std::min<uint32_t>(16 * G / (2 * f), R / 4);
    const long n = long(c.count), rows = f == 4 ? n / 2 : perLine ? n : 2 * (n / 2);
    for (long r = 0; r < rows; ++r) {
        const p8::RowPair p = f == 4   ? p8::QuarterRows(perLine, phase, top, r)
                              : f == 2 ? p8::HalfRows(perLine, phase, top, bottom, n, r)
                                       : p8::FullRows(perLine, phase, top, bottom, n, r);
        const uint8_t* y = c.planes8[0] + (f == 4 ? 2 * r : r) * lumaStride;
        uint8_t* out = expected + uint64_t(r) * rowPitch;
        for (uint32_t k = 0; k < pairs; ++k) {
            const int64_t at = int64_t(f) * k;
            auto chroma = [&](const uint8_t* plane) {
                return uint8_t((plane[p.a * chromaStride + at] + plane[p.b * chromaStride + at] + 1) >> 1);
            };
            const uint8_t b = chroma(c.planes8[1]), q = chroma(c.planes8[2]);
            const uint8_t y0 = y[2 * at], y1 = y[2 * at + f];
            const uint8_t v[4] = {i.componentOrder == 1 ? y0 : b, i.componentOrder == 1 ? b : y0,
                                  i.componentOrder == 1 ? y1 : q, i.componentOrder == 1 ? q : y1};
            std::memcpy(out + 4 * k, v, 4);
        }
    }
}

// The call of a semi-planar or 10-bit 4:2:0 road as the 8-bit YCbCr plane
// models take it: the correction runs when the switch is set, to the
// configured colour space.
inline fam::yuv8planes::Call Yuv8PlaneCall(const OutputCall& c) {
    const FormatterInfo_t& i = *c.info;
    const vog::OutPutFormattingStruct& o = *c.options;
    fam::yuv8planes::Call k;
    k.W = i.width, k.mode = i.samplingMode, k.res = i.resolution, k.compact = i.compactPlanes;
    k.order = i.componentOrder, k.colorSpace = i.colorConversion != 0 ? i.colorSpace : 0;
    k.rowBytes = i.dstRowBytes, k.spacing = o.rowSpacing, k.n = c.count;
    k.perLine = o.chromaEveryRow == 1, k.phase = o.chromaOnOddRows != 0;
    k.top = o.atPictureTop != 0, k.bottom = o.atPictureBottom != 0;
    return k;
}
// Semi-planar lines: luma from planes8[0], the Cb, Cr pairs from planes8[1].
inline void ModelYuv8Semi(const OutputCall& c, uint8_t* expected) {
    fam::yuv8planes::Semi(Yuv8PlaneCall(c), c.planes8[0], c.planes8[1], expected);
}
// The 10-bit-input product: semi-planar lines as the main product writes
// them, and 4:2:0 planes of 10-bit words corrected by the reference
// converter of the same description.
inline void ModelYuv8TenBitPlanes(const OutputCall& c, uint8_t* expected) {
    if (c.road == kSemiPlanar8) return ModelYuv8Semi(c, expected);
    vog::BaseColorConversion conv;
    conv.SetParameters(c.info);
    fam::yuv8planes::Planes420Ten(Yuv8PlaneCall(c), c.clip, c.planes[0], c.planes[1], c.planes[2],
                                  [&](uint16_t* y, uint16_t* cb, uint16_t* cr) {
                                      conv.PerformPlanarColorConversion_10Bit(y, cb, cr, y, cb, cr);
                                  },
                                  expected);
}

// ---- input products

// How a client layout is laid out, as far as a run needs to know.
struct InLayout {
    size_t (*lineBytes)(unsigned width, uint32_t order);  // one line's client bytes
    std::vector<uint32_t> orders;  // component orders run (in turn)
    bool is444;                    // twelve-block macroblocks (sampling mode 2 or 4 by order)
    bool split;                    // 2-bit plane and 8-bit image handed over in the options record
};

inline size_t ThreeOrFour(uint32_t order) { return order == 64 || order == 128 ? 3 : 4; }

inline const InLayout kInYuv8{[](unsigned w, uint32_t) { return 2 * size_t(w); }, {1, 2}, false, false};
inline const InLayout kInYuv16{[](unsigned w, uint32_t) { return 4 * size_t(w); }, {1, 2}, false, false};
inline const InLayout kInYuvFloat{[](unsigned w, uint32_t) { return 8 * size_t(w); }, {1, 2}, false, false};
inline const InLayout kInSplit28{[](unsigned w, uint32_t) { return 2 * size_t(w); }, {1, 2}, false, true};
inline const InLayout kInV210{[](unsigned w, uint32_t) { return size_t(vog::V210LineBytes(w)); }, {2}, false, false};
inline const InLayout kInRgb8{[](unsigned w, uint32_t) { return 4 * size_t(w); }, {4, 8}, false, false};
inline const InLayout kInRgb16{[](unsigned w, uint32_t) { return 8 * size_t(w); }, {4, 8}, false, false};
inline const InLayout kInRgb8Coded{[](unsigned w, uint32_t o) { return ThreeOrFour(o) * w; },
                                   {4, 8, 64, 128, 0x800, 0x1000}, true, false};
inline const InLayout kInRgb16Coded{[](unsigned w, uint32_t o) { return 2 * ThreeOrFour(o) * w; },
                                    {4, 8, 64, 128, 0x800, 0x1000}, true, false};
inline const InLayout kInYuv444S214{[](unsigned w, uint32_t) { return 6 * size_t(w); }, {64}, true, false};

struct InputRow {
    FactoryProduct product;
    uint32_t componentType;
    uint32_t colorSpace;
    ColorVolume volume;
    bool compressedRGB;
    const InLayout* layout;
    std::vector<unsigned> depths;  // coded depths run (in turn)
    FactoryProduct twin;  // None: no reference class of this layout
    unsigned twinRoads;   // roads on which the twin agrees with the product
    InputModelFn model;   // the other roads; null where the family has none
    unsigned roads;       // roads the product serves (others answer not-supported)
    bool (*available)();  // null, or whether this processor runs the product's code at all
};

constexpr uint32_t k709 = DF_COLORSPACE_YCBCR_709;
constexpr uint32_t kRGB = DF_COLORSPACE_RGB;

inline const std::vector<InputRow>& InputRows() {
    using P = FactoryProduct;
    using K = fam::rgb::Kind;
    using D = fam::dctrgb::Kind;
    constexpr unsigned kCountPlanar = kByCount | kPlanar, kCountWidth = kByCount | kByWidth;
    const std::vector<unsigned> k8_10 = {8, 10}, k8_12 = {8, 10, 12}, k10 = {10}, k10_12 = {10, 12};
    // product, component type, colour space, volume, RGB-coded, layout, depths,
    // twin, roads where the twin agrees, model of the other roads, roads served,
    // whether the processor runs it (null: at every level).
    static const std::vector<InputRow> rows = {
        // YCbCr sources.
        {P::COptDCTInputFormatter_YUV_UCHAR, DF_COMPONENT_8BIT, k709, 0, false, &kInYuv8, k8_10,
         P::CBaseDCTInputFormatter_YUV_UCHAR, kCountPlanar, ModelYuv8, kAllRoads, nullptr},
        {P::COptDCTInputFormatter_YUV_USHORT_10_6, DF_COMPONENT_16BIT_10_6, k709, 0, false, &kInYuv16, k8_12,
         P::CBaseDCTInputFormatter_YUV_USHORT_10_6, kByCount, ModelUshort106, kAllRoads, nullptr},
        {P::COptDCTInputFormatter_YUV_USHORT_12_4, DF_COMPONENT_16BIT_12_4, k709, 0, false, &kInYuv16, k8_12,
         P::None, 0, ModelUshort124, kAllRoads, nullptr},
        {P::COptInputFormatter_YUV_USHORT_2_14, DF_COMPONENT_S2_14, k709, 0, false, &kInYuv16, k8_12,
         P::CBaseInputFormatterYUV_Short_2_14, 0, ModelS214, kAllRoads, vog::S214InputKernelsAvailable},
        {P::COptInputFormatter_YUV_10Bit_2_8, DF_COMPONENT_10BIT_2_8, k709, 0, false, &kInSplit28, k8_10,
         P::CBaseInputFormatterYUV_10_2_8, kCountPlanar, nullptr, kCountPlanar, nullptr},
        {P::COptDCTInputFormatter_YUV_FLOAT, DF_COMPONENT_FLOAT, k709, 0, false, &kInYuvFloat, k8_12,
         P::CBaseDCTInputFormatter_YUV_FLOAT, 0, ModelFloat, kCountPlanar, nullptr},
        {P::COptDCTInputFormatter_YUV_V210, DF_COMPONENT_V210, k709, 0, false, &kInV210, k8_10,
         P::CBaseInputFormatterYUV_V210, kAllRoads, nullptr, kAllRoads, nullptr},
        // RGB sources of YCbCr-coded profiles.
        {P::COptDCTInputFormatter_RGB_UCHAR, DF_COMPONENT_8BIT, kRGB, 1, false, &kInRgb8, k8_10,
         P::CBaseDCTInputFormatter_RGB_UCHAR, 0, ModelRgb<K::Uchar>, kCountPlanar, nullptr},
        {P::COptDCTInputFormatter_RGB_USHORT_10_6, DF_COMPONENT_16BIT_10_6, kRGB, 1, false, &kInRgb16, k8_10,
         P::CBaseDCTInputFormatter_RGB_USHORT_10_6, 0, ModelRgb<K::Ushort106>, kCountPlanar, nullptr},
        {P::COptDCTInputFormatter_RGB_USHORT_2_14, DF_COMPONENT_S2_14, kRGB, 1, false, &kInRgb16, k8_10,
         P::CBaseDCTInputFormatter_RGB_USHORT_2_14, 0, ModelRgb<K::S214>, kCountPlanar, nullptr},
        {P::COptDCTInputFormatter_RGB_SHORT, DF_COMPONENT_S16, kRGB, 1, false, &kInRgb16, k8_10,
         P::CBaseDCTInputFormatter_RGB_SHORT, 0, ModelRgb<K::Short>, kCountPlanar, nullptr},
        // RGB-coded profiles.
        {P::COptDCTRGBInputFormatter_RGB_UCHAR, DF_COMPONENT_8BIT, kRGB, 1, true, &kInRgb8Coded, k10,
         P::CBaseDCTRGBInputFormatter_RGB_UCHAR, kByCount, ModelDctRgb<D::Uchar>, kCountWidth, nullptr},
        {P::COptDCTRGBInputFormatter_RGB_USHORT_10_6, DF_COMPONENT_16BIT_10_6, kRGB, 1, true, &kInRgb16Coded, k10,
         P::CBaseDCTRGBInputFormatter_RGB_USHORT_10_6, 0, ModelDctRgb<D::Ushort106>, kCountWidth, nullptr},
        {P::COptDCTRGBInputFormatter_RGB_USHORT_2_14, DF_COMPONENT_S2_14, kRGB, 1, true, &kInRgb16Coded, k10_12,
         P::CBaseDCTRGBInputFormatter_RGB_USHORT_2_14, 0, ModelDctRgb<D::S214>, kCountWidth, nullptr},
        {P::COPtDCTRGBInputFormatter_RGB_SHORT, DF_COMPONENT_S16, kRGB, 1, true, &kInRgb16Coded, k10,
         P::CBaseDCTRGBInputFormatter_RGB_SHORT, kByCount, ModelDctRgb<D::Short>, kByCount, nullptr},
        {P::COptDCTRGBInputFormatter_RGB_USHORT_12_4, DF_COMPONENT_16BIT_12_4, kRGB, 1, true, &kInRgb16Coded, k10_12,
         P::None, 0, ModelDctRgb<D::Ushort124>, kCountWidth, nullptr},
        {P::COptDCTInputFormatter_YUV444_USHORT_2_14, DF_COMPONENT_S2_14, kRGB, 0, true, &kInYuv444S214, k8_12,
         P::None, 0, ModelS214_444, kCountWidth, vog::S214InputKernelsAvailable},
    };
    return rows;
}

// ---- output products

// How a client layout of an output product is laid out.
struct OutLayout {
    uint32_t (*lineBytes)(uint32_t width, uint32_t resolution, uint32_t order);  // one line's natural bytes
    std::vector<uint32_t> orders;  // component orders run (in turn)
    bool clearLine;                // line areas cleared before a call (v210 completes a group with zero fields)
    uint16_t sampleLo, sampleHi;   // decoded 14-bit samples whose codes the clamp keeps
    bool split = false;            // the image and its low-bits plane, through the record's pointers
    bool clamps = true;            // clamped requests give clamped codes (not so for float)
};

inline const OutLayout kOutYuv8{[](uint32_t w, uint32_t res, uint32_t) { return 2 * w / res; }, {1, 2}, false, 32,
                                16287};
inline const OutLayout kOutYuv16{[](uint32_t w, uint32_t res, uint32_t) { return 4 * w / res; }, {1, 2}, false, 64,
                                 16256};
inline const OutLayout kOut444S214{[](uint32_t w, uint32_t, uint32_t) { return 6 * w; }, {64}, false, 0, 16383};
inline const OutLayout kOutV210{[](uint32_t w, uint32_t, uint32_t) { return vog::V210LineBytes(w); }, {2}, true, 64,
                                16271};
// The split 10-bit layout: a line's natural bytes are its image bytes.
inline const OutLayout kOutSplit28{[](uint32_t w, uint32_t res, uint32_t) { return 2 * w / res; }, {1, 2}, false, 64,
                                   16271, true};
// Float 4:2:2, never clamped: the twin is fed the samples as they are.
inline const OutLayout kOutFloat{[](uint32_t w, uint32_t res, uint32_t) { return 8 * w / res; }, {1, 2}, false, 0,
                                 16383, false, false};
// RGB layouts of RGB-coded streams: four components a pixel, three for
// orders 0x40 and 0x80; a line's natural bytes are the formatter's own
// (components times width, then divided by the resolution). The clamp
// bounds serve twin roads only, which these rows have none of.
inline const OutLayout kOutRgb8Coded{
    [](uint32_t w, uint32_t res, uint32_t o) { return uint32_t(ThreeOrFour(o)) * w / res; },
    {4, 8, 0x800, 0x1000, 0x40, 0x80}, false, 0, 16383};
inline const OutLayout kOutRgb16Coded{
    [](uint32_t w, uint32_t res, uint32_t o) { return 2 * (uint32_t(ThreeOrFour(o)) * w / res); },
    {4, 8, 0x800, 0x1000, 0x40, 0x80}, false, 0, 16383};

// RGB layouts of YCbCr-coded streams: four components a pixel; orders 0x40
// and 0x80 write nothing. The clamp bounds serve twin roads only.
inline const OutLayout kOutRgb8{[](uint32_t w, uint32_t res, uint32_t) { return 4 * w / res; },
                                {4, 8, 0x800, 0x1000, 0x40}, false, 0, 16383};
inline const OutLayout kOutRgb16{[](uint32_t w, uint32_t res, uint32_t) { return 8 * w / res; },
                                 {4, 8, 0x800, 0x1000, 0x40}, false, 0, 16383};

// The planar lines an output product takes from a resampler.
enum class Lines {
    None,
    Eight,  // 8-bit lines of the draft resampler (half and quarter resolution)
    Ten,    // 16-bit lines on the 10-bit scale from the quality resampler
};

struct OutputRow {
    FactoryProduct product;
    uint32_t componentType;
    uint32_t colorSpace;
    bool compressedRGB;
    const OutLayout* layout;
    bool rgbCoded;   // macroblocks of RGB-coded streams (4:4:4)
    Lines lines;     // the planar road's lines (asked for with the resample flag)
    std::vector<uint32_t> resolutions;  // output resolutions of the macroblock roads
    FactoryProduct twin;
    unsigned twinRoads;   // roads on which the product equals its twin (clamped variants: the twin
                          // fed samples limited to the layout's range)
    OutputModelFn model;  // the other roads (the planar road's lines included); null where the family has none
    unsigned roads;
    std::vector<uint8_t> depths = {};  // coded depths run in turn (empty: the description's default)
    void (*twinAdapt)(uint8_t* bytes, size_t n, uint32_t order) = nullptr;  // applied to the twin's output
    int volume = -1;                    // the ColorVolume asked for (-1: by the clamp variant)
};

// 2.14 words of 10-bit planar lines at the frame or field placement of the
// call (a call of one line is a frame row; fields: even lines of the call in
// the first stored field for structures 4 and 128, in the second for 8 and
// 256, the second field the row pitch times half the lines plus the gap
// further): codes limited to 4..1016 when clamping, on the 14-bit scale,
// the rounded factors.
inline void ModelLines2_14(const OutputCall& c, uint8_t* expected) {
    if (c.road == kPlanes10) return ModelWords420(c, expected, fam::words420::Kind::Words2_14);
    const FormatterInfo_t& i = *c.info;
    const fam::words16::Levels2_14 l = LevelsOf(i);
    const uint32_t W = i.width, P = i.dstRowBytes != 0 ? i.dstRowBytes : 4 * W;
    const uint32_t s = c.count <= 1 ? 1 : i.pictureStructure;
    const bool fields = s == 4 || s == 128 || s == 8 || s == 256, firstFieldFirst = s == 4 || s == 128;
    const uint64_t second = uint64_t(i.lines / 2) * P + i.interFieldGap;
    auto rowOf = [&](unsigned long k) {
        if (!fields) return expected + (c.first + k) * uint64_t(P);
        const bool inSecond = (k % 2 == 1) == firstFieldFirst;
        return expected + uint64_t(c.first) * P / 2 + (k / 2) * uint64_t(P) + (inSecond ? second : 0);
    };
    const uint32_t pairs = std::min<uint32_t>(W / 2, P / 8);
    const bool order2 = i.componentOrder == 2;
    auto word = [&](uint16_t v, bool luma) {
        if (c.clip) v = fam::words16::Limit(v, 4, 1016);
        return uint16_t(fam::words16::Word2_14(uint16_t(v << 4), luma, true, l));
    };
    for (unsigned long k = 0; k < c.count; ++k) {
        const uint16_t* y = c.planes[0] + k * W;
        const uint16_t* cb = c.planes[1] + k * (W / 2);
        const uint16_t* cr = c.planes[2] + k * (W / 2);
        for (uint32_t p = 0; p < pairs; ++p) {
            const uint16_t y0 = word(y[2 * p], true), y1 = word(y[2 * p + 1], true);
            const uint16_t b = word(cb[p], false), r = word(cr[p], false);
            const uint16_t v[4] = {order2 ? b : y0, order2 ? y0 : b, order2 ? r : y1, order2 ? y1 : r};
            std::memcpy(rowOf(k) + 8 * p, v, sizeof v);
        }
    }
}

inline const std::vector<OutputRow>& OutputRows() {
    using P = FactoryProduct;
    // product, component type, colour space, RGB-coded request, layout, RGB-coded
    // macroblocks, planar lines, macroblock resolutions, twin, roads where the
    // twin agrees, model of the other roads, roads served.
    static const std::vector<OutputRow> rows = {
        {P::createOptDCTOutputFormatter_YUV_UCHAR, DF_COMPONENT_8BIT, k709, false, &kOutYuv8, false,
         Lines::Eight, {1, 2, 4}, P::CBaseDCTOutputFormatter_YUV_UCHAR, kAllRoads, ModelYuv8Planes420, kAllRoads},
        {P::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, DF_COMPONENT_8BIT, k709, false, &kOutYuv8,
         false, Lines::Ten, {}, P::CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn, kPlanar, ModelYuv8TenBitPlanes, kPlanar},
        {P::createOptDCTRGBOutputFormatter_YUV_UCHAR, DF_COMPONENT_8BIT, k709, true, &kOutYuv8, true,
         Lines::None, {1, 2, 4}, P::CBaseDCTRGBOutputFormatter_YUV_UCHAR, 0, ModelRgbCodedYuv8,
         kByCount | kByWidth},
        {P::createOptDCTOutputFormatterYUV_V210, DF_COMPONENT_V210, k709, false, &kOutV210, false,
         Lines::None, {1}, P::CBaseDCTOutputFormatterYUV_V210, kByCount | kByWidth, ModelV210Planes,
         kByCount | kByWidth},
        {P::createOptDCTOutputFormatterYUV_V210_10BitIn, DF_COMPONENT_V210, k709, false, &kOutV210, false,
         Lines::Ten, {}, P::CBaseDCTOutputFormatterYUV_V210_10BitIn, kPlanar, ModelV210Planes, kPlanar},
        {P::createOptDCTRGBOutputFormatter_YUV_V210, DF_COMPONENT_V210, k709, true, &kOutV210, true,
         Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_YUV_V210, 0, ModelRgbCodedV210,
         kByCount | kByWidth},
        // RGB-coded streams into RGB layouts: the reference classes round
        // and place differently, so each class has its model on both roads.
        {P::createOptDCTRGBOutputFormatter_RGB_UCHAR, DF_COMPONENT_8BIT, kRGB, true, &kOutRgb8Coded, true,
         Lines::None, {1, 2, 4}, P::CBaseDCTRGBOutputFormatter_RGB_UCHAR, 0, ModelRgbCodedRgb8, kByCount | kByWidth},
        {P::createOptDCTRGBOutputFormatter_RGB_USHORT_10_6, DF_COMPONENT_16BIT_10_6, kRGB, true, &kOutRgb16Coded,
         true, Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_RGB_USHORT_10_6, 0, ModelRgbCodedRgb106,
         kByCount | kByWidth},
        {P::createOptDCTRGBOutputFormatter_RGB_USHORT_12_4, DF_COMPONENT_16BIT_12_4, kRGB, true, &kOutRgb16Coded,
         true, Lines::None, {1}, P::None, 0, ModelRgbCodedRgb124, kByCount | kByWidth},
        {P::createOptDCTRGBOutputFormatter_RGB_SHORT, DF_COMPONENT_S16, kRGB, true, &kOutRgb16Coded, true,
         Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_RGB_SHORT, 0, ModelRgbCodedRgbShort, kByCount | kByWidth,
         {10, 12}},
        // Asked for with an RGB volume: volume 5 names the unclamped 4:4:4
        // YCbCr order, which the factory serves with the YCbCr class.
        {P::createOptDCTRGBOutputFormatter_RGB_USHORT_2_14, DF_COMPONENT_S2_14, kRGB, true, &kOutRgb16Coded, true,
         Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14, 0, ModelRgbCodedRgb214,
         kByCount | kByWidth, {}, nullptr, 1},
        // The split 10-bit layout: macroblock rows at full resolution only.
        {P::createOptOutputFormatter_YUV_10Bit_2_8, DF_COMPONENT_10BIT_2_8, k709, false, &kOutSplit28, false,
         Lines::None, {1}, P::CBaseOutputFormatter_YUV_10Bit_2_8, kByCount, nullptr, kByCount},
        {P::createOptOutputFormatter_YUV_10Bit_2_8_10BitIn, DF_COMPONENT_10BIT_2_8, k709, false, &kOutSplit28,
         false, Lines::Ten, {}, P::CBaseOutputFormatter_YUV_10Bit_2_8_10BitIn, kPlanar, nullptr, kPlanar},
        {P::createOptDCTRGBOutputFormatter_YUV_10Bit_2_8, DF_COMPONENT_10BIT_2_8, k709, true, &kOutSplit28, true,
         Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_YUV_10Bit_2_8, 0, ModelRgbCodedSplit28, kByCount},
        // Float 4:2:2 (built by the factory at any level and volume).
        {P::COptDCTOutputFormatter_YUV_FLOAT, DF_COMPONENT_FLOAT, k709, false, &kOutFloat, false, Lines::None, {1},
         P::CBaseDCTOutputFormatterYUV_FLOAT, kByCount, nullptr, kByCount, {}, RescaleFloatTwin},
        {P::COptDCTOutputFormatter_YUV_FLOAT_10BitIn, DF_COMPONENT_FLOAT, k709, false, &kOutFloat, false, Lines::Ten,
         {}, P::CBaseDCTOutputFormatterYUV_FLOAT_10BitIn, kPlanar, nullptr, kPlanar, {}, RescaleFloatTwin},
        {P::COptDCTRGBOutputFormatter_YUV_FLOAT, DF_COMPONENT_FLOAT, k709, true, &kOutFloat, true, Lines::None, {1},
         P::CBaseDCTRGBOutputFormatter_YUV_FLOAT, 0, ModelRgbCodedFloat, kByCount},
        // 16-bit YCbCr words. 10.6 macroblocks are their twin's words (the
        // clamped ones from limited samples); the pixels of a width's partial
        // macroblock are rounded, and 12.4 and 2.14 have their models.
        {P::createOptDCTOutputFormatterYUV_USHORT_10_6, DF_COMPONENT_16BIT_10_6, k709, false, &kOutYuv16, false,
         Lines::None, {1}, P::CBaseDCTOutputFormatterYUV_USHORT_10_6, kByCount, ModelWords106, kByCount | kByWidth},
        {P::createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn, DF_COMPONENT_16BIT_10_6, k709, false, &kOutYuv16,
         false, Lines::Ten, {}, P::CBaseDCTOutputFormatterYUV_USHORT_10_6_10BitIn, kPlanar, ModelWords106Planes,
         kPlanar},
        {P::createOptDCTRGBOutputFormatter_YUV_USHORT_10_6, DF_COMPONENT_16BIT_10_6, k709, true, &kOutYuv16, true,
         Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_YUV_USHORT_10_6, 0, ModelRgbCodedWords106,
         kByCount | kByWidth},
        {P::createOptDCTOutputFormatterYUV_USHORT_12_4, DF_COMPONENT_16BIT_12_4, k709, false, &kOutYuv16, false,
         Lines::None, {1}, P::None, 0, ModelWords124, kByCount | kByWidth, {8, 10, 12}},
        {P::createOptDCTOutputFormatterYUV_USHORT_2_14, DF_COMPONENT_S2_14, k709, false, &kOutYuv16, false,
         Lines::None, {1}, P::CBaseDCTOutputFormatterYUV_USHORT_2_14, 0, ModelWords214, kByCount | kByWidth},
        {P::createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn, DF_COMPONENT_S2_14, k709, false, &kOutYuv16, false,
         Lines::Ten, {}, P::CBaseDCTOutputFormatterYUV_USHORT_2_14_10BitIn, 0, ModelLines2_14, kPlanar},
        {P::createOptDCTRGBOutputFormatter_YUV_USHORT_2_14, DF_COMPONENT_S2_14, k709, true, &kOutYuv16, true,
         Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_YUV_SHORT_2_14, 0, ModelRgbCodedWords214,
         kByCount | kByWidth},
        // 4:4:4 words, asked for with a YCbCr colour volume (always clamped).
        {P::createOptDCTOutputFormatter_YUV444_USHORT_2_14, DF_COMPONENT_S2_14, kRGB, true, &kOut444S214, true,
         Lines::None, {1}, P::CBaseDCTRGBOutputFormatter_RGB_USHORT_2_14, 0, ModelWords444, kByCount | kByWidth, {},
         nullptr, 0},
        // YCbCr-coded streams into RGB layouts: the Q14 matrix on the
        // 16-bit scale, which the reference classes (10-bit codes) do not share.
        {P::createOptDCTOutputFormatter_RGB_SHORT, DF_COMPONENT_S16, kRGB, false, &kOutRgb16, false, Lines::None,
         {1, 2, 4}, P::CBaseDCTOutputFormatter_RGB_SHORT, 0, ModelYcbcrRgb<fam::ycbcrrgb::Layout::Short>,
         kByCount | kByWidth},
        {P::createOptDCTOutputFormatter_RGB_UCHAR, DF_COMPONENT_8BIT, kRGB, false, &kOutRgb8, false, Lines::None,
         {1, 2, 4}, P::CBaseDCTOutputFormatter_RGB_UCHAR, 0, ModelYcbcrRgb<fam::ycbcrrgb::Layout::Uchar>,
         kByCount | kByWidth},
        {P::createOptDCTOutputFormatter_RGB_USHORT_10_6, DF_COMPONENT_16BIT_10_6, kRGB, false, &kOutRgb16, false,
         Lines::None, {1, 2, 4}, P::CBaseDCTOutputFormatter_RGB_USHORT_10_6,
         0, ModelYcbcrRgb<fam::ycbcrrgb::Layout::Ushort10_6>, kByCount | kByWidth},
        {P::createOptOutputFormatter_RGB_USHORT_2_14, DF_COMPONENT_S2_14, kRGB, false, &kOutRgb16, false,
         Lines::None, {1, 2, 4}, P::BaseOutputFormatter_RGB_USHORT_2_14, 0, ModelYcbcrRgb<fam::ycbcrrgb::Layout::S214>,
         kByCount | kByWidth},
        {P::createOptDCTOutputFormatter_RGB_SHORT_10BitIn, DF_COMPONENT_S16, kRGB, false, &kOutRgb16, false,
         Lines::Ten, {}, P::CBaseDCTOutputFormatter_RGB_SHORT_10BitIn, 0,
         ModelYcbcrRgbLines<fam::ycbcrrgb::Layout::Short>, kPlanar},
        {P::createOptDCTOutputFormatter_RGB_UCHAR_10BitIn, DF_COMPONENT_8BIT, kRGB, false, &kOutRgb8, false,
         Lines::Ten, {}, P::CBaseDCTOutputFormatter_RGB_UCHAR_10BitIn, 0,
         ModelYcbcrRgbLines<fam::ycbcrrgb::Layout::Uchar>, kPlanar},
        {P::createOptDCTOutputFormatter_RGB_USHORT_10_6_10BitIn, DF_COMPONENT_16BIT_10_6, kRGB, false, &kOutRgb16,
         false, Lines::Ten, {}, P::CBaseDCTOutputFormatter_RGB_USHORT_10_6_10BitIn, 0,
         ModelYcbcrRgbLines<fam::ycbcrrgb::Layout::Ushort10_6>, kPlanar},
        {P::createOptOutputFormatter_RGB_USHORT_2_14_10BitIn, DF_COMPONENT_S2_14, kRGB, false, &kOutRgb16, false,
         Lines::Ten, {}, P::BaseOutputFormatter_RGB_USHORT_2_14_10BitIn, 0,
         ModelYcbcrRgbLines<fam::ycbcrrgb::Layout::S214>, kPlanar},
    };
    return rows;
}

// Products that take 8-bit planes: the plane roads, the sampling modes run
// (4:2:2 and 4:2:0) and the output resolutions. The row of the same product
// in OutputRows() gives the request and the model.
struct PlaneRow {
    FactoryProduct product;
    unsigned roads;  // kPlanes8, kSemiPlanar8, kPlanes10
    std::vector<uint32_t> modes;
    std::vector<uint32_t> resolutions;
    std::vector<uint32_t> semiModes = {};  // the semi-planar road's modes where they differ from `modes`
};
inline const std::vector<PlaneRow>& PlaneRows() {
    using P = FactoryProduct;
    static const std::vector<PlaneRow> rows = {
        {P::createOptDCTOutputFormatter_RGB_SHORT, kPlanes8 | kSemiPlanar8, {1, 256}, {1}},
        {P::createOptDCTOutputFormatter_RGB_UCHAR, kPlanes8 | kSemiPlanar8, {1, 256}, {1}},
        {P::createOptDCTOutputFormatter_RGB_USHORT_10_6, kPlanes8 | kSemiPlanar8, {1, 256}, {1}},
        {P::createOptOutputFormatter_RGB_USHORT_2_14, kPlanes8 | kSemiPlanar8, {1, 256}, {1}},
        {P::createOptDCTOutputFormatter_YUV_UCHAR, kPlanes8 | kSemiPlanar8, {256}, {1, 2, 4}, {1, 256}},
        {P::createOptDCTOutputFormatter_YUV_UCHAR_10BitIn, kSemiPlanar8 | kPlanes10, {256}, {1, 2, 4}, {1, 256}},
        // 16-bit words and v210: the 4:2:0 rows (the models of words420).
        {P::createOptDCTOutputFormatterYUV_USHORT_10_6, kPlanes8 | kSemiPlanar8, {256}, {1}},
        {P::createOptDCTOutputFormatterYUV_USHORT_2_14, kPlanes8 | kSemiPlanar8, {256}, {1}},
        {P::createOptDCTOutputFormatterYUV_V210, kPlanes8 | kSemiPlanar8, {256}, {1}},
        {P::createOptDCTOutputFormatterYUV_USHORT_10_6_10BitIn, kPlanes10, {256}, {1}},
        {P::createOptDCTOutputFormatterYUV_USHORT_2_14_10BitIn, kPlanes10, {256}, {1}},
        {P::createOptDCTOutputFormatterYUV_V210_10BitIn, kPlanes10, {256}, {1}},
    };
    return rows;
}
inline const PlaneRow* PlaneRowOf(FactoryProduct product) {
    for (const PlaneRow& r : PlaneRows())
        if (r.product == product) return &r;
    return nullptr;
}

// ---- input products' further shapes: macroblocks of the four-block layouts
// and of the six-block sampling modes, and 8-bit planes. The row of the same
// product in InputRows() gives the request; the model gives one line's
// 4:2:2 samples for the settings of the run, which the shape's rules place.
struct ShapeSettings {
    unsigned depth;  // 8 for the 8-bit planes' byte scale
    bool filter, rec601, skip;
};
using ShapeLineModelFn = ModelLine (*)(const uint8_t* line, const PictureShape& s, const ShapeSettings& st);

struct InputShapeRow {
    FactoryProduct product;
    std::vector<uint32_t> fourBlockLayouts;  // block layouts of four-block macroblocks (sampling mode 1)
    std::vector<uint32_t> sixBlockModes;     // sampling modes of six-block macroblocks
    std::vector<uint32_t> planes8Modes;      // sampling modes of 8-bit planes (planar sample size 1)
    ShapeLineModelFn model;
};

template <fam::rgb::Kind K>
ModelLine ShapeModelRgb(const uint8_t* line, const PictureShape& s, const ShapeSettings& st) {
    fam::rgb::Settings rs;
    rs.depth = st.depth, rs.filter = st.filter, rs.rec601 = st.rec601, rs.skip = st.skip;
    return fam::rgb::RgbModel(line, s, K, K == fam::rgb::Kind::Uchar ? 1 : 2, rs);
}

inline const std::vector<InputShapeRow>& InputShapeRows() {
    using P = FactoryProduct;
    using K = fam::rgb::Kind;
    static const std::vector<InputShapeRow> rows = {
        {P::COptDCTInputFormatter_RGB_UCHAR, {2, 8}, {8, 32}, {1, 256, 512}, ShapeModelRgb<K::Uchar>},
        {P::COptDCTInputFormatter_RGB_USHORT_10_6, {2, 8}, {8, 32}, {1, 256, 512}, ShapeModelRgb<K::Ushort106>},
        {P::COptDCTInputFormatter_RGB_USHORT_2_14, {2, 8}, {8, 32}, {1, 256, 512}, ShapeModelRgb<K::S214>},
        {P::COptDCTInputFormatter_RGB_SHORT, {2, 8}, {8, 32}, {1, 256, 512}, ShapeModelRgb<K::Short>},
    };
    return rows;
}
inline const InputRow* InputRowOf(FactoryProduct product) {
    for (const InputRow& r : InputRows())
        if (r.product == product) return &r;
    return nullptr;
}

}  // namespace conformance

#endif
