#pragma once

// Small clips for the trim and export tests: every frame carries its number in black and white blocks that
// the codec's rounding cannot blur into another number, and an independent reader (ffprobe) says what a
// written file holds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace clips {

// Frame n shows the bits of n in 16 x 16 blocks at the bottom left (one block per bit, white for 1), away
// from the stamp's boxes.
inline cv::Mat NumberedFrame(int n, cv::Size size = {64, 48}) {
    cv::Mat frame(size, CV_8UC3, cv::Scalar(40, 90, 160));
    const int top = size.height - 48;
    for (int bit = 0; bit < 12; ++bit) {
        const cv::Rect block(16 * (bit % 4), top + 16 * (bit / 4), 16, 16);
        frame(block).setTo(cv::Scalar::all((n & (1 << bit)) ? 255 : 0));
    }
    return frame;
}

inline int FrameNumber(const cv::Mat& frame) {
    if (frame.empty()) return -1;
    const int top = frame.rows - 48;
    int n = 0;
    for (int bit = 0; bit < 12; ++bit) {
        const cv::Rect block(16 * (bit % 4) + 4, top + 16 * (bit / 4) + 4, 8, 8);
        if (cv::mean(frame(block))[0] > 128) n |= 1 << bit;
    }
    return n;
}

// A "WMV2" clip of numbered frames; `decorate` may draw on each frame before it is written.
template <class Decorate>
bool WriteClip(const std::string& path, int frames, cv::Size size, double fps, Decorate decorate) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('W', 'M', 'V', '2'), fps, size,
                           true);
    if (!writer.isOpened()) return false;
    for (int n = 0; n < frames; ++n) {
        cv::Mat frame = NumberedFrame(n, size);
        decorate(frame, n);
        writer.write(frame);
    }
    return true;
}

inline bool WriteClip(const std::string& path, int frames, cv::Size size = {64, 48}, double fps = 30) {
    return WriteClip(path, frames, size, fps, [](cv::Mat&, int) {});
}

// What ffprobe reads from a clip, decoding every frame.
struct Probe {
    bool ok = false;
    std::string codec;
    int width = 0, height = 0;
    int frames = -1;
    std::string rate;  // "30/1"
};

inline Probe ProbeClip(const std::string& path) {
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of "
        "default=noprint_wrappers=1 '" +
        path + "' 2>/dev/null";
    Probe probe;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return probe;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = text.substr(0, eq), value = text.substr(eq + 1);
        if (key == "codec_name") probe.codec = value;
        if (key == "width") probe.width = std::atoi(value.c_str());
        if (key == "height") probe.height = std::atoi(value.c_str());
        if (key == "r_frame_rate") probe.rate = value;
        if (key == "nb_read_frames") probe.frames = std::atoi(value.c_str());
    }
    probe.ok = ::pclose(pipe) == 0 && !probe.codec.empty();
    return probe;
}

// Every frame as a fresh decoder reads it.
inline std::vector<cv::Mat> DecodeAll(const std::string& path) {
    std::vector<cv::Mat> frames;
    cv::VideoCapture capture(path, cv::CAP_ANY);
    cv::Mat frame;
    while (capture.isOpened() && capture.read(frame) && !frame.empty()) frames.push_back(frame.clone());
    return frames;
}

// The names in a folder, for "nothing else was left behind".
inline std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-trim-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace clips
