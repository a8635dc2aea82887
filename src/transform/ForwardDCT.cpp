/*
 * Holds the configuration shared by forward transforms. SetForwardDCTParameters copies the
 * scan-order flag and blocks per macroblock and marks the object configured, which CheckCall
 * requires before it tests buffers. The base ForwardDCT ignores its arguments and returns success.
 */
#include "transform/ForwardDCT.h"

namespace vog {

CForwardDCT::CForwardDCT() = default;
CForwardDCT::~CForwardDCT() = default;

int32_t CForwardDCT::ForwardDCT(const short*, short*, unsigned short, const unsigned char*,
                                const FDCTStruct*) {
    return kFDCTSuccess;
}

int32_t CForwardDCT::SetForwardDCTParameters(const DCTInfo_t* info) {
    if (info == nullptr) return kFDCTNullBuffer;
    zigZagOutput = info->scanOrder;
    blocksPerMB = info->blocksPerMB;
    parametersSet = 1;
    return kFDCTSuccess;
}

int32_t CForwardDCT::CheckCall(const short* in, const short* out) const {
    if (parametersSet == 0) return kFDCTNotConfigured;
    if (in == nullptr || out == nullptr) return kFDCTNullBuffer;
    return kFDCTSuccess;
}

size_t CForwardDCT::BlockCount(unsigned short mbCount) const {
    // Widened to size_t before multiplying; 3 macroblocks of 6 blocks give 18.
    return size_t(mbCount) * blocksPerMB;
}

}  // namespace vog
