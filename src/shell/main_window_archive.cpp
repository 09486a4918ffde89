// The window's part in sending captures to the clinic's archive: the link opened from the settings, every
// new capture queued as it is listed, the line that tells how the sending goes, the archive's settings and
// "send to the archive again".
#include "shell/main_window.h"

#include <QLabel>

#include "archive/capture_item.h"
#include "archive/status_line.h"
#include "dialogs/archive_settings_dialog.h"
#include "platform/message_box.h"
#include "shell/options.h"
#include "storage/capture_names.h"
#include "worklist/examination_record.h"

namespace {

// The examination a capture belongs to began with the clip it was taken in or cut from; a capture without
// one (a still whose recording is unknown) counts from its own time.
std::optional<storage::CaptureTime> ExaminationStartOf(const std::string& clipPath,
                                                       const std::string& capturePath) {
    // A clip path that yields no start falls through to the capture's own path below, so the
    // result is empty only when neither path gives a time.
    if (!clipPath.empty()) {
        if (auto start = archive::ExaminationStartOfRecording(storage::RelativePathOf(clipPath)))
            return start;
    }
    return archive::ExaminationStartOfRecording(storage::RelativePathOf(capturePath));
}

// The worklist's record of an examination, as the archive's objects carry it.
std::optional<dicom::PatientDetails> PatientDetailsOf(
    const std::optional<worklist::ExaminationRecord>& record) {
    // No record gives no details at all, so the caller can tell a missing record from one with
    // empty fields.
    if (!record) return std::nullopt;
    dicom::PatientDetails details;
    details.patientId = record->patient_id;
    details.name = record->patient_name;
    details.birthDate = record->birth_date;
    details.sex = record->sex;
    details.accessionNumber = record->accession_number;
    details.procedureDescription = record->requested_procedure_description;
    details.studyInstanceUid = record->study_instance_uid;
    return details;
}

}  // namespace

// Also replaces a link already open. Each early return leaves m_archive null, which the other
// methods here read as "no archive in use".
void CVistrel2Dlg::OpenArchiveLink() {
    if (std::shared_ptr<archive::ArchiveLink> old = m_archive.get()) {
        // The slot is emptied before Stop(), so a worker asking from now on gets null; one that
        // already took its copy keeps the old link alive through its own shared pointer.
        m_archive.set(nullptr);
        old->Stop();
    }
    std::string error;
    const std::optional<archive::LinkSettings> settings = archive::LinkSettingsOf(m_state.settings, error);
    // Missing settings with an empty error text pass silently; only an error text brings up a box.
    if (!settings) {
        ShowArchiveStatusLine();
        if (!error.empty())
            platform::ShowMessage(QString::fromStdString("The archive is not used: " + error));
        return;
    }
    archive::LinkSetup setup;
    setup.dataFolder = m_state.paths.dataFolder;
    setup.saveFolder = m_library->saveFolder();
    // onGone below joins folder and capture name by plain concatenation, so the slash must be
    // there: "/data/save" becomes "/data/save/". An empty folder stays empty, as a lone slash
    // would mean the root directory.
    if (!setup.saveFolder.empty() && setup.saveFolder.back() != '/') setup.saveFolder += '/';
    // Drops the first word of the version text and keeps the rest: "Name 1.2" gives "1.2".
    setup.softwareVersion = shell::VersionText().section(QLatin1Char(' '), 1).toStdString();
    // Both come from the sender's threads: the window follows on its own.
    setup.onChange = [this](const archive::SenderStatus&) {
        // Folds a burst of changes into one queued call: while one is waiting, exchange() returns
        // true and nothing more is posted. The status passed in is ignored because
        // ShowArchiveStatus() reads the current one.
        if (m_archiveStatusPending.exchange(true)) return;
        QMetaObject::invokeMethod(
            this, [this] { ShowArchiveStatus(); }, Qt::QueuedConnection);
    };
    setup.onHeld = [this](const std::string&) { m_library->MarkListChanged(); };
    // The folder is captured by value, so a lookup does not reach into the window's state.
    setup.patientDetails = [dataFolder = setup.dataFolder](int id, const std::string& date) {
        return PatientDetailsOf(worklist::LoadExamination(dataFolder, id, date));
    };
    // The full path is built at once and copied into the queued call, while the audit entry is
    // made later on the window's thread.
    setup.onGone = [this, saveFolder = setup.saveFolder](const std::string& capture) {
        QMetaObject::invokeMethod(
            this,
            [this, path = saveFolder + capture] {
                m_library->Audit(storage::audit::kArchiveNotSent, path, {});
            },
            Qt::QueuedConnection);
    };
    std::shared_ptr<archive::ArchiveLink> link = archive::ArchiveLink::Open(setup, *settings, error);
    if (!link) {
        ShowArchiveStatusLine();
        platform::ShowMessage(QString::fromStdString("The archive is not used: " + error));
        return;
    }
    // Started before it is put in m_archive, so a worker never picks up a link that is not yet
    // running.
    link->Start();
    m_archive.set(link);
    ShowArchiveStatusLine();
    // Fills the line at once instead of waiting for the first onChange.
    ShowArchiveStatus();
}

// Same order as in OpenArchiveLink(): the slot first, then Stop(). A second call finds null and
// does nothing.
void CVistrel2Dlg::CloseArchiveLink() {
    if (std::shared_ptr<archive::ArchiveLink> link = m_archive.get()) {
        m_archive.set(nullptr);
        link->Stop();
    }
}

void CVistrel2Dlg::ListNewCapture(const std::string& fullPath, const std::string& clipPath) {
    // Listing comes first and does not depend on the archive: a capture without a usable start
    // time is listed but not queued.
    m_library->FileCapture(fullPath);
    if (const auto start = ExaminationStartOf(clipPath, fullPath)) QueueForArchive(fullPath, *start);
}

void CVistrel2Dlg::QueueForArchive(const std::string& fullPath,
                                   const storage::CaptureTime& examinationStart) {
    // The local copy keeps the link alive through Enqueue() even if the settings are changed
    // meanwhile.
    const std::shared_ptr<archive::ArchiveLink> link = m_archive.get();
    if (!link) return;
    std::string error;
    if (link->Enqueue(fullPath, examinationStart, error)) return;
    // Told once a run, from the interface thread: the capture itself is saved and listed.
    if (m_archiveFailureTold.exchange(true)) return;
    const QString text = QString::fromStdString(fullPath + " is not queued for the archive:\n" + error);
    QMetaObject::invokeMethod(
        this, [text] { platform::ShowMessage(text); }, Qt::QueuedConnection);
}

// Queues a capture again under its new path with the examination start it already had. A still
// taken at 10:05 in a clip begun at 10:00 was queued with 10:00; its old path alone would give
// 10:05.
void CVistrel2Dlg::FollowRefiled(const std::string& oldPath, const std::string& newPath) {
    std::optional<storage::CaptureTime> start;
    if (const std::shared_ptr<archive::ArchiveLink> link = m_archive.get()) {
        if (const auto held = link->Held(oldPath))
            start = archive::ParseExaminationStart(held->examination_start);
    }
    // Reached when there is no link, the old path is not held, or the held start can't be parsed.
    if (!start) start = ExaminationStartOf({}, oldPath);
    if (start) QueueForArchive(newPath, *start);
}

// Names the archive's object for a capture by its study and instance UIDs; empty when there is no
// link or the capture is not held.
std::string CVistrel2Dlg::ArchiveKeeps(const std::string& fullPath) const {
    const std::shared_ptr<archive::ArchiveLink> link = m_archive.get();
    if (!link) return {};
    const std::optional<archive::HeldObject> held = link->Held(fullPath);
    if (!held) return {};
    return "study " + link->StudyUidOf(fullPath, *held) + " instance " + held->sop_instance_uid;
}

void CVistrel2Dlg::ShowArchiveStatus() {
    // Cleared before the status is read: a change arriving after this posts another call. Cleared
    // afterwards, a change between the read and the clearing would go unshown.
    m_archiveStatusPending = false;
    const std::shared_ptr<archive::ArchiveLink> link = m_archive.get();
    if (!link || m_archiveStatus == nullptr) return;
    const archive::SenderStatus status = link->Status();
    const archive::StatusLine line = archive::SendStatusLine(status, archive::WallClock::now());
    m_archiveStatus->setText(QString::fromStdString(line.text));
    m_archiveStatus->setStyleSheet(line.alarm ? QStringLiteral("color: #c00000; font-weight: bold;")
                                              : QString());
    m_archiveStatus->setToolTip(QString::fromStdString(status.last_failure));
}

void CVistrel2Dlg::ShowArchiveStatusLine() {
    if (m_archiveStatus == nullptr) return;
    m_archiveStatus->setVisible(m_archive.get() != nullptr &&
                                displayMode() != screen::DisplayMode::FourStills);
    m_archiveStatus->raise();
}

void CVistrel2Dlg::ShowArchiveSettings() {
    QStringList notSent;
    if (const std::shared_ptr<archive::ArchiveLink> link = m_archive.get()) {
        // A snapshot for the dialog, one line per item such as "name: reason"; it does not follow
        // the sending while the dialog is open.
        for (const archive::OutboxItem& item : link->Waiting()) {
            QString line = QString::fromStdString(item.capture);
            if (!item.reason.empty()) line += QStringLiteral(": ") + QString::fromStdString(item.reason);
            notSent << line;
        }
    }
    dialogs::ArchiveSettingsDialog dialog(m_state.settings, notSent, this);
    // exec() runs its own event loop, in which the program may be ended; the settings and the link
    // are then left alone.
    if (dialog.exec() != QDialog::Accepted || m_cancelled) return;
    const storage::Settings applied = dialog.Applied();
    // Copies just this run of slots, both ends included, so the other settings keep their values.
    // It relies on the archive's slots being numbered without a gap.
    for (int slot = storage::kPacsAeTitle; slot <= storage::kUidRoot; ++slot)
        m_state.settings.Set(slot, applied.Get(slot));
    const std::string& configFile = m_state.paths.configFile;
    // A failed write is told but does not stop the change: the new values are already in m_state
    // and apply to this run.
    if (!storage::SaveSettings(configFile, m_state.settings))
        platform::ShowMessage(QString::fromStdString(configFile + " can't be written."));
    // Checked again because the message box may have run an event loop too; a link must not be
    // opened once the Cancel steps have run.
    if (m_cancelled) return;
    OpenArchiveLink();
}

void CVistrel2Dlg::SendToArchiveAgain() {
    const std::shared_ptr<archive::ArchiveLink> link = m_archive.get();
    library::LibraryViews& views = m_library->views();
    const int cell = m_library->targetCell();
    // Without a link or with an empty target cell there is nothing to send, and the command ends
    // without a message.
    if (!link || views.CellIsEmpty(cell)) return;
    const std::string path = views.CellPath(cell);
    std::string error;
    if (!link->SendAgain(path, error)) platform::ShowMessage(QString::fromStdString(error));
}
