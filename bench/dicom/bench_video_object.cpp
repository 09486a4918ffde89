// bench_video_object: a recording's DICOM object written from a 1920x1080 WMV2 recording of 300 frames at
// 30 frames per second (10 s), against the ffmpeg command line making the same H.264 stream:
//   ffmpeg -threads 1 -i clip -c:v libx264 -preset <the program's> -crf <the program's>
//          -maxrate 50M -bufsize 62.5M -profile:v high -level 4.1 -threads 1 -f h264 out
// Both decode the clip and encode it with x264 on one thread, with the same preset and rate control; the
// program also wraps the stream in its object and writes the file.
//
// Each side runs --runs times, alternating, and the medians are compared. The program's encode runs at the
// lowest priority (SCHED_IDLE), so its wall-clock time depends on what else the machine runs; the CPU time
// of each side (user + system) is what the work costs, and their ratio is the figure that counts: the goal
// is the program's CPU time at most 1.11 times ffmpeg's (0.9 times its speed or better). The peak resident
// memory is printed too: the object's stream goes through a file, never held whole.
//
//   bench_video_object [--runs N] [--keep]   (--keep: the clip is left in /tmp for the next run)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dicom/uids.h"
#include "dicom/video_object.h"
#include "media/av_clip_writer.h"
#include "media/av_frame_ptr.h"
#include "media/h264_encoder.h"
#include "storage/capture_names.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 300;
const storage::CaptureTime kRecorded{2024, 6, 15, 10, 31, 2};

struct Cost {
    double wall = 0;  // seconds
    double cpu = 0;   // user + system seconds
};

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Cost Measure(const std::function<bool()>& run, int who) {
    const double cpu0 = CpuSeconds(who);
    const auto t0 = Clock::now();
    if (!run()) {
        std::fprintf(stderr, "a run failed\n");
        std::exit(1);
    }
    return {std::chrono::duration<double>(Clock::now() - t0).count(), CpuSeconds(who) - cpu0};
}

// The process's resident high-water mark in MB: the clip's stream must not be held whole in memory.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kilobytes = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kilobytes;
            break;
        }
        status.ignore(1 << 10, '\n');
    }
    return static_cast<double>(kilobytes) / 1024.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// An endoscope's picture, roughly: a textured, lit disc whose texture drifts and whose light moves, so the
// encoder codes motion in every frame.
bool WriteClip(const std::string& path) {
    media::AvClipWriter writer;
    if (!writer.open(path + ".part.wmv", media::ClipFormat::kWmv2Asf, 30, kWidth, kHeight)) return false;
    std::vector<uint8_t> texture(static_cast<std::size_t>(kWidth) * kHeight);
    unsigned seed = 12345;
    for (uint8_t& t : texture) {
        seed = seed * 1103515245u + 12345u;
        t = static_cast<uint8_t>((seed >> 16) & 31);
    }
    for (int n = 0; n < kFrames; ++n) {
        media::AvFramePtr frame = media::NewAvFrame();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = kWidth;
        frame->height = kHeight;
        if (av::av_frame_get_buffer(frame.get(), 0) < 0) return false;
        const int lightX = kWidth / 2 + static_cast<int>(300 * std::sin(n / 25.0));
        const int lightY = kHeight / 2 + static_cast<int>(200 * std::cos(n / 35.0));
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
            for (int x = 0; x < kWidth; ++x) {
                const int dx = x - lightX;
                const int dy = y - lightY;
                const int light = std::max(0, 180 - (dx * dx + dy * dy) / 2000);
                const std::size_t at =
                    static_cast<std::size_t>((y + n) % kHeight) * kWidth + (x + 2 * n) % kWidth;
                row[x] = static_cast<uint8_t>(std::min(235, 16 + light + texture[at]));
            }
        }
        for (int y = 0; y < kHeight / 2; ++y)
            for (int x = 0; x < kWidth / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(110 + (x + n) % 16);
                frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(150 + (y + n) % 24);
            }
        if (!writer.write(frame.get())) return false;
    }
    if (!writer.finish()) return false;
    std::error_code error;
    fs::rename(path + ".part.wmv", path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: bench_video_object [--runs N] [--keep]\n");
            return 2;
        }
    }
    const std::string folder = (fs::temp_directory_path() / "vistrel-bench-dicom").string() + "/";
    storage::CreateSaveFolders(folder, kRecorded.year);
    const std::string clip = storage::YearFolder(folder, kRecorded.year) + "/" +
                             storage::CaptureFileName(1234, kRecorded.year, kRecorded, ".wmv");
    if (!fs::exists(clip)) {
        std::printf("writing the clip (%d frames of %d x %d)...\n", kFrames, kWidth, kHeight);
        if (!WriteClip(clip)) {
            std::fprintf(stderr, "the clip could not be written\n");
            return 1;
        }
    }

    dicom::UidSeed seed{};
    std::string error;
    if (!dicom::RandomBytes(seed)) return 1;
    std::optional<dicom::UidMaker> maker = dicom::UidMaker::Make("2.25", seed, error);
    if (!maker) return 1;
    dicom::VideoObjectInput input;
    input.capturePath = clip;
    input.examinationStart = kRecorded;
    input.studyUid = maker->StudyUid("00001234", kRecorded);
    input.seriesUid = maker->SeriesUid("00001234", kRecorded);
    input.instanceUid = maker->FreshInstanceUid();
    const std::string object = folder + "object.dcm";
    const std::string stream = folder + "ffmpeg.h264";
    const std::string ffmpeg =
        std::string("ffmpeg -v error -y -threads 1 -i '") + clip + "' -c:v libx264 -preset " +
        media::kH264Preset + " -crf " + media::kH264Quality + " -maxrate " +
        std::to_string(media::kH264MaxBitRate) + " -bufsize " + std::to_string(media::kH264BufferBits) +
        " -profile:v high -level 4.1 -pix_fmt yuv420p -threads 1 -f h264 '" + stream + "' >/dev/null 2>&1";

    std::printf("x264 preset %s, crf %s; %d runs each, alternating, medians\n", media::kH264Preset,
                media::kH264Quality, runs);
    std::vector<double> oursWall, oursCpu, theirsWall, theirsCpu;
    for (int r = 0; r < runs; ++r) {
        const Cost ours = Measure(
            [&] {
                const dicom::ObjectResult result = dicom::WriteVideoObject(input, object);
                if (!result.ok()) std::fprintf(stderr, "%s\n", result.error.c_str());
                return result.ok();
            },
            RUSAGE_SELF);
        const Cost theirs = Measure([&] { return std::system(ffmpeg.c_str()) == 0; }, RUSAGE_CHILDREN);
        std::printf("  run %d: program %.2f s CPU (%.2f s wall), ffmpeg %.2f s CPU (%.2f s wall)\n", r + 1,
                    ours.cpu, ours.wall, theirs.cpu, theirs.wall);
        oursWall.push_back(ours.wall);
        oursCpu.push_back(ours.cpu);
        theirsWall.push_back(theirs.wall);
        theirsCpu.push_back(theirs.cpu);
    }
    const double ourCpu = Median(oursCpu);
    const double theirCpu = Median(theirsCpu);
    std::printf("program (WriteVideoObject): %.2f s CPU, %.1f frames per CPU second, %.2f s wall\n", ourCpu,
                kFrames / ourCpu, Median(oursWall));
    std::printf("ffmpeg libx264 -f h264:     %.2f s CPU, %.1f frames per CPU second, %.2f s wall\n", theirCpu,
                kFrames / theirCpu, Median(theirsWall));
    std::printf("CPU time ratio program/ffmpeg: %.3f (goal <= 1.11); speed %.2fx ffmpeg's (goal >= 0.9x)\n",
                ourCpu / theirCpu, theirCpu / ourCpu);
    std::printf("peak resident memory of the benchmark (clip writing included): %.0f MB\n", PeakMegabytes());
    std::printf("sizes: object %lld bytes, ffmpeg's stream %lld bytes\n",
                static_cast<long long>(fs::file_size(object)), static_cast<long long>(fs::file_size(stream)));
    std::error_code ignored;
    fs::remove(object, ignored);
    fs::remove(stream, ignored);
    if (!keep) fs::remove_all(folder, ignored);
    return 0;
}
