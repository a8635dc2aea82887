// Test-side reader of coded macroblock rows, written from the decode side of
// the profile's code tables (the AC, run and DC decode tables of the profile
// entry), not from the encoder's code. It walks the rows of a coded picture
// within the room the scan index gives each of them, reads macroblock
// headers, DC and AC codes, and checks padding and trailer.
#ifndef VOG_TESTS_ENCODER_ROWREADER_H
#define VOG_TESTS_ENCODER_ROWREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/tables/ProfileTable.h"

namespace vog_test {

// One macroblock as read: its header, the bits after the header, and per
// block in coding order the reconstructed DC and the signed levels of the AC
// positions (scan order, position 0 unused).
struct ReadMacroblock {
    uint32_t header = 0;
    uint32_t bits = 0;
    int32_t dc[12] = {};
    int32_t levels[12][64] = {};
};

struct ReadRow {
    std::vector<ReadMacroblock> macroblocks;
    uint64_t bits = 0;  // codes of the row, headers included, padding excluded
};

class RowReader {
public:
    // Reader status codes.
    static constexpr int kOk = 0;
    static constexpr int kBadCode = -5;        // no code matches, or a block past 64 positions
    static constexpr int kPastRoom = -3;       // a code runs past the row's room
    static constexpr int kBadPadding = -27;    // non-zero padding, or the row does not end where the next begins

    RowReader(const vog::struct_vc_id& profile, unsigned blocksPerMacroblock)
        : m_profile(profile), m_blocks(blocksPerMacroblock) {}

    // Reads `macroblocks` macroblocks from `data`, never looking at or beyond data + room.
    int Read(const uint8_t* data, size_t room, unsigned macroblocks, ReadRow& out) const {
        out = ReadRow();
        // Each macroblock is about 3 KB: a row grown one push at a time would
        // copy itself over and over.
        out.macroblocks.reserve(macroblocks);
        Bits in{data, room * 8u, 0};
        static const unsigned kClass422[8] = {0, 0, 1, 2, 0, 0, 1, 2};
        static const unsigned kClass444[12] = {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2};
        const unsigned* classes = m_blocks == 12 ? kClass444 : kClass422;
        int32_t predictors[3] = {0, 0, 0};
        for (unsigned m = 0; m < macroblocks; ++m) {
            ReadMacroblock mb;
            uint32_t header = 0;
            if (!in.Take(12, header)) return kPastRoom;
            mb.header = header;
            const uint64_t start = in.pos;
            for (unsigned b = 0; b < m_blocks; ++b) {
                int32_t diff = 0;
                const int dcStatus = ReadDC(in, diff);
                if (dcStatus != kOk) return dcStatus;
                predictors[classes[b]] += diff;
                mb.dc[b] = predictors[classes[b]];
                const int acStatus = ReadAC(in, mb.levels[b]);
                if (acStatus != kOk) return acStatus;
            }
            mb.bits = uint32_t(in.pos - start);
            out.macroblocks.push_back(mb);
        }
        out.bits = in.pos;
        // The rest of the last 32-bit word is zero.
        const uint64_t padded = (in.pos + 31) / 32 * 32;
        if (padded > in.limit) return kPastRoom;
        uint32_t pad = 0;
        if (!in.Take(unsigned(padded - in.pos), pad) || pad != 0) return kBadPadding;
        return kOk;
    }

private:
    struct Bits {
        const uint8_t* data;
        uint64_t limit;  // bits
        uint64_t pos;
        // The next 32 bits, zeros past the room (never read).
        uint32_t Peek() const {
            uint32_t w = 0;
            for (unsigned i = 0; i < 32; ++i) {
                const uint64_t p = pos + i;
                const uint32_t bit = p < limit ? (data[p >> 3] >> (7 - (p & 7))) & 1u : 0u;
                w = (w << 1) | bit;
            }
            return w;
        }
        bool Take(unsigned n, uint32_t& value) {
            if (n > 32 || pos + n > limit) return false;
            value = n == 0 ? 0 : (n == 32 ? Peek() : Peek() >> (32 - n));
            pos += n;
            return true;
        }
    };

    int ReadDC(Bits& in, int32_t& diff) const {
        const unsigned indexBits = m_profile.dcIndexBits;
        if (indexBits == 0 || indexBits > 7) return kBadCode;
        const uint8_t entry = m_profile.dcDecode[in.Peek() >> (32 - indexBits)];
        const unsigned length = entry & 0xF;
        const unsigned size = entry >> 4;
        if (length == 0) return kBadCode;
        uint32_t ignored = 0;
        if (!in.Take(length, ignored)) return kPastRoom;
        uint32_t raw = 0;
        if (!in.Take(size, raw)) return kPastRoom;
        if (size == 0) {
            diff = 0;
        } else if (raw >> (size - 1)) {
            diff = int32_t(raw);
        } else {
            diff = int32_t(raw) - int32_t((1u << size) - 1);
        }
        return kOk;
    }

    int ReadAC(Bits& in, int32_t* levels) const {
        unsigned position = 1;
        const unsigned escapeBits = m_profile.bitDepth - 4u;
        for (;;) {
            const uint32_t window = in.Peek();
            uint16_t entry;
            if ((window >> 24) <= m_profile.acTable1Limit)
                entry = m_profile.acDecode1[window >> 24];
            else if ((window >> 20) <= m_profile.acTable2Limit)
                entry = m_profile.acDecode2[(window >> 20) & 0xFF];
            else
                entry = m_profile.acDecode3[(window >> 16) & 0x1FF];
            if (entry == 0xFFFF) return kBadCode;
            const unsigned length = entry & 0x1F;
            uint32_t value = 0;
            if (entry & 0x80) {  // end of block
                return in.Take(length, value) ? kOk : kPastRoom;
            }
            if (!in.Take(length + 1, value)) return kPastRoom;
            const bool negative = value & 1u;
            int32_t magnitude = entry >> 9;
            if (entry & 0x40) {
                uint32_t escape = 0;
                if (!in.Take(escapeBits, escape)) return kPastRoom;
                magnitude += int32_t(escape << 6);
            }
            if (entry & 0x20) {
                const uint16_t run = m_profile.runDecode[in.Peek() >> 22];
                const unsigned runLength = run & 0xFF;
                if (runLength == 0) return kBadCode;
                uint32_t ignored = 0;
                if (!in.Take(runLength, ignored)) return kPastRoom;
                position += run >> 8;
            }
            if (position > 63) return kBadCode;
            levels[position++] = negative ? -magnitude : magnitude;
        }
    }

    const vog::struct_vc_id& m_profile;
    unsigned m_blocks;
};

// A coded picture walked row by row through its scan index.
struct PictureWalk {
    std::vector<ReadRow> rows;
    std::vector<uint32_t> offsets;  // scan index entries
    uint32_t dataBytes = 0;         // end of the last row, from the data start
    std::string error;              // empty when the picture is sound
};

inline uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Every row must start at its scan index offset and end exactly where the
// next one begins; the last row may end anywhere before the trailer, after
// which only zeros follow up to the 4-byte trailer word.
inline bool WalkPicture(const uint8_t* picture, size_t pictureBytes, const vog::struct_vc_id& profile,
                        unsigned mbRows, unsigned mbColumns, unsigned blocks, PictureWalk& out) {
    out = PictureWalk();
    const uint32_t header = vog::PictureHeaderBytes(profile.height);
    if (pictureBytes < header + 4u) {
        out.error = "picture smaller than its header and trailer";
        return false;
    }
    const size_t dataEnd = pictureBytes - 4 - header;
    const uint8_t* data = picture + header;
    for (unsigned r = 0; r < mbRows; ++r) out.offsets.push_back(BigEndian32(picture + 0x170 + 4 * r));
    RowReader reader(profile, blocks);
    for (unsigned r = 0; r < mbRows; ++r) {
        const uint32_t start = out.offsets[r];
        const bool last = r + 1 == mbRows;
        const size_t end = last ? dataEnd : out.offsets[r + 1];
        if (start % 4 != 0 || start > end || end > dataEnd) {
            out.error = "row " + std::to_string(r) + ": scan index offset out of order or out of the picture";
            return false;
        }
        ReadRow row;
        const int status = reader.Read(data + start, end - start, mbColumns, row);
        if (status != RowReader::kOk) {
            out.error = "row " + std::to_string(r) + ": reader status " + std::to_string(status);
            return false;
        }
        const uint64_t usedBytes = (row.bits + 31) / 32 * 4;
        if (!last && start + usedBytes != end) {
            out.error = "row " + std::to_string(r) + " ends at " + std::to_string(start + usedBytes) +
                        ", the next row starts at " + std::to_string(end);
            return false;
        }
        if (last) out.dataBytes = uint32_t(start + usedBytes);
        out.rows.push_back(std::move(row));
    }
    for (size_t i = header + out.dataBytes; i < pictureBytes - 4; ++i) {
        if (picture[i] != 0) {
            out.error = "non-zero byte " + std::to_string(i) + " between the data and the trailer";
            return false;
        }
    }
    if (BigEndian32(picture + pictureBytes - 4) != 0x600DC0DEu) {
        out.error = "no trailer word in the last 4 bytes";
        return false;
    }
    return true;
}

}  // namespace vog_test

#endif
