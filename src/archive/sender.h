#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "archive/archive_settings.h"
#include "archive/commitment_report.h"
#include "archive/network_stop.h"
#include "archive/outbox.h"
#include "archive/peer_result.h"
#include "archive/sender_status.h"
#include "archive/session.h"
#include "dicom/uids.h"

namespace archive {

// How making an item's object file went.
struct Preparation {
    enum class Result {
        kReady,    // the object file is there
        kFailed,   // it could not be made now (reason); tried again later like a failed send
        kGone,     // the capture is no longer there to make it from: the item leaves the outbox
        kStopped,  // the sender was stopped in the middle
    };
    Result result = Result::kReady;
    std::string reason;
};

struct SenderOptions {
    ArchiveSettings settings;
    // The folder a relative object file of an item is taken from.
    std::string objects_folder;
    // Whether an item waits, once stored, until the archive commits to keeping it (storage commitment):
    // the sender asks, and listens on settings.own_port for the archive's report. Without it an item leaves
    // the outbox as soon as the archive has stored it.
    bool storage_commitment = false;
    // Called after each change of the sender's status, on the sender's thread or the commitment listener's;
    // it must not block nor call back into the sender but for Status().
    std::function<void(const SenderStatus&)> on_change;
    // Makes the item's object file when it is not there yet (the object of a capture is made by the sender,
    // not when the capture is queued). `stop` is requested when the sender is being stopped: a long
    // preparation ends early then. Without it an item whose object file is missing fails as unreadable.
    std::function<Preparation(const OutboxItem& item, const std::string& objectPath,
                              std::stop_token stop)>
        prepare;
    // Called once an item has left the outbox because the archive confirmed it (on the sender's thread or
    // the commitment listener's); the same rules as on_change.
    std::function<void(const OutboxItem&)> on_held;
    // Called once an item has left the outbox unsent because its capture is gone; the same rules.
    std::function<void(const OutboxItem&)> on_gone;
    // The installation's UIDs: the commitment transactions' UIDs are made under its root. Without it they are
    // made under 2.25.
    std::optional<dicom::UidMaker> uids;
};

// Works the outbox off on a thread of its own: sends the items in their order and takes each out once the
// archive has confirmed it: stored it, or with storage commitment, committed to keeping it. An item the
// archive will not commit to is sent again. A failed item is tried again after a growing delay
// (archive/retry_delay.h) while the items after it go ahead; when the archive cannot be reached at all, the
// sender pauses as long before trying any item. Consecutive items go over one association
// (archive/session.h), released as soon as nothing more is due and aborted after any failure of the network,
// so the next item starts on a fresh one; a stop releases it too. Stop() ends the thread within the connect
// timeout (archive/network_timeouts.h) whatever it was doing: every other wait on the network is broken off.
class Sender {
public:
    Sender(Outbox& outbox, SenderOptions options);
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void Start();
    // Ends the threads; a stopped sender is not started again.
    void Stop();
    // Something was added to the outbox: look at it now rather than at the next due time.
    void Wake();
    SenderStatus Status() const;

private:
    void Run();
    // Sends the item and records how that went (nothing when the sender was stopped in the middle).
    void Send(OutboxItem item);
    // Asks the archive to commit to keeping the stored item.
    void AskCommitment(OutboxItem item);
    // The archive's commitment report, from the listener's thread.
    void Committed(const CommitmentReport& report);
    void Failed(OutboxItem item, const PeerResult& result);
    void Succeeded();
    // Takes a confirmed item out and tells the owner.
    bool RemoveHeld(const OutboxItem& item, std::string& error);
    // The item's object file is there, or made now; false when the item is not to be sent this time.
    bool Prepared(const OutboxItem& item);
    void Report(const std::string& failure);
    // The outbox cannot record a change: the item would be worked again at once, so the sender pauses.
    void OutboxFailed(const std::string& error);
    std::string ObjectPath(const std::string& objectFile) const;
    // A UID for a new commitment transaction; empty when the system has no random bytes to give.
    std::string NewTransactionUid() const;

    Outbox& m_outbox;
    const SenderOptions m_options;
    NetworkStop m_networkStop;
    std::stop_source m_stop;  // for the making of objects
    std::unique_ptr<class CommitmentListener> m_listener;
    // The association the sender's thread sends on.
    Session m_session;
    const dicom::UidMaker m_uids;

    // Held while the commitment report's changes are made, and while the sender records a request taken,
    // so that neither undoes the other's.
    std::mutex m_commitmentMutex;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_woken = false;
    bool m_finished = false;  // the thread has ended its work
    int m_unreachableInARow = 0;
    WallClock::time_point m_pausedUntil;
    std::string m_lastFailure;
    std::optional<WallClock::time_point> m_failingSince;
    std::thread m_thread;
};

}  // namespace archive
