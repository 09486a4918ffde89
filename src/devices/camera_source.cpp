#include "devices/camera_source.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/version.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "devices/camera_input_options.h"
#include "devices/v4l2_formats.h"
#include "media/av_library.h"
#include "media/av_log_quiet.h"

namespace devices {

namespace {

using Clock = std::chrono::steady_clock;

// A camera takes a moment to start streaming (exposure settling, a USB bandwidth check): the first frame
// is waited for as long as a camera can take to start.
constexpr auto kStartWait = std::chrono::seconds(10);
// Between frames, a camera that has nothing yet is asked again after this long.
constexpr auto kPollStep = std::chrono::milliseconds(2);
// The shortest wait for a frame, for cameras faster than 100 frames per second.
constexpr auto kShortestFrameWait = std::chrono::milliseconds(20);

// libavdevice brings some eighty libraries of its own (sound servers, SDL, filters) that only a real camera
// needs, so it is loaded when the first camera is opened rather than with the program. Its major version is
// the one the program was built against, as for the libraries linked. Null when it cannot be loaded.
const AVInputFormat* Video4Linux2() {
    static const bool registered = [] {
        void* library = dlopen("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        using RegisterAll = void (*)();
        const auto registerAll = reinterpret_cast<RegisterAll>(dlsym(library, "avdevice_register_all"));
        if (registerAll == nullptr) return false;
        registerAll();
        return true;
    }();
    return registered ? av::av_find_input_format("video4linux2") : nullptr;
}

}  // namespace

bool CameraInputAvailable() {
    return Video4Linux2() != nullptr;
}

std::string RateShortNotice(const std::string& node, const FormatChoice& choice, int width, int height,
                            int fps) {
    if (!choice.rateShort) return {};
    std::string text = RateShortText(width, height, choice.rate, fps);
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    return told.insert(node + '\n' + text).second ? text : std::string();
}

CameraSource::CameraSource(const std::string& node, int width, int height, int fps)
    : CameraSource(node, width, height, fps, ReadCameraFormats) {}

CameraSource::CameraSource(const std::string& node, int width, int height, int fps,
                           const CameraFormatReader& readFormats) {
    media::QuietAvLog();
    const FormatChoice choice = readFormats
                                    ? ChooseCameraFormat(readFormats(node, width, height), width, height, fps)
                                    : FormatChoice{};
    const AVInputFormat* v4l2 = Video4Linux2();
    m_packet = av::av_packet_alloc();
    m_newest = av::av_packet_alloc();
    m_input = av::avformat_alloc_context();
    if (v4l2 == nullptr || m_packet == nullptr || m_newest == nullptr || m_input == nullptr) {
        av::avformat_free_context(m_input);
        m_input = nullptr;
        return;
    }
    // Read without blocking: a camera that stops delivering never holds the capture loop.
    m_input->flags |= AVFMT_FLAG_NONBLOCK;
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : CameraInputOptionsFor(choice, width, height, fps))
        av::av_dict_set(&options, key.c_str(), value.c_str(), 0);
    const int opened = av::avformat_open_input(&m_input, node.c_str(), v4l2, &options);  // frees m_input on failure
    av::av_dict_free(&options);
    if (opened < 0) return;
    if (m_input->nb_streams < 1 || !m_pictures.open(*m_input->streams[0]->codecpar)) {
        release();
        return;
    }
    const AVStream* stream = m_input->streams[0];
    m_size = {stream->codecpar->width, stream->codecpar->height};
    const AVRational rate = stream->avg_frame_rate;
    m_fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    const double waitRate = m_fps > 0 ? m_fps : (fps > 0 ? fps : 30.0);
    m_frameWait = std::max<Clock::duration>(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(2.0 / waitRate)),
        kShortestFrameWait);
    m_notice = RateShortNotice(node, choice, width, height, fps);
}

CameraSource::~CameraSource() {
    release();
    av::av_packet_free(&m_packet);
    av::av_packet_free(&m_newest);
}

bool CameraSource::isOpened() const {
    return m_input != nullptr;
}

bool CameraSource::read(media::YuvFrame& frame) {
    if (m_input == nullptr) return false;
    const Clock::time_point deadline = Clock::now() + (m_started ? m_frameWait : kStartWait);
    bool got = false;
    for (;;) {
        const int result = av::av_read_frame(m_input, m_packet);
        if (result >= 0) {
            // Frames that waited in the driver's buffers are passed over for the newest.
            av::av_packet_unref(m_newest);
            av::av_packet_move_ref(m_newest, m_packet);
            got = true;
            continue;
        }
        // Nothing more waiting, or the device failed (unplugged): what came so far is all there is.
        if (result != AVERROR(EAGAIN) || got || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollStep);
    }
    if (!got) return false;
    m_started = true;
    const bool converted = m_pictures.toYuv(*m_newest, frame);
    // The packet holds one of the driver's buffers: back to the driver at once.
    av::av_packet_unref(m_newest);
    return converted;
}

void CameraSource::release() {
    if (m_packet) av::av_packet_unref(m_packet);
    if (m_newest) av::av_packet_unref(m_newest);
    m_pictures.close();
    av::avformat_close_input(&m_input);
}

}  // namespace devices
