/*
 * Unpacks v210 lines into coded macroblocks or planar rows; each 16-byte group of four 32-bit
 * words holds six 4:2:2 pixels as twelve 10-bit fields. Extract_From_V210 can start at any of the
 * three pair positions in a group, named by a phase, and returns the phase where it stopped so
 * that a later call can resume there. The macroblock path finds each 16-pixel macroblock's first
 * word and phase from its index, unpacks it as two halves of eight pixels and pads past the
 * picture's edge. The planar path unpacks each line from its start.
 */
#include "Common/InputOutPutFormater/input/reference/BaseInputFormatterYUV_V210.h"

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"

namespace vog {

using namespace inputwalk;

namespace {

uint32_t LoadWord(const uint32_t* words, std::size_t i) {
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(words) + 4 * i, 4);  // lines need not be word aligned
    return w;
}

// Any value other than the two mid-group phases becomes PHASE_0, so an unknown caller phase starts
// at a group boundary.
V210_BROKEN_LONG Normalised(uint32_t phase) {
    return phase == V210_PHASE_10 ? V210_PHASE_10 : phase == V210_PHASE_20 ? V210_PHASE_20 : V210_PHASE_0;
}

// Phase and word of the group position of an even pixel index.
V210_BROKEN_LONG PhaseOfPixel(uint64_t p) {
    return p % 6 == 0 ? V210_PHASE_0 : p % 6 == 2 ? V210_PHASE_10 : V210_PHASE_20;
}
// Pixels 0, 2 and 4 of a group start at fields 0, 4 and 8, in its words 0, 1 and 2; with four
// words per group, pixel 16 lies in word 2 x 4 + 2 = 10.
uint64_t WordOfPixel(uint64_t p) { return (p / 6) * 4 + PhaseOfPixel(p) / 10; }

}  // namespace

V210_BROKEN_LONG Extract_From_V210(const uint32_t* words, V210_BROKEN_LONG phase, int16_t* y, int16_t* cb,
                                   int16_t* cr, unsigned long lumaCount, uint16_t levelShift, uint8_t bitDepth,
                                   uint16_t lumaMin, uint16_t lumaMax, uint16_t chromaMin, uint16_t chromaMax) {
    // The fields form one stream Cb0 Y0 Cr0 Y1 Cb1 Y2 Cr1 Y3 Cb2 Y4 Cr2 Y5,
    // three to a word, from bit 0 up; a phase names a place in a group.
    const unsigned first = phase == V210_PHASE_10 ? 4 : phase == V210_PHASE_20 ? 8 : 0;
    // words points at the word holding the first field, so field s is read from word s / 3 -
    // firstWord.
    const unsigned firstWord = first / 3;
    // Each pixel contributes two fields, over whole pairs only: a count of 7 unpacks 6 pixels.
    const uint64_t end = first + 2 * (uint64_t(lumaCount) & ~uint64_t(1));
    // Below 10 bits, half the dropped step is added first: at 8 bits round is 2, so field 513
    // becomes 515 >> 2 = 128; above 10 bits fields are shifted up, and 1023 gives 4092 at 12 bits.
    const uint32_t round = bitDepth < 10 ? 1u << (9 - bitDepth) : 0;
    for (uint64_t s = first; s < end; ++s) {
        const uint32_t field = (LoadWord(words, std::size_t(s / 3 - firstWord)) >> (10 * (s % 3))) & 0x3FF;
        const uint32_t v = bitDepth <= 10 ? ((field + round) & 0xFFFF) >> (10 - bitDepth) : field << (bitDepth - 10);
        // Place in the twelve-field cycle: odd places are Y, places 0, 4 and 8 are Cb, and places
        // 2, 6 and 10 are Cr.
        const unsigned t = unsigned(s % 12);
        if (t & 1) {
            *y++ = int16_t(Clamp(int32_t(v), lumaMin, lumaMax) - levelShift);
        } else if (t % 4 == 0) {
            *cb++ = int16_t(Clamp(int32_t(v), chromaMin, chromaMax) - levelShift);
        } else {
            *cr++ = int16_t(Clamp(int32_t(v), chromaMin, chromaMax) - levelShift);
        }
    }
    // The next unread field's place gives the phase to resume at: starting from field 0, eight
    // pixels end at field 16, place 4, so PHASE_10.
    return end % 12 == 4 ? V210_PHASE_10 : end % 12 == 8 ? V210_PHASE_20 : V210_PHASE_0;
}

uint64_t CBaseInputFormatterYUV_V210::V210Pitch() const {
    // Six pixels per 16-byte group, rounded up: width 1920 gives 320 groups, 5120 bytes; width
    // 1921 gives 321 groups.
    return srcRowBytes != 0 ? srcRowBytes : (uint64_t(width) + 5) / 6 * 16;
}

int32_t CBaseInputFormatterYUV_V210::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long,
                                                                      unsigned long, InPutFormattingStruct* opts) {
    int32_t status = CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (samplingMode != 1 || !DepthServed(*this) || width < 2) return kFmtNotProvided;
    const uint64_t rowPitch = V210Pitch();
    const unsigned long n = (width + 15u) / 16u;
    const uint16_t shift = uint16_t(MacroblockShift(*this, opts, true));
    // clipLimits holds luma max, luma min, chroma max and chroma min, in that order.
    const uint16_t lumaMax = clipLimits[0], lumaMin = clipLimits[1], chromaMax = clipLimits[2],
                   chromaMin = clipLimits[3];
    const uint64_t readable = uint64_t(width / 2u) * 2;  // pixels of whole pairs
    // A one-macroblock row may resume mid-group at the caller's phase, but
    // never so that its last word would lie past the line.
    V210_BROKEN_LONG initial = Normalised(opts != nullptr ? opts->initialPhase : 0);
    if (n == 1 && initial != V210_PHASE_0) {
        const uint64_t first = initial == V210_PHASE_10 ? 4 : 8;
        // This is the number of words from the start word to the one holding the last field: from
        // PHASE_20 (field 8) with 16 pixels, (8 + 32 - 1) / 3 - 2 = 11, so 48 bytes are needed,
        // and a shorter pitch falls back to PHASE_0.
        const uint64_t lastWord = (first + 2 * std::min<uint64_t>(16, readable) - 1) / 3 - first / 3;
        if (4 * (lastWord + 1) > rowPitch) initial = V210_PHASE_0;
    }

    auto unpack = [&](const uint8_t* at, V210_BROKEN_LONG phase, int16_t* y, int16_t* cb, int16_t* cr,
                      unsigned long count) {
        return Extract_From_V210(reinterpret_cast<const uint32_t*>(at), phase, y, cb, cr, count, shift, bitDepth,
                                 lumaMin, lumaMax, chromaMin, chromaMax);
    };

    return WalkMacroblockRow(
        *this, opts, dst, n, kMB422Bytes, 0, rowPitch, FieldOffset(*this, rowPitch), [&](const LineOffset& off, unsigned y) {
            const uint8_t* line = src + off.lines + off.field;
            const unsigned half = y / 8, row = y % 8;
            for (unsigned long k = 0; k < n; ++k) {
                // Each macroblock resumes where its first pixel lies in its
                // group: 16 pixels never fill a whole number of words.
                const uint8_t* start = line;
                V210_BROKEN_LONG phase = initial;
                if (n > 1) {
                    static const unsigned kBackOff[3] = {0, 2, 1};
                    // 128 / 3 bytes is the share of 16 pixels, and the back-off moves to the word
                    // holding the first field: macroblock 1 starts at byte 42 - 2 = 40 (word 10,
                    // PHASE_20), and macroblock 2 at byte 85 - 1 = 84 (word 21, PHASE_10).
                    start = line + (128 * uint64_t(k)) / 3 - kBackOff[k % 3];
                    phase = PhaseOfPixel(16 * uint64_t(k));
                }
                uint8_t* mb = dst + std::size_t(k) * kMB422Bytes;
                int16_t ys[16], cbs[8], crs[8];
                const uint64_t left = readable > 16 * uint64_t(k) ? readable - 16 * uint64_t(k) : 0;
                const unsigned count = unsigned(std::min<uint64_t>(16, left));
                unsigned lumaHave = count, chromaHave = count / 2;
                if (count > 0) {
                    const V210_BROKEN_LONG next = unpack(start, phase, ys, cbs, crs, std::min(count, 8u));
                    // Eight pixels end five words past the start word when the next phase is
                    // mid-group, and six when it starts a group: from field 8 they end at field
                    // 24, word 8, six words on.
                    if (count > 8)
                        unpack(start + 4 * (next != V210_PHASE_0 ? 5 : 6), next, ys + 8, cbs + 4, crs + 4, count - 8);
                } else {
                    // Only an odd width's last pixel falls here, which has no
                    // whole pair: repeat the last readable pixel instead.
                    const uint64_t q = readable - 2;
                    unpack(line + 4 * WordOfPixel(q), PhaseOfPixel(q), ys, cbs, crs, 2);
                    // Keeps the later pixel of the pair, which is the last readable one, together
                    // with its pair's chroma.
                    ys[0] = ys[1];
                    lumaHave = chromaHave = 1;
                }
                // Columns past the picture repeat its last column, so the
                // coded row depends on the picture only.
                for (unsigned i = lumaHave; i < 16; ++i) ys[i] = ys[lumaHave - 1];
                for (unsigned i = chromaHave; i < 8; ++i) cbs[i] = cbs[chromaHave - 1], crs[i] = crs[chromaHave - 1];
                uint8_t* yl = BlockRow(mb, *this, half ? 2 : 0, row);
                uint8_t* yr = BlockRow(mb, *this, half ? 3 : 1, row);
                std::memcpy(yl, ys, 16);
                std::memcpy(yr, ys + 8, 16);
                std::memcpy(BlockRow(mb, *this, half ? 5 : 4, row), cbs, 16);
                std::memcpy(BlockRow(mb, *this, half ? 7 : 6, row), crs, 16);
            }
        });
}

int32_t CBaseInputFormatterYUV_V210::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst,
                                                                       unsigned long pixels,
                                                                       InPutFormattingStruct* opts) {
    return ExtractMBDataFromInterleavedData(src, dst, 0xFFFFFFFFul, pixels >> 4, opts);
}

int32_t CBaseInputFormatterYUV_V210::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                          unsigned long firstLine,
                                                                          unsigned long endLine,
                                                                          InPutFormattingStruct* opts) {
    int32_t status = CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (samplingMode != 1 || !DepthServed(*this) || width < 2) return kFmtNotProvided;
    const uint64_t rowPitch = V210Pitch();
    const uint16_t shift = uint16_t(PlanarShift(*this, opts));
    const unsigned long readable = (width / 2u) * 2u;
    return WalkPlanarLines(*this, dst, firstLine, endLine, rowPitch, FieldOffset(*this, rowPitch),
                           [&](const LineOffset& off, uint8_t* yRow, uint8_t* cbRow, uint8_t* crRow) {
                               int16_t* y = reinterpret_cast<int16_t*>(yRow);
                               // Extract_From_V210 takes minimums before maximums, hence the
                               // reordered clipLimits.
                               Extract_From_V210(reinterpret_cast<const uint32_t*>(src + off.lines + off.field),
                                                 V210_PHASE_0, y, reinterpret_cast<int16_t*>(cbRow),
                                                 reinterpret_cast<int16_t*>(crRow), readable, shift, bitDepth,
                                                 clipLimits[1], clipLimits[0], clipLimits[3], clipLimits[2]);
                               // An odd width's last luma repeats the one before it; the chroma
                               // rows end with the last whole pair.
                               if (readable < width) y[readable] = y[readable - 1];
                           });
}

}  // namespace vog
