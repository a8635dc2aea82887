// Decoding part of the demo: timing and PSNR of a decoded frame, and the
// "decode" command that checks a coded frame and writes its picture as a PPM.
#ifndef VOG_TOOLS_DEMO_DECODE_H
#define VOG_TOOLS_DEMO_DECODE_H

#include <cstdint>
#include <vector>

#include "support/TestPicture.h"

namespace vogdemo {

struct DecodeReport {
    int32_t status = 0;
    double fps = 0;   // frames per second over the timed decodes
    double psnr = 0;  // dB, R'G'B' against the reference, 99 when equal
    const char* layout = "";  // the output layout
};

// Decodes `coded` (profile id, picture w x h) `frames` times after one
// warm-up into the first output layout the SDK admits (as the decode
// command does) and compares it with `reference`, the w x h source pixels.
DecodeReport DecodeAndCompare(uint32_t id, uint32_t w, uint32_t h, uint32_t threads,
                              const std::vector<uint8_t>& coded, int frames,
                              const std::vector<vogpic::Rgb>& reference);

// What the profile table says of a profile: interlaced scan, RGB 4:4:4 coding.
bool Interlaced(uint32_t id);
bool RgbCoded(uint32_t id);

// Picture width of a fixed-raster profile as callers hand it in and get it
// back (a thin raster is fed at the full raster).
uint32_t FrameWidth(uint32_t id);

// vog_demo decode IN OUT.ppm [--threads N] [--resolution 1|2|4] [--force] [--ignore-check]
int RunDecode(int argc, char** argv);

}  // namespace vogdemo

#endif
