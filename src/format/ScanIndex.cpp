#include "format/ScanIndex.h"

#include "format/ByteOrder.h"
#include "format/FrameLayout.h"

namespace vog {

uint64_t ScanRowBytes(const uint16_t* macroblockBits, uint32_t macroblocks) {
    uint64_t bits = 0;
    for (uint32_t i = 0; i < macroblocks; ++i) bits += macroblockBits[i];
    return ScanRowBytesOfTotal(bits, macroblocks);
}

uint64_t FillScanIndex(unsigned char* header, const uint64_t* rowBytes, uint32_t rows) {
    uint64_t offset = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        // Offsets of real pictures stay far below 4 GiB; the entry is 32 bits wide.
        StoreBE32(header + hdr::kScanIndex + 4 * r, uint32_t(offset));
        offset += rowBytes[r];
    }
    return offset;
}

}  // namespace vog
