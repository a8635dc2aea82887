// Debugging aids of the row decoder: coefficient rows of 12-block
// macroblocks read from and appended to files. Single-threaded use only.
#include <cstdio>

#include "decoder/HDDecoder.h"

namespace vog {
namespace {

constexpr size_t kValuesPerMacroblock = 768;
constexpr long kFrameBytes = 8160L * kValuesPerMacroblock * 2;  // one 1920 x 1088 4:4:4 frame

std::FILE* g_coefFile = nullptr;
long g_coefFrame = 0;

}  // namespace

void HDDecoder::ReadCoefs(int16_t* buffer, int mbCount, int row, int rowCount) {
    if (row == 0) {
        if (g_coefFile != nullptr) std::fclose(g_coefFile);
        g_coefFile = std::fopen("rgbDCTCoefs.dat", "rb");
        if (g_coefFile != nullptr) std::fseek(g_coefFile, g_coefFrame * kFrameBytes, SEEK_SET);
    }
    if (g_coefFile != nullptr && buffer != nullptr && mbCount > 0) {
        const size_t got = std::fread(buffer, sizeof(int16_t), size_t(mbCount) * kValuesPerMacroblock, g_coefFile);
        (void)got;
    }
    if (row == rowCount - 1) {
        if (g_coefFile != nullptr) std::fclose(g_coefFile);
        g_coefFile = nullptr;
        ++g_coefFrame;
    }
}

void HDDecoder::DumpCoefs(const int16_t* buffer, int mbCount) {
    if (buffer == nullptr || mbCount <= 0) return;
    std::FILE* f = std::fopen("dctCoefsDec.dat", "ab");
    if (f == nullptr) return;
    std::fwrite(buffer, sizeof(int16_t), size_t(mbCount) * kValuesPerMacroblock, f);
    std::fclose(f);
}

}  // namespace vog
