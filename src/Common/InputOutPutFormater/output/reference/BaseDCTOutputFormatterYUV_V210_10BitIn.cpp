/*
 * Packs the resampler's 16-bit planar lines of 10-bit samples into v210 rows.
 * OutputDataFormatSetParameters must succeed first: it configures the planar converter and the
 * base formatter, and sizes a scratch buffer to the width. The extract call places rows by picture
 * structure, or by row spacing in mode 256. outwalk::WalkPlanar10, given the converter and scratch
 * buffer, yields each row for v210::Writer.
 */
#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatterYUV_V210.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"

namespace vog {

int32_t CBaseDCTOutputFormatterYUV_V210_10BitIn::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    planarConverter.SetParameters(info);
    // The line buffers are not used by this class: their failure is not ours.
    CDCTOutputFormatter::OutputDataFormatSetParameters(info);
    if (!outwalk::SizePlanarScratch(scratch_, width)) {
        ready = 0;
        return kFmtLineBufferAlloc;
    }
    ready = 1;
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatterYUV_V210_10BitIn::ExtractInterleavedDataFromPlanarData(
    uint8_t* yLine, uint8_t* cbIn, uint8_t* crIn, uint8_t* dst, unsigned long first, unsigned long lineCount,
    OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (yLine == nullptr || cbIn == nullptr || crIn == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t line = V210LineBytes(width);
    const uint32_t P = V210RowPitch();
    // The pitch member is set before the checks, to the packed line length when the row bytes are
    // too small.
    pitch = P != 0 ? P : line;
    if (P == 0) return kFmtUnsupportedStructure;
    const uint32_t R = dstRowBytes;
    // Second-field rows start half the configured lines down plus the inter-field gap; a failed
    // placement restores the packed pitch.
    const outwalk::PlanarPlacement place =
        outwalk::PlacePlanarRows(dst, pictureStructure, lineCount, first, P, uint64_t(lines / 2) * P + interFieldGap);
    if (place.status != kFmtSuccess) {
        pitch = line;
        return place.status;
    }
    const uint32_t spacing = opts != nullptr && opts->rowSpacing != 0 ? opts->rowSpacing : 1;
    const uint32_t pairs = width / 2;
    return outwalk::WalkPlanar10(
        samplingMode, width, colorConversion != 0, planarConverter, scratch_, reinterpret_cast<uint16_t*>(yLine),
        reinterpret_cast<uint16_t*>(cbIn), reinterpret_cast<uint16_t*>(crIn), lineCount, opts, true,
        [&](uint32_t i, const outwalk::PlanarRow& row, bool mode256) {
            uint8_t* out = mode256 ? dst + uint64_t(i) * spacing * P : place.Row(i);
            // Clears dstRowBytes bytes of the row first, so words past the written pairs read
            // zero; with row bytes of 0 nothing is cleared.
            for (uint32_t b = 0; b < R; ++b) out[b] = 0;
            v210::Writer wr(out, 0);
            // Only the low ten bits of each 16-bit word become a field.
            for (uint32_t k = 0; k < pairs; ++k)
                wr.Pair(row.y[2 * k] & 0x3FFu, row.y[2 * k + 1] & 0x3FFu, row.cb[k] & 0x3FFu, row.cr[k] & 0x3FFu);
        });
}

}  // namespace vog
