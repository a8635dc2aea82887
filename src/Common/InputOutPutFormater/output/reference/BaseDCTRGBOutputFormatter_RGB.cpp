/*
 * Places decoded RGB 4:4:4 macroblocks into interleaved client pixels for each output sample
 * layout L. The component order picks where alpha, red, green and blue go and whether a pixel is
 * three or four samples wide. Those positions are published in componentPos and samplesPerPixel
 * before the buffer stepping is set up. WalkMacroblockLines then hands over each macroblock line,
 * and the callback converts each sample through the layout's FromCodedRgb with the stream's
 * levels.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTRGBOutputFormatter_RGB.h"

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/RGBOutputWalk.h"

namespace vog {

using namespace rgbout;

namespace {
// Samples in one 12-block macroblock: 12 × 64 = 768, handed to WalkMacroblockLines as the
// per-macroblock sample count.
constexpr std::size_t kMacroblockSamples = 768;  // twelve 64-sample blocks
}

// The first-line argument is ignored. Returns kFmtNotConfigured before setup, kFmtNullBuffer for a
// null buffer, and kFmtOrderNotProvided for an unknown order or a sampling mode that does not
// match it.
template <class L>
int32_t RgbCodedOutput<L>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long,
                                                            unsigned long mbCount, OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;

    uint16_t pos[4];  // A R G B; alpha unused by three-component pixels
    uint32_t pixelWords;
    // Example: DF_ORDER_3COMP_B puts red at 2, green at 1 and blue at 0, so pixels read B G R.
    // DF_ORDER_BGRA puts alpha at 3, so pixels read B G R A.
    switch (componentOrder) {
        case DF_ORDER_3COMP_A: pos[0] = 0, pos[1] = 0, pos[2] = 1, pos[3] = 2, pixelWords = 3; break;
        case DF_ORDER_3COMP_B: pos[0] = 0, pos[1] = 2, pos[2] = 1, pos[3] = 0, pixelWords = 3; break;
        case DF_ORDER_ARGB: pos[0] = 0, pos[1] = 1, pos[2] = 2, pos[3] = 3, pixelWords = 4; break;
        case DF_ORDER_BGRA: pos[0] = 3, pos[1] = 2, pos[2] = 1, pos[3] = 0, pixelWords = 4; break;
        default: return kFmtOrderNotProvided;
    }
    // Three-component orders publish R, G, B positions; four-component ones A, R, G, B.
    for (int i = 0; i < 4; ++i) componentPos[i] = pixelWords == 3 ? (i < 3 ? pos[i + 1] : 0) : pos[i];
    samplesPerPixel = uint8_t(pixelWords);

    // A null opts is replaced by a local default structure, so twoPlaneLayout always has somewhere
    // to go. A caller's structure is changed in place.
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, L::kBytes);
    outwalk::ApplyPartialRow(*this, o);
    // Sampling mode 2 writes three-component pixels, 4 four; one that
    // disagrees with the order would place pixels by positions it never set.
    if (samplingMode != (pixelWords == 3 ? 2u : 4u)) return kFmtOrderNotProvided;

    const S214Levels lv = LevelsOf(*this);
    // A column step of 0 counts as 1.
    const uint32_t pixelStep = columnStep != 0 ? columnStep : 1;
    // When secondFieldFlag is set, top lines also read the bottom block pair.
    const bool fromBottom = secondFieldFlag != 0;
    // Pixels whose column reaches this limit are skipped, so a partial last macroblock stops at
    // the limit.
    const std::size_t limit = PixelLimit(*this);

    WalkMacroblockLines(*this, o, mbCount, kMacroblockSamples, [&](const MacroblockLine& ln) {
        // mbData holds 16-bit samples, so the sample offset is doubled to get bytes.
        const uint8_t* base = mbData + 2 * ln.mbBase;
        // Component c: top blocks at entries 8 + 4c (left) and 9 + 4c, bottom at 10 + 4c and 11 + 4c.
        const int half = ln.top && !fromBottom ? 8 : 10;
        // Byte address of component c in the left (right = 0) or right block: the block table
        // entry times 8 samples, plus the line's offset inside the block, all doubled to bytes.
        auto at = [&](int c, int right) {
            return base + 2 * (8 * std::size_t(blockOffsets[half + 4 * c + right]) + ln.inBlock);
        };
        const uint8_t* src[3] = {at(0, 0), at(1, 0), at(2, 0)};
        std::size_t op = ln.out;
        std::size_t x = ln.firstPixel;
        // kx counts columns of a block pair in steps of the column step. At column 4 the sources
        // move to the right-hand blocks.
        for (uint32_t kx = 0; kx < 8; kx += pixelStep) {
            if (kx == 4) src[0] = at(0, 1), src[1] = at(1, 1), src[2] = at(2, 1);
            for (int px = 0; px < 2; ++px) {
                // Once the limit is reached, no further pixel of this pair is written.
                if (x + px >= limit) break;
                // op counts output samples, so it is scaled by the layout's bytes per sample.
                uint8_t* out = dst + (op + px * pixelWords) * L::kBytes;
                // Only four-component pixels carry alpha, set to the layout's coded alpha value.
                if (pixelWords == 4) L::Put(out + pos[0] * L::kBytes, L::kCodedAlpha);
                for (int c = 0; c < 3; ++c) L::Put(out + pos[1 + c] * L::kBytes, L::FromCodedRgb(Load16(src[c] + 2 * px), lv));
            }
            // Each pass uses two 16-bit samples (4 bytes) of every component.
            for (auto& s : src) s += 4;
            op += 2 * pixelWords, x += 2;
        }
    });
    return kFmtSuccess;
}

// These are the four layouts declared extern in the header.
template class RgbCodedOutput<RgbShortLayout>;
template class RgbCodedOutput<RgbUcharLayout>;
template class RgbCodedOutput<RgbUshort10_6Layout>;
template class RgbCodedOutput<RgbUshort2_14Layout>;

}  // namespace vog
