/*
 * Ties the capture index to the cells, counters and mouse navigation that show it. Changes go into
 * the index first, and drawing then works from a snapshot of it, so no list is kept here as well.
 * Worker threads only mark the lists as changed; a queued signal brings the redraw to the thread
 * this object lives in. Drawing does nothing until attach has supplied the surfaces and hooks.
 */
#include "library/library_controller.h"

#include <QString>

#include "platform/message_box.h"
#include "storage/capture_names.h"

namespace library {

namespace {

// The folder of a file's path, with its '/'; "" for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// dataFile is copied into the index, not moved, because the audit log's folder is taken from it
// afterwards.
LibraryController::LibraryController(std::string dataFile, std::string saveFolder, QObject* parent)
    : QObject(parent),
      m_index(std::make_unique<storage::FileIndex>(dataFile, std::move(saveFolder))),
      m_audit(std::make_unique<storage::AuditLog>(FolderOf(dataFile))) {
    // Workers file captures from their own threads; the redraw happens where the cells live.
    connect(this, &LibraryController::listChanged, this, &LibraryController::Redraw, Qt::QueuedConnection);
}

LibraryController::~LibraryController() = default;

void LibraryController::attach(CellSurfaces cells, CounterSurfaces counters, const QColor& background,
                               LibraryHooks hooks) {
    // The hooks are stored first and then copied from the member, since the parameter is empty of
    // use after the move.
    m_hooks = std::move(hooks);
    ViewHooks viewHooks;
    viewHooks.lists = ListsFromIndex(*m_index);
    viewHooks.mode = m_hooks.mode;
    viewHooks.enterMode = m_hooks.enterMode;
    viewHooks.playbackFile = m_hooks.playbackFile;
    viewHooks.setFrameCount = m_hooks.setFrameCount;
    viewHooks.archived = m_hooks.archived;
    m_views = std::make_unique<LibraryViews>(cells, std::move(viewHooks));
    m_views->setBackground(background);
    m_counters = counters;
}

void LibraryController::attachNavigator(NavigatorHooks hooks) {
    // Dereferences the views, so attach must have run before this.
    m_navigator = std::make_unique<Navigator>(*m_views, *m_index, std::move(hooks));
}

void LibraryController::ShowPatient(int id, bool refreshStills) {
    m_currentId = id;
    m_index->QueryId(id, refreshStills);
}

std::string LibraryController::UseNewSaveFolder(const std::string& dataFolder, storage::Settings& settings,
                                                int year) {
    // The order matters: the folders are prepared before the setting is read back, and the index
    // is rebuilt on the new folder before the patient's query runs against it.
    storage::PrepareSaveFolders(dataFolder, settings, year);
    const std::string saveFolder = settings.Get(storage::kSaveFolder);
    m_index->SetSaveFolder(saveFolder);
    RebuildIndex();
    ShowPatient(currentId(), true);
    MarkListChanged();
    DrawCountersAndId();
    return saveFolder;
}

void LibraryController::RebuildIndex() {
    if (!m_index->RebuildIndex().saved) ReportDataFileFailure();
}

void LibraryController::FileCapture(const std::string& fullPath) {
    // The capture goes to whichever patient is current at this moment, not when its recording
    // began.
    m_index->AppendCapture(fullPath, m_currentId);
    if (!m_index->DataFileSaved()) ReportDataFileFailure();
    MarkListChanged();
}

void LibraryController::MarkListChanged() {
    // Only the caller that turns the flag from false to true emits; later changes share that
    // queued redraw until Redraw clears the flag.
    if (m_redrawPending.exchange(true)) return;
    emit listChanged();
}

void LibraryController::ReportDataFileFailure() {
    // The atomic exchange lets one caller through even if several threads fail together.
    if (m_dataFileFailureTold.exchange(true)) return;
    platform::ShowMessage(QString::fromStdString(m_index->DataFilePath() + " can't be written."));
}

void LibraryController::Redraw() {
    // Cleared before the snapshot is taken, so a change arriving during the drawing queues another
    // redraw instead of being lost.
    m_redrawPending = false;
    if (!m_views) return;
    const storage::QueryResult lists = m_index->Snapshot();
    switch (m_hooks.mode()) {
        case screen::DisplayMode::Live:
        case screen::DisplayMode::Playback:
            m_views->DrawThumbnailList(lists.listTop);
            break;
        case screen::DisplayMode::FourStills:
            m_views->ShowFourStillsAndList(lists.listTop);
            break;
        case screen::DisplayMode::SingleStill:
            m_views->ShowSingleStill(lists.selectedCapture);
            m_views->DrawThumbnailList(lists.listTop);
            break;
    }
    DrawCountersAndId();
}

void LibraryController::DrawCountersAndId() {
    // Views exist only after attach, which also sets the mode hook; calling an empty std::function
    // would throw.
    if (!m_views) return;
    const storage::QueryResult result = m_index->Snapshot();
    DrawCounters(m_counters, m_search.dateMatchCount, {result.fileTotal, result.idMatchCount}, m_hooks.mode());
    DrawCurrentId(m_counters, m_currentId);
}

}  // namespace library
