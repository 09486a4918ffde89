// bench_trim: the trim worker, the re-stamp copy and the MP4 export on a 1920x1080 WMV2 recording of 3000
// frames, each against the ffmpeg command line doing the same work with one thread:
//   trim      1500 frames from frame 750    ffmpeg -ss 25 -i clip -frames:v 1500 -c:v wmv2 -threads 1
//   re-stamp  every frame, an ID box drawn  ffmpeg -i clip -vf drawbox=... -c:v wmv2 -threads 1
//   export    every frame to MPEG-4         ffmpeg -i clip -c:v mpeg4 -threads 1
// and prints frames per second of both and their ratio (Vistrel / ffmpeg; above 1 is faster), with the
// process's peak memory after each run (it must not grow with the clip's length).
//
//   bench_trim [--clip PATH]
//
// The clip is the one bench_playback writes to /tmp (written here when missing) and reused.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench_clip.h"

#include "playback/mp4_export.h"
#include "playback/trim_worker.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench_clip::kClipFrames;
using bench_clip::WriteClip;

double SecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

double TimeFfmpeg(const std::string& arguments) {
    const auto t0 = Clock::now();
    const std::string command = "ffmpeg -v error -y " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return -1;
    return SecondsSince(t0);
}

void Report(const char* what, int frames, double ours, double theirs) {
    const double ourFps = frames / ours, theirFps = theirs > 0 ? frames / theirs : 0;
    std::printf("%-9s %5d frames  vistrel %7.1f fps  ffmpeg %7.1f fps  ratio %.2fx  peak %ld MB\n", what,
                frames, ourFps, theirFps, theirFps > 0 ? ourFps / theirFps : 0.0, PeakKilobytes() / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    std::string clip = "/tmp/vistrel_bench_playback_1080p.wmv";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--clip" && i + 1 < argc) {
            clip = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_trim [--clip PATH]\n");
            return 2;
        }
    }
    if (!fs::exists(clip)) {
        std::printf("writing the %d-frame clip %s\n", kClipFrames, clip.c_str());
        if (!WriteClip(clip)) return 1;
    }
    const std::string work = fs::temp_directory_path() / "vistrel_bench_trim/";
    fs::remove_all(work);
    fs::create_directories(work);
    std::printf("peak before: %ld MB\n", PeakKilobytes() / 1024);

    {
        playback::TrimJob job;
        job.source = clip;
        job.target = work + "trim.wmv";
        job.start = 160;
        job.end = 480;
        job.sliderWidth = 640;
        job.fps = 30;
        job.size = {1920, 1080};
        playback::TrimWorker worker;
        const auto t0 = Clock::now();
        worker.start(job);
        worker.join();
        const double ours = SecondsSince(t0);
        if (worker.outcome() != playback::TrimOutcome::kCompleted) return 1;
        const double theirs = TimeFfmpeg("-ss 25 -i '" + clip + "' -frames:v 1500 -c:v wmv2 -threads 1 '" +
                                         work + "ff_trim.wmv'");
        Report("trim", worker.framesWritten(), ours, theirs);
    }
    {
        playback::TrimJob job;
        job.source = clip;
        job.target = work + "restamp.wmv";
        job.id = 12345678;
        playback::TrimWorker worker;
        const auto t0 = Clock::now();
        worker.start(job);
        worker.join();
        const double ours = SecondsSince(t0);
        if (worker.outcome() != playback::TrimOutcome::kCompleted) return 1;
        const double theirs = TimeFfmpeg("-i '" + clip +
                                         "' -vf drawbox=x=0:y=0:w=143:h=22:color=white:t=fill -c:v wmv2 "
                                         "-threads 1 '" +
                                         work + "ff_restamp.wmv'");
        Report("re-stamp", worker.framesWritten(), ours, theirs);
    }
    {
        playback::Mp4Export exporter;
        const auto t0 = Clock::now();
        if (!exporter.open(clip, work + "export.mp4")) return 1;
        exporter.start({}, {});
        exporter.join();
        const double ours = SecondsSince(t0);
        if (!exporter.succeeded()) return 1;
        const double theirs =
            TimeFfmpeg("-i '" + clip + "' -c:v mpeg4 -threads 1 '" + work + "ff_export.mp4'");
        Report("export", static_cast<int>(exporter.framesWritten()), ours, theirs);
    }
    fs::remove_all(work);
    return 0;
}
