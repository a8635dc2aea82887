// Per-call option records of the input and output formatters.
#ifndef VOG_FORMATTER_FORMATTINGSTRUCTS_H
#define VOG_FORMATTER_FORMATTINGSTRUCTS_H

#include <cstdint>

namespace vog {

// Filled by the encoder's input stage for each macroblock row.
struct InPutFormattingStruct {
    uint32_t lastRowPartial = 0;   // 1 on the last row of each field or frame
    uint8_t spareByte = 0;
    uint32_t skipLevelShift = 0;   // always 0 from the encoder
    uint32_t spareWord = 0;
    uint8_t* lowBitsPlane = nullptr;   // split 10-bit layout: row in the 2-bit plane
    uint8_t* highBitsImage = nullptr;  // split 10-bit layout: row in the 8-bit image
    uint32_t initialPhase = 0;         // v210: resume phase (0, 10, 20) of a one-macroblock row
};

// Filled by the row decoder for each macroblock row (the resamplers pass
// records of their own).
struct OutPutFormattingStruct {
    uint32_t lastRowPartial = 0;   // the row is the picture's partial last macroblock row
    uint32_t fieldCall = 0;        // top 8 lines of each macroblock in one field, bottom 8 in the other
    uint32_t splitChromaHalves = 0;
    uint8_t sideBySide = 0;        // bottom 8 lines written beside the top 8
    uint8_t twoPlaneLayout = 0;    // split 10-bit layout; set by its formatters before SetOutBufParams
    uint8_t* lowBitsPlane = nullptr;
    uint8_t* highBitsImage = nullptr;
    // Options of the planar and semi-planar operations.
    uint32_t chromaOnOddRows = 0;
    uint32_t chromaEveryRow = 0;
    uint8_t rowSpacing = 0;
    uint32_t atPictureTop = 0;
    uint32_t atPictureBottom = 0;
};

}  // namespace vog

#endif
