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
// records of their own). Holds no ownership: both pointers point into the
// caller's client buffer.
struct OutPutFormattingStruct {
    uint32_t lastRowPartial = 0;   // exactly 1: write only the lines inside the picture
    uint32_t fieldCall = 0;        // top 8 lines of each macroblock in one field, bottom 8 in the other
    uint32_t splitChromaHalves = 0;  // chroma pre-pass widens each half of a row on its own
    uint8_t sideBySide = 0;        // bottom 8 lines written beside the top 8
    uint8_t twoPlaneLayout = 0;    // split 10-bit layout; set by its formatters before SetOutBufParams
    uint8_t* lowBitsPlane = nullptr;   // split 10-bit layout: this row in the low-bits plane
    uint8_t* highBitsImage = nullptr;  // ... and in the 8-bit image
    // Options of the planar and semi-planar operations.
    uint32_t chromaOnOddRows = 0;  // odd output lines take a chroma line unchanged, even ones averaged
    uint32_t chromaEveryRow = 0;   // semi-planar: every output line has a chroma line of its own
    uint8_t rowSpacing = 0;        // spacing of consecutive output lines, in rows
    uint32_t atPictureTop = 0;     // first output line takes chroma line 0 unchanged
    uint32_t atPictureBottom = 0;  // last odd output line takes the last chroma line unchanged
    // v210 macroblock entries: word phase at which a one-macroblock call
    // starts; never written back.
    uint32_t carriedV210Phase = 0;
};

}  // namespace vog

#endif
