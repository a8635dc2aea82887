#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"
#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"

namespace vog {

namespace {

// One group of six pixels (four words of three 10-bit fields) unpacked with
// SSE2: the low two fields of every word as a word pair, the top field of
// every word packed after them, each field brought to the depth, clamped by
// its component's limits and level-shifted, lane by lane.
//   a: Cb0 Y0 Y1 Cb1 Cr1 Y3 Y4 Cr2      b: Cr0 Y2 Cb2 Y5 (twice)
class V210Unpacker {
public:
    V210Unpacker(const Formatter& f, int32_t shift) : eight_(f.bitDepth == 8) {
        const int16_t yl = int16_t(f.clipLimits[1]), yh = int16_t(f.clipLimits[0]);
        const int16_t cl = int16_t(f.clipLimits[3]), ch = int16_t(f.clipLimits[2]);
        loA_ = _mm_setr_epi16(cl, yl, yl, cl, cl, yl, yl, cl);
        hiA_ = _mm_setr_epi16(ch, yh, yh, ch, ch, yh, yh, ch);
        loB_ = _mm_setr_epi16(cl, yl, cl, yl, cl, yl, cl, yl);
        hiB_ = _mm_setr_epi16(ch, yh, ch, yh, ch, yh, ch, yh);
        shift_ = _mm_set1_epi16(int16_t(shift));
    }

    // Y0..Y5, Cb0..Cb2, Cr0..Cr2 of the group at g (16 bytes).
    void Group(const uint8_t* g, int16_t y[6], int16_t cb[3], int16_t cr[3]) const {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
        const __m128i m10 = _mm_set1_epi32(0x3FF);
        __m128i a = _mm_or_si128(_mm_and_si128(w, m10), _mm_slli_epi32(_mm_and_si128(w, _mm_set1_epi32(0xFFC00)), 6));
        const __m128i top = _mm_and_si128(_mm_srli_epi32(w, 20), m10);
        __m128i b = _mm_packs_epi32(top, top);
        if (eight_) {
            const __m128i two = _mm_set1_epi16(2);
            a = _mm_srli_epi16(_mm_add_epi16(a, two), 2);
            b = _mm_srli_epi16(_mm_add_epi16(b, two), 2);
        }
        a = _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(a, loA_), hiA_), shift_);
        b = _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(b, loB_), hiB_), shift_);
        alignas(16) int16_t va[8], vb[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(va), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(vb), b);
        y[0] = va[1], y[1] = va[2], y[2] = vb[1], y[3] = va[5], y[4] = va[6], y[5] = vb[3];
        cb[0] = va[0], cb[1] = va[3], cb[2] = vb[2];
        cr[0] = vb[0], cr[1] = va[4], cr[2] = va[7];
    }

    // The raw 10-bit Cb and Cr fields of the group.
    static void RawChroma(const uint8_t* g, uint16_t cb[3], uint16_t cr[3]) {
        uint32_t w[4];
        std::memcpy(w, g, 16);
        cb[0] = w[0] & 0x3FF, cb[1] = (w[1] >> 10) & 0x3FF, cb[2] = (w[2] >> 20) & 0x3FF;
        cr[0] = (w[0] >> 20) & 0x3FF, cr[1] = w[2] & 0x3FF, cr[2] = (w[3] >> 10) & 0x3FF;
    }

private:
    bool eight_;
    __m128i loA_, hiA_, loB_, hiB_, shift_;
};

// The luma of one line as bytes: converted as for the 16-bit planes, then
// saturated to 0..255.
void LumaLine8(const V210Unpacker& u, const uint8_t* line, uint64_t width, uint8_t* y) {
    int16_t gy[6], gcb[3], gcr[3];
    for (uint64_t x = 0; x < width; x += 6) {
        u.Group(line + x / 6 * 16, gy, gcb, gcr);
        const uint64_t n = std::min<uint64_t>(6, width - x);
        for (uint64_t i = 0; i < n; ++i) y[x + i] = uint8_t(std::min(std::max(int32_t(gy[i]), 0), 255));
    }
}

// The 16-bit planes through the shared walk: 16 pixels span three or four
// groups, each unpacked whole (a line holds whole groups).
class V210Family {
public:
    explicit V210Family(const V210Unpacker& u) : u_(u) {}

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        Tail(line, g, 16, out);
    }
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        const uint64_t x0 = 16 * g, x1 = x0 + pixels;
        int16_t y[6], cb[3], cr[3];
        for (uint64_t k = x0 / 6; 6 * k < x1; ++k) {
            u_.Group(line.main + 16 * k, y, cb, cr);
            for (unsigned i = 0; i < 6; ++i) {
                const uint64_t x = 6 * k + i;
                if (x < x0 || x >= x1) continue;
                const unsigned at = unsigned(x - x0);
                out[at / 8][at % 8] = y[i];
                // Chroma of a pair whose first pixel is in the run; an odd
                // last pixel's pair is whole in the group.
                if (i % 2 == 0) out[2][at / 2] = cb[i / 2], out[3][at / 2] = cr[i / 2];
            }
        }
    }

private:
    const V210Unpacker& u_;
};

uint8_t Saturate8(int32_t v) { return uint8_t(std::min(std::max(v, 0), 255)); }

}  // namespace

int32_t COptDCTInputFormatter_YUV_V210::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                             unsigned long firstLine,
                                                                             unsigned long endLine,
                                                                             InPutFormattingStruct* opts) {
    using namespace inputwalk;
    const int32_t status = CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    const uint64_t natural = (uint64_t(width) + 5) / 6 * 16;
    const uint64_t R = V210Pitch();
    pitch = uint32_t(natural);
    LineOffset a, b;
    if (!PairOffsets(pictureStructure, onePicture != 0, R, 0, 0, 0, &a, &b)) return kFmtUnsupportedStructure;
    pitch = uint32_t(onePicture != 0 ? R : 2 * R);
    if (modeWord != 1 && modeWord != 2) return optinput::kFmtPlanarSampleSize;
    const bool planes8 = modeWord == 1;
    if (planes8 ? (samplingMode != 1 && samplingMode != 256 && samplingMode != 512) : samplingMode != 1)
        return kFmtSimdModeNotProvided;
    // An odd line count past the last quad cannot be written: refused whole.
    if (planes8 && endLine > firstLine && (endLine - firstLine) % 2 == 1) return kFmtOddWidth;
    if (bitDepth != 8 && bitDepth != 10) return kFmtNotProvided;
    if (width < 2 || natural > R || (planes8 && reserved[0] != 0)) return kFmtNotProvided;

    const int32_t shift = PlanarShift(*this, opts);
    const V210Unpacker unpack(*this, shift);
    const uint64_t field = FieldOffset(*this, R);
    const uint64_t W = width;
    const uint64_t P = (reserved[0] != 0 ? lines / 2u : lines) + uint64_t(paddingLines);

    if (!planes8) {
        const V210Family fam(unpack);
        return optinput::PlanarRows(*this, fam, ImageLines{src}, dst, firstLine, endLine, natural);
    }

    // 8-bit planes: lines four at a time; sampling modes 256 and 512 keep
    // one chroma line per two, the rounded-up mean of two lines' raw fields.
    const bool averaged = samplingMode != 1;
    const bool framePairs = pictureStructure == 64 || pictureStructure == 128 || pictureStructure == 256;
    const uint64_t chromaW = W / 2, chromaRows = averaged ? P / 2 : P;
    uint8_t* yPlane = dst;
    uint8_t* cbPlane = yPlane + W * P;
    uint8_t* crPlane = cbPlane + chromaW * chromaRows;
    const int32_t lo = int16_t(clipLimits[3]), hi = int16_t(clipLimits[2]);
    auto chromaCode = [&](int32_t c) { return Saturate8(std::min(std::max((c + 2) >> 2, lo), hi) - shift); };
    auto lineAt = [&](uint64_t pairIndex, int second) {
        LineOffset x, y;
        PairOffsets(pictureStructure, onePicture != 0, R, field, firstLine, pairIndex, &x, &y);
        const LineOffset& off = second ? y : x;
        return src + off.lines + off.field;
    };
    const uint64_t count = endLine > firstLine ? endLine - firstLine : 0;
    const uint64_t lineCount = count / 2 * 2;  // whole quads and at most one half quad
    uint64_t chromaRow = averaged ? firstLine / 2 : firstLine;
    for (uint64_t k = 0; k < lineCount; k += 4) {
        const unsigned n = unsigned(std::min<uint64_t>(4, lineCount - k));
        const uint8_t* src4[4];
        for (unsigned i = 0; i < n; ++i) src4[i] = lineAt((k + i) / 2, int(i % 2));
        for (unsigned i = 0; i < n; ++i) {
            const uint64_t row = firstLine + k + i;
            if (row >= P) return kFmtSuccess;
            uint8_t* yRow = yPlane + row * W;
            LumaLine8(unpack, src4[i], W, yRow);
            if (!averaged) {
                uint8_t* cbRow = cbPlane + row * chromaW;
                uint8_t* crRow = crPlane + row * chromaW;
                for (uint64_t x = 0; x < chromaW; x += 3) {
                    uint16_t rcb[3], rcr[3];
                    V210Unpacker::RawChroma(src4[i] + x / 3 * 16, rcb, rcr);
                    for (uint64_t j = 0; j < std::min<uint64_t>(3, chromaW - x); ++j) {
                        cbRow[x + j] = chromaCode(rcb[j]);
                        crRow[x + j] = chromaCode(rcr[j]);
                    }
                }
            }
        }
        if (averaged) {
            // Lines 0 and 2 with 1 and 3 for interleaved fields, 0 with 1 and
            // 2 with 3 for frame lines; a half quad averages its two lines.
            for (unsigned j = 0; j < n / 2; ++j, ++chromaRow) {
                if (chromaRow >= chromaRows) return kFmtSuccess;
                const unsigned l0 = n == 4 && !framePairs ? j : 2 * j, l1 = n == 4 && !framePairs ? j + 2 : 2 * j + 1;
                for (uint64_t x = 0; x < chromaW; x += 3) {
                    uint16_t cb0[3], cr0[3], cb1[3], cr1[3];
                    V210Unpacker::RawChroma(src4[l0] + x / 3 * 16, cb0, cr0);
                    V210Unpacker::RawChroma(src4[l1] + x / 3 * 16, cb1, cr1);
                    for (uint64_t i = 0; i < std::min<uint64_t>(3, chromaW - x); ++i) {
                        cbPlane[chromaRow * chromaW + x + i] = chromaCode((cb0[i] + cb1[i] + 1) >> 1);
                        crPlane[chromaRow * chromaW + x + i] = chromaCode((cr0[i] + cr1[i] + 1) >> 1);
                    }
                }
            }
        }
    }
    return kFmtSuccess;
}

}  // namespace vog
