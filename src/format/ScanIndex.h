// The scan index of a picture header: the byte offset of every macroblock row
// from the end of the header, filled once the rows are sized.
#ifndef VOG_FORMAT_SCANINDEX_H
#define VOG_FORMAT_SCANINDEX_H

#include <cstdint>

namespace vog {

constexpr uint32_t kMacroblockHeaderBits = 12;

// Bytes one macroblock row occupies: the coded bits of its macroblocks, each
// with its 12-bit macroblock header, in whole 32-bit words.
uint64_t ScanRowBytes(const uint16_t* macroblockBits, uint32_t macroblocks);
// The same from the sum of the macroblocks' coded bits.
inline uint64_t ScanRowBytesOfTotal(uint64_t codedBits, uint32_t macroblocks) {
    return (codedBits + uint64_t(macroblocks) * kMacroblockHeaderBits + 31) / 32 * 4;
}

// Writes entry r of the header's scan index as the sum of the lengths of rows
// 0 to r-1 and answers the sum of all rows. The header must hold the index
// (0x170 + 4 x rows bytes).
uint64_t FillScanIndex(unsigned char* header, const uint64_t* rowBytes, uint32_t rows);

// True when a header and rows of dataBytes leave room in the picture. A fit
// that leaves fewer than 4 bytes still fails later at the trailer.
inline bool PictureRowsFit(uint32_t headerBytes, uint64_t dataBytes, uint32_t pictureBytes) {
    return headerBytes + dataBytes <= pictureBytes;
}

}  // namespace vog

#endif
