/*
 * Converts RGB-coded rows into 8-bit interleaved RGB, and also holds the two reduced-resolution
 * line writers. Both writers share ReducedLines, which loads the six sample groups and turns the
 * runtime order into a compile-time one through ForRgbOrder. For one or two output lines it joins
 * each component's left and right groups with a join specific to each routine, then maps and packs
 * the lanes. It stores only the bytes of the pixels that the resolution gives. An order outside
 * the six RGB layouts stores nothing.
 */
#include "Common/InputOutPutFormater/output/simd/rgb_coded/SimdRgbCodedOutputProducts.h"
#include "Common/InputOutPutFormater/output/simd/rgb_coded/OptDCTRGBOutputFormatter_RGB_UCHAR.h"

#include "Common/InputOutPutFormater/output/simd/rgb_coded/RgbCodedRow_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

#include <type_traits>

namespace vog {

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    rgbcoded::RowRequest q;
    q.mbCount = mbCount;
    q.reduced = true;
    // The width argument 1 is given both to WriteRow and to the per-line walk.
    return rgbcoded::WriteRow<1>(*this, mbData, dst, q, opts, [](const outkit::Rgb444Line& l) {
        outkit::RgbLine444AnyOrder<1>(l, outkit::Map8<Clamp>());
    });
}

template <bool Clamp>
int32_t COptDCTRGBOutputFormatter_RGB_UCHAR<Clamp>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    // Quarter-resolution three-byte lines of this entry have always gone
    // pixel by pixel, with the single rounding.
    const bool single = resolution == 4 && outkit::RgbComponentsOf(componentOrder) == 3;
    return rgbcoded::WriteRow<1>(*this, mbData, dst, rgbcoded::WidthRequest(*this, pixels, true), opts,
                                 [single](const outkit::Rgb444Line& l) {
                                     // The line arrives as const, so the changed singlePixels flag
                                     // travels on a copy.
                                     outkit::Rgb444Line s = l;
                                     s.singlePixels = single;
                                     outkit::RgbLine444AnyOrder<1>(s, outkit::Map8<Clamp>());
                                 });
}

namespace {
// Calls fn(std::integral_constant<uint32_t, order>) for the orders with an RGB layout.
template <class Fn>
void ForRgbOrder(uint32_t order, Fn&& fn) {
    // Each case passes a distinct type, so fn builds its order-specific packing at compile time;
    // the default case calls nothing.
    switch (order) {
        case outkit::kOrderARGB: fn(std::integral_constant<uint32_t, outkit::kOrderARGB>()); break;
        case outkit::kOrderBGRA: fn(std::integral_constant<uint32_t, outkit::kOrderBGRA>()); break;
        case outkit::kOrderRGBA: fn(std::integral_constant<uint32_t, outkit::kOrderRGBA>()); break;
        case outkit::kOrderABGR: fn(std::integral_constant<uint32_t, outkit::kOrderABGR>()); break;
        case outkit::kOrderRGB: fn(std::integral_constant<uint32_t, outkit::kOrderRGB>()); break;
        case outkit::kOrderBGR: fn(std::integral_constant<uint32_t, outkit::kOrderBGR>()); break;
        default: break;
    }
}

// Both reduced routines: join(left, right, line) gives the line's lanes of
// one component, `pixels` of them.
template <bool Clamp, class Join>
void ReducedLines(uint32_t order, unsigned long pitch, const unsigned short off[6], unsigned char* dst,
                  const __m128i* src, bool secondLine, int pixels, Join&& join) {
    // _mm_load_si128 needs every src + off[i] to be 16-byte aligned; off counts 16-byte units
    // because src is a __m128i pointer.
    __m128i g[6];
    for (int i = 0; i < 6; ++i) g[i] = _mm_load_si128(src + off[i]);
    const outkit::Map8<Clamp> m;
    const __m128i a = _mm_set1_epi16(int16_t(outkit::Map8<Clamp>::kAlpha));
    ForRgbOrder(order, [&](auto o) {
        constexpr uint32_t kOrder = decltype(o)::value;
        for (int line = 0; line < (secondLine ? 2 : 1); ++line) {
            __m128i v[2];
            const int bytes = outkit::RgbPixels8x8<kOrder>(m.V(join(g[0], g[1], line)), m.V(join(g[2], g[3], line)),
                                                           m.V(join(g[4], g[5], line)), a, v);
            // bytes covers eight packed pixels, so bytes / 8 * pixels keeps only the pixels of
            // this resolution: a return of 24 stores 24 bytes at half resolution and 12 at
            // quarter.
            outkit::StoreRgbBytes<32>(dst + line * pitch, v, bytes / 8 * pixels);
        }
    });
}
}  // namespace

template <bool Clamp>
void PROCESS_RGB_UCHAR_HALFRES(DF_ColorComponentOrder_t order, unsigned long pitch, unsigned short r0,
                               unsigned short r1, unsigned short g0, unsigned short g1, unsigned short b0,
                               unsigned short b1, unsigned char* dst, __m128i* src, bool secondLine) {
    const unsigned short off[6] = {r0, r1, g0, g1, b0, b1};
    ReducedLines<Clamp>(order, pitch, off, dst, src, secondLine, 8, [](__m128i l, __m128i r, int line) {
        return line == 0 ? _mm_unpacklo_epi64(l, r) : _mm_unpackhi_epi64(l, r);
    });
}

template <bool Clamp>
void PROCESS_RGB_UCHAR_QUARTERRES(DF_ColorComponentOrder_t order, unsigned long pitch, unsigned short r0,
                                  unsigned short r1, unsigned short g0, unsigned short g1, unsigned short b0,
                                  unsigned short b1, unsigned char* dst, __m128i* src, bool secondLine) {
    const unsigned short off[6] = {r0, r1, g0, g1, b0, b1};
    ReducedLines<Clamp>(order, pitch, off, dst, src, secondLine, 4, [](__m128i l, __m128i r, int line) {
        return line == 0 ? _mm_unpacklo_epi32(l, r) : _mm_unpacklo_epi32(_mm_srli_si128(l, 4), _mm_srli_si128(r, 4));
    });
}

// Both clamp flags of each reduced writer are instantiated here, since the header only declares
// the templates.
template void PROCESS_RGB_UCHAR_HALFRES<true>(DF_ColorComponentOrder_t, unsigned long, unsigned short, unsigned short,
                                              unsigned short, unsigned short, unsigned short, unsigned short,
                                              unsigned char*, __m128i*, bool);
template void PROCESS_RGB_UCHAR_HALFRES<false>(DF_ColorComponentOrder_t, unsigned long, unsigned short,
                                               unsigned short, unsigned short, unsigned short, unsigned short,
                                               unsigned short, unsigned char*, __m128i*, bool);
template void PROCESS_RGB_UCHAR_QUARTERRES<true>(DF_ColorComponentOrder_t, unsigned long, unsigned short,
                                                 unsigned short, unsigned short, unsigned short, unsigned short,
                                                 unsigned short, unsigned char*, __m128i*, bool);
template void PROCESS_RGB_UCHAR_QUARTERRES<false>(DF_ColorComponentOrder_t, unsigned long, unsigned short,
                                                  unsigned short, unsigned short, unsigned short, unsigned short,
                                                  unsigned short, unsigned char*, __m128i*, bool);

// The class members defined above exist only through these two instantiations, one per clamp flag.
template class COptDCTRGBOutputFormatter_RGB_UCHAR<true>;
template class COptDCTRGBOutputFormatter_RGB_UCHAR<false>;

CDCTOutputFormatter* createOptDCTRGBOutputFormatter_RGB_UCHAR(bool clip) {
    return outkit::CreateByClampFlag<COptDCTRGBOutputFormatter_RGB_UCHAR>(clip);
}

}  // namespace vog
