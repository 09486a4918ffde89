#pragma once

#include <cstdint>

namespace media {

// Full-range YUV (JPEG's: luma and chroma 0..255) narrowed to video range (luma 16..235, chroma 16..240),
// sample by sample, to the same values as the program's swscale conversions give: swscale widens a sample to
// 15 bits, maps the range and rounds back, which comes to one multiplication, one addition and one shift.
// A plane of `width` x `height` samples from `from` to `to` (which may be the same plane); strides in bytes.
void NarrowLumaRange(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int width,
                     int height);
void NarrowChromaRange(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int width,
                       int height);

}  // namespace media
