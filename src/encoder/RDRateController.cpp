#include "encoder/RDRateController.h"

namespace vog {

void SetJobInterleavingOffsets(std::vector<uint16_t>& table, unsigned long n) {
    table.assign(n * n, 0);
    if (n == 0) return;
    auto at = [&](unsigned long j, unsigned long c) -> uint16_t& { return table[j * n + c]; };
    for (unsigned long j = 0; j < n; ++j) at(j, 0) = static_cast<uint16_t>(j);
    // Odd n: T[j][c] = (j + 2c) mod n is a Latin square. Even n needs the
    // column of reversed offsets in the middle to stay one.
    const unsigned long half = (n % 2 == 0) ? n / 2 : n;
    for (unsigned long c = 1; c < n; ++c) {
        for (unsigned long j = 0; j < n; ++j) {
            if (c == half)
                at(j, c) = static_cast<uint16_t>(n - 1 - j);
            else
                at(j, c) = at((j + 2) % n, c - 1);
        }
    }
}

int32_t RDRateController::InitRateControl(uint32_t mbColumns, uint16_t mbRows, uint16_t mbPerRow) {
    m_mbColumns = mbColumns;
    m_mbRows = mbRows;
    m_mbPerRow = mbPerRow;
    return 0;
}

}  // namespace vog
