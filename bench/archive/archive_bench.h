#pragma once

// What the archive's benchmarks share: full-HD stills named as the program names captures, the
// installation's UIDs, timing and medians. The servers come from the archive's tests (dicom_peers.h).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dicom/uid_seed.h"
#include "dicom/uids.h"
#include "dicom_peers.h"
#include "storage/capture_clock.h"
#include "storage/capture_names.h"

namespace archive_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr int kPatientId = 12345678;
inline const storage::CaptureTime kExamination{2026, 3, 14, 9, 0, 0};

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which `share` (0..1) of the values lie, nearest rank.
inline double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t rank = static_cast<std::size_t>(share * static_cast<double>(values.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

// The moment of the n-th capture of the examination: one a second from its start.
inline storage::CaptureTime NthCaptureTime(int n) {
    storage::CaptureTime t = kExamination;
    t.second = n % 60;
    t.minute += n / 60;
    t.hour += t.minute / 60;
    t.minute %= 60;
    return t;
}

// `count` full-HD JPEG stills (ffmpeg's moving test picture with a sensor's noise, a few hundred kB each as a
// camera's capture) in the save
// folder, named as the program names captures: "<year>/<8-digit ID><YYYYMMDDhhmmss>.jpg". Their full paths,
// or nothing when ffmpeg failed.
inline std::optional<std::vector<std::string>> MakeStills(const std::string& saveFolder, int count) {
    const std::string work = saveFolder + "made/";
    fs::create_directories(work);
    storage::CreateSaveFolders(saveFolder, kExamination.year);
    int status = 1;
    CommandOutput(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " +
            std::to_string(count) + " -vf noise=alls=6:allf=t -q:v 3 '" + work + "%05d.jpg' 2>&1",
        &status);
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg could not make the stills in %s\n", work.c_str());
        return std::nullopt;
    }
    std::vector<std::string> stills;
    for (int n = 0; n < count; ++n) {
        char made[16];
        std::snprintf(made, sizeof made, "%05d.jpg", n + 1);
        const std::string path = storage::StillPath(saveFolder, kPatientId, NthCaptureTime(n));
        std::error_code error;
        fs::rename(work + made, path, error);
        if (error) {
            std::fprintf(stderr, "cannot move %s%s to %s: %s\n", work.c_str(), made, path.c_str(),
                         error.message().c_str());
            return std::nullopt;
        }
        stills.push_back(path);
    }
    fs::remove_all(work);
    return stills;
}

inline std::optional<dicom::UidMaker> MakeUids() {
    dicom::UidSeed seed{};
    std::string error;
    if (!dicom::RandomBytes(seed)) return std::nullopt;
    return dicom::UidMaker::Make("2.25", seed, error);
}

inline long long FolderBytes(const std::vector<std::string>& files) {
    long long bytes = 0;
    for (const std::string& file : files) bytes += static_cast<long long>(fs::file_size(file));
    return bytes;
}

}  // namespace archive_bench
