// bench_playback: the player's decoding, playing and seeking on a 1920x1080 WMV2 recording.
//
//   1. Decoding cost, like for like: the player's decoder reading the first frames flat out against
//      `ffmpeg -i clip -pix_fmt bgr24 -f null -` on the same frames, the median of the same number of runs
//      on both sides (taking turns run by run; the player's buffers left by the run before, as the next clip
//      played finds them), start-up (process, opening, first frame) taken out on both sides, with ffmpeg's
//      default threads and with one decoding and one filter thread (the player decodes and converts on
//      one thread). Wall time and CPU time per frame.
//   2. Playing at the 30 fps pacing: frames per second, the share of late frames and the CPU of the whole
//      process (all threads, from /proc/self/stat) while playing.
//   3. Seeking in the paused player as the slider does: random jumps and drags (request to frame in the
//      frame slot).
//   2 and 3 run twice: on the machine as it is, and with one core kept busy by a spinning child process.
//
//   bench_playback [--full] [--clip PATH] [--runs N]
//
// The clip (3000 frames) is written once to /tmp and reused. The default run decodes and plays its first
// 600 frames; --full all 3000.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "../busy_core.h"
#include "bench_clip.h"

#include "capture/frame_slot.h"
#include "playback/player.h"
#include "playback/player_decoder.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using bench_clip::kClipFrames;
using bench_clip::WriteClip;

double MillisSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

double RusageMillis(int who) {
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// CPU time of the whole process, all threads (utime + stime of /proc/self/stat), in milliseconds.
double ProcessCpuMillis() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 (state) to 13 come before utime (14) and stime (15).
    for (int n = 3; n <= 13; ++n) fields >> field;
    fields >> utime >> stime;
    return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}


struct Cost {
    double wallMillis = -1;  // per frame
    double cpuMillis = -1;   // per frame
};

// One ffmpeg run decoding the first `frames` frames to BGR and dropping them: wall and CPU time in total.
bool FfmpegRun(const std::string& clip, int frames, const std::string& options, double& wall, double& cpu) {
    const std::string cmd = "ffmpeg -v error -nostdin " + options + " -i '" + clip + "' -frames:v " +
                            std::to_string(frames) + " -pix_fmt bgr24 -f null - 2>/dev/null";
    const double cpu0 = RusageMillis(RUSAGE_CHILDREN);
    const Clock::time_point t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) return false;
    wall = MillisSince(t0);
    cpu = RusageMillis(RUSAGE_CHILDREN) - cpu0;
    return true;
}

// ffmpeg's start (process, libraries, probing the file, the first frame: 0.2-0.3 s) is measured with a
// one-frame run and taken out: (t(frames) - t(1)) / (frames - 1). Median of `runs` runs.
Cost Ffmpeg(const std::string& clip, int frames, const std::string& options, int runs, double* wholeRun) {
    std::vector<double> wall, cpu, whole;
    for (int run = 0; run < runs; ++run) {
        double w = 0, c = 0, w1 = 0, c1 = 0;
        if (!FfmpegRun(clip, frames, options, w, c) || !FfmpegRun(clip, 1, options, w1, c1)) return {};
        wall.push_back((w - w1) / (frames - 1));
        cpu.push_back((c - c1) / (frames - 1));
        whole.push_back(w / frames);
    }
    if (wholeRun) *wholeRun = Median(whole);
    return {Median(wall), Median(cpu)};
}

Cost MedianCost(const std::vector<Cost>& costs) {
    std::vector<double> wall, cpu;
    for (const Cost& c : costs) {
        if (c.wallMillis < 0) return {};
        wall.push_back(c.wallMillis);
        cpu.push_back(c.cpuMillis);
    }
    return {Median(wall), Median(cpu)};
}

// The player's decoder reading the first `frames` frames flat out, its cache filling as when playing.
// Opening and the first frame are taken out as for ffmpeg. Median of `runs` runs.
Cost PlayerDecode(const std::string& clip, int frames, int runs, std::size_t cacheBytes) {
    std::vector<double> wall, cpu;
    for (int run = 0; run < runs; ++run) {
        playback::PlayerDecoder decoder(cacheBytes);
        cv::Mat frame;
        if (!decoder.open(clip) || !decoder.readNext(frame)) return {};
        const double cpu0 = RusageMillis(RUSAGE_SELF);
        const Clock::time_point t0 = Clock::now();
        for (int n = 1; n < frames; ++n)
            if (!decoder.readNext(frame)) return {};
        wall.push_back(MillisSince(t0) / (frames - 1));
        cpu.push_back((RusageMillis(RUSAGE_SELF) - cpu0) / (frames - 1));
    }
    return {Median(wall), Median(cpu)};
}

struct Bench {
    storage::Settings settings;
    playback::PlayerState state;
    std::atomic<bool> stillRequest{false};
    capture::FrameSlot slot;
    std::unique_ptr<playback::Player> player;

    explicit Bench(const std::string& clip) {
        playback::PlayerSetup setup;
        setup.settings = &settings;
        setup.state = &state;
        setup.stillRequest = &stillRequest;
        setup.frameSlot = &slot;
        setup.captureExists = [](const std::string& p) { return fs::exists(p); };
        player = std::make_unique<playback::Player>(std::move(setup));
        state.SliderWidth = kClipFrames;  // one slider pixel per frame
        player->Load(clip);
    }

    // Time from a seek request to the frame being in the slot.
    double seek(int frame) {
        const std::uint64_t before = slot.sequence();
        const Clock::time_point t0 = Clock::now();
        player->SeekTo(frame, true);
        while (!(slot.sequence() != before && state.PlayPosition.load() == frame)) {
            if (MillisSince(t0) > 5000) return 5000;
            std::this_thread::sleep_for(200us);
        }
        return MillisSince(t0);
    }
};

struct Play {
    playback::PlayerStats stats;
    double millis = 0;
    double cores = 0;  // CPU of the whole process over the play time
};

// Plays the first `frames` frames at the player's pacing: the end marker stops it, and it then pauses on
// the start marker.
Play PlayOnce(const std::string& clip, int frames) {
    Play play;
    Bench b(clip);
    b.player->ShowFirstFrame();
    b.state.TrimEnd = frames;
    const double cpu0 = ProcessCpuMillis();
    const Clock::time_point t0 = Clock::now();
    b.player->Play();
    while (!(b.state.Paused.load() && b.player->stats().framesDrawn > 0)) std::this_thread::sleep_for(5ms);
    play.millis = MillisSince(t0);
    play.cores = (ProcessCpuMillis() - cpu0) / play.millis;
    play.stats = b.player->stats();
    return play;
}

struct Seeks {
    std::vector<double> jumps, drags;
};

// A paused player asked for other frames, as a slider press or drag does.
Seeks SeekOnce(const std::string& clip) {
    Seeks s;
    Bench b(clip);
    b.player->ShowFirstFrame();
    std::mt19937 random(20240615);
    b.seek(0);
    for (int i = 0; i < 40; ++i)
        s.jumps.push_back(b.seek(std::uniform_int_distribution<int>(0, kClipFrames - 1)(random)));
    // Drags: the pointer moves a few slider pixels per mouse event, either way, from a random start.
    for (int d = 0; d < 8; ++d) {
        int frame = std::uniform_int_distribution<int>(0, kClipFrames - 1)(random);
        b.seek(frame);
        for (int i = 0; i < 25; ++i) {
            frame =
                std::clamp(frame + std::uniform_int_distribution<int>(-12, 12)(random), 0, kClipFrames - 1);
            s.drags.push_back(b.seek(frame));
        }
    }
    return s;
}

void ReportPlay(const char* label, const Play& play, int frames) {
    const double late = 100.0 * play.stats.lateFrames / std::max<std::int64_t>(play.stats.framesDrawn, 1);
    std::printf("\nplaying %d frames at 30 fps pacing, %s (load %s)\n", frames, label, LoadAverage().c_str());
    std::printf("  frames drawn           %lld in %.0f ms = %.2f frames/s (pacing target 30.03)\n",
                static_cast<long long>(play.stats.framesDrawn), play.millis,
                play.stats.framesDrawn * 1000.0 / play.millis);
    std::printf("  late frames            %lld = %.2f %%  (goal < 1 %%: %s)\n",
                static_cast<long long>(play.stats.lateFrames), late, late < 1 ? "met" : "NOT met");
    std::printf("  whole-process CPU      %.3f core  (goal <= 0.4: %s)\n", play.cores,
                play.cores <= 0.4 ? "met" : "NOT met");
    std::printf("  decode while playing   %.2f ms/frame (reader thread, cache filling included)\n",
                play.stats.decodeNanos / 1e6 / std::max<std::int64_t>(play.stats.framesDrawn, 1));
}

void ReportSeeks(const char* label, const Seeks& s, double plainOpenCv) {
    const double dragP95 = Percentile(s.drags, 0.95);
    std::printf("\nseeking in the paused player, %s (load %s)\n", label, LoadAverage().c_str());
    std::printf("  random jumps  p50 %.0f ms  p95 %.0f ms  (plain OpenCV set+read p95 %.0f ms)\n",
                Percentile(s.jumps, 0.5), Percentile(s.jumps, 0.95), plainOpenCv);
    std::printf("  drags         p50 %.0f ms  p95 %.0f ms  (goal p95 <= 150 ms: %s)\n", Percentile(s.drags, 0.5),
                dragP95, dragP95 <= 150 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines as they come, also into a file
    bool full = false;
    int runs = 3;
    std::string clip = "/tmp/vistrel_bench_playback_1080p.wmv";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full")
            full = true;
        else if (a == "--clip" && i + 1 < argc)
            clip = argv[++i];
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench_playback [--full] [--clip PATH] [--runs N]\n");
            return 2;
        }
    }
    if (!fs::exists(clip)) {
        std::printf("writing %s (%d frames of 1920x1080, once)\n", clip.c_str(), kClipFrames);
        if (!WriteClip(clip)) {
            std::fprintf(stderr, "cannot write the clip\n");
            return 1;
        }
    }
    const int frames = full ? kClipFrames : 600;
    std::printf("load at start %s; %u cores\n", LoadAverage().c_str(), std::thread::hardware_concurrency());

    // 1. Decoding cost. The player decodes and converts on one thread whatever the machine has, so its
    // one-thread figure is its default one.
    // The sides take turns, run by run, so a change in the machine's speed during the benchmark (a virtual
    // machine's neighbours, memory bandwidth) falls on all of them alike.
    std::vector<Cost> players, noCaches, ffmpegs, ffmpegOnes;
    std::vector<double> ffmpegWholes;
    for (int run = 0; run < runs; ++run) {
        players.push_back(PlayerDecode(clip, frames, 1, playback::PlayerDecoder::kDefaultCacheBytes));
        noCaches.push_back(PlayerDecode(clip, frames, 1, 0));
        double whole = -1;
        ffmpegs.push_back(Ffmpeg(clip, frames, "", 1, &whole));
        ffmpegWholes.push_back(whole);
        ffmpegOnes.push_back(Ffmpeg(clip, frames, "-threads 1 -filter_threads 1", 1, nullptr));
    }
    const Cost player = MedianCost(players);
    const Cost playerNoCache = MedianCost(noCaches);
    const Cost ffmpeg = MedianCost(ffmpegs);
    const Cost ffmpegOne = MedianCost(ffmpegOnes);
    const double ffmpegWhole = Median(ffmpegWholes);
    std::printf("\ndecoding %d frames of 1920x1080 WMV2 to BGR, median of %d runs, start-up taken out\n",
                frames, runs);
    std::printf("  player decoder         %.2f ms/frame wall, %.2f ms/frame CPU (one thread)\n",
                player.wallMillis, player.cpuMillis);
    // The first decoder of the process makes its frame buffers (new memory); later ones, like the next
    // clip played, take over those the one before left.
    std::printf("    first run, new memory %.2f ms/frame wall (the first clip after the program starts)\n",
                players.front().wallMillis);
    std::printf("  player, no cache       %.2f ms/frame wall, %.2f ms/frame CPU (its spare buffers only)\n",
                playerNoCache.wallMillis, playerNoCache.cpuMillis);
    if (ffmpeg.wallMillis > 0 && ffmpegOne.wallMillis > 0 && player.wallMillis > 0) {
        std::printf("  ffmpeg whole run       %.2f ms/frame (raw: process start included)\n", ffmpegWhole);
        std::printf("  ffmpeg default threads %.2f ms/frame wall, %.2f ms/frame CPU\n", ffmpeg.wallMillis,
                    ffmpeg.cpuMillis);
        std::printf("  ffmpeg -threads 1      %.2f ms/frame wall, %.2f ms/frame CPU\n", ffmpegOne.wallMillis,
                    ffmpegOne.cpuMillis);
        const double ratio = player.wallMillis / ffmpeg.wallMillis;
        const double ratioOne = player.wallMillis / ffmpegOne.wallMillis;
        const char* verdict = ratio <= 1.2 ? "aim met" : ratio <= 1.4 ? "goal met" : "NOT met";
        const char* verdictOne = ratioOne <= 1.2 ? "aim met" : ratioOne <= 1.4 ? "goal met" : "NOT met";
        std::printf("  ratio, default threads %.2f  (goal <= 1.4, aim 1.2: %s; CPU ratio %.2f)\n", ratio, verdict,
                    player.cpuMillis / ffmpeg.cpuMillis);
        std::printf("  ratio, one thread      %.2f  (goal <= 1.4, aim 1.2: %s; CPU ratio %.2f)\n", ratioOne,
                    verdictOne, player.cpuMillis / ffmpegOne.cpuMillis);
        std::printf("  ratio to the raw run   %.2f\n", player.wallMillis / ffmpegWhole);
    } else {
        std::printf("  a baseline is not available\n");
    }

    const double plainOpenCv = [&] {
        // Plain OpenCV: set the frame position and read, on its own decoder.
        cv::VideoCapture cap(clip);
        std::vector<double> t;
        std::mt19937 r(20240615);
        for (int i = 0; i < 20; ++i) {
            cv::Mat f;
            const Clock::time_point t0 = Clock::now();
            cap.set(cv::CAP_PROP_POS_FRAMES, std::uniform_int_distribution<int>(0, kClipFrames - 1)(r));
            cap.read(f);
            t.push_back(MillisSince(t0));
        }
        return Percentile(t, 0.95);
    }();

    // 2 and 3 on the machine as it is, then with one core busy.
    ReportPlay("machine as it is", PlayOnce(clip, frames), frames);
    ReportSeeks("machine as it is", SeekOnce(clip), plainOpenCv);
    {
        BusyCore busy;
        if (!busy.running()) {
            std::printf("\ncannot start the busy child\n");
            return 1;
        }
        ReportPlay("one core kept busy", PlayOnce(clip, frames), frames);
        ReportSeeks("one core kept busy", SeekOnce(clip), plainOpenCv);
    }
    return 0;
}
