#include "archive/sender.h"

#include <algorithm>

#include "archive/next_item.h"
#include "archive/retry_delay.h"
#include "archive/store.h"

namespace archive {
namespace {

// The longest the sender sleeps without looking at the outbox and the clock again (the wall clock may be
// set while it sleeps).
constexpr std::chrono::seconds kLongestSleep{30};

}  // namespace

Sender::Sender(Outbox& outbox, SenderOptions options) : m_outbox(outbox), m_options(std::move(options)) {}

Sender::~Sender() { Stop(); }

void Sender::Start() {
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
}

void Sender::Stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_networkStop.Stop();
    if (m_thread.joinable()) m_thread.join();
}

void Sender::Wake() {
    {
        const std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

SenderStatus Sender::Status() const {
    SenderStatus status;
    status.waiting = m_outbox.Items().size();
    const std::lock_guard lock(m_mutex);
    status.last_failure = m_lastFailure;
    status.failing_since = m_failingSince;
    return status;
}

void Sender::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const WallClock::time_point pausedUntil = m_pausedUntil;
        lock.unlock();
        const WallClock::time_point now = WallClock::now();
        const std::vector<OutboxItem> items = m_outbox.Items();
        std::optional<OutboxItem> next;
        if (now >= pausedUntil) next = NextToSend(items, now);
        if (next) Send(*next);
        lock.lock();
        if (next) continue;

        std::optional<WallClock::time_point> due = NextDue(items);
        if (due && *due < pausedUntil) due = pausedUntil;
        const WallClock::duration sleep =
            due ? std::clamp<WallClock::duration>(*due - now, WallClock::duration::zero(), kLongestSleep)
                : WallClock::duration(kLongestSleep);
        m_wake.wait_for(lock, sleep, [this] { return m_stopping || m_woken; });
        m_woken = false;
    }
}

std::string Sender::ObjectPath(const std::string& objectFile) const {
    if (objectFile.empty() || objectFile.front() == '/' || m_options.objects_folder.empty()) return objectFile;
    std::string folder = m_options.objects_folder;
    if (folder.back() != '/') folder += '/';
    return folder + objectFile;
}

void Sender::Send(const OutboxItem& item) {
    const PeerResult result = Store(m_options.settings, ObjectPath(item.object_file), &m_networkStop);
    if (result.outcome == Outcome::kStopped) return;
    if (!result.ok()) {
        Failed(item, result);
        return;
    }
    std::string error;
    if (!m_outbox.Remove(item.id, error)) {
        // Stored, but the outbox cannot record it: it will be sent once more, which the archive takes as the
        // same object again.
        Report(error);
        return;
    }
    Succeeded();
}

void Sender::Failed(OutboxItem item, const PeerResult& result) {
    const WallClock::time_point now = WallClock::now();
    item.attempts += 1;
    item.state = ItemState::kFailed;
    item.reason = result.reason;
    item.next_try = now + RetryDelay(item.attempts);
    std::string error;
    const bool recorded = m_outbox.Update(item, error);
    {
        const std::lock_guard lock(m_mutex);
        if (result.archive_unreachable()) {
            m_unreachableInARow += 1;
            m_pausedUntil = now + RetryDelay(m_unreachableInARow);
        }
        // An item whose failure cannot be recorded would be tried again at once: the pause spaces it out.
        if (!recorded) m_pausedUntil = std::max(m_pausedUntil, now + RetryDelay(item.attempts));
    }
    Report(recorded ? result.reason : result.reason + "; " + error);
}

void Sender::Succeeded() {
    {
        const std::lock_guard lock(m_mutex);
        m_unreachableInARow = 0;
        m_lastFailure.clear();
        m_failingSince.reset();
    }
    if (m_options.on_change) m_options.on_change(Status());
}

void Sender::Report(const std::string& failure) {
    {
        const std::lock_guard lock(m_mutex);
        m_lastFailure = failure;
        if (!m_failingSince) m_failingSince = WallClock::now();
    }
    if (m_options.on_change) m_options.on_change(Status());
}

}  // namespace archive
