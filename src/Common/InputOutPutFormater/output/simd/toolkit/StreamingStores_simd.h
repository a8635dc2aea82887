// Store policies of the macroblock-row writers. A picture of several
// megabytes leaves the caches before anyone reads it, so its whole
// macroblocks are written with streaming stores: no line of the client
// buffer is read in before it is overwritten. Small pictures, lines whose
// start is not 16-byte aligned and every partial macroblock keep ordinary
// stores. A row that streamed ends with EndStreamedRow, so its bytes are
// visible before the caller hands the row on.
#ifndef VOG_FORMATTER_STREAMINGSTORES_SIMD_H
#define VOG_FORMATTER_STREAMINGSTORES_SIMD_H

#include <emmintrin.h>

#include <cstdint>

// Hot per-group helpers are inlined whatever the inliner's budget says.
#ifndef VOG_OUTKIT_INLINE
#define VOG_OUTKIT_INLINE inline __attribute__((always_inline))
#endif

namespace vog {
namespace outkit {

// Pictures from this many bytes on stream their whole macroblocks.
constexpr uint64_t kStreamingPictureBytes = uint64_t(2) << 20;

inline bool StreamsPicture(uint64_t pictureBytes) { return pictureBytes >= kStreamingPictureBytes; }
inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
inline void EndStreamedRow(bool streamed) {
    if (streamed) _mm_sfence();
}

inline namespace VOG_OUTKIT_ISA {

// Put16: 16 bytes at d (16-byte aligned for StreamedStores).
struct CachedStores {
    static VOG_OUTKIT_INLINE void Put16(uint8_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }
};
struct StreamedStores {
    static VOG_OUTKIT_INLINE void Put16(uint8_t* d, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(d), v); }
};

// Calls fn(CachedStores()) or fn(StreamedStores()).
template <class Fn>
VOG_OUTKIT_INLINE void WithStores(bool stream, Fn&& fn) {
    if (stream) fn(StreamedStores());
    else fn(CachedStores());
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog

#endif
