// The entries of OptRgbQ14Formatter and the two kinds of SIMD YCbCr-to-RGB
// class: WordKind (16-bit words under a clipping control: 16-bit RGB, 10.6
// RGB) and FlagKind (a clamp flag: 8-bit RGB, 2.14 RGB). A class differs
// only in its Words: its finalisers and statuses. Level-3 units only: a
// level-4 class keeps only its line kernel in its SSE4.1 unit.
#ifndef VOG_FORMATTER_RGBQ14KINDS_SIMD_H
#define VOG_FORMATTER_RGBQ14KINDS_SIMD_H

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/rgb/OptRgbQ14Formatter.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbPlanes8_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbQ14Row_simd.h"
#include "Common/InputOutPutFormater/output/simd/rgb/RgbSemiPlanar8_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbQ14Finalisers_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace vog {

template <class Base, class Kind>
int32_t OptRgbQ14Formatter<Base, Kind>::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                         unsigned long, unsigned long mbCount,
                                                                         OutPutFormattingStruct* opts) {
    rgbq14::RowRequest q;
    q.mbCount = mbCount;
    return Kind::Row(*this, mbData, dst, q, opts);
}

template <class Base, class Kind>
int32_t OptRgbQ14Formatter<Base, Kind>::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst,
                                                                          unsigned long pixels,
                                                                          OutPutFormattingStruct* opts) {
    return Kind::Row(*this, mbData, dst, rgbq14::WidthRequest(*this, pixels), opts);
}

template <class Base, class Kind>
int32_t OptRgbQ14Formatter<Base, Kind>::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr,
                                                                             uint8_t* dst, unsigned long firstLine,
                                                                             unsigned long lineCount,
                                                                             OutPutFormattingStruct* opts) {
    return Kind::Planes8(*this, y, cb, cr, dst, firstLine, lineCount, opts);
}

template <class Base, class Kind>
int32_t OptRgbQ14Formatter<Base, Kind>::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* cbcr,
                                                                                 uint8_t* dst, unsigned long,
                                                                                 unsigned long lineCount,
                                                                                 OutPutFormattingStruct* opts) {
    return Kind::SemiPlanar8(*this, y, cbcr, dst, lineCount, opts);
}

namespace rgbq14 {

// Words: Fin<C> the row finaliser over the clamp policy C, Line41 the
// level-4 line kernel, PlaneFin the finaliser of planes and semi-planar
// lines (the clamps do not apply there), kScale257 how planes widen to 16
// bits, kOtherModeStatus the answer to a planar mode neither 1 nor 256,
// kLastLineOwnRow whether the per-line mean plan's last line at the bottom
// edge takes its own chroma row (else the row before it).
template <ClippingControl CC, class Words>
struct WordKind {
    static void Line(const LineArgs& l) {
        if (CC == kClipSSE41) Words::Line41(l);
        else if (CC == kClipSSE2) rgbq14::Line(l, typename Words::template Fin<outkit::ClampU16SSE2>{});
        else rgbq14::Line(l, typename Words::template Fin<outkit::NoClampU16>{});
    }
    static int32_t Row(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, const RowRequest& q,
                       OutPutFormattingStruct* opts) {
        return WriteRow<2>(f, mbData, dst, q, opts, Line);
    }
    static int32_t Planes8(CDCTOutputFormatter& f, uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                           unsigned long firstLine, unsigned long lineCount, OutPutFormattingStruct* opts) {
        Planes8Request q;
        q.otherModeStatus = Words::kOtherModeStatus;
        q.lastLineOwnRow = Words::kLastLineOwnRow;
        return WritePlanes8(f, y, cb, cr, dst, firstLine, lineCount, opts, q, [](const Planes8LineArgs& l) {
            Planes8Line<Words::kScale257>(l, typename Words::PlaneFin{});
        });
    }
    static int32_t SemiPlanar8(CDCTOutputFormatter& f, uint8_t* y, uint8_t* cbcr, uint8_t* dst,
                               unsigned long lineCount, OutPutFormattingStruct* opts) {
        return WriteSemiPlanar8(f, y, cbcr, dst, lineCount, opts, SemiPlanar8Request{},
                                [](const SemiPlanar8LineArgs& l) {
                                    SemiPlanar8Line<Words::kScale257>(l, typename Words::PlaneFin{});
                                });
    }
};

// Words: kBytes, RowFin<Clamp>(f), PlaneFin<Clamp>(f) and SemiFin(f) the
// finalisers (built once the formatter is configured: some read its level
// constants), kRefuseOtherOrders (orders beyond the written ones answer 3),
// kChromaRework (macroblock rows of sampling modes 8 and 32 have their
// chroma reworked first) and kSemiAnyModeIs420 (every semi-planar mode but
// 1 runs the 4:2:0 plans).
// 8-bit planes are widened without the 257 scale.
template <bool Clamp, class Words>
struct FlagKind {
    static int32_t Row(CDCTOutputFormatter& f, uint8_t* mbData, uint8_t* dst, RowRequest q,
                       OutPutFormattingStruct* opts) {
        q.refuseOtherOrders = Words::kRefuseOtherOrders;
        q.chromaRework = Words::kChromaRework;
        if (f.ready == 0) return kFmtNotConfigured;
        const auto fin = Words::template RowFin<Clamp>(f);
        return WriteRow<Words::kBytes>(f, mbData, dst, q, opts, [&fin](const LineArgs& l) { Line(l, fin); });
    }
    static int32_t Planes8(CDCTOutputFormatter& f, uint8_t* y, uint8_t* cb, uint8_t* cr, uint8_t* dst,
                           unsigned long firstLine, unsigned long lineCount, OutPutFormattingStruct* opts) {
        Planes8Request q;
        q.pixelBytes = 4 * Words::kBytes;
        q.anyModeIs420 = true;
        if (f.ready == 0) return kFmtNotConfigured;
        const auto fin = Words::template PlaneFin<Clamp>(f);
        return WritePlanes8(f, y, cb, cr, dst, firstLine, lineCount, opts, q,
                            [&fin](const Planes8LineArgs& l) { Planes8Line<false>(l, fin); });
    }
    static int32_t SemiPlanar8(CDCTOutputFormatter& f, uint8_t* y, uint8_t* cbcr, uint8_t* dst,
                               unsigned long lineCount, OutPutFormattingStruct* opts) {
        SemiPlanar8Request q;
        q.pixelBytes = 4 * Words::kBytes;
        q.anyModeIs420 = Words::kSemiAnyModeIs420;
        if (f.ready == 0) return kFmtNotConfigured;
        const auto fin = Words::SemiFin(f);
        return WriteSemiPlanar8(f, y, cbcr, dst, lineCount, opts, q,
                                [&fin](const SemiPlanar8LineArgs& l) { SemiPlanar8Line<false>(l, fin); });
    }
};

}  // namespace rgbq14
}  // namespace vog

#endif
