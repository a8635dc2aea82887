/*
 * Packs 4:2:2 pixels into v210 rows from decoded macroblocks, from three 8-bit planes and from
 * 8-bit semi-planar data. Each packing path hands pixel pairs of 10-bit fields to v210::Writer.
 * Its phase (0, 10 or 20, the bit at which the next Cb lands in the current word) lets a run begin
 * mid-group and OR its fields into a word an earlier run left partly written. The packing calls
 * return kFmtNotConfigured until OutputDataFormatSetParameters has set ready, and refuse row bytes
 * that V210RowPitch rejects.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"

#include <cstring>

#include "Common/InputOutPutFormater/output/common/OutputChromaPrePass.h"
#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"

namespace vog {

namespace v210 {

namespace {
constexpr uint32_t kFieldBits = 0x3FFFFFFFu;
uint32_t Get(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Put(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
}  // namespace

// Phase 0 starts a group: word 0 takes Cb Y Cr, and word 1 is written whole with only Y1, its
// other fields zero. Phase 10 ORs Cb and Y into word 1 and writes word 2 with Cr and Y. Phase 20
// ORs Cb into word 2 and writes word 3 whole, then moves p_ to the next group. The phases run 0,
// 10, 20, 0.
void Writer::Pair(uint32_t y0, uint32_t y1, uint32_t cb, uint32_t cr) {
    switch (phase_) {
        case 0:
            Put(p_, cb | y0 << 10 | cr << 20);
            Put(p_ + 4, y1);
            p_ += 4, phase_ = 10;
            break;
        case 10:
            // Fields 10..29 of this word were left zero by the phase-0 write, or by an earlier run
            // that ended there, so OR completes the word without disturbing Y1.
            Put(p_, (Get(p_) | cb << 10 | y0 << 20) & kFieldBits);
            Put(p_ + 4, cr | y1 << 10);
            p_ += 4, phase_ = 20;
            break;
        default:
            Put(p_, (Get(p_) | cb << 20) & kFieldBits);
            Put(p_ + 4, y0 | cr << 10 | y1 << 20);
            p_ += 8, phase_ = 0;
            break;
    }
}

// From phase 10, words 2 and 3 of the group remain; from phase 20, only word 3 remains. Either way
// p_ then sits at the next group's start.
void Writer::PadGroup() {
    if (phase_ == 10) {
        Put(p_ + 4, 0), Put(p_ + 8, 0);
        p_ += 12;
    } else if (phase_ == 20) {
        Put(p_ + 4, 0);
        p_ += 8;
    }
    phase_ = 0;
}

}  // namespace v210

namespace {

// Each sample is shifted right by Shift and masked with Mask to form its field; Pack_to_V210 uses
// 4 and 0x3FF, so a 14-bit 16383 becomes field 1023. An odd last pixel of nPixels is not written.
template <int Shift, uint32_t Mask>
V210_BROKEN_LONG Pack(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t* dst, V210_BROKEN_LONG phase,
                      unsigned long nPixels) {
    v210::Writer w(reinterpret_cast<uint8_t*>(dst), phase);
    for (unsigned long i = 0; i < nPixels / 2; ++i)
        w.Pair((y[2 * i] >> Shift) & Mask, (y[2 * i + 1] >> Shift) & Mask, (cb[i] >> Shift) & Mask,
               (cr[i] >> Shift) & Mask);
    return V210_BROKEN_LONG(w.phase());
}

uint32_t Field14(uint16_t s) { return (s >> 4) & 0x3FFu; }

// One chroma line of an 8-bit semi-planar source: a single line, or the
// rounded mean of two.
struct ChromaPick {
    const uint8_t* a;
    const uint8_t* b;  // null: single line
};

}  // namespace

V210_BROKEN_LONG Pack_to_V210(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t* dst,
                              V210_BROKEN_LONG phase, unsigned long nPixels) {
    return Pack<4, 0x3FFu>(y, cb, cr, dst, phase, nPixels);
}

// Width 1280 needs 214 groups, so the line is 3424 bytes; row bytes of 0 give that pitch, 3000
// give 0 and 4096 give 4096.
uint32_t CBaseDCTOutputFormatterYUV_V210::V210RowPitch() const {
    const uint32_t line = V210LineBytes(width);
    if (dstRowBytes == 0) return line;
    return dstRowBytes < line ? 0 : dstRowBytes;
}

int32_t CBaseDCTOutputFormatterYUV_V210::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    SetParameters(info);
    memberConverter.SetParameters(info);
    ready = 1;
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatterYUV_V210::ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst,
                                                                          unsigned long, unsigned long mbCount,
                                                                          OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (mbData == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t P = V210RowPitch();
    if (P == 0) return kFmtUnsupportedStructure;
    OutPutFormattingStruct none;
    OutPutFormattingStruct& o = opts != nullptr ? *opts : none;
    uint16_t* mb = reinterpret_cast<uint16_t*>(mbData);

    samplesPerPixel = 1;
    // In sampling modes 8 and 32 the chroma is reworked in place, with the eight-bit truncating
    // rule, before any packing.
    if ((samplingMode == 32 || samplingMode == 8) && mbCount != 0)
        outwalk::ChromaPrePass(mb, blockOffsets, samplingMode, resolution, o.splitChromaHalves != 0,
                               outwalk::ChromaPrePassRule::EightBitTruncating, blockLayoutType);
    o.twoPlaneLayout = 0;
    // The stepping works on the line pitch; the client's own setting stays.
    const uint32_t clientRowBytes = dstRowBytes;
    dstRowBytes = P;
    SetOutBufParams(&o, 1);
    dstRowBytes = clientRowBytes;
    if (colorConversion != 0 && mbCount != 0)
        memberConverter.PerformColorConversion(mb, mb, uint16_t(mbCount > 0xFFFF ? 0xFFFF : mbCount), &o);
    outwalk::ApplyPartialRow(*this, o);

    // Gives the phase two pairs (four pixels) further on: 0 gives 20, 10 gives 0 and 20 gives 10.
    auto advance = [](uint32_t p) -> uint32_t { return p == 0 ? 20 : p == 10 ? 0 : 10; };
    const bool single = mbCount == 1;
    const uint32_t carried = o.carriedV210Phase == 10 || o.carriedV210Phase == 20 ? o.carriedV210Phase : 0;
    const uint32_t pxPerMB = outwalk::PixelsPerMB(*this);
    // Macroblocks go left to right because a macroblock starting mid-group ORs into a word the
    // previous one wrote whole; writing a later one first would let that whole-word write wipe its
    // fields.
    for (unsigned long k = 0; k < mbCount; ++k) {
        const uint32_t column = uint32_t(k) * pxPerMB;
        // With several macroblocks, each starts at its column's place in the line: column 16 lies
        // in group 2 at byte 40, phase 20. A single macroblock starts at dst with the phase
        // carried in the options.
        const uint32_t p = single ? carried : v210::ColumnPhase(column);
        uint8_t* base = single ? dst : dst + v210::ColumnByte(column);
        outwalk::WalkOptions w;
        w.stripAdvance = p == 0 ? 40 : 44;
        w.v210Strip = true;
        w.clipToPitch = false;
        outwalk::WalkMacroblock(*this, o, mb + k * outwalk::kMB422Samples, uint32_t(k), w,
                                [&](const outwalk::Line& ln) {
            uint32_t phase = p;
            // In a one-macroblock call, side-by-side strips and sampling mode decide which lines
            // start at the phase two pairs on. In mode 32 that is every line except upper
            // side-by-side lines; otherwise it is the lower side-by-side lines.
            if (single) {
                const bool strip = o.sideBySide != 0;
                if (samplingMode == 32 ? !(ln.upper && strip) : (strip && !ln.upper)) phase = advance(p);
            }
            v210::Writer wr(base + ln.dst, phase);
            outwalk::ForEachPair<1>(*this, ln, [&](uint32_t, const uint16_t* const* y, const uint16_t* cb,
                                                   const uint16_t* cr) {
                wr.Pair(Field14(y[0][0]), Field14(y[0][1]), Field14(cb[0]), Field14(cr[0]));
            });
        });
    }
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatterYUV_V210::ExtractPlanarDataFromMBData(uint8_t*, uint8_t*, unsigned long,
                                                                     unsigned long, OutPutFormattingStruct*) {
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatterYUV_V210::ExtractInterleavedDataFromPlanarData(uint8_t* y, uint8_t* cb, uint8_t* cr,
                                                                              uint8_t* dst, unsigned long,
                                                                              unsigned long lineCount,
                                                                              OutPutFormattingStruct*) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || cb == nullptr || cr == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t W = width;
    if (W & 1u) return kFmtOddWidth;
    const uint32_t P = V210RowPitch();
    if (P == 0) return kFmtUnsupportedStructure;
    v210::Writer wr(dst, 0);
    outwalk::ForEachPlanarPair(y, cb, cr, W / 2, lineCount, W / 2,
                               [&](unsigned long i, uint32_t k, uint32_t y0, uint32_t y1, uint32_t b, uint32_t r) {
        // Each line restarts at phase 0 on its own row, P bytes below the previous one; samples
        // shift left by two to 10 bits, so 235 becomes 940.
        if (k == 0) wr = v210::Writer(dst + uint64_t(i) * P, 0);
        wr.Pair(y0 << 2, y1 << 2, b << 2, r << 2);
    });
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatterYUV_V210::ExtractInterleavedDataFromMixedPlanarData(uint8_t* y, uint8_t* c,
                                                                                   uint8_t* dst, unsigned long,
                                                                                   unsigned long n,
                                                                                   OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (y == nullptr || c == nullptr || dst == nullptr) return kFmtNullBuffer;
    // Anything other than 4:2:2 (mode 1) or 4:2:0 (mode 256) at resolution 1 returns success with
    // no output.
    if ((samplingMode != 1 && samplingMode != 256) || resolution != 1) return kFmtSuccess;
    const uint32_t W = width & ~1u;
    const uint32_t P = V210RowPitch();
    if (P == 0) return kFmtUnsupportedStructure;
    const uint32_t s = opts != nullptr && opts->rowSpacing != 0 ? opts->rowSpacing : 1;

    // Output line i goes i x s pitches down, and its luma starts 2W bytes per line into y. Chroma
    // lines hold Cb,Cr byte pairs; with a second line, each component is the rounded mean, so 100
    // and 103 give 102. The trailing group is padded with zero words.
    auto line = [&](unsigned long i, ChromaPick ch) {
        const uint8_t* yl = y + uint64_t(2) * W * i;
        v210::Writer wr(dst + uint64_t(i) * s * P, 0);
        for (uint32_t k = 0; k < W / 2; ++k) {
            uint32_t b = ch.a[2 * k], r = ch.a[2 * k + 1];
            if (ch.b != nullptr) b = (b + ch.b[2 * k] + 1) >> 1, r = (r + ch.b[2 * k + 1] + 1) >> 1;
            wr.Pair(uint32_t(yl[2 * k]) << 2, uint32_t(yl[2 * k + 1]) << 2, b << 2, r << 2);
        }
        wr.PadGroup();
    };

    if (samplingMode == 1) {
        for (unsigned long i = 0; i < n; ++i) line(i, {c + uint64_t(2) * W * i, nullptr});
        return kFmtSuccess;
    }
    // 4:2:0 chroma; lines outside the call's own are never read, the edge
    // line is repeated instead.
    const bool oddPhase = opts != nullptr && opts->chromaOnOddRows != 0;
    if (opts != nullptr && opts->chromaEveryRow == 1) {
        auto C = [&](long j) { return c + uint64_t(j < 0 ? 0 : j) * W; };
        for (unsigned long i = 0; i < n; ++i) {
            if (!oddPhase) line(i, {C(long(i)), nullptr});
            else if (i + 1 < n) line(i, {C(long(i) - 1), C(long(i))});
            else line(i, {C(long(n) - 2), nullptr});
        }
        return kFmtSuccess;
    }
    // Here chroma lines are 2W bytes apart, one per pair of output lines, and indexes past the
    // last clamp to h-1; with n below 2 nothing is written, and an odd last line is dropped.
    const unsigned long h = n / 2;
    if (h == 0) return kFmtSuccess;
    auto C = [&](unsigned long j) { return c + uint64_t(2) * W * (j < h ? j : h - 1); };
    for (unsigned long r = 0; r < 2 * h; ++r) {
        const unsigned long j = r / 2;
        if (!oddPhase) {
            line(r, (r & 1) == 0 ? ChromaPick{C(j), nullptr} : ChromaPick{C(j), C(j + 1)});
        } else {
            if (r == 0) line(r, {C(0), nullptr});
            else if (r & 1) line(r, {C(j), nullptr});
            else line(r, {C(j - 1), C(j)});
        }
    }
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatterYUV_V210::ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                                 OutPutFormattingStruct* opts) {
    return ExtractInterleavedDataFromMBData(mbData, dst, 0, outwalk::MacroblocksForPixels(*this, pixels), opts);
}

}  // namespace vog
