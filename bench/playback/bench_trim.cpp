// bench_trim: the trim worker, the re-stamp copy and the MP4 export on a 1920x1080 WMV2 recording of 3000
// frames, each against the ffmpeg command line doing the same work with one thread:
//   trim      1500 frames from frame 750    ffmpeg -ss 25 -i clip -frames:v 1500 -c:v wmv2
//   re-stamp  every frame, an ID box drawn  ffmpeg -i clip -vf drawbox=... -c:v wmv2
//   export    every frame to MPEG-4         ffmpeg -i clip -c:v mpeg4
// ffmpeg runs with "-threads 1" on its input and output, and with the rate control of the program's own
// writer (the rate, best quantiser and key frame distance below), so both sides encode the same quality.
//
// Like for like: each side runs --runs times, alternating, and the median of each is compared. ffmpeg's
// process start-up (a run on a one-frame clip) is taken off its times; the raw figure is printed too.
// Wall-clock rates depend on what else the machine runs, so the CPU time of each side is printed as well:
// frames per CPU second is what the work costs on one core (the copy decodes on a second thread).
// Peak memory (resident high-water mark, reset before each run) is printed for the re-stamp and the
// export of 1500 and of 3000 frames: it must not grow with the clip's length.
//
// With --one-core the process and ffmpeg are held to one processor: the copy's two threads then share it,
// and the ratio is that of the work each side does (the one-thread figure).
//
//   bench_trim [--clip PATH] [--runs N] [--one-core] [--only trim|re-stamp|export]
//   (--only: runs that one alone, for a profiler)
//
// The clip is the one bench_playback writes to /tmp (written here when missing) and reused.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_clip.h"

#include "playback/mp4_export.h"
#include "playback/trim_worker.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench_clip::kClipFrames;
using bench_clip::WriteClip;

// The rate control of the program's clip writer, for the ffmpeg side (1.5 bits per pixel and frame).
const std::string kSameQuality = " -b:v 93312000 -qmin 3 -g 12 ";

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

// Starts the high-water mark of resident memory afresh (Linux: "5" to clear_refs).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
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

Cost RunFfmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -v error -y -threads 1 " + arguments + " >/dev/null 2>&1";
    return Measure([&] { return std::system(command.c_str()) == 0; }, RUSAGE_CHILDREN);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
    std::vector<double> wall, cpu;
    void add(Cost c) {
        wall.push_back(c.wall);
        cpu.push_back(c.cpu);
    }
    Cost median() const { return {Median(wall), Median(cpu)}; }
};

bool Trim(const std::string& clip, const std::string& target) {
    playback::TrimJob job;
    job.source = clip;
    job.target = target;
    job.start = 160;
    job.end = 480;
    job.sliderWidth = 640;
    job.fps = 30;
    playback::TrimWorker worker;
    worker.start(job);
    worker.join();
    fs::remove(target);
    return worker.outcome() == playback::TrimOutcome::kCompleted && worker.framesWritten() == 1500;
}

bool Restamp(const std::string& clip, const std::string& target, int frames) {
    playback::TrimJob job;
    job.source = clip;
    job.target = target;
    job.id = 12345678;
    playback::TrimWorker worker;
    worker.start(job);
    worker.join();
    fs::remove(target);
    return worker.outcome() == playback::TrimOutcome::kCompleted && worker.framesWritten() == frames;
}

bool Export(const std::string& clip, const std::string& target, int frames) {
    playback::Mp4Export exporter;
    if (!exporter.open(clip, target)) return false;
    exporter.start();
    exporter.join();
    fs::remove(target);
    return exporter.succeeded() && exporter.framesWritten() == frames;
}

// Ratios above 1: Vistrel is faster. Each run of Vistrel is paired with the ffmpeg run after it, which saw
// about the same load; the pairs' lowest, median and highest ratios show the spread.
void Report(const char* what, int frames, const Series& ours, const Series& theirs, Cost startup) {
    const Cost o = ours.median(), t = theirs.median();
    const double ourFps = frames / o.wall;
    const double netFps = frames / std::max(1e-6, t.wall - startup.wall);
    const double rawFps = frames / t.wall;
    const double ourCpuFps = frames / o.cpu;
    const double theirCpuFps = frames / std::max(1e-6, t.cpu - startup.cpu);
    std::printf("%-9s %4d frames  vistrel %6.1f fps  ffmpeg %6.1f fps (raw %6.1f)  ratio %.2fx (raw %.2fx)  "
                "[floor 0.9x, goal 1.0x]\n",
                what, frames, ourFps, netFps, rawFps, ourFps / netFps, ourFps / rawFps);
    std::vector<double> wall, cpu;
    for (std::size_t i = 0; i < ours.wall.size() && i < theirs.wall.size(); ++i) {
        wall.push_back(std::max(1e-6, theirs.wall[i] - startup.wall) / ours.wall[i]);
        cpu.push_back(std::max(1e-6, theirs.cpu[i] - startup.cpu) / ours.cpu[i]);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-9s            run pairs: ratio min %.2fx median %.2fx max %.2fx\n", "", wall.front(),
                Median(wall), wall.back());
    std::printf("%-9s            per CPU second: vistrel %6.1f  ffmpeg %6.1f  ratio %.2fx (pairs %.2f-%.2fx)\n",
                "", ourCpuFps, theirCpuFps, ourCpuFps / theirCpuFps, cpu.front(), cpu.back());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string clip = "/tmp/vistrel_bench_playback_1080p.wmv";
    int runs = 3;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--clip" && i + 1 < argc) {
            clip = argv[++i];
        } else if (a == "--one-core") {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) {
                std::perror("sched_setaffinity");
                return 1;
            }
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_trim [--clip PATH] [--runs N] [--one-core] [--only trim|re-stamp|export]\n");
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
    const std::string one = work + "one.wmv", half = work + "half.wmv";
    const std::string quoted = "'" + clip + "'";
    if (std::system(("ffmpeg -v error -y -i " + quoted + " -frames:v 1 -c copy '" + one + "'").c_str()) != 0 ||
        std::system(("ffmpeg -v error -y -i " + quoted + " -frames:v 1500 -c copy '" + half + "'").c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg cannot cut the clip\n");
        return 1;
    }
    {
        std::ifstream loadavg("/proc/loadavg");
        std::string load;
        std::getline(loadavg, load);
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        std::printf("load average: %s; %d runs each, medians; %d processor(s)\n", load.c_str(), runs,
                    CPU_COUNT(&allowed));
    }

    // ffmpeg's start-up: the same command lines on a one-frame clip.
    Series startWmv, startMp4;
    for (int r = 0; r < runs; ++r) {
        startWmv.add(RunFfmpeg("-i '" + one + "' -c:v wmv2 -threads 1" + kSameQuality + "'" + work + "s.wmv'"));
        startMp4.add(RunFfmpeg("-i '" + one + "' -c:v mpeg4 -threads 1" + kSameQuality + "'" + work + "s.mp4'"));
    }
    std::printf("ffmpeg start-up (one frame): %.3f s wall, %.3f s CPU\n", startWmv.median().wall,
                startWmv.median().cpu);

    if (!only.empty()) {
        bool ok = false;
        for (int r = 0; r < runs; ++r) {
            Cost c;
            if (only == "trim") c = Measure([&] { return Trim(clip, work + "trim.wmv"); }, RUSAGE_SELF);
            if (only == "re-stamp")
                c = Measure([&] { return Restamp(clip, work + "restamp.wmv", kClipFrames); }, RUSAGE_SELF);
            if (only == "export")
                c = Measure([&] { return Export(clip, work + "export.mp4", kClipFrames); }, RUSAGE_SELF);
            ok = c.wall > 0;
            std::printf("%s: %.2f s wall, %.2f s CPU\n", only.c_str(), c.wall, c.cpu);
        }
        fs::remove_all(work);
        return ok ? 0 : 2;
    }

    Series trimOurs, trimTheirs, stampOurs, stampTheirs, exportOurs, exportTheirs;
    for (int r = 0; r < runs; ++r) {
        trimOurs.add(Measure([&] { return Trim(clip, work + "trim.wmv"); }, RUSAGE_SELF));
        trimTheirs.add(RunFfmpeg("-ss 25 -i " + quoted + " -frames:v 1500 -c:v wmv2 -threads 1" + kSameQuality +
                                 "'" + work + "ff_trim.wmv'"));
    }
    Report("trim", 1500, trimOurs, trimTheirs, startWmv.median());
    for (int r = 0; r < runs; ++r) {
        stampOurs.add(Measure([&] { return Restamp(clip, work + "restamp.wmv", kClipFrames); }, RUSAGE_SELF));
        stampTheirs.add(RunFfmpeg("-i " + quoted +
                                  " -vf drawbox=x=0:y=0:w=143:h=22:color=white:t=fill -c:v wmv2 -threads 1" +
                                  kSameQuality + "'" + work + "ff_restamp.wmv'"));
    }
    Report("re-stamp", kClipFrames, stampOurs, stampTheirs, startWmv.median());
    for (int r = 0; r < runs; ++r) {
        exportOurs.add(Measure([&] { return Export(clip, work + "export.mp4", kClipFrames); }, RUSAGE_SELF));
        exportTheirs.add(RunFfmpeg("-i " + quoted + " -c:v mpeg4 -threads 1" + kSameQuality + "'" + work +
                                   "ff_export.mp4'"));
    }
    Report("export", kClipFrames, exportOurs, exportTheirs, startMp4.median());
    {
        std::ifstream loadavg("/proc/loadavg");
        std::string load;
        std::getline(loadavg, load);
        std::printf("load average after the runs: %s\n", load.c_str());
    }

    // Peak memory against the clip's length.
    for (const auto& [name, frames] : {std::pair{half, 1500}, std::pair{clip, kClipFrames}}) {
        ResetPeak();
        Measure([&] { return Restamp(name, work + "restamp.wmv", frames); }, RUSAGE_SELF);
        const long stampPeak = PeakKilobytes();
        ResetPeak();
        Measure([&] { return Export(name, work + "export.mp4", frames); }, RUSAGE_SELF);
        std::printf("peak memory, %4d frames: re-stamp %ld MB, export %ld MB\n", frames, stampPeak / 1024,
                    PeakKilobytes() / 1024);
    }
    fs::remove_all(work);
    return 0;
}
