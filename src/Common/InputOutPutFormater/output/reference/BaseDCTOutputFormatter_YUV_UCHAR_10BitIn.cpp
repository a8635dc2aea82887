#include "Common/InputOutPutFormater/output/reference/BaseDCTOutputFormatter_YUV_UCHAR.h"

#include <algorithm>

#include "Common/InputOutPutFormater/output/common/OutputMBWalk.h"
#include "Common/InputOutPutFormater/output/common/OutputPlanarWalk.h"

namespace vog {

namespace {
uint8_t Map10(uint16_t v) {
    const uint32_t r = (uint32_t(v) + 2) >> 2;
    return uint8_t(r > 255 ? 255 : r);
}
}  // namespace

int32_t CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn::OutputDataFormatSetParameters(const FormatterInfo_t* info) {
    if (info == nullptr) {
        ready = 0;
        return kFmtNullBuffer;
    }
    SetParameters(info);
    planarConverter.SetParameters(info);
    if (!outwalk::SizePlanarScratch(scratch_, width)) {
        ready = 0;
        return kFmtLineBufferAlloc;
    }
    ready = 1;
    return kFmtSuccess;
}

int32_t CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn::ExtractInterleavedDataFromPlanarData(
    uint8_t* yLine, uint8_t* cbIn, uint8_t* crIn, uint8_t* dst, unsigned long first, unsigned long n,
    OutPutFormattingStruct* opts) {
    if (ready == 0) return kFmtNotConfigured;
    if (yLine == nullptr || cbIn == nullptr || crIn == nullptr || dst == nullptr) return kFmtNullBuffer;
    const uint32_t W = width;
    const uint32_t P = dstRowBytes != 0 ? dstRowBytes : 2 * W;
    pitch = P;
    const outwalk::PlanarPlacement place =
        outwalk::PlacePlanarRows(dst, pictureStructure, n, first, P, uint64_t(lines / 2) * P + interFieldGap);
    if (place.status != kFmtSuccess) {
        pitch = 2 * W;
        return place.status;
    }
    outwalk::SetYCbCrPositions(*this);
    const uint16_t* pos = componentPos;
    uint16_t* y = reinterpret_cast<uint16_t*>(yLine);
    uint16_t* cb = reinterpret_cast<uint16_t*>(cbIn);
    uint16_t* cr = reinterpret_cast<uint16_t*>(crIn);
    const bool convert = colorConversion != 0;

    // Pixel pair k of a line from every `f`-th sample.
    auto writeLine = [&](uint8_t* out, const uint16_t* yl, const uint16_t* cbl, const uint16_t* crl, uint32_t f,
                         uint32_t pairs) {
        for (uint32_t k = 0; k < pairs; ++k, out += 4) {
            out[pos[0]] = Map10(yl[2 * f * k]);
            out[pos[1]] = Map10(cbl[f * k]);
            out[pos[2]] = Map10(yl[2 * f * k + f]);
            out[pos[3]] = Map10(crl[f * k]);
        }
    };

    if ((resolution == 2 || resolution == 4) && samplingMode == 256) return Reduced420(y, cb, cr, dst, n, opts);
    if (resolution == 2 || resolution == 4) {
        // Every second (fourth) source line and sample; output lines follow
        // each other at the row pitch from the destination.
        if (samplingMode != 1) return kFmtSuccess;
        const uint32_t f = resolution;
        const uint32_t pairs = W / (2 * f) < P / 4 ? W / (2 * f) : P / 4;
        for (unsigned long i = 0; i < n / f; ++i) {
            uint16_t* yl = y + uint64_t(i) * f * W;
            uint16_t* cbl = cb + uint64_t(i) * f * (W / 2);
            uint16_t* crl = cr + uint64_t(i) * f * (W / 2);
            if (convert && planarConverter.PerformPlanarColorConversion_10Bit(yl, cbl, crl, yl, cbl, crl) != 0)
                return kFmtNotProvided;
            writeLine(dst + uint64_t(i) * P, yl, cbl, crl, f, pairs);
        }
        return kFmtSuccess;
    }
    if (resolution != 1) return kFmtSuccess;
    const uint32_t pairs = W / 2 < P / 4 ? W / 2 : P / 4;
    const uint32_t s = opts != nullptr && opts->rowSpacing != 0 ? opts->rowSpacing : 1;
    return outwalk::WalkPlanar10(samplingMode, W, convert, planarConverter, scratch_, y, cb, cr, n, opts, false,
                                 [&](uint32_t i, const outwalk::PlanarRow& row, bool mode256) {
                                     uint8_t* out = mode256 ? dst + uint64_t(i) * s * P : place.Row(i);
                                     writeLine(out, row.y, row.cb, row.cr, 1, pairs);
                                 });
}

// 4:2:0 planes at half and quarter resolution: no chroma mean, so no line
// beside the call is read. Half resolution: rows 2k and 2k + 1 take luma
// lines 4k and 4k + 2 and chroma line k (plane line 2k); quarter
// resolution: row r takes luma line 4r and chroma line r. Pairs from every
// second (fourth) sample. Rows lie the row spacing times the row bytes (0:
// the natural row of the resolution) apart. The correction works on a copy
// of the row's lines: a chroma line serving two rows is corrected once and
// the planes stay as they are.
int32_t CBaseDCTOutputFormatter_YUV_UCHAR_10BitIn::Reduced420(const uint16_t* y, const uint16_t* cb,
                                                             const uint16_t* cr, uint8_t* dst, unsigned long n,
                                                             const OutPutFormattingStruct* opts) {
    const uint32_t W = width, C = W / 2, f = resolution;
    const uint64_t R = dstRowBytes != 0 ? dstRowBytes : 2ull * W / f;
    const uint64_t rowPitch = uint64_t(opts != nullptr && opts->rowSpacing != 0 ? opts->rowSpacing : 1) * R;
    const uint32_t pairs = uint32_t(std::min<uint64_t>(W / (2 * f), R / 4));
    const bool convert = colorConversion != 0;
    if (convert && scratch_.size() < std::size_t(W) + 2 * (C + 1)) return kFmtNotProvided;
    uint16_t* sy = scratch_.data();
    uint16_t* scb = sy + W;
    uint16_t* scr = scb + C + 1;
    const uint16_t* pos = componentPos;
    const unsigned long rows = f == 2 ? 2 * (n / 2) : n / 2;
    for (unsigned long r = 0; r < rows; ++r) {
        const uint64_t luma = f == 2 ? 2 * r : 4 * r, chroma = f == 2 ? r / 2 : r;
        const uint16_t* yl = y + luma * W;
        const uint16_t* cbl = cb + chroma * W;
        const uint16_t* crl = cr + chroma * W;
        if (convert) {
            if (planarConverter.PerformPlanarColorConversion_10Bit(yl, cbl, crl, sy, scb, scr) != 0)
                return kFmtNotProvided;
            yl = sy, cbl = scb, crl = scr;
        }
        uint8_t* out = dst + r * rowPitch;
        for (uint32_t k = 0; k < pairs; ++k, out += 4) {
            out[pos[0]] = Map10(yl[2 * f * k]);
            out[pos[1]] = Map10(cbl[f * k]);
            out[pos[2]] = Map10(yl[2 * f * k + f]);
            out[pos[3]] = Map10(crl[f * k]);
        }
    }
    return kFmtSuccess;
}

}  // namespace vog
