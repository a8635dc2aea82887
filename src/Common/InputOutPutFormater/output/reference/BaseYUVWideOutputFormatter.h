// Walks shared by the reference float, 10.6 and 2.14 YCbCr 4:2:2 output
// families: interleaved pixel pairs of four units (a 4-byte float or a
// 16-bit word), Cb Y0 Cr Y1 for component order 2, else Y0 Cb Y1 Cr. A family
// supplies its unit and the mapping of a 16-bit-scale value to a unit:
//
//   struct Traits {
//       using Unit = ...;
//       explicit Traits(const Formatter&);
//       Unit Luma(uint32_t v16) const;
//       Unit Chroma(uint32_t v16) const;
//       Unit ChromaPair(int32_t cbA, int32_t cbB) const;  // RGB-coded pair, clamped 16-bit values
//       static constexpr bool kChromaPrePass;             // sampling modes 8 and 32
//       static constexpr bool kEightBitPlanes;            // own 8-bit planar walk
//   };
#ifndef VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_WIDE_H
#define VOG_FORMATTER_BASEOUTPUTFORMATTERYUV_WIDE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputRGBToYCbCr.h"

namespace vog {

namespace widewalk {

// Copies the bytes of v with memcpy, so `at` needs no alignment for Unit; component positions land
// on any byte multiple of the unit size.
template <class Unit>
inline void Store(uint8_t* at, Unit v) {
    std::memcpy(at, &v, sizeof v);
}

// Four units of a pixel pair at the formatter's component positions.
template <class Unit>
inline void StorePair(uint8_t* px, const uint16_t* pos, Unit y0, Unit cb, Unit y1, Unit cr) {
    // The positions count units, not bytes, so each is scaled by the unit size: with 2-byte words,
    // a position of 3 is byte 6 of the pair, and with 4-byte floats it is byte 12.
    Store(px + sizeof(Unit) * pos[0], y0);
    Store(px + sizeof(Unit) * pos[1], cb);
    Store(px + sizeof(Unit) * pos[2], y1);
    Store(px + sizeof(Unit) * pos[3], cr);
}

// Steps 1 to 6 shared by both macroblock walks; answers 1 to go on.
template <class Traits>
int32_t Start(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, unsigned long mbCount, OutPutFormattingStruct& o,
              bool rgbCoded) {
    // The checks come before anything is written: an unconfigured formatter or a null buffer
    // returns its code and leaves the options and formatter fields untouched.
    if (f.ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    f.samplesPerPixel = 2;
    // The pre-pass runs only for YCbCr-coded data, in families that ask for it, in sampling modes
    // 32 and 8, and when there is at least one macroblock. It gets the macroblock data as a
    // writable pointer, before the buffer parameters and the component positions are set.
    if (!rgbCoded && Traits::kChromaPrePass && (f.samplingMode == 32 || f.samplingMode == 8) && mbCount != 0)
        outwalk::ChromaPrePass(reinterpret_cast<uint16_t*>(mbData), f.blockOffsets, f.samplingMode, f.resolution,
                               o.splitChromaHalves != 0, outwalk::ChromaPrePassRule::EightBitTruncating,
                               f.blockLayoutType);
    // This writes into the caller's options when they are given, and otherwise into the local
    // default.
    o.twoPlaneLayout = 0;
    // The unit's byte size (4 for float, 2 for a 16-bit word) goes to the buffer setup.
    f.SetOutBufParams(&o, uint8_t(sizeof(typename Traits::Unit)));
    outwalk::ApplyPartialRow(f, o);
    outwalk::SetYCbCrPositions(f);
    // RGB-coded input is accepted only in sampling mode 1. The check runs after the buffer
    // parameters, the partial row and the positions have been set, so those changes stay in place
    // even when this code is returned.
    if (rgbCoded && f.samplingMode != 1) return kFmtOrderNotProvided;
    return 1;
}

// Converts each 4:2:2 macroblock on its own into a strip of samplesPerMB units. Each line that
// WalkMacroblock yields is split into pixel pairs, and every sample passes through Widen14 to the
// 16-bit scale before the traits map it to a unit.
template <class Traits>
int32_t MacroblockWalk(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, unsigned long mbCount,
                       OutPutFormattingStruct* opts) {
    using Unit = typename Traits::Unit;
    // When no options are passed, this default struct lets Start and the walk read and write
    // options without a null check.
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    const int32_t start = Start<Traits>(f, mbData, dst, mbCount, o, false);
    if (start != 1) return start;
    const Traits t(f);
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outwalk::WalkOptions w;
    w.stripAdvance = f.samplesPerMB;
    for (unsigned long k = 0; k < mbCount; ++k) {
        // The product is taken in 64 bits so that large macroblock counts cannot wrap. With
        // samplesPerMB 512 and 2-byte words, macroblock 3 starts at byte 3072 of dst.
        uint8_t* out = dst + uint64_t(k) * f.samplesPerMB * sizeof(Unit);
        // Input macroblocks are kMB422Samples 16-bit samples apart, and the index goes to the walk
        // as a 32-bit value.
        outwalk::WalkMacroblock(f, o, mb + k * outwalk::kMB422Samples, uint32_t(k), w, [&](const outwalk::Line& ln) {
            // ln.dst is a unit offset within the strip; it is turned into bytes in signed 64-bit
            // arithmetic.
            uint8_t* row = out + ln.dst * int64_t(sizeof(Unit));
            outwalk::ForEachPair<1>(f, ln, [&](uint32_t pair, const uint16_t* const* y, const uint16_t* cb,
                                               const uint16_t* cr) {
                using outwalk::Widen14;
                // Each pair takes four units, so with 4-byte floats pair 2 starts 32 bytes into
                // the row. Luma takes y[0][0] and y[0][1], and both chroma values come from the
                // pair's single Cb and Cr samples.
                StorePair<Unit>(row + 4 * sizeof(Unit) * pair, f.componentPos, t.Luma(Widen14(y[0][0])),
                                t.Chroma(Widen14(cb[0])), t.Luma(Widen14(y[0][1])), t.Chroma(Widen14(cr[0])));
            });
        });
    }
    return kFmtSuccess;
}

// Takes 4:4:4 macroblocks of three component planes and converts every pixel of a pair to 16-bit
// YCbCr. It writes both lumas, and each chroma unit is made by ChromaPair from the two pixels'
// values; Start has already refused every sampling mode but 1.
template <class Traits>
int32_t RgbCodedMacroblockWalk(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, unsigned long mbCount,
                               OutPutFormattingStruct* opts) {
    using Unit = typename Traits::Unit;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    const int32_t start = Start<Traits>(f, mbData, dst, mbCount, o, true);
    if (start != 1) return start;
    const Traits t(f);
    // A nonzero matrixSelector picks one coefficient set, and zero picks the other.
    const outwalk::RgbToYCbCrCoefficients& k = outwalk::RgbToYCbCrFor(f.matrixSelector != 0);
    const uint16_t* mb = reinterpret_cast<const uint16_t*>(mbData);
    outwalk::WalkOptions w;
    w.chroma444 = true;
    w.stripAdvance = f.samplesPerMB;
    for (unsigned long m = 0; m < mbCount; ++m) {
        uint8_t* out = dst + uint64_t(m) * f.samplesPerMB * sizeof(Unit);
        outwalk::WalkMacroblock(f, o, mb + m * outwalk::kMB444Samples, uint32_t(m), w, [&](const outwalk::Line& ln) {
            uint8_t* row = out + ln.dst * int64_t(sizeof(Unit));
            outwalk::ForEachPair<3>(f, ln, [&](uint32_t pair, const uint16_t* const* c, const uint16_t*,
                                               const uint16_t*) {
                using outwalk::Widen14;
                // a is the left pixel of the pair and b the right one, each built from the three
                // planes at the same column.
                const outwalk::YCbCr16 a = outwalk::RgbToYCbCr16(Widen14(c[0][0]), Widen14(c[1][0]), Widen14(c[2][0]), k);
                const outwalk::YCbCr16 b = outwalk::RgbToYCbCr16(Widen14(c[0][1]), Widen14(c[1][1]), Widen14(c[2][1]), k);
                StorePair<Unit>(row + 4 * sizeof(Unit) * pair, f.componentPos, t.Luma(uint32_t(a.y)),
                                t.ChromaPair(a.cb, b.cb), t.Luma(uint32_t(b.y)), t.ChromaPair(a.cr, b.cr));
            });
        });
    }
    return kFmtSuccess;
}

// An 8-bit luma plane and an interleaved Cb Cr plane; rows of `rowBytes`.
template <class Traits>
int32_t MixedPlanarWalk(CDCTOutputFormatter& f, const uint8_t* y, const uint8_t* c, uint8_t* dst, unsigned long n,
                        const OutPutFormattingStruct* o) {
    using Unit = typename Traits::Unit;
    // Unlike the macroblock walks, this walk skips SetOutBufParams; its rows follow dstRowBytes
    // alone.
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    outwalk::SetYCbCrPositions(f);
    const Traits t(f);
    const uint32_t R = f.dstRowBytes;
    // U (units per output row) also serves as the byte length of a luma row and of a full chroma
    // row. With R 7680 and 4-byte floats, U is 1920 and pairs is 480.
    const uint32_t U = R / uint32_t(sizeof(Unit));
    const uint32_t pairs = U / 4;  // never past the row
    // Output row i lands at i x s x R bytes, so a spacing of 2 fills every other row; a missing or
    // zero spacing counts as 1.
    const uint32_t s = o != nullptr && o->rowSpacing != 0 ? o->rowSpacing : 1;
    // Rows shorter than four units hold no whole pair, so nothing is written and success is
    // returned.
    if (pairs == 0) return kFmtSuccess;
    auto line = [&](unsigned long i, const uint8_t* ca, const uint8_t* cb) {
        const uint8_t* yl = y + uint64_t(i) * U;
        uint8_t* px = dst + uint64_t(i) * s * R;
        for (uint32_t k = 0; k < pairs; ++k, px += 4 * sizeof(Unit)) {
            // A single chroma line scales its 8-bit value by 256. Two lines are averaged at the
            // same scale, since 128 x (a + b) = 256 x (a + b) / 2; for a = 100 and b = 101 that
            // gives 25728.
            const uint32_t vb = cb == nullptr ? 256u * ca[2 * k] : 128u * (ca[2 * k] + cb[2 * k]);
            const uint32_t vr = cb == nullptr ? 256u * ca[2 * k + 1] : 128u * (ca[2 * k + 1] + cb[2 * k + 1]);
            StorePair<Unit>(px, f.componentPos, t.Luma(256u * yl[2 * k]), t.Chroma(vb), t.Luma(256u * yl[2 * k + 1]),
                            t.Chroma(vr));
        }
    };
    // Mode 1 gives chroma row i to output row i without averaging. A sampling mode other than 1 or
    // 256 writes nothing and still returns success.
    if (f.samplingMode == 1) {
        for (unsigned long i = 0; i < n; ++i) line(i, c + uint64_t(i) * U, nullptr);
    } else if (f.samplingMode == 256) {
        // With a chroma line per row and the phase set, row 0 averages with
        // the line U / 2 bytes before `c`, which the caller provides.
        const bool every = o != nullptr && o->chromaEveryRow == 1;
        // The chroma row stride is U / 2 bytes when a chroma line comes with every row, and U
        // otherwise.
        const int64_t cs = every ? U / 2 : U;
        outwalk::WalkSemiPlanar420(
            n, o, [&](unsigned long r, long a, long b, bool mean) { line(r, c + a * cs, mean ? c + b * cs : nullptr); },
            true);
    }
    return kFmtSuccess;
}

// 16-bit planes of 10-bit samples, the resampler's lines.
template <class Traits>
int32_t TenBitPlanarWalk(CDCTOutputFormatter& f, BaseColorConversion& conv, std::vector<uint16_t>& scratch,
                         uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long first, unsigned long n,
                         const OutPutFormattingStruct* o) {
    using Unit = typename Traits::Unit;
    constexpr uint32_t u = sizeof(Unit);
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t W = f.width;
    // N0 is the packed byte length of W pixels at two units each: 15360 for 1920 pixels of 4-byte
    // floats. It is the pitch whenever dstRowBytes is 0.
    const uint32_t N0 = 2 * u * W;
    const uint32_t P = f.dstRowBytes != 0 ? f.dstRowBytes : N0;
    // The chosen pitch is stored on the formatter; if placement fails, it is set back to the
    // packed length before the status is returned.
    f.pitch = P;
    // The second field starts half the picture's lines plus interFieldGap bytes after the first:
    // with 1080 lines and P 15360, that is 8294400 bytes plus the gap.
    const outwalk::PlanarPlacement place =
        outwalk::PlacePlanarRows(dst, f.pictureStructure, n, first, P, uint64_t(f.lines / 2) * P + f.interFieldGap);
    if (place.status != kFmtSuccess) {
        f.pitch = N0;
        return place.status;
    }
    outwalk::SetYCbCrPositions(f);
    const Traits t(f);
    // The pair count is the smaller of W / 2 and the pairs that fit in the pitch, so a row never
    // runs past P. An odd width drops its last pixel, since 1921 / 2 gives 960 pairs.
    const uint32_t pairs = W / 2 < P / (4 * u) ? W / 2 : P / (4 * u);
    const uint32_t s = o != nullptr && o->rowSpacing != 0 ? o->rowSpacing : 1;
    // A 10-bit sample is moved into the upper bits of 16: 1023 becomes 65472. The cast keeps the
    // result to 16 bits.
    auto v16 = [](uint16_t v) { return uint32_t(uint16_t(v << 6)); };
    return outwalk::WalkPlanar10(f.samplingMode, W, f.colorConversion != 0, conv, scratch,
                                 reinterpret_cast<uint16_t*>(y), reinterpret_cast<uint16_t*>(cb),
                                 reinterpret_cast<uint16_t*>(cr), n, o, false,
                                 [&](uint32_t i, const outwalk::PlanarRow& row, bool mode256) {
                                     // Rows in 4:2:0 mode are placed from dst by the row spacing,
                                     // and all other rows follow the field placement found above.
                                     uint8_t* px = mode256 ? dst + uint64_t(i) * s * P : place.Row(i);
                                     for (uint32_t k = 0; k < pairs; ++k, px += 4 * u)
                                         StorePair<Unit>(px, f.componentPos, t.Luma(v16(row.y[2 * k])),
                                                         t.Chroma(v16(row.cb[k])), t.Luma(v16(row.y[2 * k + 1])),
                                                         t.Chroma(v16(row.cr[k])));
                                 });
}

// Lines of three 8-bit planes (2.14 family).
template <class Traits>
int32_t EightBitPlanarWalk(CDCTOutputFormatter& f, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                           uint8_t* dst, unsigned long n) {
    using Unit = typename Traits::Unit;
    constexpr uint32_t u = sizeof(Unit);
    if (f.ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    outwalk::SetYCbCrPositions(f);
    const uint32_t W = f.width;
    // An empty call returns success after the component positions have been set, but before the
    // traits are built.
    if (n == 0 || W == 0) return kFmtSuccess;
    const Traits t(f);
    // An odd width rounds the pair count up: with W 5, half is 3, so each luma row is read as 6
    // bytes and each chroma row as 3.
    const uint32_t half = (W + 1) / 2;
    // Without row bytes the rows lie W pixels apart, not ceil(W / 2) pairs:
    // a buffer of W pixels a row is not overrun. Of an odd width's last pair
    // a row keeps what fits its pitch; the rest would lie on the next row, or
    // past the buffer after the last one.
    const uint64_t P = f.dstRowBytes != 0 ? f.dstRowBytes : 2ull * u * W;
    // With W 5 and 4-byte floats and no row bytes, P is 40 and a pair takes 16 bytes, so two whole
    // pairs and 8 bytes of the third fit on a row.
    const outwalk::PitchCut cut = outwalk::CutAtPitch(half, P, 4 * u);
    for (unsigned long i = 0; i < n; ++i) {
        uint8_t* const row = dst + i * P;
        const auto store = [&](uint8_t* px, uint32_t k) {
            StorePair<Unit>(px, f.componentPos, t.Luma(256u * y[2 * k]), t.Chroma(256u * cb[k]),
                            t.Luma(256u * y[2 * k + 1]), t.Chroma(256u * cr[k]));
        };
        for (uint32_t k = 0; k < cut.whole; ++k) store(row + 4 * u * k, k);
        if (cut.tailBytes != 0) {
            // The partial pair is built whole in a local buffer, and only the bytes that fit the
            // row are copied, so nothing is stored past the pitch.
            uint8_t px[4 * u];
            store(px, cut.whole);
            std::memcpy(row + 4 * u * cut.whole, px, cut.tailBytes);
        }
        // The input planes advance by whole rows of 2 x half, half and half bytes, even when the
        // width is odd.
        y += 2 * half;
        cb += half;
        cr += half;
    }
    return kFmtSuccess;
}

}  // namespace widewalk

// Main class of a family: YCbCr-coded macroblocks and semi-planar data (and
// 8-bit planes where the family has them).
template <class Traits>
class CBaseYUVWideOutputFormatter : public CDCTOutputFormatter {
public:
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override {
        return widewalk::MacroblockWalk<Traits>(*this, mbData, dst, mbCount, opts);
    }
    // Exact pixel width: the macroblocks covering it.
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override {
        // The pixel count is turned into a macroblock count, and the unused first argument goes as
        // 0.
        return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
    }
    // This family produces no planar output from macroblocks: the call writes nothing and reports
    // success.
    int32_t ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long, unsigned long,
                                        OutPutFormattingStruct*) override {
        return kFmtSuccess;
    }
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst, unsigned long,
                                                 unsigned long n, OutPutFormattingStruct*) override {
        // In families without their own 8-bit planar walk, the call writes nothing and returns
        // success.
        if constexpr (Traits::kEightBitPlanes) return widewalk::EightBitPlanarWalk<Traits>(*this, y, cb, cr, dst, n);
        return kFmtSuccess;
    }
    int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr, uint8_t* dst, unsigned long,
                                                      unsigned long n, OutPutFormattingStruct* opts) override {
        return widewalk::MixedPlanarWalk<Traits>(*this, y, cbcr, dst, n, opts);
    }
};

// The `_10BitIn` class of a family, over its main class.
template <class Main, class Traits>
class CBaseYUVWideOutputFormatter10BitIn : public Main {
public:
    // Sets up the formatter and its planar converter, then runs the base setup; its return value
    // is not used. After that, the scratch line is sized to the width. Only a null info or a
    // failed sizing leaves ready at 0; otherwise ready ends at 1 whatever the base setup did.
    int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info) override {
        if (info == nullptr) {
            this->ready = 0;
            return kFmtNullBuffer;
        }
        this->SetParameters(info);
        planarConverter_.SetParameters(info);
        // The walks use no line buffers: their allocation may fail.
        CDCTOutputFormatter::OutputDataFormatSetParameters(info);
        if (!outwalk::SizePlanarScratch(scratch_, this->width)) {
            this->ready = 0;
            return kFmtLineBufferAlloc;
        }
        this->ready = 1;
        return kFmtSuccess;
    }
    int32_t ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                                                 unsigned long first, unsigned long n,
                                                 OutPutFormattingStruct* opts) override {
        // The resampled planar lines go through this class's own converter and scratch line
        // instead of the main class's.
        return widewalk::TenBitPlanarWalk<Traits>(*this, planarConverter_, scratch_, y, cb, cr, dst, first, n, opts);
    }

private:
    // This converter is set from the same info as the formatter in every successful setup, and
    // only the 10-bit planar walk uses it.
    BaseColorConversion planarConverter_;
    // The scratch line is sized to the formatter's width at setup and reused by each planar call.
    std::vector<uint16_t> scratch_;
};

// The RGB-coded class of a family.
template <class Traits>
class CBaseRGBCodedWideOutputFormatter : public CDCTOutputFormatter {
public:
    // The start-line argument is ignored; output goes strip by strip for mbCount macroblocks.
    int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long mbCount,
                                             OutPutFormattingStruct* opts) override {
        return widewalk::RgbCodedMacroblockWalk<Traits>(*this, mbData, dst, mbCount, opts);
    }
    int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                              OutPutFormattingStruct* opts) override {
        // The same pixel-to-macroblock conversion as the main class, through the RGB-coded walk.
        return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
    }
};

}  // namespace vog

#endif
