#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/worker_thread.h"

namespace platform {

// One long job of the program (a trim or re-stamp copy, an MP4 export, a backup or restore), run on a
// worker thread of its own. The job tells how far it got and that it ended through two callbacks, both
// called on the worker and never waiting for anyone; a window that shows the job connects them to queued
// signals (JobSignals), so the window only shows what the worker reports and never drives the work.
//
// Every job is listed from its construction to its destruction, so the end of the program can cancel
// all of them and wait for each in the order they were made (EndAllJobs). A job never waits for the
// user interface thread, so that wait always ends.
//
// A derived job stops and joins in its own destructor (end()), while the members its body uses exist.
class Job {
public:
    using Progress = std::function<void(int done, int total)>;
    using Finished = std::function<void()>;

    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // `progress` is called on the worker as the job moves on, `finished` once as its last step, after
    // running() became false. Either may be replaced (or cleared) at any time: once this returns, the old
    // one is no longer called.
    void onProgress(Progress progress) {
        std::lock_guard lock(m_reportMutex);
        m_progress = std::move(progress);
    }
    void onFinished(Finished finished) {
        std::lock_guard lock(m_reportMutex);
        m_finished = std::move(finished);
    }

    // Asks the job to stop after the step in hand; it then cleans up what it left unfinished and ends.
    void cancel() {
        m_worker.requestStop();
        stopping();
    }
    // Waits for the worker to end. Safe when it never started or was joined already.
    void join() { m_worker.join(); }
    // True from start() until the worker's last step, or until cancel().
    bool running() const { return m_worker.running() && !m_worker.stopRequested(); }
    // True from start() until the worker's last step.
    bool active() const { return m_worker.running(); }

    // Cancels every job of the program and waits for each, oldest first. Called on the thread that makes
    // and destroys the jobs (the interface thread), so no job in the snapshot can be destroyed while it is
    // being ended.
    static void EndAllJobs() {
        const std::vector<Job*> jobs = List().snapshot();
        for (Job* job : jobs) job->cancel();
        for (Job* job : jobs) job->join();
    }

protected:
    Job() : m_worker(m_run, m_alive) { List().add(this); }
    virtual ~Job() { List().remove(this); }

    // For a job whose work looks at a stop request of its own: cancel() calls this after clearing the
    // run flag.
    virtual void stopping() {}

    // Runs `body` on the worker unless the job runs already; then marks the job ended and reports so.
    bool launch(std::function<void()> body) {
        return m_worker.start([this, body = std::move(body)] {
            body();
            m_worker.finished();
            std::lock_guard lock(m_reportMutex);
            if (m_finished) m_finished();
        });
    }
    // For the derived destructor: stops the worker and waits for it.
    void end() {
        cancel();
        join();
    }
    // Called by the body.
    void report(int done, int total) {
        std::lock_guard lock(m_reportMutex);
        if (m_progress) m_progress(done, total);
    }
    bool stopRequested() const { return m_worker.stopRequested(); }

private:
    // The jobs that exist, in the order they were made.
    class Registry {
    public:
        void add(Job* job) {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(job);
        }
        void remove(Job* job) {
            std::lock_guard lock(m_mutex);
            m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), job), m_jobs.end());
        }
        std::vector<Job*> snapshot() const {
            std::lock_guard lock(m_mutex);
            return m_jobs;
        }

    private:
        mutable std::mutex m_mutex;
        std::vector<Job*> m_jobs;
    };
    static Registry& List() {
        static Registry registry;
        return registry;
    }

    std::mutex m_reportMutex;
    Progress m_progress;
    Finished m_finished;
    std::atomic<bool> m_run{false};
    std::atomic<bool> m_alive{false};
    WorkerThread m_worker;
};

}  // namespace platform
