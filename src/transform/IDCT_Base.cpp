/*
 * Default behaviour for the inverse-transform base class. InverseDCT returns 1 without touching
 * any buffer, and SlotStepsDepth reports 0. SetInverseDCTParameters copies a DCTInfo_t into the
 * members and sets parametersSet, which CheckCall requires before any transform runs.
 */
#include "transform/InverseDCT.h"

namespace vog {

CInverseDCT::CInverseDCT() = default;

CInverseDCT::~CInverseDCT() = default;

int32_t CInverseDCT::InverseDCT(int16_t*, int16_t*, uint16_t, const uint8_t*, const IDCTStruct*) { return 1; }

uint32_t CInverseDCT::SlotStepsDepth(const uint8_t*) const { return 0; }

int32_t CInverseDCT::SetInverseDCTParameters(const DCTInfo_t* info) {
    // info is dereferenced without a check and must not be null.
    fieldLayout = info->fieldLayout;
    resolution = info->resolution;
    planarOutput = info->planarOutput;
    linesPerMB = info->linesPerMB;
    planeWidth = uint32_t(info->planeWidth);
    onePicturePerFrame = info->onePicture;
    weightMode = info->weightMode;
    lumaWeights = info->lumaWeights;
    chromaWeights = info->chromaWeights;
    mismatchControl = info->mismatchControl;
    reorderInput = info->coefficientOrder;
    clampInput = info->coefficientClamp;
    signedOutput = info->signedOutput;
    transposedInput = info->inputOrder;
    blocksPerMB = info->blocksPerMB;
    parametersSet = 1;
    return 0;
}

}  // namespace vog
