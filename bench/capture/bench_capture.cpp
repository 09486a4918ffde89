// Measures the live examination with the built-in test picture at 30 fps: frames written to the recording
// per second, the share of loop turns that had to duplicate a frame, frames handed to the window per
// second, the longest gap between two shown frames (stills are taken every 1.5 s meanwhile) and the
// process CPU use. The baseline, measured in the same run, is cv::VideoWriter alone encoding the same
// pictures as fast as it can.
//
//   bench_capture [--seconds N]   (default 5; 20 for the full measurement)

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/videoio.hpp>

#include "capture/capture_session.h"
#include "devices/pattern_source.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct LoopFigures {
    double seconds = 0, writtenPerSecond = 0, duplicatingShare = 0, shownPerSecond = 0, cpuShare = 0;
    double longestGapMs = 0, longestGapAfterStillMs = 0;
    std::int64_t stills = 0, failedReads = 0;
};

LoopFigures RunLoop(cv::Size size, double seconds, const fs::path& dir) {
    storage::Settings settings;
    settings.Set(storage::kSaveFolder, (dir / "save").string() + "/");
    settings.Set(storage::kCaptureSize, std::to_string(size.width) + "," + std::to_string(size.height));
    settings.Set(storage::kCaptureFps, "30");
    capture::CaptureState state;
    state.CurrentId = 1234;
    capture::FrameSlot slot;

    std::mutex mutex;
    std::vector<Clock::time_point> shown;
    shown.reserve(static_cast<std::size_t>(seconds * 40) + 100);
    slot.setNotify([&] {
        std::lock_guard lock(mutex);
        shown.push_back(Clock::now());
    });

    capture::CaptureSessionSetup setup;
    setup.settings = &settings;
    setup.state = &state;
    setup.frameSlot = &slot;
    setup.cameraSource = devices::CameraSourceOption::FromText("pattern");
    setup.callbacks.showMessage = [](capture::CaptureMessage, const std::string& text) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    };
    capture::CaptureSession session(setup);

    std::vector<Clock::time_point> stillTimes;
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    session.start();
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        state.StillRequest = true;
        stillTimes.push_back(Clock::now());
    }
    session.stop();
    session.join();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;

    const auto stats = session.stats();
    LoopFigures f;
    // Rates over the examination itself, from the first frame shown (opening the source is not counted).
    const double recorded = std::max(0.001, state.RecordingMillis.load() / 1000.0);
    f.seconds = recorded;
    f.writtenPerSecond = stats.framesWritten / recorded;
    f.duplicatingShare =
        stats.writingTurns ? static_cast<double>(stats.duplicatingTurns) / stats.writingTurns : 0;
    f.shownPerSecond = stats.framesPublished / recorded;
    f.cpuShare = cpu / wall;
    f.stills = stats.stillsSaved;
    f.failedReads = stats.failedReads;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const double gap = std::chrono::duration<double, std::milli>(shown[i] - shown[i - 1]).count();
        f.longestGapMs = std::max(f.longestGapMs, gap);
        for (const auto& still : stillTimes) {
            if (shown[i - 1] <= still + std::chrono::milliseconds(100) && shown[i] >= still)
                f.longestGapAfterStillMs = std::max(f.longestGapAfterStillMs, gap);
        }
    }
    return f;
}

struct EncodeFigures {
    double framesPerSecond = 0, cpuPerFrameMs = 0;
};

// Plain OpenCV: the same pictures (pre-drawn) written as fast as the encoder goes.
EncodeFigures RunPlainEncode(cv::Size size, int frames, const fs::path& dir) {
    devices::PatternSource pattern(size.width, size.height, 30);
    std::vector<cv::Mat> pictures(30);
    for (int i = 0; i < 30; ++i) pattern.render(i, pictures[i]);
    cv::VideoWriter writer((dir / "plain.wmv").string(), cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30.0,
                           size);
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) writer.write(pictures[i % 30]);
    writer.release();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    return {frames / wall, cpu / frames * 1000.0};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5.0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1.0, std::atof(argv[i + 1]));
    }
    const fs::path dir = fs::temp_directory_path() / ("vistrel-bench-capture-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::printf("capture loop, test picture, 30 fps, %.0f s per case, %u hardware threads\n", seconds,
                std::thread::hardware_concurrency());
    for (const cv::Size size : {cv::Size(1280, 720), cv::Size(1920, 1080)}) {
        const LoopFigures loop = RunLoop(size, seconds, dir);
        const int frames = static_cast<int>(loop.writtenPerSecond * loop.seconds);
        const EncodeFigures plain = RunPlainEncode(size, std::max(frames, 30), dir);
        const double loopCpuPerFrameMs = loop.cpuShare * 1000.0 / std::max(1.0, loop.writtenPerSecond);
        std::printf("\n%dx%d\n", size.width, size.height);
        std::printf(
            "  recording   %.2f frames written/s (goal 30)   duplicating turns %.2f %% (goal < 1 %%)\n",
            loop.writtenPerSecond, loop.duplicatingShare * 100.0);
        std::printf(
            "  live        %.2f frames shown/s (goal >= 29)   longest gap %.1f ms, around a still %.1f ms"
            " (frame time 33.3 ms), %lld stills, %lld failed reads\n",
            loop.shownPerSecond, loop.longestGapMs, loop.longestGapAfterStillMs,
            static_cast<long long>(loop.stills), static_cast<long long>(loop.failedReads));
        std::printf(
            "  CPU         capture loop %.0f %% of one core = %.1f ms per recorded frame (drawing the test"
            " picture included)\n",
            loop.cpuShare * 100.0, loopCpuPerFrameMs);
        std::printf("  baseline    cv::VideoWriter alone: %.1f frames/s, %.1f ms CPU per frame\n",
                    plain.framesPerSecond, plain.cpuPerFrameMs);
        std::printf(
            "  ratios      written/goal %.3f   plain encoder headroom %.2fx of 30 fps   loop CPU per frame /"
            " plain %.2f\n",
            loop.writtenPerSecond / 30.0, plain.framesPerSecond / 30.0,
            loopCpuPerFrameMs / plain.cpuPerFrameMs);
    }
    fs::remove_all(dir);
    return 0;
}
