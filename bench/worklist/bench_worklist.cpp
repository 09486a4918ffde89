// Measures how long the examiner waits from the start keypad opening to today's patients listed beside it:
// the real keypad with the window's worklist support, asked of DCMTK's wlmscpfs on loopback, from the moment
// the keypad is shown to the moment its list holds the five entries. The baseline is the bare query of the
// same worklist (worklist::QueryWorklist on this thread, no window): the ratio is what the thread, the event
// loop and the list add. Medians of the runs, quiet and with one core kept busy.
//
//   bench_worklist [--runs N]   (default 15; runs on the offscreen platform unless QT_QPA_PLATFORM is set)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include "busy_core.h"
#include "dialogs/keypad_get_new_id.h"
#include "shell/worklist_support.h"
#include "storage/settings.h"
#include "worklist/query.h"
#include "worklist/worklist_servers.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One opening of the start keypad: milliseconds from its show to the five entries in its list; -1 when they
// never came.
double KeypadToList(QWidget& window, const storage::Settings& settings, const std::string& dataFolder) {
    shell::WorklistSupport support(&window, settings, dataFolder, [] { return 0; });
    dialogs::CGetNewID keypad(&window);
    support.AttachPanel(&keypad);
    auto* list = keypad.findChild<QListWidget*>(QStringLiteral("worklistList"));
    QElapsedTimer timer;
    timer.start();
    keypad.show();
    while (list->count() < 5 && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    keypad.hide();
    return list->count() == 5 ? ms : -1.0;
}

double BareQuery(const worklist::WorklistSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    const worklist::QueryResult result = worklist::QueryWorklist(settings, worklist::TodayDicomDate());
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return result.ok() && result.entries.size() == 5 ? took.count() : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    WlmScpFs server(TodaysPatients());
    if (!server.Start()) {
        std::fprintf(stderr, "wlmscpfs did not start:\n%s\n", server.log().c_str());
        return 1;
    }
    storage::Settings settings;
    settings.Set(storage::kWorklistAeTitle, "WORKLIST");
    settings.Set(storage::kWorklistHost, "127.0.0.1");
    settings.Set(storage::kWorklistPort, std::to_string(server.port()));
    const worklist::WorklistSettings bare = *worklist::WorklistFromSettings(settings);
    TempFolder data;
    QWidget window;

    std::printf("keypad to list, against the bare query (wlmscpfs on loopback), medians of %d runs\n", runs);
    for (const bool busy : {false, true}) {
        std::unique_ptr<BusyCore> core;
        if (busy) core = std::make_unique<BusyCore>();
        // One of each first, not counted: the first association and the first list pay for loading.
        KeypadToList(window, settings, data.path());
        BareQuery(bare);
        std::vector<double> list;
        std::vector<double> query;
        for (int run = 0; run < runs; ++run) {
            list.push_back(KeypadToList(window, settings, data.path()));
            query.push_back(BareQuery(bare));
        }
        if (std::find(list.begin(), list.end(), -1.0) != list.end() ||
            std::find(query.begin(), query.end(), -1.0) != query.end()) {
            std::fprintf(stderr, "a run did not get the five entries\n");
            return 1;
        }
        const double shown = Median(list);
        const double asked = Median(query);
        std::printf("%-10s keypad to list %7.2f ms   bare query %7.2f ms   ratio %5.2f\n",
                    busy ? "one busy" : "quiet", shown, asked, asked > 0 ? shown / asked : 0.0);
    }
    return 0;
}
