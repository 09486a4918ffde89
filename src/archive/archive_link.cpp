/*
 * Ties the outbox, the held log and the sender together, so that a capture is queued at once and
 * its fate comes back through the setup's callbacks. LinkSettingsOf turns stored texts into
 * checked settings, and Open builds the parts in order of dependence: folders, UID seed, UID
 * maker, outbox, held log and last the sender. Enqueue and SendAgain both build an item with
 * ItemForCapture and pass it to Add, which stores it before waking the sender. The sender calls
 * back through lambdas holding a plain pointer to the link, so it has to end before the other
 * members do.
 */
#include "archive/archive_link.h"

#include <charconv>
#include <filesystem>

#include "archive/capture_item.h"
#include "dicom/capture_identity.h"
#include "dicom/uid_root.h"
#include "dicom/uid_seed.h"
#include "storage/capture_names.h"
#include "storage/private_folder.h"

namespace archive {
namespace {

// The whole text has to be digits: from_chars stops at the first other character, so "104x" fails
// the end check, and an empty text or " 104" fails outright. "70000" parses but falls to the range
// check, which also keeps the cast from cutting the value.
std::optional<std::uint16_t> PortOf(const std::string& text) {
    unsigned value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<LinkSettings> LinkSettingsOf(const storage::Settings& settings, std::string& error) {
    LinkSettings link;
    link.archive.archive_ae_title = settings.Get(storage::kPacsAeTitle);
    link.archive.host = settings.Get(storage::kPacsHost);
    const std::string port = settings.Get(storage::kPacsPort);
    // `error` stays untouched here, so a caller that passes it in empty can tell an archive that
    // is not set from settings that are wrong.
    if (link.archive.host.empty() || port.empty()) return std::nullopt;
    if (link.archive.archive_ae_title.empty()) {
        error = "The archive's AE title is empty.";
        return std::nullopt;
    }
    const std::string ownPort = settings.Get(storage::kOwnPort);
    const auto archivePort = PortOf(port);
    const auto listenPort = PortOf(ownPort);
    if (!archivePort) {
        error = "The archive's port \"" + port + "\" is not a port number (1 to 65535).";
        return std::nullopt;
    }
    if (!listenPort) {
        error = "The own port \"" + ownPort + "\" is not a port number (1 to 65535).";
        return std::nullopt;
    }
    link.archive.port = *archivePort;
    link.archive.own_port = *listenPort;
    link.archive.own_ae_title = settings.Get(storage::kOwnAeTitle);
    // An empty own title gets a default, while an empty archive title was refused above.
    if (link.archive.own_ae_title.empty()) link.archive.own_ae_title = "VISTREL";
    link.institution = settings.Get(storage::kInstitution);
    link.uidRoot = settings.Get(storage::kUidRoot);
    // The check runs on the effective root, but the message quotes the text as configured.
    if (const std::string problem = dicom::UidRootProblem(dicom::EffectiveUidRoot(link.uidRoot));
        !problem.empty()) {
        error = "UID root \"" + link.uidRoot + "\": " + problem;
        return std::nullopt;
    }
    return link;
}

std::unique_ptr<ArchiveLink> ArchiveLink::Open(const LinkSetup& setup, const LinkSettings& settings,
                                               std::string& error) {
    const std::string folder = setup.dataFolder + "archive/";
    const std::string objects = folder + "objects/";
    // The outer folder comes first because the objects folder lies inside it.
    for (const std::string& made : {folder, objects}) {
        if (!storage::CreatePrivateFolder(made)) {
            error = "cannot make the folder " + made;
            return nullptr;
        }
    }
    // A recording's encode broken off by the end of the last run may have left its work files; only one
    // program runs on a data folder, so none of them is in use now.
    std::error_code listing;
    // With the error code passed, a folder that cannot be opened gives an empty loop instead of an
    // exception, and Open carries on.
    for (const auto& entry : std::filesystem::directory_iterator(objects, listing)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than the ending: "clip.partial" has 12 characters, is compared
        // from position 4 and goes, while a file called just ".partial" stays.
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0) {
            std::error_code removed;
            std::filesystem::remove(entry.path(), removed);
        }
    }
    const dicom::UidSeedResult seed = dicom::LoadOrCreateUidSeed(setup.dataFolder);
    if (!seed.seed) {
        error = seed.error;
        return nullptr;
    }
    auto uids = dicom::UidMaker::Make(dicom::EffectiveUidRoot(settings.uidRoot), *seed.seed, error);
    if (!uids) return nullptr;
    auto outbox = Outbox::Open(folder + "outbox", error);
    if (!outbox) return nullptr;
    auto held = HeldLog::Open(folder + "held", error);
    if (!held) return nullptr;
    ObjectContext context{setup.saveFolder, *uids, {}, {}};
    context.equipment.softwareVersions = setup.softwareVersion;
    context.equipment.stationName = dicom::StationName();
    context.equipment.institutionName = settings.institution;
    context.patientDetails = setup.patientDetails;
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<ArchiveLink> link(
        new ArchiveLink(setup, std::move(outbox), std::move(held), std::move(context), objects));

    SenderOptions options;
    options.settings = settings.archive;
    options.objects_folder = objects;
    options.storage_commitment = true;
    options.uids = link->m_context.uids;
    options.on_change = setup.onChange;
    // The link lives on the heap, so this address stays valid when the unique_ptr is moved out to
    // the caller.
    ArchiveLink* self = link.get();
    options.prepare = [self](const OutboxItem& item, const std::string& path, std::stop_token stop) {
        return MakeObject(item, path, self->m_context, std::move(stop));
    };
    options.on_held = [self](const OutboxItem& item) { self->Confirmed(item); };
    options.on_gone = [self](const OutboxItem& item) {
        if (self->m_setup.onGone) self->m_setup.onGone(item.capture);
    };
    // The sender works on the link's own outbox by reference. m_outbox is declared before m_sender
    // and is therefore destroyed after it.
    link->m_sender = std::make_unique<Sender>(*link->m_outbox, std::move(options));
    return link;
}

ArchiveLink::ArchiveLink(LinkSetup setup, std::unique_ptr<Outbox> outbox, std::unique_ptr<HeldLog> held,
                         ObjectContext context, std::string objectsFolder)
    : m_setup(std::move(setup)),
      m_outbox(std::move(outbox)),
      m_held(std::move(held)),
      m_context(std::move(context)),
      m_objectsFolder(std::move(objectsFolder)) {}

// Stops the sender while the members its callbacks use still exist.
ArchiveLink::~ArchiveLink() {
    Stop();
}

void ArchiveLink::Start() {
    m_sender->Start();
}

void ArchiveLink::Stop() {
    // m_sender is still null when a link is destroyed before Open has given it its sender, for
    // instance by an exception.
    if (m_sender) m_sender->Stop();
}

// The item is in the outbox before the sender is woken, so the sender finds it there. onChange
// runs here on the thread that queued the item.
bool ArchiveLink::Add(const NewItem& item, std::string& error) {
    if (!m_outbox->Add(item, WallClock::now(), error)) return false;
    m_sender->Wake();
    if (m_setup.onChange) m_setup.onChange(m_sender->Status());
    return true;
}

bool ArchiveLink::Enqueue(const std::string& fullPath, const storage::CaptureTime& examinationStart,
                          std::string& error) {
    const std::string uid = m_context.uids.FreshInstanceUid();
    // An empty UID means failure and has to be caught here, because the object's file name is
    // built from it and would become just ".dcm".
    if (uid.empty()) {
        error = "no random numbers for the object's UID of " + fullPath;
        return false;
    }
    std::string why;
    const std::optional<NewItem> item =
        ItemForCapture(storage::RelativePathOf(fullPath), examinationStart, uid, why);
    // A capture the archive does not take counts as success: the reason in `why` is dropped and
    // `error` stays as it was.
    if (!item) return true;
    return Add(*item, error);
}

// The start recorded with the held object comes first; the time in the capture's name stands in
// when nothing is held or the recorded text does not parse. In the latter case the held UID is
// still used.
bool ArchiveLink::SendAgain(const std::string& fullPath, std::string& error) {
    const std::string capture = storage::RelativePathOf(fullPath);
    const std::optional<HeldObject> held = m_held->Find(capture);
    std::optional<storage::CaptureTime> start;
    if (held) start = ParseExaminationStart(held->examination_start);
    if (!start) start = ExaminationStartOfRecording(capture);
    if (!start) {
        error = fullPath + " is not a capture the archive takes.";
        return false;
    }
    std::string uid = held ? held->sop_instance_uid : m_context.uids.FreshInstanceUid();
    std::string why;
    const std::optional<NewItem> item = ItemForCapture(capture, *start, uid, why);
    // Unlike in Enqueue, a capture that is not taken is a failure here, since the caller asked for
    // this very one.
    if (!item) {
        error = fullPath + " is not sent to the archive: " + why + ".";
        return false;
    }
    return Add(*item, error);
}

// The flag is exchanged only after a failed write, so the first failure alone reaches
// onWriteFailure. Whether or not the write succeeded, the object file is removed and onHeld is
// called.
void ArchiveLink::Confirmed(const OutboxItem& item) {
    std::string error;
    if (!m_held->Record(item, error) && !m_writeFailureTold.exchange(true) && m_setup.onWriteFailure)
        m_setup.onWriteFailure(error);
    std::error_code removed;
    std::filesystem::remove(m_objectsFolder + item.object_file, removed);
    if (m_setup.onHeld) m_setup.onHeld(item.capture);
}

SenderStatus ArchiveLink::Status() const {
    return m_sender->Status();
}

std::optional<HeldObject> ArchiveLink::Held(const std::string& fullPath) const {
    return m_held->Find(storage::RelativePathOf(fullPath));
}

// The study UID is not kept in the held log but derived again from the patient ID in the capture's
// name and the recorded start. The result is empty when either cannot be read.
std::string ArchiveLink::StudyUidOf(const std::string& fullPath, const HeldObject& held) const {
    const auto identity = dicom::IdentityOfCapture(storage::RelativePathOf(fullPath));
    const auto start = ParseExaminationStart(held.examination_start);
    if (!identity || !start) return {};
    return m_context.uids.StudyUid(identity->patientId, *start);
}

}  // namespace archive
