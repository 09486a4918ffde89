#include "shell/worklist_fetcher.h"

#include <QMetaObject>
#include <QPointer>

namespace shell {

WorklistFetcher::WorklistFetcher(worklist::WorklistSettings settings, Answered answered, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_answered(std::move(answered)) {
    m_thread = std::thread([this] { Run(); });
}

WorklistFetcher::~WorklistFetcher() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_stop.Stop();
    m_wake.notify_all();
    m_thread.join();
}

void WorklistFetcher::Request() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_all();
}

void WorklistFetcher::Run() {
    while (true) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_requested || m_quit; });
            if (m_quit) return;
            m_requested = false;
        }
        worklist::QueryResult result =
            worklist::QueryWorklist(m_settings, worklist::TodayDicomDate(), &m_stop);
        // Posted, never waited for: the window may be busy or ending. Once this object is gone (the
        // destructor waits for this thread first), nothing more is delivered.
        QMetaObject::invokeMethod(
            this, [this, answer = std::move(result)] { m_answered(answer); }, Qt::QueuedConnection);
    }
}

}  // namespace shell
