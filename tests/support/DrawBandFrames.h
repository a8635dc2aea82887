// Coded frames of every profile the SDK's encoder makes, the thin rasters
// (frames coded narrower than their picture) and the resolution-independent
// profiles in each colour volume included, coded from a smooth generated
// picture through the public entries. For the draw-band fuzzer, which cannot
// carry frames of a megabyte in its input, and the component's tests.
#ifndef VOG_TESTS_SUPPORT_DRAWBANDFRAMES_H
#define VOG_TESTS_SUPPORT_DRAWBANDFRAMES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VOG_SDK.h"

namespace dectest {

// A profile the encoder makes, with the picture it codes.
struct MadeProfile {
    uint32_t id;
    uint16_t width, height;  // the picture; 0 where the caller chooses it
    uint16_t codedWidth;     // of a thin raster; else 0
    bool interlaced;
    bool rgb;  // coded from RGB only
};

inline constexpr MadeProfile kMadeProfiles[] = {
    {1235, 1920, 1080, 0, false, false},    {1237, 1920, 1080, 0, false, false},
    {1238, 1920, 1080, 0, false, false},    {1241, 1920, 1080, 0, true, false},
    {1242, 1920, 1080, 0, true, false},     {1243, 1920, 1080, 0, true, false},
    {1244, 1920, 1080, 1440, true, false},  {1250, 1280, 720, 0, false, false},
    {1251, 1280, 720, 0, false, false},     {1252, 1280, 720, 0, false, false},
    {1253, 1920, 1080, 0, false, false},    {1256, 1920, 1080, 0, false, true},
    {1258, 1280, 720, 960, false, false},   {1259, 1920, 1080, 1440, false, false},
    {1260, 1920, 1080, 1440, true, false},  {1270, 0, 0, 0, false, false},
    {1271, 0, 0, 0, false, false},          {1272, 0, 0, 0, false, false},
    {1273, 0, 0, 0, false, false},          {1274, 0, 0, 0, false, false},
};
inline constexpr size_t kMadeProfileCount = sizeof kMadeProfiles / sizeof kMadeProfiles[0];

// The index of a profile in kMadeProfiles (kMadeProfileCount for none).
constexpr size_t MadeProfileIndex(uint32_t id) {
    for (size_t i = 0; i < kMadeProfileCount; ++i)
        if (kMadeProfiles[i].id == id) return i;
    return kMadeProfileCount;
}

// What the encoder is handed: profile, picture, colour-volume flag, the
// source's component order and the bit depth asked for (12: 12-bit coding
// of 1270 and 1271). A thin raster's source is as wide as its picture, or as
// its coded raster when `width` is that; the frame's header says which.
struct FrameRecipe {
    uint32_t id;
    uint32_t width, height;
    uint32_t colorVolume;
    uint32_t order;
    uint32_t bitDepth = 0;
    bool interlaced = false;
    bool codedWidth = false;
};

// Samples a pixel holds in a source of the order.
inline uint32_t SamplesPerPixel(uint32_t order) {
    switch (order) {
        case VOG_ORDER_ARGB:
        case VOG_ORDER_BGRA:
        case VOG_ORDER_RGBX:
        case VOG_ORDER_XBGR:
            return 4;
        case VOG_ORDER_RGB:
        case VOG_ORDER_BGR:
        case VOG_ORDER_444_YCBCR:
        case VOG_ORDER_444_FULL_RANGE:
            return 3;
        default:
            return 2;
    }
}

// The coded frame, or nothing when the encoder refuses the recipe. The
// picture is 16-bit samples (12 significant bits for 1270 and 1271, else
// 10), each component its own smooth wave inside the video range, so every
// order and colour volume codes a picture with detail in all components.
inline std::vector<uint8_t> MakeFrame(const FrameRecipe& recipe) {
    if (VOG_Initialize() != VOG_SUCCESS) return {};
    VOG_CompressedParams_t compressed;
    if (recipe.id >= 1270) {
        VOG_MakeCompressedParamsRI(&compressed, recipe.id, recipe.width, recipe.height, recipe.colorVolume,
                                   recipe.bitDepth);
    } else {
        compressed.bitDepth = 0;
        VOG_MakeCompressedParamsHD(&compressed, recipe.id);
        compressed.colorVolume = recipe.colorVolume;
    }
    const uint32_t type = recipe.id == 1270 || recipe.id == 1271 ? VOG_COMPONENT_16BIT_12_4 : VOG_COMPONENT_16BIT_10_6;
    VOG_UncompressedParams_t source;
    VOG_MakeUncompressedParams(&source, type, recipe.order,
                               recipe.interlaced ? VOG_FIELDS_INTERLEAVED : VOG_FIELDS_PROGRESSIVE,
                               recipe.codedWidth ? VOG_WIDTH_CODED : VOG_WIDTH_FRAME, 0, 0);
    VOG_EncodeOperationParams_t operation;
    VOG_MakeEncodeOperationParams(&operation, 4);
    _VOG_Encoder* encoder = nullptr;
    if (VOG_CreateEncoder(&compressed, &source, &operation, &encoder) != VOG_SUCCESS) return {};

    const uint32_t sourceBytes = VOG_GetUncompressedBufferSize(&compressed, &source, VOG_RESOLUTION_FULL);
    const uint32_t frameBytes = VOG_GetCompressedBufferSize(&compressed);
    const uint32_t samples = SamplesPerPixel(recipe.order);
    const size_t rowSamples = size_t(recipe.width) * samples;
    std::vector<uint16_t> pixels(sourceBytes / 2 + 8, 0);
    uint16_t* const aligned = pixels.data() + ((16 - reinterpret_cast<uintptr_t>(pixels.data()) % 16) % 16) / 2;
    const size_t rows = rowSamples ? size_t(sourceBytes / 2) / rowSamples : 0;
    // Separable waves, so the picture costs a table lookup a sample.
    std::vector<double> across(rowSamples), down(rows * samples);
    for (size_t i = 0; i < rowSamples; ++i) {
        const double k = double(i % samples), x = double(i / samples);
        across[i] = 0.3 * std::sin(x / (17 + 7 * k) + k) + 0.08 * std::cos(x / 5.0 + k);
    }
    for (size_t y = 0; y < rows; ++y) {
        for (size_t k = 0; k < samples; ++k) down[y * samples + k] = 0.15 * std::sin(double(y) / (23 + 5 * double(k)));
    }
    for (size_t y = 0; y < rows; ++y) {
        for (size_t i = 0; i < rowSamples; ++i) {
            const double wave = std::fmin(std::fmax(0.5 + across[i] + down[y * samples + i % samples], 0.0), 1.0);
            aligned[y * rowSamples + i] = uint16_t(4096 + 56064 * wave);
        }
    }
    std::vector<uint8_t> frame(frameBytes + 16);
    uint8_t* const out = frame.data() + (16 - reinterpret_cast<uintptr_t>(frame.data()) % 16) % 16;
    uint32_t written = 0;
    const int32_t result = VOG_EncodeFrame(encoder, aligned, out, sourceBytes, frameBytes, &written);
    VOG_DeleteEncoder(encoder);
    if (result != VOG_SUCCESS || written != frameBytes) return {};
    return std::vector<uint8_t>(out, out + written);
}

// A frame of a made profile: the fixed rasters at their own picture, coded
// from 4:2:2 YCbCr (RGB for the RGB-coded profile) with the one volume
// their decoders take, a thin raster from its coded raster for an even
// `variant` (its header then gives the coded width) and from its picture
// for an odd one; the others at the given picture, `variant` choosing how:
// 1270 from A R G B (volume 2 or 3) or from 4:4:4 Y Cb Cr (clamped or not),
// 1271 to 1274 from 4:2:2 orders clamped (volumes 0, 2, 4) or not.
inline std::vector<uint8_t> MakeProfileFrame(const MadeProfile& profile, uint32_t width, uint32_t height,
                                             uint32_t variant) {
    FrameRecipe recipe = {profile.id, profile.width, profile.height, VOG_COLOR_VOLUME_YCBCR, VOG_ORDER_CBY0CRY1};
    recipe.interlaced = profile.interlaced;
    if (profile.codedWidth && variant % 2 == 0) {
        recipe.width = profile.codedWidth;
        recipe.codedWidth = true;
    }
    if (profile.rgb) {
        recipe.colorVolume = VOG_COLOR_VOLUME_RGB;
        recipe.order = VOG_ORDER_ARGB;
    }
    if (profile.width == 0) {
        recipe.width = width;
        recipe.height = height;
        recipe.bitDepth = profile.id <= 1271 && variant % 2 == 0 ? 12 : 0;
        const bool rgbProfile = profile.id == 1270;
        switch (variant % 4) {
            case 0:
                recipe.colorVolume = rgbProfile ? VOG_COLOR_VOLUME_RGB : VOG_COLOR_VOLUME_YCBCR;
                recipe.order = rgbProfile ? VOG_ORDER_ARGB : VOG_ORDER_CBY0CRY1;
                break;
            case 1:
                recipe.colorVolume = rgbProfile ? VOG_COLOR_VOLUME_YCBCR : VOG_COLOR_VOLUME_FULL_RANGE;
                recipe.order = rgbProfile ? VOG_ORDER_444_YCBCR : VOG_ORDER_CBY0CRY1_FULL_RANGE;
                break;
            case 2:
                recipe.colorVolume = rgbProfile ? VOG_COLOR_VOLUME_FULL_RANGE : VOG_COLOR_VOLUME_FROM_ORDER;
                recipe.order = rgbProfile ? VOG_ORDER_444_FULL_RANGE : VOG_ORDER_Y0CBY1CR;
                break;
            default:
                recipe.colorVolume = rgbProfile ? VOG_COLOR_VOLUME_RGB_3 : VOG_COLOR_VOLUME_YCBCR_4;
                recipe.order = rgbProfile ? VOG_ORDER_RGB : VOG_ORDER_CBY0CRY1;
                break;
        }
    }
    return MakeFrame(recipe);
}

}  // namespace dectest

#endif
