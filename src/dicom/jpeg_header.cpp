#include "dicom/jpeg_header.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace dicom {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to Inspect. Warnings
// (data cut short, a damaged segment) are taken as errors too: the archive must get a picture that decodes.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ExitOnError(j_common_ptr info) {
    Failure* failure = reinterpret_cast<Failure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->jump, 1);
}

void FailOnWarning(j_common_ptr info, int level) {
    if (level < 0) ExitOnError(info);
}

// The marker of the frame header (0xC0 for a baseline frame), found by walking the segments from the start
// of the stream; -1 when the stream ends first. libjpeg decodes every sequential frame alike and does not say
// which one it met.
int FrameMarker(const unsigned char* data, std::size_t size) {
    std::size_t at = 2;  // past the start-of-image marker
    while (at + 1 < size) {
        if (data[at] != 0xFF) return -1;
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return marker;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // markers without a segment
            at += 2;
            continue;
        }
        if (at + 3 >= size) return -1;
        at += 2 + (static_cast<std::size_t>(data[at + 2]) << 8 | data[at + 3]);
    }
    return -1;
}

// Plain data only, so the jump out of libjpeg skips no destructor.
struct Inspection {
    bool decoded = false;
    bool baseline = false;
    bool eightBit = false;
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool chromaAlike = false;
    int chromaWidthRatio = 0;   // luma samples per chroma sample across, 0 when they do not divide
    int chromaHeightRatio = 0;  // and down
    char message[JMSG_LENGTH_MAX] = {};
};

void Inspect(const unsigned char* data, unsigned long size, Inspection& result) {
    jpeg_decompress_struct info;
    Failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = ExitOnError;
    failure.manager.emit_message = FailOnWarning;
    failure.message[0] = '\0';
    if (setjmp(failure.jump) != 0) {
        std::memcpy(result.message, failure.message, sizeof result.message);
        result.decoded = false;
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    result.baseline = FrameMarker(data, size) == 0xC0 && !info.progressive_mode && !info.arith_code;
    result.eightBit = info.data_precision == 8;
    result.width = static_cast<int>(info.image_width);
    result.height = static_cast<int>(info.image_height);
    result.components = info.num_components;
    result.colorSpace = info.jpeg_color_space;
    if (info.num_components == 3) {
        const jpeg_component_info* c = info.comp_info;
        result.chromaAlike =
            c[1].h_samp_factor == c[2].h_samp_factor && c[1].v_samp_factor == c[2].v_samp_factor;
        if (c[0].h_samp_factor % c[1].h_samp_factor == 0)
            result.chromaWidthRatio = c[0].h_samp_factor / c[1].h_samp_factor;
        if (c[0].v_samp_factor % c[1].v_samp_factor == 0)
            result.chromaHeightRatio = c[0].v_samp_factor / c[1].v_samp_factor;
    }
    // The whole picture is decoded, cheaply (no colour conversion), to find a stream cut short or damaged.
    info.out_color_space = info.jpeg_color_space;
    info.do_fancy_upsampling = FALSE;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.decoded = true;
}

}  // namespace

JpegPictureResult ReadBaselineJpeg(const std::string& bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return {std::nullopt, "not a JPEG file"};
    Inspection inspection;
    Inspect(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
            inspection);
    if (!inspection.decoded)
        return {std::nullopt,
                std::string("the JPEG data is damaged or cut short (") + inspection.message + ")"};
    if (!inspection.baseline || !inspection.eightBit)
        return {std::nullopt, "not a baseline JPEG (progressive, arithmetic or 12-bit coding)"};
    JpegPicture picture;
    picture.width = inspection.width;
    picture.height = inspection.height;
    picture.samplesPerPixel = inspection.components;
    if (inspection.components == 1 && inspection.colorSpace == JCS_GRAYSCALE) {
        picture.photometricInterpretation = "MONOCHROME2";
    } else if (inspection.components == 3 && inspection.colorSpace == JCS_YCbCr) {
        // Endoscopic images may be YCbCr only with the colour halved across (4:2:2 or 4:2:0), which is what
        // YBR_FULL_422 says; full colour (4:4:4) would be YBR_FULL, which they may not carry.
        const bool halvedAcross = inspection.chromaAlike && inspection.chromaWidthRatio == 2 &&
                                  (inspection.chromaHeightRatio == 1 || inspection.chromaHeightRatio == 2);
        if (!halvedAcross)
            return {std::nullopt,
                    "a YCbCr JPEG whose colour is not halved across (4:2:2 or 4:2:0, as every still "
                    "of the program has it) cannot be stored as an endoscopic image"};
        picture.photometricInterpretation = "YBR_FULL_422";
    } else if (inspection.components == 3 && inspection.colorSpace == JCS_RGB) {
        picture.photometricInterpretation = "RGB";
    } else {
        return {std::nullopt, "a JPEG in colours other than grey, YCbCr or RGB (" +
                                  std::to_string(inspection.components) + " components)"};
    }
    return {picture, {}};
}

}  // namespace dicom
