/*
 * Writes one macroblock row of 4:4:4 YCbCr as three 16-bit signed 2.14 words per pixel, and both
 * public entries pass through the private WriteRow. WriteRow checks that the formatter is
 * configured and that both buffers are present. It then sets three samples per pixel and a 2-byte
 * output unit, applies the partial-row options and walks the row one line at a time with
 * outkit::WalkRow. Each line goes either to the SSE4.1 routine or to the generic word writer
 * driven by the Words maps. The width entry derives the macroblock count from a pixel count and
 * also caps every line at that count.
 */
#include "Common/InputOutPutFormater/output/simd/yuv/OptDCTOutputFormatter_YUV444_USHORT_2_14.h"
#include "Common/InputOutPutFormater/output/simd/yuv/SimdYuvOutputProducts.h"

#include "Common/InputOutPutFormater/output/simd/yuv/YuvWordOutput_simd.h"

namespace vog {

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_YUV444_USHORT_2_14<CC>::WriteRow(uint8_t* mbData, uint8_t* dst, uint64_t mbCount,
                                                                uint64_t pixelLimit, OutPutFormattingStruct* opts,
                                                                bool widthEntry) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    // The width entry refuses other component orders before touching any state. The macroblock
    // entry reaches the same refusal only at the later check, after samplesPerPixel,
    // twoPlaneLayout and the buffer parameters have already been changed.
    if (widthEntry && componentOrder != 64) return kFmtOrderNotProvided;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    samplesPerPixel = 3;
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, 2);
    outwalk::ApplyPartialRow(*this, o);
    if (resolution != 1 || componentOrder != 64) return kFmtOrderNotProvided;
    // The visible width is the smallest of the picture width, the pixel limit and a third of the
    // pitch. For example, width 100 with pitch 240 on the macroblock entry gives 80 pixels.
    uint64_t visible = width < pixelLimit ? width : pixelLimit;
    if (pitch / 3 < visible) visible = pitch / 3;  // never past the row
    const yuvword::Words<WordKind::k2_14, CC> words(*this);
    outwalk::WalkOptions w;
    w.chroma444 = true;
    w.stripAdvance = samplesPerMB;
    outkit::WalkRow(*this, o, reinterpret_cast<uint16_t*>(mbData), mbCount, uint32_t(visible), w,
                    [&](const outkit::RowLine& r) {
                        // Pixels already covered by whole macroblocks; the tail is the rest of the
                        // visible width, at most 16, and only when fewer than mbCount macroblocks
                        // were full. Example: visible 100, column 0, 6 full of 7 macroblocks gives
                        // done 96 and tail 4.
                        const uint64_t done = uint64_t(r.ln->column) + 16ull * r.fullMBs;
                        const uint32_t tail =
                            r.fullMBs < mbCount && visible > done ? uint32_t(visible - done < 16 ? visible - done : 16)
                                                                  : 0;
                        // r.dst counts 16-bit units, so it is doubled to get a byte offset.
                        uint8_t* out = dst + 2 * r.dst;
                        // CC is a template constant, so each instance keeps only one of the two
                        // branches.
                        if (CC == kClipSSE41)
                            YuvWord444MBLine_SSE41(*r.ln, r.fullMBs, tail, out, widthEntry, *this);
                        else
                            outkit::MBLine444Words(r, tail, out, widthEntry, words);
                    });
    return kFmtSuccess;
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_YUV444_USHORT_2_14<CC>::ExtractInterleavedDataFromMBData(
    uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount, OutPutFormattingStruct* opts) {
    // The first-line argument is ignored, and the all-ones limit leaves the width and the pitch as
    // the only bounds.
    return WriteRow(mbData, dst, mbCount, ~0ull, opts, false);
}

template <ClippingControl CC>
int32_t COptDCTOutputFormatter_YUV444_USHORT_2_14<CC>::ExtractInterleavedDataFromMBData2(
    uint8_t* mbData, uint8_t* dst, unsigned long pixels, OutPutFormattingStruct* opts) {
    // Macroblocks are rounded up: 100 pixels gives 7 macroblocks, with the line still cut at pixel
    // 100.
    return WriteRow(mbData, dst, (uint64_t(pixels) + 15) / 16, pixels, opts, true);
}

template class COptDCTOutputFormatter_YUV444_USHORT_2_14<kClipNone>;
template class COptDCTOutputFormatter_YUV444_USHORT_2_14<kClipSSE2>;
template class COptDCTOutputFormatter_YUV444_USHORT_2_14<kClipSSE41>;

// The level and clip flag are passed straight to CreateByClippingControl over the three instances
// above.
CDCTOutputFormatter* createOptDCTOutputFormatter_YUV444_USHORT_2_14(int level, bool clip) {
    return outkit::CreateByClippingControl<COptDCTOutputFormatter_YUV444_USHORT_2_14>(level, clip);
}

}  // namespace vog
