#include "archive/sender.h"

#include <unistd.h>
#include <algorithm>

#include "archive/commitment_listener.h"
#include "archive/commitment_request.h"
#include "archive/next_item.h"
#include "archive/retry_delay.h"
#include "archive/store.h"
#include "dicom/uid_root.h"

namespace archive {
namespace {

// The longest the sender sleeps without looking at the outbox and the clock again (the wall clock may be
// set while it sleeps).
constexpr std::chrono::seconds kLongestSleep{30};
// How long the archive has to send its commitment report before it is asked again.
constexpr std::chrono::minutes kCommitmentWait{5};
// How long the sender pauses when the outbox cannot record a change (a full disk, an I/O error).
constexpr std::chrono::seconds kOutboxRetry{30};
// How long a stop lets the thread end on its own, releasing its association, before breaking off its waits
// on the network.
constexpr std::chrono::milliseconds kReleaseOnStop{500};

// The installation's UIDs when given, else UIDs under 2.25 (of which only fresh ones are made here).
dicom::UidMaker UidsOf(const std::optional<dicom::UidMaker>& given) {
    if (given) return *given;
    dicom::UidSeed seed{};
    dicom::RandomBytes(seed);
    std::string error;
    return *dicom::UidMaker::Make(dicom::kUuidUidRoot, seed, error);
}

}  // namespace

Sender::Sender(Outbox& outbox, SenderOptions options)
    : m_outbox(outbox),
      m_options(std::move(options)),
      m_session(m_options.settings, &m_networkStop, StandingContexts(m_options.storage_commitment)),
      m_uids(UidsOf(m_options.uids)) {}

Sender::~Sender() {
    Stop();
}

void Sender::Start() {
    if (m_thread.joinable()) return;
    if (m_options.storage_commitment) {
        m_listener = std::make_unique<CommitmentListener>(
            m_options.settings, [this](const CommitmentReport& report) { Committed(report); });
        std::string error;
        // Sending goes on without the listener: the items wait and are asked for again.
        if (!m_listener->Start(error)) Report(error);
        // A report that came while the program was not running is lost: ask again for every stored item.
        for (OutboxItem item : m_outbox.Items()) {
            if (item.state != ItemState::kAwaitingCommitment || item.next_try <= WallClock::now()) continue;
            item.next_try = WallClock::now();
            if (!m_outbox.Update(item, error)) OutboxFailed(error);
        }
    }
    m_thread = std::thread([this] { Run(); });
}

void Sender::Stop() {
    m_stop.request_stop();
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
        // The thread ends by releasing the association it holds, which costs the archive's answer (a
        // millisecond or so); in the middle of an exchange, or with no answer to the release, the wait on the
        // network is broken off below.
        if (m_thread.joinable()) m_wake.wait_for(lock, kReleaseOnStop, [this] { return m_finished; });
    }
    m_networkStop.Stop();
    if (m_thread.joinable()) m_thread.join();
    if (m_listener) m_listener->Stop();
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
        if (now >= pausedUntil) next = NextToWork(items, now);
        if (next && next->state == ItemState::kAwaitingCommitment) {
            AskCommitment(*next);
        } else if (next) {
            Send(*next);
        }
        lock.lock();
        if (next) continue;
        // Nothing more is due now: the archive is not kept waiting on an idle association, and what the
        // outbox wrote of the items meanwhile goes to the disk (a state or removal a failing disk loses only
        // has its item sent again).
        lock.unlock();
        m_session.Release();
        std::string unsynced;
        m_outbox.Sync(unsynced);
        lock.lock();
        if (m_stopping) break;

        std::optional<WallClock::time_point> due = NextDue(items);
        if (due && *due < pausedUntil) due = pausedUntil;
        const WallClock::duration sleep =
            due ? std::clamp<WallClock::duration>(*due - now, WallClock::duration::zero(), kLongestSleep)
                : WallClock::duration(kLongestSleep);
        m_wake.wait_for(lock, sleep, [this] { return m_stopping || m_woken; });
        m_woken = false;
    }
    lock.unlock();
    m_session.Release();
    lock.lock();
    m_finished = true;
    m_wake.notify_all();
}

std::string Sender::ObjectPath(const std::string& objectFile) const {
    if (objectFile.empty() || objectFile.front() == '/' || m_options.objects_folder.empty())
        return objectFile;
    std::string folder = m_options.objects_folder;
    if (folder.back() != '/') folder += '/';
    return folder + objectFile;
}

bool Sender::RemoveHeld(const OutboxItem& item, std::string& error) {
    if (!m_outbox.Remove(item.id, error)) return false;
    if (m_options.on_held) m_options.on_held(item);
    return true;
}

bool Sender::Prepared(const OutboxItem& item) {
    const std::string path = ObjectPath(item.object_file);
    if (!m_options.prepare || ::access(path.c_str(), F_OK) == 0) return true;
    const Preparation made = m_options.prepare(item, path, m_stop.get_token());
    std::string error;
    switch (made.result) {
        case Preparation::Result::kReady:
            return true;
        case Preparation::Result::kStopped:
            return false;
        case Preparation::Result::kGone:
            if (!m_outbox.Remove(item.id, error)) {
                OutboxFailed(error);
            } else if (m_options.on_gone) {
                m_options.on_gone(item);
            }
            return false;
        case Preparation::Result::kFailed:
            Failed(item, PeerResult{Outcome::kNoFile, 0, made.reason});
            return false;
    }
    return false;
}

void Sender::Send(OutboxItem item) {
    if (!Prepared(item)) return;
    ObjectReference sent;
    const PeerResult result = Store(m_session, ObjectPath(item.object_file), &sent);
    if (result.outcome == Outcome::kStopped) return;
    if (!result.ok()) {
        Failed(item, result);
        return;
    }
    std::string error;
    bool recorded = false;
    if (m_options.storage_commitment) {
        // Stored; the commitment is asked for next (at once, the item being due), also after a restart.
        item.state = ItemState::kAwaitingCommitment;
        item.sop_class_uid = sent.sop_class_uid;
        item.sop_instance_uid = sent.sop_instance_uid;
        // Empty when the system had no random bytes to give: it is made when the commitment is asked for.
        item.transaction_uid = NewTransactionUid();
        item.reason.clear();
        item.next_try = WallClock::now();
        recorded = m_outbox.Update(item, error);
    } else {
        recorded = RemoveHeld(item, error);
    }
    if (!recorded) {
        // Stored, but the outbox cannot record it: it will be sent once more, which the archive takes as the
        // same object again.
        OutboxFailed(error);
        return;
    }
    Succeeded();
}

std::string Sender::NewTransactionUid() const {
    return m_uids.FreshInstanceUid();
}

void Sender::AskCommitment(OutboxItem item) {
    if (item.transaction_uid.empty()) {
        // Stored when the system had no random bytes to give: the transaction gets its UID now.
        item.transaction_uid = NewTransactionUid();
        if (item.transaction_uid.empty()) {
            Failed(item, {Outcome::kNoFile, 0, "no random numbers for the UID of a commitment request"});
            return;
        }
        const std::lock_guard lock(m_commitmentMutex);
        const std::optional<OutboxItem> current = m_outbox.Find(item.id);
        if (!current || current->state != ItemState::kAwaitingCommitment || !current->transaction_uid.empty())
            return;
        std::string error;
        if (!m_outbox.Update(item, error)) {
            OutboxFailed(error);
            return;
        }
    }
    const PeerResult result =
        RequestCommitment(m_session, item.transaction_uid, {{item.sop_class_uid, item.sop_instance_uid}});
    if (result.outcome == Outcome::kStopped) return;
    if (result.outcome == Outcome::kNotAccepted) {
        // An archive without storage commitment: that it stored the object is all it will ever confirm.
        std::string error;
        if (!RemoveHeld(item, error)) {
            OutboxFailed(error);
            return;
        }
        Succeeded();
        return;
    }
    if (!result.ok()) {
        Failed(item, result);
        return;
    }
    {
        // The report may have come already (the archive sends it when it likes): it decides then.
        const std::lock_guard lock(m_commitmentMutex);
        const std::optional<OutboxItem> current = m_outbox.Find(item.id);
        if (current && current->state == ItemState::kAwaitingCommitment &&
            current->transaction_uid == item.transaction_uid) {
            item.next_try = WallClock::now() + kCommitmentWait;
            std::string error;
            if (!m_outbox.Update(item, error)) {
                OutboxFailed(error);
                return;
            }
        }
    }
    Succeeded();
}

void Sender::Committed(const CommitmentReport& report) {
    std::unique_lock lock(m_commitmentMutex);
    std::string error;
    const WallClock::time_point now = WallClock::now();
    for (const OutboxItem& item : m_outbox.Items()) {
        if (item.state != ItemState::kAwaitingCommitment) continue;
        for (const ObjectReference& object : report.committed) {
            // Committed under any of its requests: the archive keeps it.
            if (object.sop_instance_uid == item.sop_instance_uid && !RemoveHeld(item, error))
                OutboxFailed(error);
        }
        for (const CommitmentReport::Failure& failure : report.failed) {
            if (failure.object.sop_instance_uid != item.sop_instance_uid ||
                report.transaction_uid != item.transaction_uid)
                continue;
            OutboxItem resend = item;
            resend.state = ItemState::kFailed;
            resend.attempts += 1;
            resend.reason = CommitmentFailureText(failure.reason);
            resend.transaction_uid.clear();
            resend.next_try = now + RetryDelay(resend.attempts);
            if (!m_outbox.Update(resend, error)) OutboxFailed(error);
        }
    }
    lock.unlock();
    if (!report.failed.empty()) {
        Report(CommitmentFailureText(report.failed.front().reason));
    } else {
        Succeeded();
    }
    Wake();
}

void Sender::Failed(OutboxItem item, const PeerResult& result) {
    const WallClock::time_point now = WallClock::now();
    const OutboxItem before = item;
    item.attempts += 1;
    // A stored item whose commitment could not be asked for stays stored; it is asked again.
    if (item.state != ItemState::kAwaitingCommitment) item.state = ItemState::kFailed;
    item.reason = result.reason;
    item.next_try = now + RetryDelay(item.attempts);
    if (result.archive_unreachable()) {
        const std::lock_guard lock(m_mutex);
        m_unreachableInARow += 1;
        m_pausedUntil = now + RetryDelay(m_unreachableInARow);
    }
    std::string error;
    {
        // A commitment report that came meanwhile has settled the item already.
        const std::lock_guard lock(m_commitmentMutex);
        const std::optional<OutboxItem> current = m_outbox.Find(item.id);
        if (!current || current->state != before.state || current->transaction_uid != before.transaction_uid)
            return;
        if (!m_outbox.Update(item, error)) {
            OutboxFailed(result.reason + "; " + error);
            return;
        }
    }
    Report(result.reason);
}

void Sender::OutboxFailed(const std::string& error) {
    {
        const std::lock_guard lock(m_mutex);
        m_pausedUntil = std::max(m_pausedUntil, WallClock::now() + kOutboxRetry);
    }
    Report(error);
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
