// The library redraw (ten thumbnails and four panes) from 1920x1080 stills, against decoding the same files
// with plain OpenCV, measured in the same run. Three figures, each with its own ratio:
//  - cold, fourteen different files (the panes show four stills that are not in the column), with the picture
//    cache emptied before every redraw: the whole cost of decoding from disk, against full-size decoding on
//    one thread (goal: <= 0.5) and against OpenCV's reduced decodes of the same cells on the same threads
//    (goal: <= 1.0), and with one thread on both sides;
//  - cold, as the examination shows them: the panes hold the newest four stills, which are also in the
//  column;
//  - warm: the redraw after one new still, with the cache as the previous redraw left it.
// The baseline of each decodes, at full size, exactly the files that redraw shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_pictures.h"
#include "library/views.h"
#include "screen/layout.h"
#include "storage/file_index.h"

namespace {

using bench::ExaminationLikePicture;
using bench::Median;

using Clock = std::chrono::steady_clock;

// Full-size decodes of the given files, one after another (the plain-OpenCV baseline); returns the pixels.
long long DecodeAllFullSize(const std::vector<std::string>& files) {
    long long pixels = 0;
    for (const std::string& f : files)
        pixels += static_cast<long long>(cv::imread(f, cv::IMREAD_COLOR).total());
    return pixels;
}

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 99) : 15;
    QTemporaryDir dir;
    const std::string save = QDir(dir.path()).filePath("save").toStdString() + "/";
    QDir().mkpath(QString::fromStdString(save + "2024"));

    std::vector<std::string> rel;
    for (int i = 0; i < 14; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2024/00001234202406151030%02d.jpg", i);
        rel.push_back(name);
        cv::imwrite(save + name, ExaminationLikePicture(i));
    }
    long long bytes = 0;
    for (const std::string& r : rel) bytes += QFileInfo(QString::fromStdString(save + r)).size();
    std::printf("14 stills, 1920x1080, %lld KB each on average\n", bytes / 14 / 1024);
    // The stills the examiner takes during the warm rounds, made beforehand (one a round).
    std::vector<cv::Mat> newStills;
    for (int i = 0; i < rounds + 1; ++i) newStills.push_back(ExaminationLikePicture(100 + i));

    storage::FileIndex index(QDir(dir.path()).filePath("data.txt").toStdString(), save);
    index.RebuildIndex();
    index.QueryId(1234, true);

    // Cell sizes of a maximised full-HD window.
    const screen::LayoutResult layout = screen::Layout(1920, 1017, 640, 480);
    QWidget window;
    window.resize(1920, 1017);
    library::CellSurfaces cells;
    for (int k = 0; k < 10; ++k) {
        cells.thumbnails[k] = new library::CellWidget(&window);
        const auto r = layout.controls.at(screen::id::Thumbnails[k]);
        cells.thumbnails[k]->setGeometry(r.x, r.y, r.w, r.h);
    }
    for (int p = 0; p < 4; ++p) {
        cells.panes[p] = new library::CellWidget(&window);
        const auto r = layout.controls.at(screen::id::Panes[p]);
        cells.panes[p]->setGeometry(r.x, r.y, r.w, r.h);
    }
    library::ViewHooks hooks;
    hooks.lists = library::ListsFromIndex(index);
    hooks.mode = [] { return screen::DisplayMode::FourStills; };
    hooks.enterMode = [](screen::DisplayMode) {};
    library::LibraryViews views(cells, hooks);

    // The window's redraw after a change of the list: the panes and the column in one go.
    const auto redraw = [&] { views.ShowFourStillsAndList(0); };
    // The distinct files the cells show now, as full paths.
    const auto shownFiles = [&] {
        const storage::QueryResult q = index.Snapshot();
        std::vector<std::string> files;
        const auto add = [&](const std::string& r) {
            if (!r.empty() && std::find(files.begin(), files.end(), save + r) == files.end())
                files.push_back(save + r);
        };
        for (std::size_t k = 0; k < 10 && k < q.idFileList.size(); ++k) add(q.idFileList[k]);
        for (int p = 0; p < 4; ++p) add(q.fourStillList[static_cast<std::size_t>(p)]);
        return files;
    };
    const auto check = [](long long px, std::size_t files) {
        if (px != static_cast<long long>(files) * 1920 * 1080)
            std::fprintf(stderr, "baseline decoded %lld pixels from %zu files\n", px, files);
    };

    // 1. Cold, fourteen different files: the panes show the four entries below the column.
    for (int p = 0; p < 4; ++p) index.SetFourStill(p, index.Entry(10 + p));
    std::vector<std::string> files14 = shownFiles();
    redraw();  // warm the operating system's file cache for both sides
    DecodeAllFullSize(files14);
    // OpenCV's own reduced decodes of the same cells (10 slots at 1/8, 4 panes at 1/2, the reductions the
    // redraw picks for these cell sizes), side by side on the redraw's decoding threads, or one after
    // another on one.
    const auto reducedDecode = [&](int k) {
        cv::imread(save + rel[static_cast<std::size_t>(k)],
                   k < 10 ? cv::IMREAD_REDUCED_COLOR_8 : cv::IMREAD_REDUCED_COLOR_2);
    };
    const auto reducedDecodes = [&] {
        cv::parallel_for_(cv::Range(0, 14), [&](const cv::Range& r) {
            for (int k = r.start; k < r.end; ++k) reducedDecode(k);
        });
    };
    // A cold redraw and then `baseline`, back to back, so a change in the machine's speed during the run
    // (a virtual machine's neighbours, the clock) falls on both alike: milliseconds of each.
    const auto coldAgainst = [&](const auto& baseline) {
        views.pictureCache().Clear();
        const auto t0 = Clock::now();
        redraw();
        const auto t1 = Clock::now();
        baseline();
        return std::pair<double, double>{Ms(t0, t1), Ms(t1, Clock::now())};
    };
    std::vector<double> cold14, base14, reducedThreads;
    for (int i = 0; i < rounds; ++i) {
        const auto [ours, reduced] = coldAgainst(reducedDecodes);
        const auto t0 = Clock::now();
        check(DecodeAllFullSize(files14), files14.size());
        cold14.push_back(ours);
        reducedThreads.push_back(reduced);
        base14.push_back(Ms(t0, Clock::now()));
    }
    // The same with one decoding thread on both sides. A parallel loop runs first after the change, so
    // that no thread pool is rebuilt inside a measurement.
    std::vector<double> cold14One, reducedOnly;
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    reducedDecodes();
    for (int i = 0; i < rounds; ++i) {
        const auto [ours, reduced] = coldAgainst(reducedDecodes);
        cold14One.push_back(ours);
        reducedOnly.push_back(reduced);
    }
    cv::setNumThreads(threads);
    reducedDecodes();

    // 2. Cold as the examination shows them: the newest four stills in the panes, also in the column.
    index.QueryId(1234, true);
    std::vector<std::string> files10 = shownFiles();
    std::vector<double> coldShared, baseShared;
    for (int i = 0; i < rounds; ++i) {
        const auto [ours, full] = coldAgainst([&] { check(DecodeAllFullSize(files10), files10.size()); });
        coldShared.push_back(ours);
        baseShared.push_back(full);
    }

    // 3. Warm: a new still is filed (as the capture thread does), and the next timer tick redraws. The redraw
    // before it filled the cache.
    std::vector<double> warm, baseWarm;
    redraw();
    for (int i = 0; i < rounds; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2024/00001234202406151031%02d.jpg", i);
        cv::imwrite(save + name, newStills[static_cast<std::size_t>(i)]);
        index.AppendCapture(save + name, 1234);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the timer tick comes within 100 ms
        const std::vector<std::string> shown = shownFiles();
        DecodeAllFullSize(
            {save + name});  // the new file into the operating system's cache, as for the others
        auto t0 = Clock::now();
        redraw();
        auto t1 = Clock::now();
        check(DecodeAllFullSize(shown), shown.size());
        auto t2 = Clock::now();
        warm.push_back(Ms(t0, t1));
        baseWarm.push_back(Ms(t1, t2));
    }

    std::printf("cells: 10 thumbnails %dx%d, 4 panes %dx%d; %d rounds, medians; decoding threads: %d\n",
                layout.controls.at(1001).w, layout.controls.at(1001).h, layout.controls.at(1015).w,
                layout.controls.at(1015).h, rounds, cv::getNumThreads());
    const auto report = [](const char* what, const std::vector<double>& ours, const std::vector<double>& base,
                           std::size_t files, const char* goal) {
        const double a = Median(ours), b = Median(base);
        std::printf("%s: %.1f ms; baseline cv::imread of its %zu files at full size: %.1f ms; ratio %.2f%s\n",
                    what, a, files, b, a / b, goal);
    };
    report("cold redraw, 14 different stills, cache emptied", cold14, base14, files14.size(),
           " (goal <= 0.5 against full-size decoding on one thread)");
    std::printf(
        "  against OpenCV's reduced decodes of the same cells (10 at 1/8, 4 at 1/2, no scaling or painting) on "
        "the same %d threads: %.1f ms; ratio %.2f (goal <= 1.0)\n",
        threads, Median(reducedThreads), Median(cold14) / Median(reducedThreads));
    std::printf(
        "  one thread on both sides: redraw %.1f ms, reduced decodes %.1f ms; ratio %.2f; against full-size "
        "decoding %.2f\n",
        Median(cold14One), Median(reducedOnly), Median(cold14One) / Median(reducedOnly),
        Median(cold14One) / Median(base14));
    report("cold redraw, panes = newest 4 stills of the column (ten decodes), cache emptied", coldShared,
           baseShared, files10.size(), "");
    report("warm redraw after one new still", warm, baseWarm, files10.size(), "");
    return 0;
}
