// bench_commitment: how long a still waits, from being queued for the archive to the archive's commitment to
// keep it, through the whole archive link (archive::ArchiveLink: the outbox, the object made by the sender,
// the store, the storage commitment request and Orthanc's report to the link's listener).
//
// --stills (100) full-HD JPEG stills, made by ffmpeg beforehand and named as the program names captures in
// a save folder ("<year>/<8-digit ID><YYYYMMDDhhmmss>.jpg"), are queued one by one every --pace ms (200), as
// the examiner takes them; each latency runs from Enqueue() to the link's onHeld for that capture. Printed:
// p50, p95 and max, with the machine as it is and again with a second process keeping one core busy; each
// case with a fresh Orthanc (storage commitment to the link's own AE title and port) and a fresh data folder.
// There is no baseline to divide by: the figure is a latency the examiner's workflow sees, not a speed.
//
//   bench_commitment [--stills N] [--pace MS]
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "../busy_core.h"
#include "archive/archive_link.h"
#include "archive_bench.h"

namespace {

using namespace archive_bench;

struct Latencies {
    bool ok = false;
    std::vector<double> ms;
    std::string load;
};

Latencies Run(const std::string& folder, const std::vector<std::string>& stills, int paceMs,
              const char* name) {
    Latencies result;
    const std::string data = folder + name + "/";
    fs::create_directories(data);
    const std::uint16_t ownPort = FreePort();
    OrthancArchive orthanc("VISTREL", ownPort);
    if (!orthanc.WaitReady()) {
        std::fprintf(stderr, "Orthanc did not start:\n%s\n", orthanc.log().c_str());
        return result;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Clock::time_point> queued, held;
    std::string failure;
    archive::LinkSetup setup;
    setup.dataFolder = data;
    setup.saveFolder = folder + "save/";
    setup.softwareVersion = "bench";
    setup.onHeld = [&](const std::string& capture) {
        const auto now = Clock::now();
        const std::lock_guard lock(mutex);
        held[capture] = now;
        changed.notify_all();
    };
    setup.onChange = [&](const archive::SenderStatus& status) {
        if (status.last_failure.empty()) return;
        const std::lock_guard lock(mutex);
        failure = status.last_failure;
    };
    archive::LinkSettings settings;
    settings.archive = {"ARCHIVE", "127.0.0.1", orthanc.dicom_port(), "VISTREL", ownPort};
    std::string error;
    auto link = archive::ArchiveLink::Open(setup, settings, error);
    if (!link) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return result;
    }
    link->Start();
    auto next = Clock::now();
    for (const std::string& still : stills) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(paceMs);
        {
            const std::lock_guard lock(mutex);
            queued[storage::RelativePathOf(still)] = Clock::now();
        }
        if (!link->Enqueue(still, kExamination, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return result;
        }
    }
    {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(120),
                              [&] { return held.size() == stills.size(); })) {
            std::fprintf(stderr, "only %zu of %zu stills were committed (last failure: %s)\n", held.size(),
                         stills.size(), failure.c_str());
            return result;
        }
    }
    result.load = LoadAverage();
    link->Stop();
    for (const auto& [capture, at] : held) {
        const auto from = queued.find(capture);
        if (from == queued.end()) return result;
        result.ms.push_back(std::chrono::duration<double, std::milli>(at - from->second).count());
    }
    if (!failure.empty()) std::printf("  (a failure was reported on the way: %s)\n", failure.c_str());
    result.ok = true;
    return result;
}

void Print(const char* title, const Latencies& l) {
    if (!l.ok) {
        std::printf("%s: failed\n", title);
        return;
    }
    std::printf("%s (load %s)\n  %zu stills: p50 %.0f ms, p95 %.0f ms, max %.0f ms\n", title, l.load.c_str(),
                l.ms.size(), Percentile(l.ms, 0.50), Percentile(l.ms, 0.95), Percentile(l.ms, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int count = 100;
    int paceMs = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--stills" && i + 1 < argc) {
            count = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--pace" && i + 1 < argc) {
            paceMs = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_commitment [--stills N] [--pace MS]\n");
            return 2;
        }
    }
    if (FindProgram("Orthanc").empty()) {
        std::fprintf(stderr, "bench_commitment needs Orthanc\n");
        return 1;
    }
    TempFolder temp;
    const auto stills = MakeStills(temp.path() + "save/", count);
    if (!stills) {
        std::fprintf(stderr, "ffmpeg could not make the stills\n");
        return 1;
    }
    std::printf("%d full-HD stills queued one every %d ms; Enqueue -> onHeld (Orthanc's commitment)\n", count,
                paceMs);
    const Latencies quiet = Run(temp.path(), *stills, paceMs, "quiet");
    Print("machine as it is", quiet);
    Latencies busy;
    {
        BusyCore core;
        if (core.running()) busy = Run(temp.path(), *stills, paceMs, "busy");
    }
    Print("a second process keeping one core busy", busy);
    return quiet.ok && busy.ok ? 0 : 1;
}
