// Measures the whole program as the examiner uses it: the real main window, on a full-HD screen, in Live at
// 1920 x 1080 and 30 fps, for 30 s, from the built-in test picture and then from a camera's MJPEG stream (a
// file of MJPEG frames made by ffmpeg, yuvj422p as USB cameras send it, played in real time as the camera).
// It reports the CPU of the whole process (every thread, from /proc) per recorded frame, the share of loop
// turns that wrote a frame twice (counted in the recording itself) and the frames actually painted per
// second; then the same again while a second process keeps one core busy. The baseline, in the same run, is
// ffmpeg encoding the same number of full-HD frames from raw BGR input with `-c:v wmv2 -threads 1` at the
// recording's own bit rate; its start-up is excluded by subtracting a short run, as the program's start-up is
// excluded by measuring inside Live. For the MJPEG stream the baseline is ffmpeg transcoding the same file,
// `-threads 1 -i stream -c:v wmv2 -threads 1`, decoding included, as the program decodes the camera's frames.
//
// With --archive-encode, the test picture's two cases are run again while a recording is encoded for the
// archive on a background thread, as the archive's sender does it: dicom::WriteVideoObject of a 1080p30 clip
// (its own thread at the lowest priority, SCHED_IDLE), over and over for the whole case; the duplicated turns
// with and without the encode are the figures to compare (the goal stays < 1 %). CLIP is a recording; without
// it a 20 s 1080p30 WMV2 clip of ffmpeg's test picture with a sensor's noise is made. The process CPU of
// those cases includes the encode, so no ratio to ffmpeg is printed for them; the camera stream's cases are
// left out then.
//
// Then stills: the test picture's case again, quiet and with one core busy, with Enter pressed twice a
// second; the time from the key to the still listed by the library (its file written and in the data file),
// p50 and p95.
//
//   bench_live_window [--seconds N] [--archive-encode [CLIP]]   (default 30 s)
//
// Runs on Qt's offscreen platform (a 1920 x 1080 screen) unless QT_QPA_PLATFORM names another.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "../busy_core.h"
#include "devices/pattern_source.h"
#include "dialogs/keypad_get_new_id.h"
#include "dicom/uid_seed.h"
#include "dicom/uids.h"
#include "dicom/video_object.h"
#include "library/picture_widget.h"
#include "platform/message_box.h"
#include "shell/main_window.h"
#include "storage/capture_names.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080, kFps = 30;

// ---- CPU from /proc
// ----------------------------------------------------------------------------------------

// utime + stime of a /proc/.../stat line, in seconds (the command name may hold spaces; fields follow ")").
double StatCpuSeconds(const std::string& statPath, std::string* name = nullptr) {
    std::ifstream in(statPath);
    std::string line;
    if (!std::getline(in, line)) return 0;
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return 0;
    if (name) *name = line.substr(open + 1, close - open - 1);
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds() {
    return StatCpuSeconds("/proc/self/stat");
}

// Every live thread's CPU, by thread id, with its name.
std::map<int, std::pair<std::string, double>> ThreadCpu() {
    std::map<int, std::pair<std::string, double>> threads;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::string name;
        const double cpu = StatCpuSeconds((entry.path() / "stat").string(), &name);
        threads[std::atoi(entry.path().filename().c_str())] = {name, cpu};
    }
    return threads;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

// ---- The window in Live
// -------------------------------------------------------------------------------------

// Counts the paints of the picture area that showed a frame not painted before, and of those how many
// painted the picture brought to the area's size one to one.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(library::PictureWidget* picture) : m_picture(picture) {
        picture->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_picture && event->type() == QEvent::Paint && counting) {
            // A live frame reaches the widget as its display copy only; a library picture as the frame.
            const QImage& image = m_picture->frame().isNull() ? m_picture->shown() : m_picture->frame();
            const qint64 key = image.cacheKey();
            if (!image.isNull() && key != m_last) {
                m_last = key;
                ++frames;
                if (m_picture->shown().size() == m_picture->pixelSize()) ++oneToOne;
            }
        }
        return false;
    }
    bool counting = false;
    long long frames = 0, oneToOne = 0;

private:
    library::PictureWidget* m_picture;
    qint64 m_last = 0;
};

struct LiveFigures {
    bool ok = false;
    double seconds = 0, cpuSeconds = 0, uiCpu = 0, pooledCpu = 0;
    long long painted = 0, paintedOneToOne = 0;
    QSize pictureSize;
    // From the recording.
    long long recordedFrames = 0, writingTurns = 0, duplicatingTurns = 0;
    double bitsPerSecond = 0;
    std::string load;
    // The archive's encode running beside Live, when asked for.
    bool encoding = false;
    long long encodedFrames = 0, encodedObjects = 0;
    double encodeStopSeconds = 0;  // from asking the encode to stop until its thread ended
    std::string encodeError;
    // Stills taken with Enter during the case: from the key to the still listed, in milliseconds.
    std::vector<double> stillMs;
    int stillsMissing = 0;
};

// Encodes a recording for the archive over and over on a thread of its own until destroyed, as the archive's
// sender does (WriteVideoObject runs the encode at the lowest priority); counts the frames encoded.
class ArchiveEncode {
public:
    ArchiveEncode(const dicom::VideoObjectInput& input, std::string outPath)
        : m_thread([this, input, out = std::move(outPath)](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  const dicom::ObjectResult made =
                      dicom::WriteVideoObject(input, out, stop, [this](long long) { m_frames.fetch_add(1); });
                  if (stop.stop_requested()) break;
                  if (!made.ok()) {
                      const std::lock_guard lock(m_mutex);
                      m_error = made.error;
                      break;
                  }
                  m_objects.fetch_add(1);
              }
          }) {}
    long long frames() const { return m_frames.load(); }
    long long objects() const { return m_objects.load(); }
    std::string error() {
        const std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    std::atomic<long long> m_frames{0};
    std::atomic<long long> m_objects{0};
    std::mutex m_mutex;
    std::string m_error;
    std::jthread m_thread;  // last: stopped and joined before the counters go
};

// Frames that differ only by the encoder's noise are one frame written twice.
bool SamePicture(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff, grey;
    cv::absdiff(a, b, diff);
    cv::cvtColor(diff, grey, cv::COLOR_BGR2GRAY);
    return cv::countNonZero(grey > 40) < 20;
}

// Counts the loop's writing turns in the recording: each run of identical frames is one turn, and a run
// longer than one frame is a turn that had to duplicate. The first two seconds (the camera opening, before
// the measurement) are left out.
void CountTurns(const fs::path& clip, LiveFigures& f) {
    constexpr long long kSkipped = 2 * kFps;
    cv::VideoCapture reader(clip.string());
    cv::Mat previous, frame;
    long long index = 0, runStart = 0, run = 0;
    auto endRun = [&] {
        if (run == 0 || runStart < kSkipped) return;
        ++f.writingTurns;
        if (run > 1) ++f.duplicatingTurns;
    };
    for (; reader.read(frame); ++index) {
        if (!previous.empty() && SamePicture(previous, frame)) {
            ++run;
        } else {
            endRun();
            runStart = index;
            run = 1;
        }
        frame.copyTo(previous);
    }
    endRun();
    f.recordedFrames = index;
    std::error_code ec;
    const auto bytes = fs::file_size(clip, ec);
    if (!ec && f.recordedFrames > 0)
        f.bitsPerSecond = static_cast<double>(bytes) * 8.0 / (static_cast<double>(f.recordedFrames) / kFps);
}

// The recording by its file name: ending the program in Live moves it to the desktop's trash.
std::optional<fs::path> FindRecording(const fs::path& home, const std::string& name) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().filename() == name) return it->path();
    }
    return std::nullopt;
}

LiveFigures RunLive(const fs::path& home, double seconds, const std::string& source,
                    const std::optional<dicom::VideoObjectInput>& encode = std::nullopt, int stills = 0) {
    LiveFigures f;
    const fs::path data = home / "data";
    fs::remove_all(data);
    fs::remove_all(home / "xdg");
    fs::create_directories(data);
    fs::create_directories(home / "xdg");
    {
        std::ofstream config(data / "Vistrel_config.ini");
        config << "(*)Video Capture size(x,y):" << kWidth << ',' << kHeight
               << "\n(*)Video Capture FPS:" << kFps << '\n';
    }

    // The patient-ID keypad that start-up opens is answered like an examiner: an ID, then "Start capture".
    QTimer keypadTimer;
    QObject::connect(&keypadTimer, &QTimer::timeout, [] {
        auto* keypad = qobject_cast<dialogs::CGetNewID*>(QApplication::activeModalWidget());
        if (keypad == nullptr || !keypad->isVisible()) return;
        for (const char digit : {'1', '2', '3', '4'}) QTest::keyClick(keypad, digit);
        if (auto* start = keypad->findChild<QPushButton*>(QStringLiteral("startCaptureButton")))
            QTest::mouseClick(start, Qt::LeftButton);
    });
    keypadTimer.start(20);

    shell::Options options;
    options.cameraSource = source;
    auto window = std::make_unique<CVistrel2Dlg>(options, data.string() + "/");
    if (!window->OnInitDialog()) {
        std::fprintf(stderr, "the window did not start\n");
        return f;
    }
    if (!QTest::qWaitFor([&] { return window->displayMode() == screen::DisplayMode::Live; }, 10000)) {
        std::fprintf(stderr, "the window did not enter Live\n");
        return f;
    }
    keypadTimer.stop();
    auto* picture = window->findChild<library::PictureWidget*>(QStringLiteral("c1020"));
    if (picture == nullptr) return f;
    PaintCounter counter(picture);

    // The archive's encode starts with Live, before the two seconds, so that it runs the whole measured time.
    std::optional<ArchiveEncode> archiveEncode;
    if (encode) archiveEncode.emplace(*encode, (home / "archive-object.dcm").string());
    // The camera opens, the picture area takes the camera's shape: two seconds before measuring.
    QTest::qWait(2000);
    f.pictureSize = picture->pixelSize();
    const auto threads0 = ThreadCpu();
    const double cpu0 = ProcessCpuSeconds();
    const long long encoded0 = archiveEncode ? archiveEncode->frames() : 0;
    const auto t0 = Clock::now();
    counter.counting = true;
    if (stills > 0) {
        // The examiner presses Enter at even intervals; a still counts as taken when the library lists it
        // (its file written and in the data file), seen on the thread that lists it.
        std::atomic<int> listed{0};
        std::atomic<long long> listedAt{0};
        const QMetaObject::Connection connection = QObject::connect(
            &window->library(), &library::LibraryController::listChanged, &window->library(),
            [&] {
                listedAt = Clock::now().time_since_epoch().count();
                ++listed;
            },
            Qt::DirectConnection);
        const auto interval = std::chrono::duration<double>(seconds / stills);
        for (int i = 0; i < stills; ++i) {
            const auto due = t0 + std::chrono::duration_cast<Clock::duration>(interval * i);
            QTest::qWait(static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count())));
            const int before = listed;
            const auto pressed = Clock::now();
            QTest::keyClick(window.get(), Qt::Key_Return);
            if (QTest::qWaitFor([&] { return listed > before; }, 5000)) {
                const auto at = Clock::time_point(Clock::duration(listedAt.load()));
                f.stillMs.push_back(std::chrono::duration<double, std::milli>(at - pressed).count());
            } else {
                ++f.stillsMissing;
            }
        }
        QObject::disconnect(connection);
        const auto end =
            t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (end > Clock::now())
            QTest::qWait(static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
    } else {
        QTest::qWait(static_cast<int>(seconds * 1000));
    }
    counter.counting = false;
    const double cpu = ProcessCpuSeconds() - cpu0;
    const auto threads1 = ThreadCpu();
    f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (archiveEncode) {
        // The encode is asked to stop as the sender asks it; at the lowest priority it sees that only when
        // it is given the processor again.
        f.encoding = true;
        f.encodedFrames = archiveEncode->frames() - encoded0;
        f.encodedObjects = archiveEncode->objects();
        f.encodeError = archiveEncode->error();
        const auto stopping = Clock::now();
        archiveEncode.reset();
        f.encodeStopSeconds = std::chrono::duration<double>(Clock::now() - stopping).count();
    }
    f.load = LoadAverage();
    f.cpuSeconds = cpu;
    f.painted = counter.frames;
    f.paintedOneToOne = counter.oneToOne;
    for (const auto& [tid, named] : threads1) {
        const auto before = threads0.find(tid);
        const double used = named.second - (before != threads0.end() ? before->second.second : 0.0);
        if (tid == getpid())
            f.uiCpu += used;
        else if (named.first.find("pooled") != std::string::npos)
            f.pooledCpu += used;
    }

    const std::string recording = window->examination().state().recordingFile();
    window->close();
    window.reset();
    const std::string name = fs::path(recording).filename().string();
    if (const auto clip = FindRecording(home, name))
        CountTurns(*clip, f);
    else
        std::fprintf(stderr, "the recording %s was not found below %s\n", name.c_str(), home.c_str());
    f.ok = f.recordedFrames > 0;
    return f;
}

// ---- The baseline: ffmpeg encoding the same frames
// ----------------------------------------------------------

// CPU seconds ffmpeg spends encoding `frames` raw full-HD BGR frames (the test picture) read from a pipe.
std::optional<double> FfmpegCpu(const std::vector<cv::Mat>& pictures, int frames, double bitsPerSecond,
                                const fs::path& out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string rate = std::to_string(static_cast<long long>(bitsPerSecond));
    const std::string fps = std::to_string(kFps);
    const std::string target = out.string();
    std::vector<const char*> args = {
        "ffmpeg", "-hide_banner", "-loglevel",  "error", "-nostdin",   "-f", "rawvideo",     "-pix_fmt",
        "bgr24",  "-s",           size.c_str(), "-r",    fps.c_str(),  "-i", "pipe:3",       "-c:v",
        "wmv2",   "-threads",     "1",          "-b:v",  rate.c_str(), "-y", target.c_str(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[0], 3);
        close(pipeEnds[1]);
        execvp("ffmpeg", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(pipeEnds[0]);
    if (pid < 0) {
        close(pipeEnds[1]);
        return std::nullopt;
    }
    bool fed = true;
    for (int i = 0; i < frames && fed; ++i) {
        const cv::Mat& picture = pictures[static_cast<std::size_t>(i) % pictures.size()];
        const auto* bytes = picture.data;
        std::size_t left = picture.total() * picture.elemSize();
        while (left > 0) {
            const ssize_t n = write(pipeEnds[1], bytes, left);
            if (n <= 0) {
                fed = false;
                break;
            }
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    close(pipeEnds[1]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fed)
        return std::nullopt;
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The goals printed beside the figures of one source.
struct Goals {
    const char* cores;
    const char* ratio;
};
constexpr Goals kPatternGoals{"goal <= 0.30 core", "goal <= 2.2x (aim 1.7x)"};
constexpr Goals kMjpegGoals{"", "floor <= 1.0x, goal <= 0.8x"};

// CPU seconds ffmpeg spends transcoding the first `frames` frames of `stream` to WMV2 on one thread.
std::optional<double> FfmpegTranscodeCpu(const fs::path& stream, int frames, double bitsPerSecond,
                                         const fs::path& out) {
    const std::string count = std::to_string(frames);
    const std::string rate = std::to_string(static_cast<long long>(bitsPerSecond));
    const std::string input = stream.string();
    const std::string target = out.string();
    std::vector<const char*> args = {
        "ffmpeg", "-hide_banner", "-loglevel",  "error",       "-nostdin", "-threads",     "1",
        "-i",     input.c_str(),  "-frames:v",  count.c_str(), "-c:v",     "wmv2",         "-threads",
        "1",      "-b:v",         rate.c_str(), "-an",         "-y",       target.c_str(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        execvp("ffmpeg", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    if (pid < 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A camera's MJPEG stream as a file: full HD at 30 fps, 4:2:2 as USB cameras send it, long enough for the
// measured time and the two seconds before it.
bool MakeMjpegStream(const fs::path& stream, double seconds) {
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=" + std::to_string(kWidth) +
        "x" + std::to_string(kHeight) + ":rate=" + std::to_string(kFps) + " -t " +
        std::to_string(seconds + 6) + " -c:v mjpeg -pix_fmt yuvj422p -q:v 3 -y '" + stream.string() + "'";
    return std::system(command.c_str()) == 0 && fs::exists(stream);
}

void PrintLive(const char* title, const LiveFigures& f, std::optional<double> ffmpegPerFrameMs,
               const Goals& goals) {
    std::printf("\n%s  (load: %s)\n", title, f.load.c_str());
    // Other work on the machine starves the test picture and the encoder; such a run says little.
    if (std::atof(f.load.c_str()) > std::thread::hardware_concurrency())
        std::printf("  (the machine was busier than its %u cores: these figures are not representative)\n",
                    std::thread::hardware_concurrency());
    if (!f.ok) {
        std::printf("  the window did not reach Live or left no recording\n");
        return;
    }
    const double cores = f.cpuSeconds / f.seconds;
    const double perFrameMs = f.cpuSeconds * 1000.0 / (f.seconds * kFps);
    const double duplicated =
        f.writingTurns ? 100.0 * static_cast<double>(f.duplicatingTurns) / static_cast<double>(f.writingTurns)
                       : 0;
    const double shown = static_cast<double>(f.painted) / f.seconds;
    std::printf("  picture area %dx%d; %.1f s measured\n", f.pictureSize.width(), f.pictureSize.height(),
                f.seconds);
    std::printf("  whole process  %.2f core = %.1f ms CPU per frame      %s\n", cores, perFrameMs,
                goals.cores);
    std::printf("    of which     UI thread %.2f core, Qt pooled threads %.2f core, the rest %.2f core\n",
                f.uiCpu / f.seconds, f.pooledCpu / f.seconds,
                (f.cpuSeconds - f.uiCpu - f.pooledCpu) / f.seconds);
    if (ffmpegPerFrameMs) {
        std::printf("  ratio          %.2fx ffmpeg's CPU per frame              %s\n",
                    perFrameMs / *ffmpegPerFrameMs, goals.ratio);
        // The capture loop, encoder and still threads: everything but the interface thread and Qt's pool.
        // Besides the capture work they draw the test picture (which a camera does not cost) and scale
        // the display picture (which the window's painting did before). The goal for the capture threads
        // alone is measured by bench_capture, without a window.
        const double workerMs = (f.cpuSeconds - f.uiCpu - f.pooledCpu) * 1000.0 / (f.seconds * kFps);
        std::printf(
            "  worker threads %.1f ms per frame = %.2fx ffmpeg's encoding    (capture, test picture and "
            "display picture; capture alone: bench_capture)\n",
            workerMs, workerMs / *ffmpegPerFrameMs);
    }
    std::printf(
        "  duplicated     %.2f %% of %lld writing turns after the first 2 s (%lld frames recorded)   goal < "
        "1 %%\n",
        duplicated, f.writingTurns, f.recordedFrames);
    std::printf("  shown          %.2f frames painted per second (%lld of them one to one)   goal >= 29.5\n",
                shown, f.paintedOneToOne);
    if (f.encoding) {
        std::printf(
            "  archive encode %.1f frames per second encoded meanwhile (%lld objects finished in the case); "
            "stopped %.2f s after being asked%s%s\n",
            static_cast<double>(f.encodedFrames) / f.seconds, f.encodedObjects, f.encodeStopSeconds,
            f.encodeError.empty() ? "" : "; failed: ", f.encodeError.c_str());
    }
}

// The recording the archive's encode works on, named as the program names recordings: CLIP copied, or,
// when none is given, 20 s of ffmpeg's full-HD test picture with a sensor's noise in WMV2 at 30 fps.
std::optional<dicom::VideoObjectInput> ArchiveEncodeInput(const fs::path& home, const std::string& clip) {
    const storage::CaptureTime recorded{2026, 3, 14, 9, 30, 0};
    const fs::path folder = home / "archive-save" / std::to_string(recorded.year);
    fs::create_directories(folder);
    const fs::path path = folder / storage::CaptureFileName(1234, recorded.year, recorded, ".wmv");
    std::error_code error;
    if (!clip.empty()) {
        fs::copy_file(clip, path, fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "cannot copy %s: %s\n", clip.c_str(), error.message().c_str());
            return std::nullopt;
        }
    } else {
        std::printf("making a 20 s 1080p30 WMV2 clip for the archive's encode...\n");
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i testsrc2=size=" +
            std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=" + std::to_string(kFps) +
            " -t 20 -vf noise=alls=6:allf=t -c:v wmv2 -b:v 20M -f asf -y '" + path.string() + "'";
        if (std::system(command.c_str()) != 0 || !fs::exists(path)) return std::nullopt;
    }
    dicom::UidSeed seed{};
    std::string why;
    if (!dicom::RandomBytes(seed)) return std::nullopt;
    const std::optional<dicom::UidMaker> uids = dicom::UidMaker::Make("2.25", seed, why);
    if (!uids) return std::nullopt;
    dicom::VideoObjectInput input;
    input.capturePath = path.string();
    input.examinationStart = recorded;
    input.studyUid = uids->StudyUid("00001234", recorded);
    input.seriesUid = uids->SeriesUid("00001234", recorded);
    input.instanceUid = uids->FreshInstanceUid();
    return input;
}

}  // namespace

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(at, v.size() - 1)];
}

void PrintStills(const char* title, const LiveFigures& f) {
    std::printf("\n%s\n", title);
    if (!f.ok || f.stillMs.empty()) {
        std::printf("  (no figures: the case did not run)\n");
        return;
    }
    std::printf(
        "  stills listed %zu, missing %d; Enter to listed: p50 %.1f ms, p95 %.1f ms, max %.1f ms"
        "  (load %s)\n",
        f.stillMs.size(), f.stillsMissing, Percentile(f.stillMs, 0.50), Percentile(f.stillMs, 0.95),
        Percentile(f.stillMs, 1.0), f.load.c_str());
}

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    double seconds = 30.0;
    bool archiveEncode = false;
    std::string archiveClip;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::max(3.0, std::atof(argv[++i]));
        } else if (std::strcmp(argv[i], "--archive-encode") == 0) {
            archiveEncode = true;
            if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) archiveClip = argv[++i];
        }
    }
    const fs::path home = fs::temp_directory_path() / ("vistrel-bench-live-" + std::to_string(getpid()));
    fs::create_directories(home);
    // A full-HD screen on the offscreen platform, so the window lays out as on an examination-room monitor.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const fs::path screen = home / "screen.json";
        std::ofstream(screen) << R"({"screens":[{"name":"bench","x":0,"y":0,"width":)" << kWidth
                              << R"(,"height":)" << kHeight
                              << R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.string().c_str());
    }
    qputenv("XDG_DATA_HOME", (home / "xdg").string().c_str());
    QApplication app(argc, argv);
    platform::SetMessageResponder([](const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });

    std::printf(
        "whole program in Live, %dx%d at %d fps from the test picture, %.0f s per case, %u hardware "
        "threads\n",
        kWidth, kHeight, kFps, seconds, std::thread::hardware_concurrency());
    const LiveFigures quiet = RunLive(home, seconds, "pattern");

    // ffmpeg encodes as many frames as the program recorded in the measured time, at the recording's bit
    // rate.
    std::optional<double> ffmpegPerFrameMs;
    const int frames = static_cast<int>(seconds * kFps);
    if (quiet.ok) {
        devices::PatternSource pattern(kWidth, kHeight, kFps);
        std::vector<cv::Mat> pictures(30);
        for (int i = 0; i < 30; ++i) pattern.render(i, pictures[static_cast<std::size_t>(i)]);
        const auto full = FfmpegCpu(pictures, frames, quiet.bitsPerSecond, home / "ffmpeg.wmv");
        const auto startup = FfmpegCpu(pictures, kFps, quiet.bitsPerSecond, home / "ffmpeg-short.wmv");
        if (full && startup && *full > *startup) {
            ffmpegPerFrameMs = (*full - *startup) * 1000.0 / (frames - kFps);
            std::printf(
                "\nffmpeg -c:v wmv2 -threads 1 -b:v %.0f (the recording's rate), %d frames from raw bgr24:"
                " %.2f s CPU, start-up (%d frames) %.2f s: %.1f ms CPU per frame\n",
                quiet.bitsPerSecond, frames, *full, kFps, *startup, *ffmpegPerFrameMs);
        } else {
            std::printf("\nffmpeg baseline unavailable (is ffmpeg installed?)\n");
        }
    }
    PrintLive("Live from the test picture, machine otherwise as it is", quiet, ffmpegPerFrameMs,
              kPatternGoals);

    LiveFigures busy;
    {
        BusyCore core;
        if (core.running()) busy = RunLive(home, seconds, "pattern");
    }
    PrintLive("Live from the test picture, a second process keeping one core busy", busy, ffmpegPerFrameMs,
              kPatternGoals);

    // Stills in Live, from the key to the still listed: one every 1.25 s (the program takes at most one a
    // second, so that names to the second stay unique).
    const int stills = static_cast<int>(seconds / 1.25);
    const LiveFigures stillsQuiet = RunLive(home, seconds, "pattern", std::nullopt, stills);
    PrintStills("Stills taken in Live from the test picture, machine otherwise as it is", stillsQuiet);
    LiveFigures stillsBusy;
    {
        BusyCore core;
        if (core.running()) stillsBusy = RunLive(home, seconds, "pattern", std::nullopt, stills);
    }
    PrintStills("Stills taken in Live from the test picture, a second process keeping one core busy",
                stillsBusy);

    if (archiveEncode) {
        const std::optional<dicom::VideoObjectInput> input = ArchiveEncodeInput(home, archiveClip);
        if (!input) {
            std::printf("\nthe clip for the archive's encode could not be made\n");
            fs::remove_all(home);
            return 1;
        }
        const LiveFigures quietEncode = RunLive(home, seconds, "pattern", input);
        PrintLive("Live from the test picture while a recording is encoded for the archive", quietEncode,
                  std::nullopt, kPatternGoals);
        LiveFigures busyEncode;
        {
            BusyCore core;
            if (core.running()) busyEncode = RunLive(home, seconds, "pattern", input);
        }
        PrintLive(
            "Live from the test picture while a recording is encoded for the archive, a second process "
            "keeping one core busy",
            busyEncode, std::nullopt, kPatternGoals);
        std::printf("\n(the camera stream's cases are left out with --archive-encode)\n");
        fs::remove_all(home);
        return quiet.ok && busy.ok && quietEncode.ok && busyEncode.ok ? 0 : 1;
    }

    // The camera's MJPEG stream, against ffmpeg transcoding the same file.
    const fs::path stream = home / "camera-mjpeg.avi";
    bool mjpegOk = false;
    if (!MakeMjpegStream(stream, seconds)) {
        std::printf("\nthe MJPEG stream could not be made (is ffmpeg installed?)\n");
    } else {
        const LiveFigures camera = RunLive(home, seconds, stream.string());
        std::optional<double> transcodeMs;
        if (camera.ok) {
            const auto full =
                FfmpegTranscodeCpu(stream, frames, camera.bitsPerSecond, home / "ffmpeg-mjpeg.wmv");
            const auto startup =
                FfmpegTranscodeCpu(stream, kFps, camera.bitsPerSecond, home / "ffmpeg-mjpeg-short.wmv");
            if (full && startup && *full > *startup) {
                transcodeMs = (*full - *startup) * 1000.0 / (frames - kFps);
                std::printf(
                    "\nffmpeg -threads 1 -i stream -c:v wmv2 -threads 1 -b:v %.0f, %d frames of 1080p MJPEG "
                    "yuvj422p: %.2f s CPU, start-up (%d frames) %.2f s: %.1f ms CPU per frame\n",
                    camera.bitsPerSecond, frames, *full, kFps, *startup, *transcodeMs);
            }
        }
        PrintLive("Live from a 1080p30 MJPEG camera stream, machine otherwise as it is", camera, transcodeMs,
                  kMjpegGoals);
        LiveFigures cameraBusy;
        {
            BusyCore core;
            if (core.running()) cameraBusy = RunLive(home, seconds, stream.string());
        }
        PrintLive("Live from a 1080p30 MJPEG camera stream, a second process keeping one core busy",
                  cameraBusy, transcodeMs, kMjpegGoals);
        mjpegOk = camera.ok && cameraBusy.ok;
    }

    fs::remove_all(home);
    return quiet.ok && busy.ok && mjpegOk ? 0 : 1;
}
