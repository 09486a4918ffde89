// One still decoded for one cell, one thread: the library's decoder (Qt's JPEG reader from memory, libjpeg's
// DCT scaling, fast integer IDCT, 32-bit pixels) against OpenCV's reduced decoding of the same file
// (cv::imread with IMREAD_REDUCED_COLOR_8 or _2), each followed by the same scaling to the cell's picture.
// Prints the time per file of both, their ratio, and how far the two cell pictures lie apart in levels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_pictures.h"
#include "library/decode.h"

namespace {

using bench::ExaminationLikePicture;
using bench::Median;

using Clock = std::chrono::steady_clock;

// The cells' scaling: area averaging at half or less, bilinear above; the result as BGR for comparing.
cv::Mat ToCell(const cv::Mat& pixels, cv::Size cell) {
    const bool halving = 2 * cell.width <= pixels.cols && 2 * cell.height <= pixels.rows;
    cv::Mat out;
    cv::resize(pixels, out, cell, 0, 0, halving ? cv::INTER_AREA : cv::INTER_LINEAR);
    if (out.channels() == 4) cv::cvtColor(out, out, cv::COLOR_BGRA2BGR);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 15;
    cv::setNumThreads(1);
    QTemporaryDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
        files.push_back(dir.filePath(QStringLiteral("still%1.jpg").arg(i)).toStdString());
        cv::imwrite(files.back(), ExaminationLikePicture(i));
    }
    const cv::Size full(1920, 1080);

    struct Cell {
        const char* name;
        int reduction;
        int flag;
        cv::Size size;  // the picture's size in the cell (a full-HD window's slot, a pane's fitted picture)
    };
    const Cell cells[] = {{"thumbnail 131x98 from 1/8", 8, cv::IMREAD_REDUCED_COLOR_8, {131, 98}},
                          {"pane picture 821x459 from 1/2", 2, cv::IMREAD_REDUCED_COLOR_2, {821, 459}}};
    std::printf("%zu stills 1920x1080, one thread, %d rounds, medians per file\n", files.size(), rounds);
    for (const Cell& c : cells) {
        std::vector<double> ours, theirs;
        double worst = 0, mean = 0;
        for (int r = 0; r < rounds; ++r) {
            for (const std::string& f : files) {
                const auto t0 = Clock::now();
                const cv::Mat a = ToCell(library::DecodeStillAt(f, c.reduction, full).pixels, c.size);
                const auto t1 = Clock::now();
                const cv::Mat b = ToCell(cv::imread(f, c.flag), c.size);
                const auto t2 = Clock::now();
                ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                theirs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
                if (r == 0) {
                    cv::Mat d;
                    cv::absdiff(a, b, d);
                    double m = 0;
                    cv::minMaxLoc(d.reshape(1), nullptr, &m);
                    worst = std::max(worst, m);
                    mean += cv::mean(d.reshape(1))[0] / static_cast<double>(files.size());
                }
            }
        }
        const double a = Median(ours), b = Median(theirs);
        std::printf(
            "%s: ours %.2f ms; baseline cv::imread reduced %.2f ms; ratio %.2f; "
            "pixels apart by at most %.0f levels, %.2f on average\n",
            c.name, a, b, a / b, worst, mean);
    }
    return 0;
}
