// Full redraw of the library (ten thumbnails and four panes) from fourteen 1920x1080 stills, against decoding
// the same fourteen files at full size with plain OpenCV. Prints both times and their ratio (goal: <= 0.35).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "library/views.h"
#include "shell/layout.h"
#include "storage/file_index.h"

namespace {

using Clock = std::chrono::steady_clock;

// A picture like an endoscope's still: a round bright field of shaded tissue with fine vessels and mild
// sensor noise, in a black surround. Its JPEG has the size and decoding cost of a real capture (a flat colour
// would decode unrealistically fast, pure noise unrealistically slowly).
cv::Mat ExaminationLikePicture(int seed) {
    cv::Mat tissue(1080, 1920, CV_8UC3);
    for (int y = 0; y < tissue.rows; ++y)
        for (int x = 0; x < tissue.cols; ++x)
            tissue.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(70 + x / 24), static_cast<uchar>(80 + y / 12),
                          static_cast<uchar>(170 + (x / 3 + y / 5 + seed * 37) % 80));
    cv::RNG rng(static_cast<uint64_t>(seed) + 1);
    for (int v = 0; v < 40; ++v) {  // vessels
        std::vector<cv::Point> pts;
        cv::Point p(rng.uniform(300, 1620), rng.uniform(100, 980));
        for (int k = 0; k < 12; ++k) {
            pts.push_back(p);
            p += cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60));
        }
        cv::polylines(tissue, pts, false, cv::Scalar(40, 40, rng.uniform(120, 200)), rng.uniform(1, 4),
                      cv::LINE_AA);
    }
    cv::Mat noise(1080, 1920, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::Mat noisy;
    cv::add(tissue, noise, noisy, cv::noArray(), CV_8UC3);
    cv::GaussianBlur(noisy, noisy, cv::Size(0, 0), 0.8);
    cv::Mat mask = cv::Mat::zeros(1080, 1920, CV_8UC1);
    cv::circle(mask, cv::Point(960, 540), 520, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    cv::Mat out = cv::Mat::zeros(1080, 1920, CV_8UC3);
    noisy.copyTo(out, mask);
    return out;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    storage::FileIndex index(QDir(dir.path()).filePath("data.txt").toStdString(), save);
    index.RebuildIndex();
    index.QueryId(1234, true);
    // The panes show the four entries that are not in the thumbnail column, so fourteen files are decoded.
    for (int p = 0; p < 4; ++p) index.SetFourStill(p, index.Entry(10 + p));

    // Cell sizes of a maximised full-HD window.
    const shell::LayoutResult layout = shell::Layout(1920, 1017, 640, 480);
    QWidget window;
    window.resize(1920, 1017);
    library::CellSurfaces cells;
    for (int k = 0; k < 10; ++k) {
        cells.thumbnails[k] = new library::CellWidget(&window);
        const auto r = layout.controls.at(shell::id::Thumbnails[k]);
        cells.thumbnails[k]->setGeometry(r.x, r.y, r.w, r.h);
    }
    for (int p = 0; p < 4; ++p) {
        cells.panes[p] = new library::CellWidget(&window);
        const auto r = layout.controls.at(shell::id::Panes[p]);
        cells.panes[p]->setGeometry(r.x, r.y, r.w, r.h);
    }
    library::ViewHooks hooks;
    hooks.lists = library::ListsFromIndex(index);
    hooks.mode = [] { return shell::DisplayMode::FourStills; };
    hooks.enterMode = [](shell::DisplayMode) {};
    library::LibraryViews views(cells, hooks);

    const auto redraw = [&] {
        views.DrawThumbnailList(0);
        views.ShowFourStills(15);
    };
    const auto baseline = [&] {
        long long pixels = 0;
        for (const std::string& r : rel) pixels += cv::imread(save + r, cv::IMREAD_COLOR).total();
        return pixels;
    };
    redraw();  // warm the file cache for both
    baseline();

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<double> ours, plain;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        redraw();
        auto t1 = Clock::now();
        const long long px = baseline();
        auto t2 = Clock::now();
        if (px != 14LL * 1920 * 1080) std::fprintf(stderr, "baseline decoded %lld pixels\n", px);
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        plain.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double a = Median(ours), b = Median(plain);
    {
        std::vector<double> thumbs, panes, reducedOnly;
        for (int i = 0; i < rounds; ++i) {
            auto t0 = Clock::now();
            views.DrawThumbnailList(0);
            auto t1 = Clock::now();
            views.ShowFourStills(15);
            auto t2 = Clock::now();
            for (int k = 0; k < 10; ++k) cv::imread(save + rel[k], cv::IMREAD_REDUCED_COLOR_8);
            for (int k = 10; k < 14; ++k) cv::imread(save + rel[k], cv::IMREAD_REDUCED_COLOR_2);
            auto t3 = Clock::now();
            thumbs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            panes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            reducedOnly.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        }
        std::printf(
            "  of which thumbnails %.1f ms, panes %.1f ms; for scale: the same reduced decodes one after "
            "another "
            "(no scaling, no painting, one thread) take %.1f ms\n",
            Median(thumbs), Median(panes), Median(reducedOnly));
    }
    std::printf("library redraw (10 thumbnails %dx%d, 4 panes %dx%d) from 14 stills 1920x1080: %.1f ms\n",
                layout.controls.at(1001).w, layout.controls.at(1001).h, layout.controls.at(1015).w,
                layout.controls.at(1015).h, a);
    std::printf("baseline cv::imread of the same 14 files at full size: %.1f ms\n", b);
    std::printf("ratio: %.2f (goal <= 0.35); decoding threads: %d\n", a / b, cv::getNumThreads());
    return 0;
}
