// The library cells: ten thumbnail slots, four panes, the single view and the large area, and the operations
// through which the library commands read and redraw them. UI thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QColor>

#include "library/cell_widget.h"
#include "library/picture_cache.h"
#include "screen/layout.h"
#include "screen/mode_table.h"
#include "storage/file_index.h"

namespace storage {
class FileIndex;
}

namespace library {

// The query results the views show (a copy taken from the file index).
struct LibraryLists {
    std::string saveFolder;               // ends in '/'
    std::vector<std::string> idFileList;  // relative paths; entries past the end count as empty
    std::array<std::string, 5> fourStillList;
    std::string selectedCapture;
    int listTop = 0;
};

// Reads the lists from the file index (a snapshot under its lock) together with its save folder.
std::function<LibraryLists()> ListsFromIndex(const storage::FileIndex& index);

// The cell widgets, by cell number.
struct CellSurfaces {
    std::array<CellWidget*, 10> thumbnails{};
    std::array<CellWidget*, 4> panes{};
    CellWidget* view = nullptr;
    CellWidget* largeArea = nullptr;
};

// What the views need from the main window.
struct ViewHooks {
    std::function<LibraryLists()> lists;                 // the current query results
    std::function<screen::DisplayMode()> mode;           // DisplayMode
    std::function<void(screen::DisplayMode)> enterMode;  // sets DisplayMode and runs ApplyMode
    std::function<std::string()> playbackFile;           // PlaybackFile (full path) for cell 14 in Playback
    std::function<void(int)> setFrameCount;  // FrameCount of the clip last drawn in a pane or the view
    std::function<bool(const std::string&)> archived;  // the clinic's archive holds the capture (full path)
};

// Library state kept by the main window for the whole run.
struct CellState {
    int targetCell = -1;              // cell of the last mouse press or right click, -1 for none
    bool singleStillEnlarged = true;  // the view's last still went to the large area
};

struct PreparedCell;  // a cell's decoded and scaled picture, ready to paint (still_planner.h)
struct CellBatch;     // the cells of one redraw and the decoding they need (still_planner.h)

class LibraryViews {
public:
    LibraryViews(CellSurfaces surfaces, ViewHooks hooks);

    CellState& state() { return m_state; }
    const CellState& state() const { return m_state; }
    void setBackground(const QColor& c) { m_background = c; }  // the window background (margins, large area)

    // True when the cell holds no capture; the view in Playback holds the player's clip.
    bool CellIsEmpty(int cell) const;
    std::string CellPath(int cell) const;  // full path, empty when the cell names no capture

    void DrawThumbnailList(int top);
    void DrawSlot(int k, const std::string& fullPath);
    void DrawPane(int pane, const std::string& relativePath);  // pane 10-13
    void ShowFourStills(int mask);
    // The four panes and the column in one go, as the redraw after a change of the list does: their files
    // are decoded side by side, and a file in both is decoded once.
    void ShowFourStillsAndList(int top);
    void ShowSingleStill(const std::string& relativePath);

    // Decoded stills kept between redraws; a file is decoded again only when it changed on disk.
    PictureCache& pictureCache() { return m_cache; }

private:
    void paintSlot(int k, const std::string& fullPath, const PreparedCell& prepared);
    void drawPanes(const std::vector<std::pair<int, std::string>>& panes);
    void addPanes(CellBatch& batch, const LibraryLists& l, const std::vector<std::pair<int, std::string>>& panes);
    void addSlots(CellBatch& batch, const LibraryLists& l, int top);
    void paintPanes(const CellBatch& batch);
    void paintSlots(const CellBatch& batch);
    CellSurfaces m_cells;
    ViewHooks m_hooks;
    CellState m_state;
    QColor m_background{240, 240, 240};
    PictureCache m_cache;
};

}  // namespace library
