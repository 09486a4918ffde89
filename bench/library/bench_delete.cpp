// Deleting a thumbnail from a patient's list of 10,000 captures on the real main window: the time from the
// delete command to the list, the panes and the counters drawn again, against the window's timer tick
// (100 ms), within which the examiner expects the column to have closed its gap.
//
// The captures are 1920x1080 stills like an endoscope's, hard links of one file so the folder costs no
// disk; each delete goes to the trash of a scratch home and rewrites the data file, as in use.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include "bench_pictures.h"
#include "platform/message_box.h"
#include "shell/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCaptures = 10000;
constexpr int kDeletes = 25;
constexpr double kTickMs = 100.0;

// 10,000 names of patient 1234, a minute apart from 2024-01-01 on.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < kCaptures; ++i) {
        const int day = i / 1440, minute = i % 1440;
        char name[64];
        std::snprintf(name, sizeof name, "2024/00001234202401%02d%02d%02d00.jpg", 1 + day, minute / 60,
                      minute % 60);
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/xdg")).toUtf8());
    QApplication app(argc, argv);
    platform::SetMessageResponder([](const QString& text) {
        std::fprintf(stderr, "bench_delete: message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });

    const QString data = home.path() + QStringLiteral("/data/");
    const std::string save = (data + QStringLiteral("gazou/")).toStdString();
    QDir().mkpath(data + QStringLiteral("gazou/2024"));
    const std::string original = save + "picture.jpg.src";
    if (!cv::imwrite(original + ".jpg", bench::ExaminationLikePicture(1)) ||
        std::rename((original + ".jpg").c_str(), original.c_str()) != 0) {
        std::fprintf(stderr, "bench_delete: cannot write the picture\n");
        return 1;
    }
    for (const std::string& name : Names()) {
        if (::link(original.c_str(), (save + name).c_str()) != 0) {
            std::fprintf(stderr, "bench_delete: cannot link %s\n", name.c_str());
            return 1;
        }
    }

    CVistrel2Dlg window({}, data.toStdString());
    window.resize(1280, 720);
    // The start-up keypad is cancelled as it opens; the patient is chosen directly.
    QTimer cancelKeypad;
    QObject::connect(&cancelKeypad, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    cancelKeypad.start(20);
    if (!window.OnInitDialog()) return 1;
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    library::LibraryController& library = window.library();
    library.ShowPatient(1234, true);
    library.Redraw();
    const int listed = static_cast<int>(library.index().Snapshot().idFileList.size());
    std::printf("bench_delete: %d captures listed for patient 1234\n", listed);
    if (listed != kCaptures) return 1;

    // Deletes from the middle of the list, each from the top slot, as an examiner clearing a series.
    library.index().SetListTop(kCaptures / 2);
    library.Redraw();
    std::vector<double> ms;
    for (int i = 0; i < kDeletes; ++i) {
        library.views().state().targetCell = 0;
        const auto start = Clock::now();
        window.commands().trigger(screen::Command::DeleteCapture);
        QApplication::processEvents();  // whatever the delete left queued is drawn too
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const auto after = library.index().Snapshot();
    if (static_cast<int>(after.idFileList.size()) != kCaptures - kDeletes || after.idMatchCount != kCaptures - kDeletes) {
        std::fprintf(stderr, "bench_delete: the list holds %zu entries after the deletes\n", after.idFileList.size());
        return 1;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double worst = sorted.back();
    std::printf("delete of a thumbnail, %d-entry list, %d deletes: median %.1f ms, worst %.1f ms\n", kCaptures,
                kDeletes, median, worst);
    std::printf("  against the timer tick (%.0f ms): median %.2fx, worst %.2fx   (goal: <= 1.0x, within one tick)\n",
                kTickMs, median / kTickMs, worst / kTickMs);
    window.close();
    return 0;
}
