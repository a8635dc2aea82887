// The planar walk shared by the reference YCbCr and v210 outputs of the
// resampled path: 16-bit planes of 10-bit samples, one output row at a time,
// with the optional Rec.601/Rec.709 correction and 4:2:0 chroma pairing.
#ifndef VOG_FORMATTER_OUTPUTPLANARWALK_H
#define VOG_FORMATTER_OUTPUTPLANARWALK_H

#include <cstdint>
#include <new>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversion.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/ChromaRowPlan420.h"

namespace vog {
namespace outwalk {

// Where the rows of a planar call land. A call of at most one line is placed
// as a frame row, without changing the configured picture structure.
struct PlanarPlacement {
    int32_t status = kFmtSuccess;  // kFmtUnsupportedStructure for an unknown structure
    bool frame = true;
    uint8_t* area[2] = {nullptr, nullptr};
    uint64_t pitch = 0;
    // Row i of the call: frame rows follow each other; field rows alternate
    // between the two areas.
    uint8_t* Row(uint64_t i) const { return frame ? area[0] + i * pitch : area[i & 1] + (i >> 1) * pitch; }
};

// fieldBytes: distance of the second field area from the first.
inline PlanarPlacement PlacePlanarRows(uint8_t* dst, uint32_t structure, unsigned long lineCount,
                                       unsigned long first, uint64_t pitch, uint64_t fieldBytes) {
    PlanarPlacement p;
    p.pitch = pitch;
    const uint32_t s = lineCount <= 1 ? 1 : structure;
    switch (s) {
        case 1: case 2: case 16: case 32: case 64: case 512: case 1024:
            p.area[0] = dst + uint64_t(first) * pitch;
            return p;
        case 4: case 128: case 8: case 256: {
            uint8_t* firstArea = dst + (uint64_t(first) * pitch) / 2;
            uint8_t* secondArea = firstArea + fieldBytes;
            p.frame = false;
            const bool firstFieldFirst = s == 4 || s == 128;
            p.area[0] = firstFieldFirst ? firstArea : secondArea;
            p.area[1] = firstFieldFirst ? secondArea : firstArea;
            return p;
        }
        default:
            p.status = kFmtUnsupportedStructure;
            return p;
    }
}

// Sources of one output row, all 10-bit samples.
struct PlanarRow {
    const uint16_t* y;
    const uint16_t* cb;
    const uint16_t* cr;
};

// Scratch for converted and averaged 4:2:0 rows: W luma, W/2 + 1 of each
// chroma component, twice over for `chromaPairs` 2. Answers false when the
// memory cannot be had.
inline bool SizePlanarScratch(std::vector<uint16_t>& scratch, uint32_t width, uint32_t chromaPairs = 1) {
    try {
        scratch.assign(std::size_t(width) + 2 * std::size_t(chromaPairs) * (width / 2 + 1), 0);
    } catch (const std::bad_alloc&) {
        scratch.clear();
        return false;
    }
    return true;
}

// The chroma-row plan of a 4:2:0 call of n lines: the paired plans, one
// chroma line a pair of rows. The lines beside the call are read where the
// record's edge flags promise them; without a record nothing beyond the
// call is read.
inline outkit::ChromaRowSchedule Paired420(unsigned long n, const OutPutFormattingStruct* o) {
    const bool oddPhase = o != nullptr && o->chromaOnOddRows != 0;
    const bool top = o == nullptr || o->atPictureTop != 0, bottom = o == nullptr || o->atPictureBottom != 0;
    return outkit::MakeChromaRowSchedule(false, oddPhase, top, bottom, long(n));
}

// What the 4:2:0 rows of a planar walk do beyond the paired plan, where
// the families' rules differ (all clear: the plan's whole pairs, the mean
// corrected once in the scratch).
struct Rows420Rules {
    // An odd count's last line is written too, from its own chroma line; the
    // bottom flag then has no line to act on.
    bool oddLastLine = false;
    // The correction is written back into the caller's luma line.
    bool lumaInPlace = false;
    // Each of two chroma lines is corrected before their mean is taken (the
    // luma keeps the correction of the lines' plain mean); needs the scratch
    // of SizePlanarScratch(.., 2).
    bool correctBeforeMean = false;
};

// Walks the rows of a planar call: fn(rowIndex, PlanarRow, mode256).
// Sampling mode 1: line i of the planes is row i, corrected in place when
// `convert` is set. Sampling mode 256: 2 x floor(n / 2) rows (n with an odd
// last line), row r from luma line 2r and the chroma lines of the paired plan
// above (chroma line j at j x W samples, line -1 before the chroma pointers);
// the row is corrected in the scratch, as `rules` say. Other modes: as mode 1
// when `otherModesAsMode1`, else nothing. Answers 0, or -8 when a correction
// fails.
template <class Fn>
int32_t WalkPlanar10(uint32_t samplingMode, uint32_t width, bool convert, BaseColorConversion& conv,
                     std::vector<uint16_t>& scratch, uint16_t* y, uint16_t* cb, uint16_t* cr, unsigned long n,
                     const OutPutFormattingStruct* o, bool otherModesAsMode1, Fn&& fn,
                     const Rows420Rules& rules = Rows420Rules()) {
    const uint32_t W = width, C = width / 2;
    if (samplingMode == 256) {
        outkit::ChromaRowSchedule plan = Paired420(n, o);
        const bool oddLine = rules.oddLastLine && (n & 1) != 0;
        if (oddLine) plan.bottom = false;
        const long rows = oddLine ? long(n) : plan.lines;
        if (rows == 0) return kFmtSuccess;
        const bool twice = convert && rules.correctBeforeMean;
        if (scratch.size() < std::size_t(W) + (twice ? 4 : 2) * std::size_t(C + 1)) return kFmtNotProvided;
        uint16_t* sy = scratch.data();
        uint16_t* scb = sy + W;
        uint16_t* scr = scb + C + 1;
        uint16_t* tcb = twice ? scr + C + 1 : nullptr;
        uint16_t* tcr = twice ? tcb + C + 1 : nullptr;
        auto mean = [C](const uint16_t* u, const uint16_t* v, uint16_t* out) {
            for (uint32_t k = 0; k < C; ++k) out[k] = uint16_t((uint32_t(u[k]) + v[k] + 1) >> 1);
        };
        for (long r = 0; r < rows; ++r) {
            const outkit::ChromaRowPair c = plan.Rows(r);
            const int64_t a = c.a * int64_t(W), b = c.b * int64_t(W);
            uint16_t* yl = y + uint64_t(r) * 2 * W;
            PlanarRow row{yl, cb + a, cr + a};
            uint16_t* ly = rules.lumaInPlace ? yl : sy;
            if (twice && c.a != c.b) {
                // Both lines corrected with the row's luma, then their mean;
                // last, the luma corrected with the lines' plain mean.
                if (conv.PerformPlanarColorConversion_10Bit(yl, cb + a, cr + a, sy, scb, scr) != 0 ||
                    conv.PerformPlanarColorConversion_10Bit(yl, cb + b, cr + b, sy, tcb, tcr) != 0)
                    return kFmtNotProvided;
                mean(scb, tcb, scb), mean(scr, tcr, scr);
                mean(cb + a, cb + b, tcb), mean(cr + a, cr + b, tcr);
                if (conv.PerformPlanarColorConversion_10Bit(yl, tcb, tcr, ly, tcb, tcr) != 0) return kFmtNotProvided;
                fn(uint32_t(r), PlanarRow{ly, scb, scr}, true);
                continue;
            }
            if (c.a != c.b) {
                mean(cb + a, cb + b, scb), mean(cr + a, cr + b, scr);
                row.cb = scb, row.cr = scr;
            }
            if (convert) {
                if (conv.PerformPlanarColorConversion_10Bit(row.y, row.cb, row.cr, ly, scb, scr) != 0)
                    return kFmtNotProvided;
                row = PlanarRow{ly, scb, scr};
            }
            fn(uint32_t(r), row, true);
        }
        return kFmtSuccess;
    }
    if (samplingMode != 1 && !otherModesAsMode1) return kFmtSuccess;
    for (unsigned long i = 0; i < n; ++i) {
        uint16_t* yl = y + uint64_t(i) * W;
        uint16_t* cbl = cb + uint64_t(i) * C;
        uint16_t* crl = cr + uint64_t(i) * C;
        if (convert && conv.PerformPlanarColorConversion_10Bit(yl, cbl, crl, yl, cbl, crl) != 0)
            return kFmtNotProvided;
        fn(uint32_t(i), PlanarRow{yl, cbl, crl}, false);
    }
    return kFmtSuccess;
}

// Rows of a semi-planar call with 4:2:0 chroma: fn(row, a, b, mean) with the
// chroma line indices of the row (b only for a mean), by the in-call form of
// the line plans of ChromaRowPlan420.h: with a chroma line per output row
// (`chromaEveryRow` 1) all n rows are written, otherwise 2 x floor(n / 2)
// rows share n / 2 chroma lines. These walks take no edge flags, so their
// callers hand over the call's chroma lines only: none beyond them is read,
// except with `lineBeforeGiven` (the float, 10.6 and 2.14 classes, whose
// callers provide the chroma line before the call's first): with a chroma
// line per row and the phase set, row 0 then takes the mean of line -1 and
// line 0 (a one-row call line -1 alone), as every row takes its line and
// the one before.
template <class Fn>
void WalkSemiPlanar420(unsigned long n, const OutPutFormattingStruct* o, Fn&& fn, bool lineBeforeGiven = false) {
    const bool everyRow = o != nullptr && o->chromaEveryRow == 1;
    const bool oddPhase = o != nullptr && o->chromaOnOddRows != 0;
    const outkit::ChromaRowSchedule plan =
        lineBeforeGiven ? outkit::MakeChromaRowSchedule(everyRow, oddPhase, !everyRow, true, long(n))
                        : outkit::MakeChromaRowScheduleInCall(everyRow, oddPhase, long(n));
    for (long r = 0; r < plan.lines; ++r) {
        const outkit::ChromaRowPair c = plan.Rows(r);
        fn(static_cast<unsigned long>(r), c.a, c.b, c.a != c.b);
    }
}

}  // namespace outwalk
}  // namespace vog

#endif
