#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/worker_shared.h"

namespace platform {

// One worker thread with the life every worker of the program shares: started by its owner, asked to
// stop through a run flag the worker polls once per turn, woken from its waits by that request, and
// joined before its owner touches what it used. The run flag is the worker's own state (Capturing,
// PlayerRun), so the rest of the program can read it as before; `alive` mirrors whether the thread runs.
//
// A worker never waits for the user interface thread, so joining one from that thread always ends.
class WorkerThread {
public:
    WorkerThread(std::atomic<bool>& runFlag, std::atomic<bool>& alive) : m_run(runFlag), m_alive(alive) {}
    ~WorkerThread() {
        requestStop();
        join();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `body` on a new thread unless one is alive; a thread that has ended is joined first. The run
    // flag and `alive` are set before the thread exists, so a stop requested right after is never lost.
    bool start(std::function<void()> body) {
        if (m_alive.load()) return false;
        join();
        m_run = true;
        m_alive = true;
        m_thread = std::thread([this, body = std::move(body)] {
            body();
            finished();
        });
        return true;
    }

    // Clears the run flag and wakes the worker wherever it waits.
    void requestStop() {
        {
            std::lock_guard lock(m_mutex);
            m_run = false;
        }
        m_wake.notify_all();
    }

    // Waits for the thread to end. Safe to call when none was started or it was joined already.
    void join() {
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    }

    bool running() const { return m_alive.load(); }
    bool stopRequested() const { return !m_run.load(); }

    // Called by the worker: sleeps up to `timeout`, less when a stop is requested or wake() is called.
    // True while the worker should go on.
    template <class Rep, class Period>
    bool waitFor(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, timeout, [this] { return !m_run.load() || m_woken; });
        m_woken = false;
        return m_run.load();
    }

    // Cuts the worker's current waitFor short (new work arrived).
    void wake() {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_wake.notify_all();
    }

    // Called by the worker as its last step when it must mark itself ended before returning (so that
    // whoever it tells next sees no live worker). Otherwise the thread does it when `body` returns.
    void finished() { m_alive = false; }

private:
    std::atomic<bool>& m_run;
    std::atomic<bool>& m_alive;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
};

}  // namespace platform

namespace platform {

// The owner side of one worker, which the capture loop and the player offer their callers alike: start,
// stop request, join and "running". The owner provides the loop (run) and what must be reset before a
// new thread starts (starting). An owner stops and joins in its own destructor, while the members the
// loop uses still exist.
class Worker {
public:
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts a thread unless one is alive; a thread that has ended is joined first. The run flag and
    // `alive` are set before the thread exists, so a stop requested right after start is not lost.
    bool start() {
        if (m_worker.running()) return false;
        m_worker.join();
        starting();
        return m_worker.start([this] { run(); });
    }
    // Clears the run flag and wakes the loop wherever it waits; join() waits for it to end.
    void stop() { m_worker.requestStop(); }
    void join() { m_worker.join(); }
    bool running() const { return m_worker.running(); }

protected:
    explicit Worker(WorkerShared& shared) : m_worker(shared.run, shared.alive) {}
    ~Worker() = default;

    virtual void starting() {}
    virtual void run() = 0;

    WorkerThread m_worker;
};

}  // namespace platform
