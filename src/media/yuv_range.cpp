/*
 * Maps luma and chroma planes from full to video range with fixed-point integer arithmetic. Both
 * entry points instantiate one template with their own constants, and each row runs through a
 * sixteen-sample SSE2 loop, where available, before a scalar loop finishes the remainder with the
 * same formula.
 */
#include "media/yuv_range.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace media {

namespace {

// (sample * kMultiplier + kAddend) >> kShift for every sample of a plane: sixteen at a time where SSE2 is
// there (every x86-64 processor), the rest one by one.
template <int kMultiplier, int kAddend, int kShift>
void MapPlane(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int width,
              int height) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(y) * fromStride;
        std::uint8_t* out = to + static_cast<std::ptrdiff_t>(y) * toStride;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i multiplier = _mm_set1_epi16(static_cast<short>(kMultiplier));
        const __m128i addend = _mm_set1_epi32(kAddend);
        // Eight 16-bit samples times the multiplier, as 32-bit sums, mapped and packed back to 16 bits.
        const auto map8 = [&](__m128i samples) {
            // The product needs more than 16 bits (luma reaches 14071 * 255 = 3588105), so its low
            // and high halves are computed separately and interleaved into 32-bit lanes. The high
            // half must be the unsigned multiply.
            const __m128i low = _mm_mullo_epi16(samples, multiplier);
            const __m128i high = _mm_mulhi_epu16(samples, multiplier);
            const __m128i first =
                _mm_srli_epi32(_mm_add_epi32(_mm_unpacklo_epi16(low, high), addend), kShift);
            const __m128i second =
                _mm_srli_epi32(_mm_add_epi32(_mm_unpackhi_epi16(low, high), addend), kShift);
            return _mm_packs_epi32(first, second);
        };
        // Only full groups of sixteen within the width are touched, and each is loaded before its
        // store, so mapping a plane onto itself works.
        for (; x + 16 <= width; x += 16) {
            const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i mapped = _mm_packus_epi16(map8(_mm_unpacklo_epi8(samples, zero)),
                                                    map8(_mm_unpackhi_epi8(samples, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), mapped);
        }
#endif
        for (; x < width; ++x) out[x] = static_cast<std::uint8_t>((in[x] * kMultiplier + kAddend) >> kShift);
    }
}

}  // namespace

void NarrowLumaRange(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int width,
                     int height) {
    // 0 gives 270394 >> 14 = 16, and 255 gives 3858499 >> 14 = 235.
    MapPlane<14071, 270394, 14>(from, fromStride, to, toStride, width, height);
}

void NarrowChromaRange(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int width,
                       int height) {
    // Neutral chroma stays neutral: 128 gives 263179 >> 11 = 128, while 0 gives 16 and 255 gives
    // 240.
    MapPlane<1799, 32907, 11>(from, fromStride, to, toStride, width, height);
}

}  // namespace media
