// The long-job piece: reports reach the interface thread queued and in order, the end after the last
// report, and the end of the program cancels every job there is and waits for each.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "platform/job.h"
#include "platform/job_signals.h"
#include "runner/qtest_main.h"

namespace {

// Counts to `total`, reporting each step; with `untilStopped` it then goes on until asked to stop (at most
// ten seconds, so a job nobody stops ends on its own and the test fails instead of hanging).
class CountingJob : public platform::Job {
public:
    ~CountingJob() override { end(); }

    bool start(int total, bool untilStopped) {
        return launch([this, total, untilStopped] {
            for (int n = 1; n <= total; ++n) report(n, total);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (untilStopped && !asked() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_sawStop = asked();
        });
    }
    bool sawStop() const { return m_sawStop; }
    // A job whose work looks at a stop request of its own (as the backup does) is reached through stopping().
    std::atomic<bool> m_ownStop{false};
    bool m_listensToOwnStop = false;

protected:
    void stopping() override {
        if (m_listensToOwnStop) m_ownStop = true;
    }

private:
    bool asked() const { return m_listensToOwnStop ? m_ownStop.load() : stopRequested(); }

    std::atomic<bool> m_sawStop{false};
};

}  // namespace

class TestJob : public QObject {
    Q_OBJECT

private slots:
    void reportsArriveQueuedAndInOrderBeforeTheEnd() {
        CountingJob job;
        platform::JobSignals reports(job);
        QList<int> done;
        bool onInterfaceThread = true;
        bool endAfterLastReport = false;
        connect(&reports, &platform::JobSignals::progress, this, [&](int n, int total) {
            onInterfaceThread = onInterfaceThread && QThread::currentThread() == thread();
            QCOMPARE(total, 200);
            done << n;
        });
        bool endShown = false;
        connect(&reports, &platform::JobSignals::finished, this, [&] {
            endAfterLastReport = done.size() == 200 && !job.active();
            endShown = true;
        });
        // The spy counts on the worker's thread, so the job may have ended before the wait would begin;
        // the queued end is what is waited for.
        QSignalSpy ended(&reports, &platform::JobSignals::finished);
        QVERIFY(job.start(200, false));
        QTRY_VERIFY_WITH_TIMEOUT(endShown, 10000);
        QVERIFY(onInterfaceThread);
        QVERIFY(endAfterLastReport);
        QList<int> expected;
        for (int n = 1; n <= 200; ++n) expected << n;
        QCOMPARE(done, expected);
        QCOMPARE(ended.count(), 1);
    }

    void theEndOfTheProgramStopsEveryJobAndWaitsForEach() {
        std::vector<std::unique_ptr<CountingJob>> jobs;
        for (bool ownStop : {false, true, false}) {
            jobs.push_back(std::make_unique<CountingJob>());
            jobs.back()->m_listensToOwnStop = ownStop;
        }
        for (auto& job : jobs) QVERIFY(job->start(3, true));
        for (auto& job : jobs) QVERIFY(job->active());
        platform::Job::EndAllJobs();
        for (auto& job : jobs) {
            QVERIFY(!job->active());
            QVERIFY(job->sawStop());
        }
    }
};

VISTREL_QTEST_MAIN(TestJob)
#include "test_job.moc"
