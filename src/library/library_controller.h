// The library as the main window runs it: the data file's index and its queries, the patient whose
// captures are shown, the thumbnail slots, panes and view, the counters and the mouse navigation.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QObject>

#include "library/counters.h"
#include "library/navigation.h"
#include "library/views.h"
#include "screen/mode_table.h"
#include "storage/audit_log.h"
#include "storage/file_index.h"
#include "storage/settings.h"

namespace library {

// What the library needs from the rest of the window: the mode on screen and the player's clip.
struct LibraryHooks {
    std::function<screen::DisplayMode()> mode;
    std::function<void(screen::DisplayMode)> enterMode;  // the window shows that mode's controls
    std::function<std::string()> playbackFile;  // full path, "" when no clip is loaded
    std::function<void(int)> setFrameCount;     // the length of the clip last drawn in a pane or the view
    // With an archive set: what the archive keeps of a capture (full path), as the audit log notes it; ""
    // when it keeps nothing of it.
    std::function<std::string(const std::string&)> archiveKeeps;
    // The archive holds the capture (full path): its thumbnail shows the mark.
    std::function<bool(const std::string&)> archived;
    // A capture was filed again under another ID (full paths), on the interface thread.
    std::function<void(const std::string& oldPath, const std::string& newPath)> refiled;
};

// What a delete from a cell's menu removes, and what must let go of it first.
struct DeleteRoute {
    std::string path;            // full path; "" when there is nothing to delete
    bool releaseClip = false;    // the player reads the capture: it stops first
    bool leavePlayback = false;  // the clip was on view: SingleStill follows with nothing selected
    bool clearView = false;      // the view showed it: nothing is selected afterwards
};

// Search state kept for the whole run.
struct SearchState {
    int dateMatchCount = -1;  // -1: no date search yet
    int lastSearchDate = -1;
    int lastNewId = 0;
};

class LibraryController : public QObject {
    Q_OBJECT
public:
    LibraryController(std::string dataFile, std::string saveFolder, QObject* parent = nullptr);
    ~LibraryController() override;

    // The cells and counters to draw into, once the window has made its controls.
    void attach(CellSurfaces cells, CounterSurfaces counters, const QColor& background, LibraryHooks hooks);
    // The mouse gestures on the cells; the hooks reach the player and the window.
    void attachNavigator(NavigatorHooks hooks);

    storage::FileIndex& index() { return *m_index; }
    const storage::FileIndex& index() const { return *m_index; }
    LibraryViews& views() { return *m_views; }
    // The display mode on screen, as the window tells it.
    screen::DisplayMode displayMode() const { return m_hooks.mode(); }
    // The folder the captures are filed in (ends in '/').
    std::string saveFolder() const { return m_index->SaveFolder(); }
    // The data file's lines, as a backup copies them (any thread).
    std::vector<std::string> dataLines() const { return m_index->DataLines(); }
    // The captures of the four panes, as relative paths ("" for an empty pane).
    std::array<std::string, 5> fourStills() const { return m_index->Snapshot().fourStillList; }
    // The cell of the last press: the cell a menu command acts on, or the slider's code after a press there.
    int& targetCell() { return m_views->state().targetCell; }
    Navigator& navigator() { return *m_navigator; }
    SearchState& search() { return m_search; }

    // The patient whose captures are filed and shown (any thread reads it).
    int currentId() const { return m_currentId.load(); }
    // A patient was chosen: the lists follow the ID (the four newest stills too when refreshStills).
    void ShowPatient(int id, bool refreshStills);

    // A new save folder setting is used at once: the folder and its year folder are made, and the library
    // is read from it as at start-up, so the lists never name captures of one folder while new captures go
    // to the other. Returns the folder the captures now go to.
    std::string UseNewSaveFolder(const std::string& dataFolder, storage::Settings& settings, int year);
    // Reads the data file from the save folders again; a data file that cannot be written is told once.
    void RebuildIndex();
    // Any thread: the capture is listed (in memory at least) under the current patient and the lists are
    // redrawn; a data file that cannot take it is told once.
    void FileCapture(const std::string& fullPath);
    // Any thread: the lists changed and are drawn again once the window's thread gets there; changes
    // that come together are drawn once.
    void MarkListChanged();

    // The commands of a cell's right-click menu that work on the library alone; `cell` is TargetCell.
    // DeleteCapture takes the capture's full path once the player has let go of it: the file goes to the
    // trash and leaves the data file, the list, the panes and the view; the counters follow. A file the
    // trash refuses stays on disk (told); the audit line says which of these happened.
    void DeleteCapture(const std::string& fullPath);
    // Which capture a delete on `cell` removes in the mode on screen: a clip under the player (in a slot, or
    // in the view in Playback) is freed from it first.
    DeleteRoute RouteDelete(int cell) const;
    // The routed capture is deleted (see DeleteCapture); false when the route named none.
    bool DeleteRouted(const DeleteRoute& route);
    // A still alone in the view, selected so a redraw shows it again.
    void ShowStillAlone(const std::string& relativePath);
    // The end of the program: the temporary recordings that were never kept go to the trash.
    void DiscardTemporaryRecordings();
    // A pane shows nothing; its capture stays on disk and in the list.
    void CancelDisplay(int cell);
    // The patient of the cell's capture becomes current and the list shows all of that patient's captures.
    void SearchById(int cell);
    // Every capture whose date contains `dateText` (YYYY, YYYYMM, YYYYMMDD or any part of it), oldest first.
    void SearchDate(const std::string& dateText);
    // A copy of the cell's capture filed under reference category k (ID 9k000000); false when nothing was
    // copied (a failed copy was reported).
    bool SetAsReference(int cell, int k);
    // Category k's captures are listed and its ID becomes current.
    void ShowReferenceCategory(int k);
    // Every category's captures, sorted by name; the current ID stays.
    void ShowAllReferences();
    // A capture written under a new name was checked complete: it joins the data file (not the list).
    // False when the data file could not take it (told once; it is listed in memory all the same).
    bool AppendToIndex(const std::string& fullPath);
    // The capture's line leaves the data file (told once when the file cannot be rewritten).
    void RemoveCaptureLine(const std::string& fullPath);
    // One line of the audit file (`action` one of storage::audit's) naming the captures at the full paths
    // ("" for none); a file that cannot be written is told once.
    void Audit(std::string_view action, const std::string& oldFullPath, const std::string& newFullPath);
    // A capture is filed again under another ID and listed (full paths): those who follow new captures learn
    // of it.
    void Refiled(const std::string& oldFullPath, const std::string& newFullPath);

public slots:
    // The views of the current mode, the thumbnails, the counters and the ID readout, from the lists.
    void Redraw();
    void DrawCountersAndId();

signals:
    // The lists changed (emitted from any thread); the views follow on their own thread.
    void listChanged();

private:
    void ReportDataFileFailure();

    std::unique_ptr<storage::FileIndex> m_index;
    std::unique_ptr<LibraryViews> m_views;
    std::unique_ptr<Navigator> m_navigator;
    CounterSurfaces m_counters;
    LibraryHooks m_hooks;
    SearchState m_search;
    std::atomic<int> m_currentId{0};
    std::atomic<bool> m_dataFileFailureTold{false};
    std::unique_ptr<storage::AuditLog> m_audit;
    bool m_auditFailureTold = false;
    std::atomic<bool> m_redrawPending{false};
};

}  // namespace library
