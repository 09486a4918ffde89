#pragma once

#include <optional>
#include <string>

// What the DICOM object must say about a still's JPEG stream, read with libjpeg. The stream itself goes into
// the object unchanged; this only reads it, all of it, so a file that is cut short or damaged is refused
// before an archive gets it.
namespace dicom {

struct JpegPicture {
    int width = 0;
    int height = 0;
    int samplesPerPixel = 0;                // 1 or 3
    std::string photometricInterpretation;  // MONOCHROME2, YBR_FULL_422 or RGB
};

struct JpegPictureResult {
    std::optional<JpegPicture> picture;
    std::string error;  // why the bytes cannot go into a baseline JPEG object; empty when they can
};

// The picture in `bytes` when they are one whole baseline JPEG (8-bit, Huffman coded, sequential) that
// decodes without a warning: greyscale, YCbCr with the colour halved across (4:2:2 or 4:2:0), or RGB. Other
// layouts have no photometric interpretation an endoscopic image may carry.
JpegPictureResult ReadBaselineJpeg(const std::string& bytes);

}  // namespace dicom
