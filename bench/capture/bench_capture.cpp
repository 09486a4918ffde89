// Measures the capture threads (the capture loop, the recording's encoder and the still writer) with the
// built-in test picture at 30 fps, against ffmpeg encoding the same frames in the same run.
//
// The capture side: CPU time of every thread of the process but the benchmark's own main thread (which only
// sleeps), per recorded frame, from the first frame shown to the recording closed. The baseline: ffmpeg turning the same stamped frames, raw bgr24 of the same
// size, into WMV2 on one thread (`-c:v wmv2 -threads 1`); its start-up, measured on a one-frame input with the
// same command, is subtracted (the raw figure is printed too). Both sides run --runs times and the medians are
// compared. The capture side includes drawing the test picture (the camera's part); that share is printed
// beside it, measured on its own.
//
//   bench_capture [--seconds N] [--runs N] [--size WxH] [--stills]
//     defaults: 5 s, 3 runs, 1920x1080, no stills (--stills asks for one every 1.5 s, as an examiner might;
//     ffmpeg has no such work, so the ratio is then not like for like)

#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_session.h"
#include "capture/capture_stamp.h"
#include "devices/pattern_source.h"
#include "storage/capture_names.h"
#include "storage/settings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ClockSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

clockid_t g_mainThreadClock = CLOCK_THREAD_CPUTIME_ID;

// CPU of every thread of this process, ended ones included, except the benchmark's main thread (callable
// from any thread).
double OtherThreadsCpuSeconds() {
    return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - ClockSeconds(g_mainThreadClock);
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct LoopFigures {
    double seconds = 0, writtenPerSecond = 0, duplicatingShare = 0, shownPerSecond = 0;
    double cpuSeconds = 0, cpuPerFrameMs = 0;
    std::int64_t framesWritten = 0, stills = 0, failedReads = 0;
};

LoopFigures RunLoop(cv::Size size, double seconds, bool stillsOn, const fs::path& dir) {
    storage::Settings settings;
    settings.Set(storage::kSaveFolder, (dir / "save").string() + "/");
    settings.Set(storage::kCaptureSize, std::to_string(size.width) + "," + std::to_string(size.height));
    settings.Set(storage::kCaptureFps, "30");
    capture::CaptureState state;
    state.CurrentId = 1234;
    capture::FrameSlot slot;  // no display size: the window's scaling is not part of this measurement
    // The loop's start-up (opening the source, drawing the test picture's texture, opening the encoder) is
    // left out as ffmpeg's is: counting starts when the first frame is handed to the window.
    std::atomic<double> cpuAtFirstFrame{-1.0};
    slot.setNotify([&] {
        if (cpuAtFirstFrame.load() < 0) cpuAtFirstFrame = OtherThreadsCpuSeconds();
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

    const auto t0 = Clock::now();
    session.start();
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(stillsOn ? 1500 : 100));
        if (stillsOn) state.StillRequest = true;
    }
    session.stop();
    session.join();
    const double cpu = OtherThreadsCpuSeconds() - cpuAtFirstFrame.load();

    const auto stats = session.stats();
    LoopFigures f;
    const double recorded = std::max(0.001, state.RecordingMillis.load() / 1000.0);
    f.seconds = recorded;
    f.framesWritten = stats.framesWritten;
    f.writtenPerSecond = static_cast<double>(stats.framesWritten) / recorded;
    f.duplicatingShare =
        stats.writingTurns ? static_cast<double>(stats.duplicatingTurns) / static_cast<double>(stats.writingTurns)
                           : 0;
    f.shownPerSecond = static_cast<double>(stats.framesPublished) / recorded;
    f.cpuSeconds = cpu;
    // The first frame was written before counting started.
    f.cpuPerFrameMs = cpu * 1000.0 / static_cast<double>(std::max<std::int64_t>(1, stats.framesWritten - 1));
    f.stills = stats.stillsSaved;
    f.failedReads = stats.failedReads;
    fs::remove_all(dir / "save");
    return f;
}

// The first `frames` pictures of the test source, stamped as the loop stamps them, as raw bgr24.
bool WriteRawFrames(cv::Size size, int frames, const fs::path& path) {
    devices::PatternSource pattern(size.width, size.height, 30);
    std::ofstream out(path, std::ios::binary);
    cv::Mat picture;
    const storage::CaptureTime time = storage::LocalCaptureTime(std::chrono::system_clock::now());
    for (int i = 0; i < frames; ++i) {
        pattern.render(i, picture);
        capture::CaptureStamp(picture, time, 1234);
        out.write(reinterpret_cast<const char*>(picture.data),
                  static_cast<std::streamsize>(picture.total() * picture.elemSize()));
    }
    return static_cast<bool>(out);
}

// Drawing the test picture alone, per frame (the part of the capture loop that stands in for a camera).
double PatternCpuPerFrameMs(cv::Size size, int frames) {
    devices::PatternSource pattern(size.width, size.height, 30);
    cv::Mat picture;
    const double cpu0 = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < frames; ++i) pattern.render(i, picture);
    return (ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0) * 1000.0 / frames;
}

// ffmpeg's CPU (user + system) for encoding the raw file; negative when it failed.
double FfmpegCpuSeconds(cv::Size size, const fs::path& raw, const fs::path& out) {
    const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
    std::vector<std::string> args = {"ffmpeg", "-nostdin",  "-v",     "error", "-f",      "rawvideo",
                                     "-pix_fmt", "bgr24",  "-s",     dims,    "-r",      "30",
                                     "-i",     raw.string(), "-c:v", "wmv2",  "-threads", "1",
                                     "-y",     out.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5.0;
    int runs = 3;
    bool stillsOn = false;
    cv::Size size(1920, 1080);
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) seconds = std::max(1.0, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--runs") == 0 && hasValue) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--size") == 0 && hasValue)
            std::sscanf(argv[++i], "%dx%d", &size.width, &size.height);
        else if (std::strcmp(argv[i], "--stills") == 0) stillsOn = true;
    }
    pthread_getcpuclockid(pthread_self(), &g_mainThreadClock);
    const fs::path dir = fs::temp_directory_path() / ("vistrel-bench-capture-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::printf("capture threads, test picture %dx%d at 30 fps, %.0f s x %d runs, stills %s, load %s\n",
                size.width, size.height, seconds, runs, stillsOn ? "every 1.5 s" : "none",
                LoadAverage().c_str());

    std::vector<double> loopMs, frameCounts;
    for (int r = 0; r < runs; ++r) {
        const LoopFigures f = RunLoop(size, seconds, stillsOn, dir);
        loopMs.push_back(f.cpuPerFrameMs);
        frameCounts.push_back(static_cast<double>(f.framesWritten));
        std::printf(
            "  run %d  %.2f ms CPU per recorded frame (%.0f %% of a core)   %lld frames, %.2f written/s,"
            " duplicating turns %.2f %%, %.2f shown/s, %lld stills, %lld failed reads\n",
            r + 1, f.cpuPerFrameMs, f.cpuSeconds / f.seconds * 100.0, static_cast<long long>(f.framesWritten),
            f.writtenPerSecond, f.duplicatingShare * 100.0, f.shownPerSecond, static_cast<long long>(f.stills),
            static_cast<long long>(f.failedReads));
    }
    const int frames = std::max(30, static_cast<int>(Median(frameCounts)));

    // ffmpeg on the same number of the same frames, and on one frame for its start-up.
    const fs::path raw = dir / "frames.bgr", rawOne = dir / "one.bgr", out = dir / "ffmpeg.wmv";
    if (!WriteRawFrames(size, frames, raw) || !WriteRawFrames(size, 1, rawOne)) {
        std::fprintf(stderr, "cannot write the raw frames under %s\n", dir.c_str());
        fs::remove_all(dir);
        return 1;
    }
    std::vector<double> fullCpu, startCpu;
    for (int r = 0; r < runs; ++r) {
        const double one = FfmpegCpuSeconds(size, rawOne, out);
        const double full = FfmpegCpuSeconds(size, raw, out);
        if (one < 0 || full < 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            fs::remove_all(dir);
            return 1;
        }
        startCpu.push_back(one);
        fullCpu.push_back(full);
    }
    const double ffRawMs = Median(fullCpu) * 1000.0 / frames;
    const double ffMs = (Median(fullCpu) - Median(startCpu)) * 1000.0 / (frames - 1);
    const double patternMs = PatternCpuPerFrameMs(size, 60);
    const double loopMedian = Median(loopMs);

    std::printf("\n  capture threads   %.2f ms CPU per frame (median of %d; min %.2f, max %.2f)\n", loopMedian,
                runs, *std::min_element(loopMs.begin(), loopMs.end()),
                *std::max_element(loopMs.begin(), loopMs.end()));
    std::printf("    of which drawing the test picture about %.2f ms (measured alone)\n", patternMs);
    std::printf(
        "  ffmpeg wmv2 -threads 1, %d frames bgr24: %.2f ms CPU per frame after start-up (start-up %.0f ms),"
        " %.2f ms raw\n",
        frames, ffMs, Median(startCpu) * 1000.0, ffRawMs);
    std::printf("  ratio  capture threads / ffmpeg  %.2fx   (goal <= 1.3x, aim 1.15x)\n", loopMedian / ffMs);
    std::printf("         without the test picture  %.2fx   raw (start-up included) %.2fx\n",
                (loopMedian - patternMs) / ffMs, loopMedian / ffRawMs);
    std::printf("  load after  %s\n", LoadAverage().c_str());
    fs::remove_all(dir);
    return 0;
}
