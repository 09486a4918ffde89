#pragma once

// The capture session as the tests run it: a scripted camera, a save folder of its own, and every
// callback recorded.

#include <unistd.h>

#include <stdio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "capture/capture_session.h"
#include "devices/frame_pacer.h"
#include "storage/file_index.h"
#include "storage/settings.h"
#include "yuv_support.h"

namespace capture_test {

namespace fs = std::filesystem;
using capture::CaptureMessage;

// A camera that behaves as the test says: script(n, frame) draws frame n (8-bit grey, BGR or BGRA) or
// fails; paced like a camera unless it is told to answer at once. What it draws reaches the loop in yuv420p.
class ScriptedSource : public devices::FrameSource {
public:
    using Script = std::function<bool(int n, cv::Mat& frame)>;
    ScriptedSource(Script script, double fps) : m_script(std::move(script)), m_pacer(fps), m_paced(fps > 0) {}
    bool isOpened() const override { return true; }
    bool read(media::YuvFrame& frame) override {
        if (m_paced) m_pacer.wait();
        if (!m_script(m_n++, m_picture)) return false;
        return ToYuv(m_picture, frame);
    }
    void release() override {}
    cv::Size size() const override { return {0, 0}; }
    double fps() const override { return 30; }
    std::string notice() const override { return m_notice; }
    std::string m_notice;

private:
    Script m_script;
    devices::FramePacer m_pacer;
    cv::Mat m_picture;
    bool m_paced;
    int m_n = 0;
};

inline cv::Mat Picture(cv::Size size, int n) {
    return cv::Mat(size, CV_8UC3, cv::Scalar(n % 200, 100, 50));
}

// Frames of a recording as OpenCV reads them back: count and size of the first.
inline std::pair<int, cv::Size> ReadBack(const std::string& path) {
    cv::VideoCapture in(path);
    int count = 0;
    cv::Size size;
    cv::Mat frame;
    while (in.read(frame)) {
        if (count++ == 0) size = frame.size();
    }
    return {count, size};
}

// Frames an independent reader (ffprobe) decodes from a clip, and what it complained of; -1 when it
// could not read the clip at all.
struct ProbeResult {
    int frames = -1;
    std::string errors;
};
inline ProbeResult Probe(const std::string& path) {
    ProbeResult result;
    const std::string command =
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
        path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = ::pclose(pipe);
    // The count is the last line; everything before it is a complaint.
    const std::size_t end = out.find_last_not_of('\n');
    const std::size_t lineStart = end == std::string::npos ? 0 : out.find_last_of('\n', end) + 1;
    const std::string last = end == std::string::npos ? "" : out.substr(lineStart, end + 1 - lineStart);
    result.errors = out.substr(0, lineStart);
    if (status == 0 && !last.empty() && last.find_first_not_of("0123456789") == std::string::npos)
        result.frames = std::stoi(last);
    else
        result.errors = out;
    return result;
}

// Polls until the condition holds, for at most `limit`; true when it did.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class CaptureSessionTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vistrel-capture-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "save");
        m_saveFolder = (m_dir / "save").string() + "/";
        m_settings.Set(storage::kSaveFolder, m_saveFolder);
        m_settings.Set(storage::kCaptureSize, "160,120");
        m_settings.Set(storage::kCaptureFps, "30");
        m_settings.Set(storage::kCameraNumber, "0");
        m_state.CurrentId = 1234;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    capture::CaptureSessionSetup setup(capture::FrameSourceOpener opener = {}) {
        capture::CaptureSessionSetup s;
        s.settings = &m_settings;
        s.state = &m_state;
        s.frameSlot = &m_slot;
        s.cameraSource = devices::CameraSourceOption::FromText("pattern");
        s.openSource = std::move(opener);
        s.callbacks.showMessage = [this](CaptureMessage kind, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_messages.emplace_back(kind, text);
        };
        s.callbacks.requestLayout = [this] { ++m_layouts; };
        s.callbacks.appendCapture = [this](const std::string& path, int id) {
            ++m_appended;
            m_index.AppendCapture(path, id);
        };
        s.callbacks.listDirty = [this] { ++m_listDirty; };
        s.callbacks.recordingLimitReached = [this] { ++m_limits; };
        s.callbacks.ended = [this] { ++m_ended; };
        return s;
    }

    static capture::FrameSourceOpener Scripted(ScriptedSource::Script script, double fps = 30) {
        return [script, fps](int, int, int, int) { return std::make_unique<ScriptedSource>(script, fps); };
    }

    fs::path m_dir;
    std::string m_saveFolder;
    storage::Settings m_settings;
    capture::CaptureState m_state;
    capture::FrameSlot m_slot;
    storage::FileIndex m_index{
        (fs::temp_directory_path() / ("vistrel-capture-data-" + std::to_string(::getpid()) + ".txt"))
            .string(),
        ""};
    std::mutex m_mutex;
    std::vector<std::pair<CaptureMessage, std::string>> m_messages;
    std::atomic<int> m_layouts{0}, m_listDirty{0}, m_limits{0}, m_ended{0}, m_appended{0};

    std::vector<std::pair<CaptureMessage, std::string>> messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    int messageCount(CaptureMessage kind) {
        int n = 0;
        for (const auto& m : messages()) n += m.first == kind;
        return n;
    }
};

}  // namespace capture_test
