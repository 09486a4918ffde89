// The library as the main window runs it: the data file's index and its queries, the patient whose
// captures are shown, the thumbnail slots, panes and view, the counters and the mouse navigation.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QColor>
#include <QObject>

#include "library/counters.h"
#include "library/navigation.h"
#include "library/views.h"
#include "screen/mode_table.h"
#include "storage/file_index.h"

namespace library {

// What the library needs from the rest of the window: the mode on screen and the player's clip.
struct LibraryHooks {
    std::function<screen::DisplayMode()> mode;
    std::function<void(screen::DisplayMode)> enterMode;  // the window shows that mode's controls
    std::function<std::string()> playbackFile;  // full path, "" when no clip is loaded
    std::function<void(int)> setFrameCount;     // the length of the clip last drawn in a pane or the view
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
    Navigator& navigator() { return *m_navigator; }
    SearchState& search() { return m_search; }

    // The patient whose captures are filed and shown (any thread reads it).
    int currentId() const { return m_currentId.load(); }
    // A patient was chosen: the lists follow the ID (the four newest stills too when refreshStills).
    void ShowPatient(int id, bool refreshStills);

    // Reads the data file from the save folders again; a data file that cannot be written is told once.
    void RebuildIndex();
    // Any thread: the capture is listed (in memory at least) under the current patient and the lists are
    // redrawn; a data file that cannot take it is told once.
    void FileCapture(const std::string& fullPath);
    // Any thread: the lists changed and are drawn again once the window's thread gets there; changes
    // that come together are drawn once.
    void MarkListChanged();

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
    std::atomic<bool> m_redrawPending{false};
};

}  // namespace library
