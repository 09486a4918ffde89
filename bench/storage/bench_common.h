#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Shared helpers of the storage benchmarks: a scratch folder removed at the end, timers and a data file
// the size of a long-running clinic's.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Best wall time of `runs` calls, in milliseconds: the warm-cache figure, free of scheduler noise.
template <typename Work>
double BestMillis(int runs, Work work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms < best) best = ms;
    }
    return best;
}

inline bool RunShell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Wall time of one call, in milliseconds.
template <typename Work>
double WallMillis(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// A data file of `lines` captures of `patients` patients over twenty years (2007-2026), one recording to
// nine stills, in no order. Line i is patient i % patients + 1, year 2007 + i % 20, month i % 12 + 1, day
// i % 28 + 1. With referenceEvery > 0 every such line is a reference capture instead (category
// i / referenceEvery % 10).
inline bool MakeDataFile(const std::string& path, int lines, int patients, int referenceEvery = 0) {
    std::vector<std::string> all;
    all.reserve(static_cast<std::size_t>(lines));
    char line[64];
    for (int i = 0; i < lines; ++i) {
        const bool reference = referenceEvery > 0 && i % referenceEvery == 0;
        const int id = reference ? 90000000 + i / referenceEvery % 10 * 1000000 : i % patients + 1;
        const int year = 2007 + i % 20;
        std::snprintf(line, sizeof line, "%d/%08d%d%02d%02d%02d%02d%02d%s\n", year, id, year, i % 12 + 1,
                      i % 28 + 1, i % 24, i / 24 % 60, i % 60, i % 10 == 0 ? ".wmv" : ".jpg");
        all.emplace_back(line);
    }
    std::shuffle(all.begin(), all.end(), std::mt19937(42));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = true;
    for (const std::string& l : all) ok = std::fwrite(l.data(), 1, l.size(), file) == l.size() && ok;
    return std::fclose(file) == 0 && ok;
}

// A query against `grep -c` of the same text on the same file, as measured and with grep's start-up taken out.
struct Comparison {
    double ours = 0, grep = 0, startUp = 0;
    bool grepOk = true;
};

// Medians of kCompareRuns interleaved runs of grep on the data file, the query, and grep on an empty file
// (its start-up).
constexpr int kCompareRuns = 15;

template <typename Query>
Comparison Compare(const std::string& grepCommand, const std::string& emptyCommand, Query query) {
    std::vector<double> ours, grep, startUp;
    Comparison result;
    for (int i = 0; i < kCompareRuns; ++i) {
        grep.push_back(WallMillis([&] { result.grepOk = RunShell(grepCommand) && result.grepOk; }));
        ours.push_back(WallMillis(query));
        startUp.push_back(WallMillis([&] { RunShell(emptyCommand); }));
    }
    result.ours = Median(ours);
    result.grep = Median(grep);
    result.startUp = Median(startUp);
    return result;
}

inline void Report(const char* name, const Comparison& c, const char* measuredGoal = "floor 1.0x, goal 0.7x") {
    const double grepWork = c.grep - c.startUp;
    std::printf("%s: median of %d: %.1f ms; grep -c %.1f ms%s, grep start-up %.1f ms\n", name, kCompareRuns, c.ours,
                c.grep, c.grepOk ? "" : " (failed)", c.startUp);
    std::printf("  ratio as measured       %s / grep = %.2fx (%s)\n", name, c.ours / c.grep, measuredGoal);
    if (grepWork > 0)
        std::printf("  ratio without start-up  %s / grep = %.2fx (<= 0.8x, aim 0.6x)\n", name,
                    c.ours / grepWork);
    else
        std::printf("  ratio without start-up: grep's work is lost in its start-up\n");
}
