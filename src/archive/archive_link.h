#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_settings.h"
#include "archive/held_log.h"
#include "archive/object_maker.h"
#include "archive/outbox.h"
#include "archive/sender.h"
#include "storage/capture_clock.h"
#include "storage/settings.h"

namespace archive {

// The archive as the configuration names it, and what this installation writes into its objects.
struct LinkSettings {
    ArchiveSettings archive;
    std::string institution;
    std::string uidRoot;  // the clinic's own, empty for the 2.25 root
};

// The settings of the archive; nothing when no archive is set (its host or port empty), which is no fault.
// `error` says what is wrong with settings that name an archive but cannot be used (a port that is not a
// port, a UID root that cannot be one).
std::optional<LinkSettings> LinkSettingsOf(const storage::Settings& settings, std::string& error);

struct LinkSetup {
    std::string dataFolder;  // ends in '/': the outbox, the objects and the list of held captures go below it
    std::string saveFolder;  // ends in '/'
    std::string softwareVersion;
    // Called after each change of the sending's status; on a worker thread, must not block.
    std::function<void(const SenderStatus&)> onChange;
    // Called once the archive holds a capture (relative to the save folder); on a worker thread.
    std::function<void(const std::string& capture)> onHeld;
    // Called when a capture (relative to the save folder) left the outbox unsent: it was deleted before the
    // archive had it. On a worker thread.
    std::function<void(const std::string& capture)> onGone;
    // Called the first time a file of the link cannot be written after the archive confirmed a capture (the
    // list of held captures: the capture's mark and what a change of ID can tell of it are lost), with why,
    // naming the file; later failures are not told again. On a worker thread, must not block.
    std::function<void(const std::string& error)> onWriteFailure;
    // What the clinic's worklist said of an examination's patient; see ObjectContext. Called on the sender's
    // thread.
    std::function<std::optional<dicom::PatientDetails>(int id, const std::string& date)> patientDetails;
};

// Everything between the library and the clinic's archive: the outbox in the data folder, the objects
// made for it, the sender and the list of captures the archive holds. A capture is queued when it is
// listed; its object is made and sent on the sender's threads, so neither Live nor playback waits on the
// network or on the encoding of a recording.
class ArchiveLink {
public:
    // Opens the outbox and the list (made when missing, below "<data folder>archive/", private to the user)
    // and the installation's UID seed. Nothing, and why (naming the file), when one cannot be opened.
    static std::unique_ptr<ArchiveLink> Open(const LinkSetup& setup, const LinkSettings& settings,
                                             std::string& error);
    ~ArchiveLink();
    ArchiveLink(const ArchiveLink&) = delete;
    ArchiveLink& operator=(const ArchiveLink&) = delete;

    void Start();
    // Ends the sender's threads (within the connect timeout); nothing is lost: the outbox keeps what is left.
    void Stop();

    // A capture (full path below the save folder) just listed, taken in the examination that began at
    // `examinationStart`. False, and why, when it could not be queued; true also for a capture the archive
    // does not take (a reference copy, a temporary recording).
    bool Enqueue(const std::string& fullPath, const storage::CaptureTime& examinationStart,
                 std::string& error);
    // The examiner asks for a capture to be sent again: the object the archive holds of it, when it holds
    // one, is sent once more under its own UIDs; else it is queued as a new capture of the examination its
    // own time names.
    bool SendAgain(const std::string& fullPath, std::string& error);

    SenderStatus Status() const;
    // The captures still waiting, in their order.
    std::vector<OutboxItem> Waiting() const { return m_outbox->Items(); }
    // The object the archive holds of a capture (full path), if it confirmed one.
    std::optional<HeldObject> Held(const std::string& fullPath) const;
    // The study and series UIDs of an object the archive holds, for the audit log.
    std::string StudyUidOf(const std::string& fullPath, const HeldObject& held) const;

    const std::string& outboxPath() const { return m_outbox->path(); }

private:
    ArchiveLink(LinkSetup setup, std::unique_ptr<Outbox> outbox, std::unique_ptr<HeldLog> held,
                ObjectContext context, std::string objectsFolder);
    bool Add(const NewItem& item, std::string& error);
    void Confirmed(const OutboxItem& item);

    const LinkSetup m_setup;
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<HeldLog> m_held;
    std::atomic<bool> m_writeFailureTold{false};
    const ObjectContext m_context;
    const std::string m_objectsFolder;
    std::unique_ptr<Sender> m_sender;
};

}  // namespace archive
