// 8-bit planar and semi-planar YCbCr into the 8-bit and signed 2.14 RGB
// layouts.
#include <algorithm>

#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_RGB.h"

namespace vog {

using namespace rgbout;

namespace {

// Three 4:2:2 planes, one line after another.
template <class L>
int32_t PlanarToRgb(CDCTOutputFormatter& f, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* dst,
                    unsigned long lineCount) {
    // The configuration check comes before the buffer checks, so an unconfigured formatter reports
    // that even when it is given null pointers.
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    const std::size_t W = f.width;
    // An odd last pixel would need a chroma sample the line does not have.
    if (W & 1) return kFmtOddWidth;

    // Each output pixel has four components of L::kBytes each; with kBytes 1 that is 4 bytes per
    // pixel.
    const std::size_t pixelBytes = 4u * L::kBytes;
    // A dstRowBytes of 0 means rows are packed back to back, W pixels each.
    const std::size_t P = f.dstRowBytes != 0 ? f.dstRowBytes : W * pixelBytes;
    if (L::kBytes == 1) f.pitch = uint32_t(W * 4);

    const bool bgra = f.componentOrder == DF_ORDER_BGRA;
    // Maps A, R, G, B to component slots: BGRA reverses the slots, and every other order keeps A R
    // G B in slots 0 to 3.
    const unsigned pos[4] = {bgra ? 3u : 0u, bgra ? 2u : 1u, bgra ? 1u : 2u, bgra ? 0u : 3u};  // A R G B
    const YCbCrToRgbCoefficients& k = RgbCoefficients(f.matrixSelector != 0);
    const S214Levels lv = LevelsOf(f);

    // Alpha is always written as 0.
    auto put = [&](uint8_t* px, const Rgb& c) {
        L::Put(px + pos[0] * L::kBytes, 0);
        L::Put(px + pos[1] * L::kBytes, L::FromCode8(c.r, lv));
        L::Put(px + pos[2] * L::kBytes, L::FromCode8(c.g, lv));
        L::Put(px + pos[3] * L::kBytes, L::FromCode8(c.b, lv));
    };
    // A row never runs into the next one, whatever the row bytes.
    const std::size_t pixels = std::min(W, P / pixelBytes);
    // Source lines are packed: W luma bytes and W/2 bytes of each chroma plane per line.
    for (unsigned long i = 0; i < lineCount; ++i) {
        const uint8_t* Y = y + i * W;
        const uint8_t* Cb = cb + i * (W / 2);
        const uint8_t* Cr = cr + i * (W / 2);
        uint8_t* row = dst + i * P;
        for (std::size_t j = 0; j < W / 2; ++j) {
            // x is the odd pixel of pair j. For example, j = 7 gives x = 15, the last pixel of a
            // 16-pixel block, so it keeps Cb[7] rather than averaging it with Cb[8].
            const std::size_t x = 2 * j + 1;
            // Chroma is not interpolated across a macroblock width or past the line.
            const bool own = x % 16 == 15 || x == W - 1;
            // An odd pixel away from an edge takes the rounded-up mean of its two neighbouring
            // chroma samples, for example (10 + 13 + 1) >> 1 = 12. An even pixel uses its co-sited
            // sample as is.
            const int32_t cb1 = own ? Cb[j] : (Cb[j] + Cb[j + 1] + 1) >> 1;
            const int32_t cr1 = own ? Cr[j] : (Cr[j] + Cr[j + 1] + 1) >> 1;
            if (2 * j < pixels) put(row + 2 * j * pixelBytes, ConvertCode8(Y[2 * j], Cb[j], Cr[j], k));
            if (2 * j + 1 < pixels) put(row + (2 * j + 1) * pixelBytes, ConvertCode8(Y[2 * j + 1], cb1, cr1, k));
        }
    }
    return kFmtSuccess;
}

// One semi-planar row: 8-bit luma, Cb/Cr byte pairs; chroma line pointers a
// and b are averaged byte-wise (the same line for no averaging).
template <class L>
void MixedRow(const uint8_t* Y, const uint8_t* ca, const uint8_t* cbLine, std::size_t pixels, uint8_t* out,
              const int32_t* m, const unsigned* pos, const S214Levels& lv) {
    // Only whole pairs are written, so an odd trailing pixel is skipped.
    const std::size_t pairs = pixels / 2;
    // c is 0 for Cb and 1 for Cr. The two lines are averaged with a floor; passing the same line
    // twice returns its own value.
    auto chroma = [&](std::size_t j, int c) { return (ca[2 * j + c] + cbLine[2 * j + c]) >> 1; };
    // The products are 16.16 fixed point. Adding 32768 before the floor shift rounds to nearest,
    // so 100.5 × 65536 becomes 101, and the result is then clamped to 0..255.
    auto put = [&](uint8_t* px, int64_t r, int64_t g, int64_t b) {
        L::Put(px + pos[0] * L::kBytes, 0);
        L::Put(px + pos[1] * L::kBytes, L::FromCode8(Clamp(FloorShift(r + 32768, 16), 0, 255), lv));
        L::Put(px + pos[2] * L::kBytes, L::FromCode8(Clamp(FloorShift(g + 32768, 16), 0, 255), lv));
        L::Put(px + pos[3] * L::kBytes, L::FromCode8(Clamp(FloorShift(b + 32768, 16), 0, 255), lv));
    };
    const std::size_t pixelBytes = 4u * L::kBytes;
    for (std::size_t j = 0; j < pairs; ++j) {
        // The last pair has no right neighbour in the row; it repeats its own.
        const std::size_t n = j + 1 < pairs ? j + 1 : j;
        const int64_t cb0 = chroma(j, 0) - 128, cr0 = chroma(j, 1) - 128;
        // Sums of the centred chroma of this pair and the next pair; halving them at use gives the
        // midpoint. For example, 130 and 134 give cbs = 8, which is used as 4.
        const int64_t cbs = chroma(j, 0) + chroma(n, 0) - 256, crs = chroma(j, 1) + chroma(n, 1) - 256;
        const int64_t y0 = Y[2 * j], y1 = Y[2 * j + 1];
        // Green subtracts its chroma terms, so m[4] and m[5] hold magnitudes.
        put(out + 2 * j * pixelBytes, m[0] * y0 + m[1] * cb0 + m[2] * cr0, m[3] * y0 - m[4] * cb0 - m[5] * cr0,
            m[6] * y0 + m[7] * cb0 + m[8] * cr0);
        // Halved products of the sums, truncated toward zero.
        put(out + (2 * j + 1) * pixelBytes, m[0] * y1 + m[1] * cbs / 2 + m[2] * crs / 2,
            m[3] * y1 - m[4] * cbs / 2 - m[5] * crs / 2, m[6] * y1 + m[7] * cbs / 2 + m[8] * crs / 2);
    }
}

template <class L>
int32_t MixedPlanarToRgb(CDCTOutputFormatter& f, const uint8_t* y, const uint8_t* cbcr, uint8_t* dst,
                         unsigned long lineCount, const OutPutFormattingStruct* opts) {
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cbcr == nullptr || dst == nullptr || opts == nullptr) return kFmtNullBuffer;
    // An out-of-range matrix index is refused; sampling modes other than 1 and 256 return success
    // without writing anything.
    if (f.matrixIndex >= kYUVToRGBMatrixCount) return kFmtNotProvided;
    if (f.samplingMode != 1 && f.samplingMode != 256) return kFmtSuccess;

    const int32_t* m = YUVToRGBCoefficientMatrix[f.matrixIndex];
    const S214Levels lv = LevelsOf(f);
    // Here only ARGB keeps A R G B in slots 0 to 3; every other order reverses them.
    const bool argb = f.componentOrder == DF_ORDER_ARGB;
    const unsigned pos[4] = {argb ? 0u : 3u, argb ? 1u : 2u, argb ? 2u : 1u, argb ? 3u : 0u};  // A R G B
    const std::size_t Q = f.dstRowBytes / (4u * L::kBytes);
    // Output row r starts at r × rowSpacing × dstRowBytes, so a rowSpacing of 0 writes every row
    // at dst.
    const std::size_t rowStride = std::size_t(opts->rowSpacing) * f.dstRowBytes;
    const std::size_t lumaPitch = 2 * Q;
    const std::size_t chromaPitch = f.samplingMode == 1 ? 2 * Q : Q;
    const long n = long(lineCount);
    // Chroma reads stay on the call's lines: the edge line is repeated.
    auto C = [&](long i) { return cbcr + std::size_t(std::clamp(i, 0L, n - 1)) * chromaPitch; };
    auto row = [&](long r, const uint8_t* a, const uint8_t* b) {
        MixedRow<L>(y + std::size_t(r) * lumaPitch, a, b, Q, dst + std::size_t(r) * rowStride, m, pos, lv);
    };

    // Each output line takes one chroma line, unless mode 256 places chroma between rows. For n =
    // 4 that gives rows 0 to 3 the lines (0,0), (0,1), (1,2), (2,2).
    if (f.samplingMode == 1 || opts->chromaEveryRow == 1) {
        const bool between = f.samplingMode == 256 && opts->chromaOnOddRows != 0;
        for (long r = 0; r < n; ++r) {
            if (!between) {
                row(r, C(r), C(r));
            } else if (r + 1 < n) {
                row(r, C(r - 1), C(r));
            } else {
                row(r, C(n - 2), C(n - 2));
            }
        }
        return kFmtSuccess;
    }
    // Only an even count of rows is written, so n = 5 gives 4 rows.
    const long rows = 2 * (n / 2);
    for (long r = 0; r < rows; ++r) {
        // Even rows use their own line, and odd rows average the lines above and below. For 4
        // rows: (0,0), (0,2), (2,2), (2,2).
        if (opts->chromaOnOddRows == 0) {
            if (r % 2 == 0) {
                row(r, C(r), C(r));
            } else if (r + 1 < rows) {
                row(r, C(r - 1), C(r + 1));
            } else {
                row(r, C(r - 1), C(r - 1));
            }
        } else {
            // Odd rows repeat the line above, and even rows after row 0 average lines r-2 and r.
            // For 4 rows: (0,0), (0,0), (0,2), (2,2).
            if (r == 0) {
                row(r, C(0), C(0));
            } else if (r % 2 == 1) {
                row(r, C(r - 1), C(r - 1));
            } else {
                row(r, C(r - 2), C(r));
            }
        }
    }
    return kFmtSuccess;
}

}  // namespace

// The first-line argument and the options record are not read by the planar entry points.
int32_t CBaseDCTOutputFormatter_RGB_UCHAR::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr,
                                                                               uint8_t* dst, unsigned long,
                                                                               unsigned long lineCount,
                                                                               OutPutFormattingStruct*) {
    return PlanarToRgb<RgbUcharLayout>(*this, y, cb, cr, dst, lineCount);
}

int32_t CBaseDCTOutputFormatter_RGB_UCHAR::ExtractInterleavedDataFromMixedPlanarData(
    uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long, unsigned long lineCount, OutPutFormattingStruct* opts) {
    return MixedPlanarToRgb<RgbUcharLayout>(*this, y, cbcr, dst, lineCount, opts);
}

int32_t BaseOutputFormatter_RGB_USHORT_2_14::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb,
                                                                                  uint8_t* cr, uint8_t* dst,
                                                                                  unsigned long,
                                                                                  unsigned long lineCount,
                                                                                  OutPutFormattingStruct*) {
    return PlanarToRgb<RgbUshort2_14Layout>(*this, y, cb, cr, dst, lineCount);
}

int32_t BaseOutputFormatter_RGB_USHORT_2_14::ExtractInterleavedDataFromMixedPlanarData(
    uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long, unsigned long lineCount, OutPutFormattingStruct* opts) {
    return MixedPlanarToRgb<RgbUshort2_14Layout>(*this, y, cbcr, dst, lineCount, opts);
}

}  // namespace vog
