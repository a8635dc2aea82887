/*
 * Converts lines of signed 2.14 YCbCr words into 16-bit samples at a coded depth of 8 to 12 bits.
 * It serves a 4:2:2 formatter (two words a pixel), which can write macroblocks or planes, and a
 * 4:4:4 formatter (three words a pixel), which writes macroblocks only. Each public method runs
 * the shared checks, builds a family that owns one S214Arithmetic, and hands it to the shared
 * walk, which calls the family's Group for whole 16-pixel groups and Tail for a partial last one.
 * Group runs the SSE4.1 kernels, and Tail repeats their sums in scalar code. The Road picked by
 * the entry point sets how the 16-bit level is reduced to the depth, and which luma offset the
 * scalar path adds.
 */
#include "Common/InputOutPutFormater/input/simd/OptInputFormatter_YUV_USHORT_2_14.h"

#include "Common/InputOutPutFormater/input/simd/OptInputS214Kernels.h"
#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"
#include "threads/CpuDetect.h"

namespace vog {

using namespace optinput;
using inputwalk::LoadS16;

namespace {

// Planar truncates to the depth, Macroblocks rounds with a cap at 65535, and WidthBased rounds
// without the cap and also uses the formatter's luma bias in scalar luma.
enum class Road { Macroblocks, WidthBased, Planar };

// Clamps a 64-bit intermediate to 0..65535, as _mm_packus_epi32 does in the kernels.
int32_t Limit16(int64_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : int32_t(v); }

// The per-call constants and the scalar forms of the same arithmetic.
class S214Arithmetic {
public:
    S214Arithmetic(const Formatter& f, Road road, int32_t shift)
        : road_(road), depth_(f.bitDepth), range_(int16_t(uint16_t(f.range))), black_(f.blackLevel),
          lumaBias_(f.lumaBias), chroma_(f.chromaExcursion), luma_(LumaLevels(f, shift)),
          chromaLevels_(ChromaLevels(f, shift)) {
        k_.range = _mm_load_si128(reinterpret_cast<const __m128i*>(f.ConstantVector(kVecRange)));
        k_.black256 = _mm_load_si128(reinterpret_cast<const __m128i*>(f.ConstantVector(kVecBlack256)));
        k_.chromaPair = _mm_load_si128(reinterpret_cast<const __m128i*>(f.ConstantVector(kVecChromaAnd64)));
        k_.c16384 = _mm_set1_epi16(16384);
        k_.lumaRound = _mm_set1_epi32(128);
        k_.chromaRound = _mm_set1_epi32(16);
        // Zero makes the saturating add a no-op, so the shift truncates; otherwise half of the
        // dropped step rounds to nearest, e.g. depth 10 adds 32 and shifts by 6, so 1000 becomes
        // 16.
        k_.reduceAdd = _mm_set1_epi16(road == Road::Planar ? 0 : int16_t(1 << (15 - depth_)));
        k_.reduceShift = _mm_cvtsi32_si128(16 - int(depth_));
        k_.lumaLo = luma_.lo, k_.lumaHi = luma_.hi, k_.shift = luma_.shift;
        k_.chromaLo = chromaLevels_.lo, k_.chromaHi = chromaLevels_.hi;
    }
    const s214::Vectors& Vectors() const { return k_; }

    // Scalar samples of the partly covered last macroblock (width-based:
    // the level's own rounding, then rounded to the depth) or of the plane
    // rows past the last whole group (as the vectors compute them).
    int16_t Luma(int16_t v) const {
        int32_t x16;
        // Width-based luma puts lumaBias_ in place of the +128 rounding and black x 256; the other
        // roads match the vector Luma term for term.
        if (road_ == Road::WidthBased)
            x16 = Limit16((int64_t(v) * range_ + lumaBias_) >> 6);
        else
            x16 = Limit16(((int64_t(v) * range_ + 128) >> 6) + int64_t(black_) * 256);
        return luma_.Apply(Reduce(x16));
    }
    int16_t Chroma(int16_t v) const {
        // Same sum as the kernel's multiply-add of (v, 16384) with (excursion, 64); v = 0 gives
        // (1048576 + 16) >> 5 = 32768, the middle of the 16-bit range, whatever the excursion.
        const int32_t x16 = Limit16((int64_t(v) * chroma_ + 16384 * 64 + 16) >> 5);
        return chromaLevels_.Apply(Reduce(x16));
    }

private:
    int32_t Reduce(int32_t x16) const {
        if (road_ == Road::Planar) return x16 >> (16 - depth_);
        // Matches the kernel's saturating add: at depth 10, 65535 gives 65535 >> 6 = 1023, while
        // the uncapped width-based line below gives 65567 >> 6 = 1024.
        if (road_ == Road::Macroblocks) return std::min(x16 + (1 << (15 - depth_)), 65535) >> (16 - depth_);
        return (x16 + (1 << (15 - depth_))) >> (16 - depth_);
    }

    Road road_;
    unsigned depth_;
    int16_t range_;
    uint32_t black_, lumaBias_;
    uint16_t chroma_;
    Levels luma_, chromaLevels_;
    s214::Vectors k_;
};

class S214Family422 {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;

    S214Family422(const Formatter& f, Road road, int32_t shift)
        : a_(f, road, shift), swapped_(f.componentOrder == 2) {}
    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        // A 16-pixel group spans 64 bytes: two 16-bit words a pixel.
        s214::Group422_sse41(line.main + 64 * g, swapped_, a_.Vectors(), out);
    }
    // An odd last pixel: Y1 repeats its Y, Cr the Cr of the pair before
    // (0.0 on a one-pixel line).
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 64 * g;
        const int yPos = swapped_ ? 2 : 0, cbPos = swapped_ ? 0 : 2;
        // The Cr of the previous pair is the last word of the previous group in Y0 Cb Y1 Cr order
        // (px - 2), or the word before its Y1 in swapped order (px - 4).
        int16_t lastCr = g != 0 ? LoadS16(px - (swapped_ ? 4 : 2)) : 0;
        for (unsigned i = 0; i < pixels; i += 2) {
            // Pair i starts 4i bytes in; the second pixel's chroma word, in the same slot as Cb,
            // is Cr.
            const uint8_t* p = px + 4 * i;
            const int16_t y0 = LoadS16(p + yPos), cb = LoadS16(p + cbPos);
            int16_t y1 = y0, cr = lastCr;
            if (i + 1 < pixels) {
                y1 = LoadS16(p + 4 + yPos);
                cr = LoadS16(p + 4 + cbPos);
            }
            // Carried so an odd final pixel reuses the Cr of the pair before it, within this tail
            // or from the previous group.
            lastCr = cr;
            PutTailPair(out, i, a_.Luma(y0), a_.Luma(y1), a_.Chroma(cb), a_.Chroma(cr));
        }
    }

private:
    S214Arithmetic a_;
    bool swapped_;
};

class S214Family444 {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB444Bytes;
    static constexpr unsigned kOutputs = 6;

    S214Family444(const Formatter& f, Road road, int32_t shift) : a_(f, road, shift) {}
    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[6]) const {
        // A group spans 96 bytes: 16 pixels of three 16-bit words.
        s214::Group444_sse41(line.main + 96 * g, a_.Vectors(), out);
    }
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[6]) const {
        const uint8_t* px = line.main + 96 * g;
        for (unsigned i = 0; i < pixels; ++i) {
            const uint8_t* p = px + 6 * i;
            // Pixels 0..7 fill the left outputs and 8..15 the right; pixel 10 lands in column 2 of
            // out[1], out[3] and out[5].
            const unsigned side = i / 8, col = i % 8;
            out[side][col] = a_.Luma(LoadS16(p));
            out[2 + side][col] = a_.Chroma(LoadS16(p + 2));
            out[4 + side][col] = a_.Chroma(LoadS16(p + 4));
        }
    }

private:
    S214Arithmetic a_;
};

// Keeps 16 - depth within 4..8 and 15 - depth non-negative for the reduce constants and shifts.
bool DepthServed(const Formatter& f) { return f.bitDepth >= 8 && f.bitDepth <= 12; }

// The checks shared by the macroblock entries once the pixel step is
// recorded: structure, kernels, depth, and lines that fit the row bytes.
int32_t MacroblockChecks(const Formatter& f, uint64_t pixels, uint64_t pixelBytes, uint64_t* pitch) {
    // Structure refusals take precedence over missing kernels or an unserved depth.
    pixels = LinePixels(f, pixels);
    if (!StructureServed(f)) return kFmtUnsupportedStructure;
    if (!S214InputKernelsAvailable() || !DepthServed(f)) return kFmtNotProvided;
    *pitch = SourcePitch(f, pixelBytes * f.width);
    return pixels * pixelBytes > *pitch ? kFmtNotProvided : kFmtSuccess;
}

int32_t Entry422(CDCTInputFormatter& f, Road road, uint8_t* src, uint8_t* dst, uint64_t mbCount, uint64_t pixels,
                 InPutFormattingStruct* opts) {
    int32_t status = inputwalk::CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    // MacroblockChecks runs after the pixel step is recorded.
    f.samplesPerPixel = 2;
    uint64_t pitch = 0;
    status = MacroblockChecks(f, pixels, 4, &pitch);
    if (status != kFmtSuccess) return status;
    // Only sampling mode 1 is served; the refusal code differs by road.
    if (f.samplingMode != 1) return road == Road::WidthBased ? kFmtOrderNotProvided : kFmtSimdModeNotProvided;
    const S214Family422 fam(f, road, inputwalk::MacroblockShift(f, opts, true));
    return MacroblockRow(f, fam, inputwalk::ImageLines{src}, dst, mbCount, LinePixels(f, pixels), opts, pitch);
}

int32_t Entry444(CDCTInputFormatter& f, Road road, uint8_t* src, uint8_t* dst, uint64_t mbCount, uint64_t pixels,
                 InPutFormattingStruct* opts) {
    // Only component order 64 is served; unlike the 4:2:2 entry, this check and the pixel step
    // come before the common checks.
    if (f.componentOrder != 64) return kFmtOrderNotProvided;
    f.samplesPerPixel = 3;
    int32_t status = inputwalk::CommonChecks(f, src, dst);
    if (status != kFmtSuccess) return status;
    uint64_t pitch = 0;
    status = MacroblockChecks(f, pixels, 6, &pitch);
    if (status != kFmtSuccess) return status;
    // The width-based road takes the macroblock shift, the macroblock road the level's own shift.
    const int32_t shift =
        road == Road::WidthBased ? inputwalk::MacroblockShift(f, opts, true) : inputwalk::LevelShift(f);
    const S214Family444 fam(f, road, shift);
    return MacroblockRow(f, fam, inputwalk::ImageLines{src}, dst, mbCount, LinePixels(f, pixels), opts, pitch);
}

}  // namespace

bool S214InputKernelsAvailable() {
    // The processor's own report, not the capability word a test may force:
    // the kernels need SSE4.1 at both SIMD levels.
    static const bool present = (NativeCpuid(1, 0).ecx & (1u << 19)) != 0;
    return present;
}

int32_t COptInputFormatter_YUV_USHORT_2_14::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                             unsigned long, unsigned long nMB,
                                                                             InPutFormattingStruct* opts) {
    // The unnamed argument is ignored; each macroblock covers 16 pixels, so 5 macroblocks mean 80
    // pixels.
    return Entry422(*this, Road::Macroblocks, src, dst, nMB, uint64_t(nMB) * 16, opts);
}

int32_t COptInputFormatter_YUV_USHORT_2_14::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                              unsigned long widthPixels,
                                                                              InPutFormattingStruct* opts) {
    // Pixels past the last whole 16-pixel group go through Tail.
    return Entry422(*this, Road::WidthBased, src, dst, MacroblocksForWidth(widthPixels), widthPixels, opts);
}

int32_t COptInputFormatter_YUV_USHORT_2_14::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                 unsigned long firstLine,
                                                                                 unsigned long endLine,
                                                                                 InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    // Four bytes a pixel, e.g. width 1920 gives 7680 bytes a line, refused if larger than the
    // source pitch.
    const uint64_t natural = 4ull * width;
    if (!S214InputKernelsAvailable() || !DepthServed(*this) || natural > SourcePitch(*this, natural))
        return kFmtNotProvided;
    // The planar road truncates rather than rounds when reducing to the depth.
    const S214Family422 fam(*this, Road::Planar, inputwalk::PlanarShift(*this, opts));
    return PlanarRows(*this, fam, inputwalk::ImageLines{src}, dst, firstLine, endLine, natural);
}

int32_t COptDCTInputFormatter_YUV444_USHORT_2_14::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                                   unsigned long,
                                                                                   unsigned long nMB,
                                                                                   InPutFormattingStruct* opts) {
    return Entry444(*this, Road::Macroblocks, src, dst, nMB, uint64_t(nMB) * 16, opts);
}

int32_t COptDCTInputFormatter_YUV444_USHORT_2_14::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                                    unsigned long widthPixels,
                                                                                    InPutFormattingStruct* opts) {
    return Entry444(*this, Road::WidthBased, src, dst, MacroblocksForWidth(widthPixels), widthPixels, opts);
}

int32_t COptDCTInputFormatter_YUV444_USHORT_2_14::ExtractPlanarDataFromInterleavedData(uint8_t*, uint8_t*,
                                                                                       unsigned long, unsigned long,
                                                                                       InPutFormattingStruct*) {
    // 4:4:4 planes are not served: this always answers kFmtOrderNotProvided without reading its
    // arguments.
    return kFmtOrderNotProvided;
}

}  // namespace vog
