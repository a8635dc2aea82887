// The row parse of both row-decoder classes (included by their sources only).
#ifndef VOG_DECODER_HDDECODERROWIMPL_H
#define VOG_DECODER_HDDECODERROWIMPL_H

#include <cstring>

#include "decoder/HDDecoder.h"
#include "decoder/RowSyntax.h"
#include "sdk/VOG_Status.h"

namespace vog {

template <class Policy>
int32_t HDDecoder::DecodeRowWith(const Policy& policy) {
    const uint32_t n = macroblocksPerRow;
    const unsigned blocks = mode_ == kDecodeModeRGB444 ? 12u : 8u;
    const size_t values = size_t(n) * blocks * 64;
    if (coefficients == nullptr || profileEntry == nullptr || values > scratchElements) return kErrNoInitialization;
    RowCodeTables tables = RowCodeTables::Of(*profileEntry);
    if (!tables.Usable()) return kErrNoInitialization;
    fastAc_.Sync(tables);
    tables.fast = fastAc_.Entries();

    const unsigned char* start = nullptr;
    size_t bytes = 0;
    if (!RowExtent(&start, &bytes)) return kErrHuffmanDecode;

    rowsyntax::StoreSink sink;
    sink.row = coefficients;
    sink.blocksPerMacroblock = blocks;
    sink.lumaWeights = lumaWeights;
    sink.chromaWeights = chromaWeights;
    if (mode_ == kDecodeModeRGB444) {
        if (colorFlags_.size() < n) return kErrNoInitialization;
        sink.flags = colorFlags_.data();
    } else if (mode_ == kDecodeModeVog100 && interlaced_) {
        if (fieldSwapFlags_.size() < n) return kErrNoInitialization;
        sink.flags = fieldSwapFlags_.data();
    }
    RowLayout layout;
    layout.mode = mode_;
    layout.interlaced = interlaced_ != 0;
    RowBitReader reader(start, bytes);
    return DecodeRowSyntax(reader, tables, layout, n, sink, policy);
}

}  // namespace vog

#endif
