/*
 * Converts rows of decoded 4:2:2 macroblocks to interleaved four-component RGB pixels for each
 * client layout L. The call optionally widens chroma in place, then sets the output buffer
 * stepping and the component positions. It then walks each macroblock line, reading two luma
 * blocks and one Cb and one Cr block. Each pixel pair goes through ConvertCode10 and is written
 * via L::Put with alpha 0. Four layouts are instantiated explicitly at the end.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/RGBOutputWalk.h"

namespace vog {

using namespace rgbout;

namespace {
constexpr std::size_t kMacroblockSamples = 512;  // eight 64-sample blocks
}  // namespace

template <class L>
int32_t RgbMacroblockOutput<L>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long,
                                                                  unsigned long mbCount,
                                                                  OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;

    // Four components per pixel; only layouts whose traits ask for it run the chroma pre-pass.
    samplesPerPixel = 4;
    if (L::kChromaPrePass && mbCount > 0 && (samplingMode == 32 || samplingMode == 8))
        outwalk::ChromaPrePass(reinterpret_cast<uint16_t*>(mbData), blockOffsets, samplingMode, resolution,
                               o.splitChromaHalves != 0, outwalk::ChromaPrePassRule::EightBitTruncating,
                               blockLayoutType);
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, L::kBytes);
    outwalk::ApplyPartialRow(*this, o);

    // Positions of alpha, red, green, blue; orders without a four-component
    // layout of their own are written as B G R A.
    static const uint16_t kArgb[4] = {0, 1, 2, 3}, kBgra[4] = {3, 2, 1, 0};
    static const uint16_t kRgba[4] = {3, 0, 1, 2}, kAbgr[4] = {0, 3, 2, 1};
    const uint16_t* order = componentOrder == DF_ORDER_ARGB       ? kArgb
                            : componentOrder == DF_ORDER_4COMP_C ? kRgba
                            : componentOrder == DF_ORDER_4COMP_D ? kAbgr
                                                                 : kBgra;
    // With kBgra, blue lands at component 0 and alpha at component 3.
    for (int i = 0; i < 4; ++i) componentPos[i] = order[i];

    const YCbCrToRgbCoefficients& k = RgbCoefficients(matrixSelector != 0);
    const S214Levels lv = LevelsOf(*this);
    const uint32_t pixelStep = columnStep != 0 ? columnStep : 1;
    // In a second field, the top lines' luma starts 16 x upperRows samples further into its block.
    const uint32_t lumaExtra = secondFieldFlag != 0 ? 16u * upperRows : 0u;
    const uint16_t* pos = componentPos;
    const std::size_t limit = PixelLimit(*this);

    // `where` counts components, four to a pixel, so the second pixel of a pair sits at where + 4.
    auto put = [&](std::size_t where, const Rgb& c) {
        uint8_t* px = dst + where * L::kBytes;
        L::Put(px + pos[0] * L::kBytes, 0);
        L::Put(px + pos[1] * L::kBytes, L::FromCode10(c.r, lv));
        L::Put(px + pos[2] * L::kBytes, L::FromCode10(c.g, lv));
        L::Put(px + pos[3] * L::kBytes, L::FromCode10(c.b, lv));
    };

    WalkMacroblockLines(*this, o, mbCount, kMacroblockSamples, [&](const MacroblockLine& ln) {
        // mbBase and ln.inBlock count 16-bit samples, and block offsets count eights of samples.
        const uint8_t* base = mbData + 2 * ln.mbBase;
        auto at = [&](int entry) { return base + 2 * (8 * std::size_t(blockOffsets[entry]) + ln.inBlock); };
        // Top lines read luma entries 0 and 1 and chroma entries 4 and 6; bottom lines read luma 2
        // and 3 and chroma 5 and 7. The second luma entry takes over at kx 4.
        const int left = ln.top ? 0 : 2;
        const uint8_t* ly = at(left) + 2 * (ln.top ? lumaExtra : 0);
        const uint8_t* cb = at(ln.top ? 4 : 5);
        const uint8_t* cr = at(ln.top ? 6 : 7);
        std::size_t op = ln.out;
        std::size_t x = ln.firstPixel;
        for (uint32_t kx = 0; kx < 8; kx += pixelStep) {
            if (kx == 4) ly = at(left + 1) + 2 * (ln.top ? lumaExtra : 0);
            // The last pair of a macroblock line keeps its own chroma.
            const int n = kx == 8 - pixelStep ? 0 : 1;
            const int32_t y0 = Load16(ly) >> 4, y1 = Load16(ly + 2) >> 4;
            const int32_t cb0 = Load16(cb) >> 4, cr0 = Load16(cr) >> 4;
            // Samples first drop four bits to 10-bit codes; the second pixel then takes the
            // rounded mean of its chroma and the next sample's, so 512 and 515 give 514.
            const int32_t cb1 = (cb0 + (Load16(cb + 2 * n) >> 4) + 1) >> 1;
            const int32_t cr1 = (cr0 + (Load16(cr + 2 * n) >> 4) + 1) >> 1;
            // Pixels at or past PixelLimit are skipped, but the offsets still advance.
            if (x < limit) put(op, ConvertCode10(y0, cb0, cr0, k));
            if (x + 1 < limit) put(op + 4, ConvertCode10(y1, cb1, cr1, k));
            ly += 4, cb += 2, cr += 2, op += 8, x += 2;
        }
    });
    return kFmtSuccess;
}

template class RgbMacroblockOutput<RgbShortLayout>;
template class RgbMacroblockOutput<RgbUcharLayout>;
template class RgbMacroblockOutput<RgbUshort10_6Layout>;
template class RgbMacroblockOutput<RgbUshort2_14Layout>;

}  // namespace vog
