// bench_playback: plays a 1920x1080 WMV2 recording with the player at its 30 fps pacing and reports the
// frames drawn per second, the share of late frames and the decoding cost per frame against
// `ffmpeg -i clip -pix_fmt bgr24 -f null -` on the same frames (its process start taken out; also with
// one thread); then times slider seeks (pointer move to frame in the frame slot) for random jumps and
// for drags.
//
//   bench_playback [--full] [--clip PATH]
//
// The clip (3000 frames) is written once to /tmp and reused. The default run plays its first 600 frames;
// --full plays all 3000.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench_clip.h"

#include "capture/frame_slot.h"
#include "playback/player.h"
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

// Wall time of one ffmpeg run decoding the first `frames` frames to BGR and dropping them.
double FfmpegRunMillis(const std::string& clip, int frames, const std::string& options) {
    const std::string cmd = "ffmpeg -v error -nostdin " + options + " -i '" + clip + "' -frames:v " +
                            std::to_string(frames) + " -pix_fmt bgr24 -f null - 2>/dev/null";
    const Clock::time_point t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    return MillisSince(t0);
}

struct FfmpegBaseline {
    double wholeRunPerFrame = -1;  // the run's wall time over its frames: process start and open included
    double perFrame = -1;          // start-up taken out: (t(frames) - t(1)) / (frames - 1)
};

// ffmpeg's start (process, libraries, probing the file) is about 0.2-0.3 s, which would spread over the
// frames as decoding time the player does not have to match; it is measured with a one-frame run and
// taken out. Best of three runs each, as the machine allows.
FfmpegBaseline Ffmpeg(const std::string& clip, int frames, const std::string& options) {
    double whole = -1, one = -1;
    for (int run = 0; run < 3; ++run) {
        const double a = FfmpegRunMillis(clip, frames, options);
        const double b = FfmpegRunMillis(clip, 1, options);
        if (a < 0 || b < 0) return {};
        whole = whole < 0 ? a : std::min(whole, a);
        one = one < 0 ? b : std::min(one, b);
    }
    return {whole / frames, (whole - one) / (frames - 1)};
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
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

}  // namespace

int main(int argc, char** argv) {
    bool full = false;
    std::string clip = "/tmp/vistrel_bench_playback_1080p.wmv";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full")
            full = true;
        else if (a == "--clip" && i + 1 < argc)
            clip = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_playback [--full] [--clip PATH]\n");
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

    // Playing: the end marker stops the player after `frames` frames; it then pauses on the start marker.
    double playMillis = 0;
    playback::PlayerStats play;
    {
        Bench b(clip);
        b.player->ShowFirstFrame();
        b.state.TrimEnd = frames;
        const Clock::time_point t0 = Clock::now();
        b.player->Play();
        while (!(b.state.Paused.load() && b.player->stats().framesDrawn > 0))
            std::this_thread::sleep_for(5ms);
        playMillis = MillisSince(t0);
        play = b.player->stats();
    }
    // Default ffmpeg, and ffmpeg held to one decoding thread and one filter thread as the player's reader
    // decodes (WMV2 decoding is single-threaded in FFmpeg either way; the BGR conversion may not be).
    const FfmpegBaseline ffmpeg = Ffmpeg(clip, frames, "");
    const FfmpegBaseline ffmpegOne = Ffmpeg(clip, frames, "-threads 1 -filter_threads 1");
    const double decodePerFrame = play.decodeNanos / 1e6 / std::max<std::int64_t>(play.framesDrawn, 1);
    std::printf("\nplaying %d frames of 1920x1080 WMV2 at 30 fps pacing\n", frames);
    std::printf("  frames drawn           %lld in %.0f ms = %.2f frames/s (pacing target 30.03)\n",
                static_cast<long long>(play.framesDrawn), playMillis, play.framesDrawn * 1000.0 / playMillis);
    std::printf("  late frames            %lld = %.1f %% (goal < 1 %%)\n",
                static_cast<long long>(play.lateFrames),
                100.0 * play.lateFrames / std::max<std::int64_t>(play.framesDrawn, 1));
    std::printf(
        "  player decode          %.2f ms/frame (read into BGR, filling its cache of frames included)\n",
        decodePerFrame);
    if (ffmpeg.perFrame > 0 && ffmpegOne.perFrame > 0) {
        std::printf(
            "  ffmpeg whole run       %.2f ms/frame (-pix_fmt bgr24 -f null, process start included)\n",
            ffmpeg.wholeRunPerFrame);
        std::printf("  ffmpeg decode baseline %.2f ms/frame (process start taken out)\n", ffmpeg.perFrame);
        std::printf(
            "  ffmpeg -threads 1      %.2f ms/frame (one decoding and one filter thread, start taken out)\n",
            ffmpegOne.perFrame);
        // The goal is held against the faster of the two baselines.
        const double baseline = std::min(ffmpeg.perFrame, ffmpegOne.perFrame);
        std::printf("  ratio player/ffmpeg    %.2f (goal <= 1.5; %.2f against the whole ffmpeg run)\n",
                    decodePerFrame / baseline, decodePerFrame / ffmpeg.wholeRunPerFrame);
    } else {
        std::printf("  ffmpeg baseline        not available\n");
    }

    // Seeking: a paused player asked for another frame, as a slider press or drag does.
    Bench b(clip);
    b.player->ShowFirstFrame();
    std::mt19937 random(20240615);
    std::vector<double> jumps, drags;
    b.seek(0);
    for (int i = 0; i < 40; ++i)
        jumps.push_back(b.seek(std::uniform_int_distribution<int>(0, kClipFrames - 1)(random)));
    // Drags: the pointer moves a few slider pixels per mouse event, either way, from a random start.
    for (int d = 0; d < 8; ++d) {
        int frame = std::uniform_int_distribution<int>(0, kClipFrames - 1)(random);
        b.seek(frame);
        for (int i = 0; i < 25; ++i) {
            frame =
                std::clamp(frame + std::uniform_int_distribution<int>(-12, 12)(random), 0, kClipFrames - 1);
            drags.push_back(b.seek(frame));
        }
    }
    const double jumpBaseline = [&] {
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
    std::printf("\nseeking in the paused player (request to frame in the slot)\n");
    std::printf("  random jumps  p50 %.0f ms  p95 %.0f ms  (plain OpenCV set+read p95 %.0f ms, ratio %.2f)\n",
                Percentile(jumps, 0.5), Percentile(jumps, 0.95), jumpBaseline,
                Percentile(jumps, 0.95) / jumpBaseline);
    std::printf("  drags         p50 %.0f ms  p95 %.0f ms  (goal p95 < 150 ms)\n", Percentile(drags, 0.5),
                Percentile(drags, 0.95));
    return 0;
}
