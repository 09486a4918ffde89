#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

#include "archive/network_stop.h"
#include "worklist/query.h"
#include "worklist/worklist_settings.h"

namespace shell {

// Asks the worklist on a thread of its own, so the keypad never waits for the network. Requests while one
// is under way are merged into one more. The answer reaches `answered` on the thread that made this object
// (through its event loop); the worker never waits for that thread. Destroying the fetcher breaks off the
// query under way (archive::NetworkStop) and waits for the worker, at most the connect timeout.
class WorklistFetcher : public QObject {
    Q_OBJECT
public:
    using Answered = std::function<void(const worklist::QueryResult&)>;
    WorklistFetcher(worklist::WorklistSettings settings, Answered answered, QObject* parent = nullptr);
    ~WorklistFetcher() override;

    void Request();

private:
    void Run();

    const worklist::WorklistSettings m_settings;
    Answered m_answered;
    archive::NetworkStop m_stop;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace shell
