// Decoding part of the demo: timing and PSNR of a decoded frame, and the
// "decode" command that checks a coded frame and writes its picture as a PPM.
#ifndef VOG_TOOLS_DEMO_DECODE_H
#define VOG_TOOLS_DEMO_DECODE_H

#include <cstdint>
#include <vector>

namespace vogdemo {

struct DecodeReport {
    int32_t status = 0;
    double fps = 0;   // frames per second over the timed decodes
    double psnr = 0;  // dB, 8-bit samples of the generated picture, alpha left out
};

// Decodes `coded` (profile id, picture w x h) `frames` times after one
// warm-up into an 8-bit buffer (4:2:2 YCbCr, or ARGB for RGB-coded
// profiles) and compares it with the generated picture packed the same way.
DecodeReport DecodeAndCompare(uint32_t id, uint32_t w, uint32_t h, uint32_t threads,
                              const std::vector<uint8_t>& coded, int frames);

// Picture width of a fixed-raster profile as callers hand it in and get it
// back (a thin raster is fed at the full raster).
uint32_t FrameWidth(uint32_t id);

// vog_demo decode IN OUT.ppm [--threads N] [--resolution 1|2|4] [--force]
int RunDecode(int argc, char** argv);

}  // namespace vogdemo

#endif
