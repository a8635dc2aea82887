// Test-side writer of coded frames: macroblock rows written with the
// profile's own encode tables (the codes the decode tables are built from),
// placed behind picture headers written by the encoder's header writer, with
// the scan index and trailers filled in. Independent of the encoder engine.
#ifndef VOG_TESTS_DECODER_FRAMEBUILDER_H
#define VOG_TESTS_DECODER_FRAMEBUILDER_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "format/BitWriter.h"
#include "format/ByteOrder.h"
#include "support/TestFrames.h"

namespace dectest {

// Quantised levels of one block: dc is the block's DC value (not a
// difference); ac[k], k = 1..63, the signed level at scan position k.
struct BlockLevels {
    int16_t dc = 0;
    int16_t ac[64] = {};
};

struct MacroblockLevels {
    uint32_t q = 1;      // quantiser scale
    uint32_t flag = 0;   // colour-transform or field-swap flag, where the mode has one
    std::vector<BlockLevels> blocks;  // bitstream order: 8, or 12 for 4:4:4
};

enum class HeaderKind { Plain, RGB444, FieldSwap };

inline HeaderKind HeaderKindOf(const vog::struct_vc_id& e) {
    if (std::strcmp(e.family, "Vog444") == 0) return HeaderKind::RGB444;
    if (std::strcmp(e.family, "Vog100") == 0 && std::strcmp(e.scan, "Interlaced") == 0) return HeaderKind::FieldSwap;
    return HeaderKind::Plain;
}

// Writes macroblocks of one row with the entry's codes.
class RowWriter {
public:
    RowWriter(const vog::struct_vc_id& entry, unsigned char* out, size_t capacity) : e_(entry) {
        w_.Reset(out, capacity);
    }

    void Macroblock(const MacroblockLevels& mb) {
        const HeaderKind kind = HeaderKindOf(e_);
        if (kind == HeaderKind::FieldSwap) {
            w_.PutBits(mb.flag & 1, 1);
            w_.PutBits(mb.q & 0x3FF, 10);
            w_.PutBits(0, 1);
        } else {
            w_.PutBits(mb.q & 0x7FF, 11);
            w_.PutBits(kind == HeaderKind::RGB444 ? (mb.flag & 1) : 0, 1);
        }
        const bool twelve = mb.blocks.size() == 12;
        static const int kPredictor422[8] = {0, 0, 1, 2, 0, 0, 1, 2};
        for (size_t b = 0; b < mb.blocks.size(); ++b) {
            const int p = twelve ? int(b % 6) / 2 : kPredictor422[b];
            Block(mb.blocks[b], predictors_[p]);
        }
    }

    // Pads the row to whole words; answers its bytes.
    uint64_t Finish() {
        w_.AlignToWord();
        return w_.ByteCount();
    }
    bool Overflowed() const { return w_.Overflowed(); }
    vog::BigEndianBitWriter& Writer() { return w_; }

private:
    void PutCode32(uint32_t packed) { w_.PutBits(packed >> 8, packed & 0xFF); }

    void Block(const BlockLevels& b, int& predictor) {
        const int d = b.dc - predictor;
        predictor = b.dc;
        const unsigned a = unsigned(std::abs(d));
        unsigned size = 0;
        while ((a >> size) != 0) ++size;
        const uint16_t dcCode = e_.dcCodes[size];
        w_.PutBits(dcCode >> 8, dcCode & 0xFF);
        if (size) w_.PutBits(d > 0 ? uint32_t(d) : uint32_t(d + (1 << size) - 1), size);

        const unsigned escapeBits = e_.bitDepth - 4u;
        unsigned run = 0;
        for (int k = 1; k < 64; ++k) {
            const int level = b.ac[k];
            if (level == 0) {
                ++run;
                continue;
            }
            const unsigned m = unsigned(std::abs(level));
            const unsigned index = m <= 64 ? m : 64 + ((m - 1) % 64) + 1;
            PutCode32(run ? e_.levelCodesWithRun[index - 1] : e_.levelCodes[index]);
            w_.PutBits(level < 0 ? 1 : 0, 1);
            if (index > 64) w_.PutBits((m - 1) >> 6, escapeBits);
            if (run) w_.PutBits(e_.runCodes[run] >> 4, e_.runCodes[run] & 0xF);
            run = 0;
        }
        PutCode32(e_.levelCodes[0]);
    }

    const vog::struct_vc_id& e_;
    vog::BigEndianBitWriter w_;
    int predictors_[3] = {0, 0, 0};
};

// Builds a coded frame: rows(picture, row) gives the macroblocks of each row.
// Answers false when the rows do not fit the pictures.
using RowSource = std::function<std::vector<MacroblockLevels>(uint32_t picture, uint32_t row)>;

inline bool BuildFrame(vogtest::CodedFrame& f, const RowSource& rows) {
    for (uint32_t k = 0; k < f.Pictures(); ++k) {
        f.WriteHeader(k);
        unsigned char* picture = f.Picture(k);
        const uint32_t header = f.encoder.HeaderBytes();
        const uint32_t rowCount = f.formatter.mbRows;
        std::vector<uint64_t> rowBytes(rowCount);
        uint64_t used = 0;
        for (uint32_t r = 0; r < rowCount; ++r) {
            const size_t room = f.PictureBytes() - header - 4 - used;
            RowWriter w(f.entry, picture + header + used, room);
            for (const MacroblockLevels& mb : rows(k, r)) w.Macroblock(mb);
            rowBytes[r] = w.Finish();
            if (w.Overflowed()) return false;
            used += rowBytes[r];
        }
        uint64_t offset = 0;
        for (uint32_t r = 0; r < rowCount; ++r) {
            vog::StoreBE32(picture + vog::hdr::kScanIndex + 4 * r, uint32_t(offset));
            offset += rowBytes[r];
        }
        if (f.encoder.PutPictureTrailer(header + used, picture) != 0) return false;
    }
    return true;
}

inline uint32_t BlocksPerMacroblock(const vog::struct_vc_id& e) {
    return HeaderKindOf(e) == HeaderKind::RGB444 ? 12u : 8u;
}

inline uint32_t MacroblocksPerRow(const vogtest::CodedFrame& f) { return f.formatter.mbColumns; }

}  // namespace dectest

#endif
