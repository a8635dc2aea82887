/*
 * Writes four-component RGB pixels from decoded 4:2:2 macroblocks, in layouts that differ by
 * component width and encoding. For sampling modes 32 and 8, an optional pre-pass first rewrites
 * the chroma blocks in place, reducing them to 8-bit precision and interpolating. The entry point
 * then orders the components, walks each macroblock line and converts each luma pair with its
 * chroma, writing alpha as 0.
 */
#include "Common/InputOutPutFormater/DCTOutputFormatter_RGB.h"

#include <cstring>

#include "Common/InputOutPutFormater/OutputMacroblockWalk.h"

namespace vog {

using namespace rgbout;

namespace {

constexpr std::size_t kMacroblockSamples = 512;  // eight 64-sample blocks

// Reduce a sample to 8-bit precision and scale it back.
uint16_t Q(uint16_t x) { return uint16_t(limitArray_2048[(x >> 6) + 1024] << 6); }
// Truncated mean of two samples at that precision.
uint16_t A(uint16_t x, uint16_t y) { return uint16_t(limitArray_2048[((uint32_t(x) + y) >> 7) + 1024] << 6); }

// A view over one 64-sample block of 16-bit words, read and written through Load16 and Store16.
struct Block {
    uint8_t* p;
    uint16_t Get(int i) const { return Load16(p + 2 * i); }
    void Set(int i, uint16_t v) const { Store16(p + 2 * i, v); }
};

}  // namespace

void RgbChromaPrePass(uint8_t* mb, const CDCTOutputFormatter& f, bool splitChromaHalves) {
    // blockOffsets entries count 16-byte units; entries 4 to 7 are taken as Cb top, Cb bottom, Cr
    // top and Cr bottom.
    auto block = [&](int entry) { return Block{mb + 16 * std::size_t(f.blockOffsets[entry])}; };
    const Block cbT = block(4), cbB = block(5), crT = block(6), crB = block(7);
    // A copy of a source block, so that block can be overwritten while its old samples are still
    // read.
    uint16_t t[64];
    auto copy = [&](const Block& b) {
        for (int i = 0; i < 64; ++i) t[i] = b.Get(i);
    };

    // Each Cr row c0..c7 is widened to 16 by alternating quantised samples with neighbour means.
    // c0..c3 fill the top row, ending with A(c3, c4), or with Q(c3) when splitChromaHalves is set.
    // c4..c7 fill the bottom row, which ends with Q(c7) repeated because there is no c8.
    if (f.samplingMode == 32 && f.resolution == 1) {
        copy(crT);
        for (int r = 0; r < 8; ++r) {
            const uint16_t* c = t + 8 * r;
            const uint16_t top[8] = {Q(c[0]), A(c[0], c[1]), Q(c[1]), A(c[1], c[2]),
                                     Q(c[2]), A(c[2], c[3]), Q(c[3]), splitChromaHalves ? Q(c[3]) : A(c[3], c[4])};
            const uint16_t bottom[8] = {Q(c[4]), A(c[4], c[5]), Q(c[5]), A(c[5], c[6]),
                                        Q(c[6]), A(c[6], c[7]), Q(c[7]), Q(c[7])};
            for (int i = 0; i < 8; ++i) crT.Set(8 * r + i, top[i]), crB.Set(8 * r + i, bottom[i]);
        }
    } else if (f.samplingMode == 32 && (f.resolution == 2 || f.resolution == 4)) {
        // Both the Cb and the Cr pair are quantised in place before their top block is copied.
        const Block pairs[2][2] = {{cbT, cbB}, {crT, crB}};
        for (const auto& pr : pairs) {
            for (const Block& b : pr)
                for (int i = 0; i < 64; ++i) b.Set(i, Q(b.Get(i)));
            copy(pr[0]);
            if (f.resolution == 2) {
                // Rows of four: even rows to the top block, odd rows below.
                for (int i = 0; i < 20; ++i) pr[0].Set(i, t[8 * (i / 4) + i % 4]);
                for (int i = 0; i < 16; ++i) pr[1].Set(i, t[8 * (i / 4) + 4 + i % 4]);
            } else {
                const int topSrc[4] = {0, 1, 4, 5}, bottomSrc[4] = {2, 3, 6, 7};
                for (int i = 0; i < 4; ++i) pr[0].Set(i, t[topSrc[i]]), pr[1].Set(i, t[bottomSrc[i]]);
            }
        }
    } else if (f.samplingMode == 8 && f.resolution == 1) {
        copy(crT);
        // Each field doubled in height by interpolation, its last row repeated.
        struct RowRule {
            int a, b;  // b < 0: Q(row a); else A(row a, row b)
        };
        // For example, top row 2 is A(source row 0, source row 2) and top row 4 is Q(source row
        // 2). The bottom block's last two rows repeat Q of rows 6 and 7.
        static const RowRule kTop[8] = {{0, -1}, {1, -1}, {0, 2}, {1, 3}, {2, -1}, {3, -1}, {2, 4}, {3, 5}};
        static const RowRule kBottom[8] = {{4, -1}, {5, -1}, {4, 6}, {5, 7}, {6, -1}, {7, -1}, {6, -1}, {7, -1}};
        auto apply = [&](const Block& dstBlock, const RowRule* rules) {
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    const uint16_t a = t[8 * rules[r].a + c];
                    dstBlock.Set(8 * r + c, rules[r].b < 0 ? Q(a) : A(a, t[8 * rules[r].b + c]));
                }
        };
        apply(crT, kTop);
        apply(crB, kBottom);
    } else if (f.samplingMode == 8 && f.resolution == 2) {
        // The first 16 samples are read as four rows of four. Each row is written as itself
        // followed by its mean with the next row, and q3 is repeated at the end of the bottom
        // block.
        copy(crT);
        const uint16_t* q0 = t;
        const uint16_t* q1 = t + 4;
        const uint16_t* q2 = t + 8;
        const uint16_t* q3 = t + 12;
        for (int c = 0; c < 4; ++c) {
            crT.Set(c, Q(q0[c])), crT.Set(4 + c, A(q0[c], q1[c]));
            crT.Set(8 + c, Q(q1[c])), crT.Set(12 + c, A(q1[c], q2[c]));
            crB.Set(c, Q(q2[c])), crB.Set(4 + c, A(q2[c], q3[c]));
            crB.Set(8 + c, Q(q3[c])), crB.Set(12 + c, Q(q3[c]));
        }
    } else if (f.samplingMode == 8 && f.resolution == 4) {
        // The first eight Cb samples are filtered into the top block; entries 4 to 7 also go to
        // the bottom block's first four. Cr samples 0 to 3 and 4 to 7 are only quantised, into the
        // top and bottom blocks.
        copy(cbT);
        const uint16_t* b = t;
        const uint16_t top[8] = {Q(b[0]),       Q(b[1]),       A(b[0], b[2]), A(b[1], b[3]),
                                 A(b[2], b[4]), A(b[3], b[5]), A(b[4], b[6]), A(b[5], b[7])};
        for (int i = 0; i < 8; ++i) cbT.Set(i, top[i]);
        for (int i = 0; i < 4; ++i) cbB.Set(i, top[4 + i]);
        uint16_t cr[8];
        for (int i = 0; i < 8; ++i) cr[i] = crT.Get(i);
        for (int i = 0; i < 4; ++i) crT.Set(i, Q(cr[i])), crB.Set(i, Q(cr[4 + i]));
    }
}

template <class L>
int32_t RgbMacroblockOutput<L>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long,
                                                                  unsigned long mbCount,
                                                                  OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    // A null opts is replaced by a default record, so every option reads 0 and writes to o are
    // discarded.
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;

    samplesPerPixel = 4;
    // The pre-pass rewrites mbData itself, so the caller's macroblock buffer is changed.
    if (L::kChromaPrePass && mbCount > 0 && (samplingMode == 32 || samplingMode == 8))
        RgbChromaPrePass(mbData, *this, o.splitChromaHalves != 0);
    o.twoPlaneLayout = 0;
    SetOutBufParams(&o, L::kBytes);
    ApplyPartialLastRow(*this, o);

    // Slots of alpha, red, green and blue within a pixel: ARGB gives 0 to 3, and any other order
    // reverses them to B G R A.
    const bool argb = componentOrder == DF_ORDER_ARGB;
    componentPos[0] = argb ? 0 : 3;  // alpha
    componentPos[1] = argb ? 1 : 2;  // red
    componentPos[2] = argb ? 2 : 1;  // green
    componentPos[3] = argb ? 3 : 0;  // blue

    const YCbCrToRgbCoefficients& k = RgbCoefficients(matrixSelector != 0);
    const S214Levels lv = LevelsOf(*this);
    // columnStep 0 is treated as 1.
    const uint32_t pixelStep = columnStep != 0 ? columnStep : 1;
    // On top lines with secondFieldFlag set, luma reading starts 16 * upperRows samples further
    // into the block.
    const uint32_t lumaExtra = secondFieldFlag != 0 ? 16u * upperRows : 0u;
    const uint16_t* pos = componentPos;
    const std::size_t limit = PixelLimit(*this);

    // Each component is L::kBytes wide at slot pos * kBytes, so a pixel spans four of `where`'s
    // units.
    auto put = [&](std::size_t where, const Rgb& c) {
        uint8_t* px = dst + where * L::kBytes;
        L::Put(px + pos[0] * L::kBytes, 0);
        L::Put(px + pos[1] * L::kBytes, L::FromCode10(c.r, lv));
        L::Put(px + pos[2] * L::kBytes, L::FromCode10(c.g, lv));
        L::Put(px + pos[3] * L::kBytes, L::FromCode10(c.b, lv));
    };

    WalkMacroblockLines(*this, o, mbCount, kMacroblockSamples, [&](const MacroblockLine& ln) {
        const uint8_t* base = mbData + 2 * ln.mbBase;
        // The entry's block offset is converted to samples (8 per unit), then the line's position
        // within the block is added.
        auto at = [&](int entry) { return base + 2 * (8 * std::size_t(blockOffsets[entry]) + ln.inBlock); };
        // Top lines read luma blocks 0 and 1 with chroma 4 and 6; bottom lines read blocks 2 and 3
        // with chroma 5 and 7.
        const int left = ln.top ? 0 : 2;
        const uint8_t* ly = at(left) + 2 * (ln.top ? lumaExtra : 0);
        const uint8_t* cb = at(ln.top ? 4 : 5);
        const uint8_t* cr = at(ln.top ? 6 : 7);
        std::size_t op = ln.out;
        std::size_t x = ln.firstPixel;
        for (uint32_t kx = 0; kx < 8; kx += pixelStep) {
            // After four pairs, the left luma block's eight samples are used up, and reading moves
            // to the next block.
            if (kx == 4) ly = at(left + 1) + 2 * (ln.top ? lumaExtra : 0);
            // The last pair of a macroblock line keeps its own chroma.
            const int n = kx == 8 - pixelStep ? 0 : 1;
            const int32_t y0 = Load16(ly) >> 4, y1 = Load16(ly + 2) >> 4;
            const int32_t cb0 = Load16(cb) >> 4, cr0 = Load16(cr) >> 4;
            // The second pixel's chroma is the rounded mean of this sample and the next: 100 and
            // 103 give (100 + 103 + 1) >> 1 = 102.
            const int32_t cb1 = (cb0 + (Load16(cb + 2 * n) >> 4) + 1) >> 1;
            const int32_t cr1 = (cr0 + (Load16(cr + 2 * n) >> 4) + 1) >> 1;
            // Pixels whose index reaches limit are not written.
            if (x < limit) put(op, ConvertCode10(y0, cb0, cr0, k));
            if (x + 1 < limit) put(op + 4, ConvertCode10(y1, cb1, cr1, k));
            // Two pixels of four components each were written, so op moves 8.
            ly += 4, cb += 2, cr += 2, op += 8, x += 2;
        }
    });
    return kFmtSuccess;
}

// Explicit instantiations for the four layouts this file provides.
template class RgbMacroblockOutput<RgbShortLayout>;
template class RgbMacroblockOutput<RgbUcharLayout>;
template class RgbMacroblockOutput<RgbUshort10_6Layout>;
template class RgbMacroblockOutput<RgbUshort2_14Layout>;

}  // namespace vog
