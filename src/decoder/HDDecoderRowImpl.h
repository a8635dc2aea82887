// The row parses of both row-decoder classes (included by their sources only).
#ifndef VOG_DECODER_HDDECODERROWIMPL_H
#define VOG_DECODER_HDDECODERROWIMPL_H

#include <cstring>

#include "decoder/HDDecoder.h"
#include "decoder/RowSyntax.h"
#include "sdk/types/VOG_Status.h"

namespace vog {

namespace rowimpl {

// What a row parse needs besides its sink: the tables, with the one-lookup
// entries synchronised, and the header layout. False when the picture's
// tables cannot be parsed with.
inline bool PrepareTables(const struct_vc_id& entry, FastAcTable& fast, RowCodeTables& tables) {
    tables = RowCodeTables::Of(entry);
    if (!tables.Usable()) return false;
    fast.Sync(tables);
    tables.fast = fast.Entries();
    return true;
}

}  // namespace rowimpl

template <class Policy>
int32_t HDDecoder::DecodeRowWith(const Policy& policy) {
    const uint32_t n = macroblocksPerRow;
    if (coefficients == nullptr || profileEntry == nullptr || RowValues() > scratchElements)
        return kErrNoInitialization;
    RowCodeTables tables;
    if (!rowimpl::PrepareTables(*profileEntry, fastAc_, tables)) return kErrNoInitialization;

    const unsigned char* start = nullptr;
    size_t bytes = 0;
    if (rowIndex < 0 || !RowExtent(uint32_t(rowIndex), &start, &bytes)) return kErrHuffmanDecode;

    rowsyntax::StoreSink sink;
    sink.row = coefficients;
    sink.blocksPerMacroblock = mode_ == kDecodeModeRGB444 ? 12u : 8u;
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

template <class Policy>
void HDDecoder::DecodeRowPairWith(const Policy& policy, int32_t status[2]) {
    status[0] = kErrNoInitialization;
    status[1] = kErrNoInitialization;
    if (coefficients == nullptr || RowValues() > scratchElements / 2) return;
    RowPairJob job;
    switch (MakeRowPairJob(job, coefficients, 0)) {
        case kPairReady: rowsyntax::DecodeRowPair(job, policy, status); return;
        case kFirstRowUnreadable: status[0] = kErrHuffmanDecode; return;
        case kSecondRowUnreadable:
            // The first row alone, as the rows in turn would do.
            status[1] = kErrHuffmanDecode;
            status[0] = DecodeRowWith(policy);
            return;
        default: return;
    }
}

}  // namespace vog

#endif
