// Measures how long the examiner waits from starting the program to the ID keypad on the screen, against a
// bare Qt program that puts one dialog with the same title and a line of Japanese text on the same display:
// both started as processes on a private X server (Xvfb), in turn, the time taken from fork() to the moment
// the window named "Input ID" is mapped, as the X server sees it, and to the moment its picture is drawn
// (the window shows more than one colour). Medians of the runs and their ratios; and the shared libraries
// the program has loaded when its keypad is up.
//
//   bench_startup [--runs N] [--program PATH]
//     --runs      runs of each (default 5); one more run of each first warms the disk cache, not counted
//     --program   another build of the program to time instead of this build's (to compare two builds)
//
// Needs Xvfb, xwininfo and xwd (Debian: xvfb, x11-utils, x11-apps).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kTitle = "\"Input ID\"";

// The output of a command, or nothing when it could not run or failed.
std::optional<std::string> Output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return text;
}

bool OnPath(const char* tool) {
    return Output(std::string("command -v ") + tool + " >/dev/null 2>&1 && echo yes").has_value();
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The id of the mapped window titled "Input ID" on the display, if there is one now.
std::optional<std::string> MappedKeypad(const std::string& display) {
    const auto tree = Output("xwininfo -display " + display + " -root -tree 2>/dev/null");
    if (!tree) return std::nullopt;
    std::size_t at = 0;
    while ((at = tree->find(kTitle, at)) != std::string::npos) {
        const std::size_t lineStart = tree->rfind('\n', at) + 1;
        const std::size_t idStart = tree->find("0x", lineStart);
        at += std::strlen(kTitle);
        if (idStart == std::string::npos || idStart > at) continue;
        const std::string id = tree->substr(idStart, tree->find(' ', idStart) - idStart);
        const auto info = Output("xwininfo -display " + display + " -id " + id + " 2>/dev/null");
        if (info && info->find("Map State: IsViewable") != std::string::npos) return id;
    }
    return std::nullopt;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Whether the window shows a picture: more than one colour among its pixels (a window not drawn yet is
// all its background). Read with xwd, whose dump is a header, a colour map and the pixels.
bool Drawn(const std::string& display, const std::string& id) {
    const auto dump = Output("xwd -silent -display " + display + " -id " + id + " 2>/dev/null");
    if (!dump || dump->size() < 100) return false;
    const std::uint32_t headerSize = BigEndian32(*dump, 0);
    const std::uint32_t bitsPerPixel = BigEndian32(*dump, 44);
    const std::uint32_t colours = BigEndian32(*dump, 76);
    const std::size_t pixels = std::size_t{headerSize} + std::size_t{colours} * 12;
    if (bitsPerPixel != 32 || pixels + 4 > dump->size()) return false;
    const std::string first = dump->substr(pixels, 4);
    for (std::size_t at = pixels + 4; at + 4 <= dump->size(); at += 4) {
        if (dump->compare(at, 4, first) != 0) return true;
    }
    return false;
}

// Distinct shared objects mapped into a process.
int SharedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) libraries.insert(path);
    }
    return static_cast<int>(libraries.size());
}

struct Start {
    double mapped = 0;  // seconds
    double drawn = 0;
    int libraries = 0;
};

// Starts a program and waits for its keypad window to be mapped and then drawn; nothing when that does not
// happen within 60 s.
std::optional<Start> TimeStart(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment, const std::string& display) {
    const Clock::time_point begin = Clock::now();
    const auto since = [begin] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
    const pid_t pid = Spawn(argv, environment);
    if (pid < 0) return std::nullopt;
    std::optional<Start> start;
    std::optional<std::string> keypad;
    while (Clock::now() - begin < std::chrono::seconds(60)) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;  // ended before showing anything
        if (!keypad) {
            keypad = MappedKeypad(display);
            if (!keypad) continue;
            start = Start{since(), 0, SharedLibraries(pid)};
        }
        if (Drawn(display, *keypad)) {
            start->drawn = since();
            break;
        }
    }
    Stop(pid);
    if (start && start->drawn == 0) return std::nullopt;
    return start;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string programPath = VISTREL_PROGRAM;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--program") == 0) programPath = argv[i + 1];
    }
    if (!OnPath("Xvfb") || !OnPath("xwininfo") || !OnPath("xwd")) {
        std::fprintf(
            stderr,
            "bench_startup needs Xvfb, xwininfo and xwd (Debian: apt install xvfb x11-utils x11-apps)\n");
        return 2;
    }

    int number = 90;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    // -noreset: the server would otherwise start over each time its last client leaves, and a program
    // started during that moment finds no display.
    const pid_t server =
        Spawn({"/usr/bin/Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"}, {});
    for (int i = 0; i < 500 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    char folderTemplate[] = "/tmp/vistrel-bench-startup-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        Stop(server);
        return 1;
    }
    const std::string home = folder;
    const std::vector<std::string> environment = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + home,
                                                  "XDG_CONFIG_HOME=" + home + "/config",
                                                  "XDG_RUNTIME_DIR=" + home};
    chmod(folder, 0700);
    const std::vector<std::string> program = {programPath, "--data-dir", home + "/data", "--camera-source",
                                              "pattern"};
    const std::vector<std::string> bare = {BARE_DIALOG};

    std::vector<double> programTimes;
    std::vector<double> bareTimes;
    std::vector<double> programDrawn;
    std::vector<double> bareDrawn;
    int libraries = 0;
    int bareLibraries = 0;
    bool failed = false;
    for (int run = 0; run <= runs && !failed; ++run) {
        const auto p = TimeStart(program, environment, display);
        const auto b = TimeStart(bare, environment, display);
        if (!p || !b) {
            std::fprintf(stderr, "run %d: %s never drew its \"Input ID\" window\n", run,
                         !p ? "the program" : "the bare dialog");
            failed = true;
            break;
        }
        if (run == 0) continue;  // the disk cache warmed
        programTimes.push_back(p->mapped);
        bareTimes.push_back(b->mapped);
        programDrawn.push_back(p->drawn);
        bareDrawn.push_back(b->drawn);
        libraries = p->libraries;
        bareLibraries = b->libraries;
        std::printf(
            "run %d: mapped: program %.3f s, bare dialog %.3f s; drawn: program %.3f s, bare dialog %.3f s\n",
            run, p->mapped, b->mapped, p->drawn, b->drawn);
    }
    Stop(server);
    fs::remove_all(home);
    if (failed) return 1;

    const double program50 = Median(programTimes);
    const double bare50 = Median(bareTimes);
    std::printf("\nstart to the ID keypad mapped, medians of %d runs taken in turn on Xvfb %s:\n", runs,
                display.c_str());
    std::printf("  program       %.3f s\n", program50);
    std::printf("  bare dialog   %.3f s\n", bare50);
    std::printf("  ratio         %.2fx                       goal <= 1.5x (aim 1.2x)\n", program50 / bare50);
    const double programDrawn50 = Median(programDrawn);
    const double bareDrawn50 = Median(bareDrawn);
    std::printf("start to the ID keypad drawn, same runs:\n");
    std::printf("  program       %.3f s\n", programDrawn50);
    std::printf("  bare dialog   %.3f s\n", bareDrawn50);
    std::printf("  ratio         %.2fx\n", programDrawn50 / bareDrawn50);
    std::printf("  shared libraries mapped with the keypad up: program %d (goal <= 120), bare dialog %d\n",
                libraries, bareLibraries);
    return 0;
}
