// The component's own pixel conversions between A R G B and Y Cb Cr (packed
// 4:2:2 on the Y Cb Cr side), for 8-bit and 16-bit samples in native order.
#ifndef VOG_COMPONENT_PIXELS_PIXELCONVERSIONS_H
#define VOG_COMPONENT_PIXELS_PIXELCONVERSIONS_H

#include <cstdint>
#include <type_traits>

template <typename T>
constexpr T max_value() {
    static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>, "8-bit or 16-bit samples");
    return T(~T(0));
}

// In place, A Y Cb Cr pixels to A R G B (alpha untouched), video levels kept.
// Rows step by `rowBytes` (rounded down to whole samples).
template <typename T>
void AYCbCrtoARGB(int width, int height, T* pixels, long rowBytes);

// In place, A R G B rows (4 x width samples, then `rowGap` bytes) to packed
// Cb Y0 Cr Y1 rows of 2 x width samples from the start of the buffer, the
// chroma filtered by `Downsample`. False, with the pixels untouched, when the
// scratch space cannot be allocated.
template <typename T>
bool ARGBtoYCbCr(int width, int height, T* pixels, long rowGap);

// Half-band filter and decimation by two of `count` samples taken at every
// third position from `samples`; writes count / 2 values to `out`, limited to
// 0..max_value<T>().
template <typename T>
void Downsample(int count, const T* samples, double* out);

#endif
