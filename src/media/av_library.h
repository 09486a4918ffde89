#pragma once

#include <atomic>

#include "media/av_library_load.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace media {

// FFmpeg's libraries bring about ninety shared libraries of their own (every codec Debian builds in, network
// and disc protocols). Linked, they would all be mapped before main() and delay the first window; the
// program maps them when the first of their functions is called instead, or earlier through AvLibraryPreload
// while the examiner types the patient ID. Their major versions are the ones the program was built against.
enum class AvLibrary { kUtil, kScale, kCodec, kFormat };

// The address of a function of one of the libraries, loading them first; ends the program when it is missing.
void* AvSymbol(AvLibrary library, const char* name);

template <typename Pointer>
class AvFunction;

// One of the libraries' functions, looked up on its first call and called straight through afterwards.
template <typename Result, typename... Arguments>
class AvFunction<Result (*)(Arguments...)> {
public:
    constexpr AvFunction(AvLibrary library, const char* name) : m_library(library), m_name(name) {}

    Result operator()(Arguments... arguments) {
        Pointer function = m_function.load(std::memory_order_acquire);
        if (function == nullptr) {
            function = reinterpret_cast<Pointer>(AvSymbol(m_library, m_name));
            m_function.store(function, std::memory_order_release);
        }
        return function(arguments...);
    }

private:
    using Pointer = Result (*)(Arguments...);
    AvLibrary m_library;
    const char* m_name;
    std::atomic<Pointer> m_function{nullptr};
};

}  // namespace media

// The functions the program calls, under their own names: av::avcodec_open2(...) for avcodec_open2(...).
namespace av {

// Attributes of a declaration (warn_unused_result, alloc_size) do not belong to its pointer's type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#define VISTREL_AV_FUNCTION(library, name) \
    inline constinit media::AvFunction<decltype(&::name)> name{media::AvLibrary::library, #name};
VISTREL_AV_FUNCTION(kUtil, av_buffer_create)
VISTREL_AV_FUNCTION(kUtil, av_d2q)
VISTREL_AV_FUNCTION(kUtil, av_dict_free)
VISTREL_AV_FUNCTION(kUtil, av_dict_set)
VISTREL_AV_FUNCTION(kUtil, av_frame_alloc)
VISTREL_AV_FUNCTION(kUtil, av_frame_copy)
VISTREL_AV_FUNCTION(kUtil, av_frame_copy_props)
VISTREL_AV_FUNCTION(kUtil, av_frame_free)
VISTREL_AV_FUNCTION(kUtil, av_frame_get_buffer)
VISTREL_AV_FUNCTION(kUtil, av_frame_is_writable)
VISTREL_AV_FUNCTION(kUtil, av_frame_make_writable)
VISTREL_AV_FUNCTION(kUtil, av_frame_move_ref)
VISTREL_AV_FUNCTION(kUtil, av_frame_unref)
VISTREL_AV_FUNCTION(kUtil, av_free)
VISTREL_AV_FUNCTION(kUtil, av_freep)
VISTREL_AV_FUNCTION(kUtil, av_get_pix_fmt)
VISTREL_AV_FUNCTION(kUtil, av_image_copy)
VISTREL_AV_FUNCTION(kUtil, av_image_fill_arrays)
VISTREL_AV_FUNCTION(kUtil, av_image_get_buffer_size)
VISTREL_AV_FUNCTION(kUtil, av_log_set_level)
VISTREL_AV_FUNCTION(kUtil, av_malloc)
VISTREL_AV_FUNCTION(kUtil, av_opt_set_int)
VISTREL_AV_FUNCTION(kUtil, av_pix_fmt_desc_get)
VISTREL_AV_FUNCTION(kScale, sws_alloc_context)
VISTREL_AV_FUNCTION(kScale, sws_freeContext)
VISTREL_AV_FUNCTION(kScale, sws_getCachedContext)
VISTREL_AV_FUNCTION(kScale, sws_getCoefficients)
VISTREL_AV_FUNCTION(kScale, sws_getContext)
VISTREL_AV_FUNCTION(kScale, sws_init_context)
VISTREL_AV_FUNCTION(kScale, sws_isSupportedInput)
VISTREL_AV_FUNCTION(kScale, sws_scale)
VISTREL_AV_FUNCTION(kScale, sws_setColorspaceDetails)
VISTREL_AV_FUNCTION(kCodec, av_packet_alloc)
VISTREL_AV_FUNCTION(kCodec, av_packet_free)
VISTREL_AV_FUNCTION(kCodec, av_packet_move_ref)
VISTREL_AV_FUNCTION(kCodec, av_packet_rescale_ts)
VISTREL_AV_FUNCTION(kCodec, av_packet_unref)
VISTREL_AV_FUNCTION(kCodec, avcodec_alloc_context3)
VISTREL_AV_FUNCTION(kCodec, avcodec_descriptor_get_by_name)
VISTREL_AV_FUNCTION(kCodec, avcodec_find_decoder)
VISTREL_AV_FUNCTION(kCodec, avcodec_find_encoder)
VISTREL_AV_FUNCTION(kCodec, avcodec_find_encoder_by_name)
VISTREL_AV_FUNCTION(kCodec, avcodec_flush_buffers)
VISTREL_AV_FUNCTION(kCodec, avcodec_free_context)
VISTREL_AV_FUNCTION(kCodec, avcodec_open2)
VISTREL_AV_FUNCTION(kCodec, avcodec_parameters_alloc)
VISTREL_AV_FUNCTION(kCodec, avcodec_parameters_free)
VISTREL_AV_FUNCTION(kCodec, avcodec_parameters_from_context)
VISTREL_AV_FUNCTION(kCodec, avcodec_parameters_to_context)
VISTREL_AV_FUNCTION(kCodec, avcodec_receive_frame)
VISTREL_AV_FUNCTION(kCodec, avcodec_receive_packet)
VISTREL_AV_FUNCTION(kCodec, avcodec_send_frame)
VISTREL_AV_FUNCTION(kCodec, avcodec_send_packet)
VISTREL_AV_FUNCTION(kFormat, av_add_index_entry)
VISTREL_AV_FUNCTION(kFormat, av_find_best_stream)
VISTREL_AV_FUNCTION(kFormat, av_find_input_format)
VISTREL_AV_FUNCTION(kFormat, av_guess_frame_rate)
VISTREL_AV_FUNCTION(kFormat, av_read_frame)
VISTREL_AV_FUNCTION(kFormat, av_seek_frame)
VISTREL_AV_FUNCTION(kFormat, av_write_frame)
VISTREL_AV_FUNCTION(kFormat, av_write_trailer)
VISTREL_AV_FUNCTION(kFormat, avformat_alloc_context)
VISTREL_AV_FUNCTION(kFormat, avformat_alloc_output_context2)
VISTREL_AV_FUNCTION(kFormat, avformat_close_input)
VISTREL_AV_FUNCTION(kFormat, avformat_find_stream_info)
VISTREL_AV_FUNCTION(kFormat, avformat_free_context)
VISTREL_AV_FUNCTION(kFormat, avformat_new_stream)
VISTREL_AV_FUNCTION(kFormat, avformat_open_input)
VISTREL_AV_FUNCTION(kFormat, avformat_write_header)
VISTREL_AV_FUNCTION(kFormat, avio_alloc_context)
VISTREL_AV_FUNCTION(kFormat, avio_context_free)
VISTREL_AV_FUNCTION(kFormat, avio_flush)
#undef VISTREL_AV_FUNCTION
#pragma GCC diagnostic pop

}  // namespace av
