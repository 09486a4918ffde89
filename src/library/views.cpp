/*
 * Draws the library's cells and tells commands what each cell holds. Methods that redraw several
 * cells follow one path: read the lists through the hook, collect cells and decoding jobs in a
 * CellBatch, prepare the batch with m_cache, then paint. Painting takes the batch's results, so
 * prepare has to come between adding and painting. The single view decides for itself which
 * surface its still lands on and remembers that in m_state, because the next still may have to
 * clear the other surface.
 */
#include "library/views.h"

#include <QPainter>

#include "library/archived_mark.h"
#include "library/scaled_picture.h"
#include "library/still_planner.h"
#include "storage/capture_kinds.h"
#include "storage/capture_names.h"
#include "storage/file_index.h"

namespace library {

namespace {

const QColor kBlank(230, 230, 230);
const QColor kPlayMarkOrdinary(100, 100, 100);
const QColor kPlayMarkTemporary(255, 10, 10);
const QColor kPlayMarkLarge(200, 200, 200);

// Case-sensitive search. An empty path never matches, so callers can pass an empty slot's path
// without testing it first.
bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

QRect ToQ(const CellRect& r) {
    return QRect(r.x, r.y, r.w, r.h);
}

// Leaves the outermost ring of pixels as it was: a 100 by 80 canvas gets a fill of 98 by 78. The
// temporary painter ends with its statement, so a caller can open another painter on the same
// image straight after.
void FillBlank(CellWidget* cell) {
    QImage& img = cell->canvas();
    QPainter(&img).fillRect(1, 1, img.width() - 2, img.height() - 2, kBlank);
}

// Right-pointing triangle of one-pixel rows: `half` rows growing by two pixels, then `half` rows shrinking.
void DrawPlayMark(QImage& img, int left, int top, int half, const QColor& colour) {
    QPainter p(&img);
    // The widest row belongs to the second loop. With half = 10 the widths run 0, 2, ... 18 and
    // then 20, 18, ... 2, so the mark takes up 20 by 20 pixels.
    for (int i = 0; i < half; ++i) p.fillRect(left, top + i, 2 * i, 1, colour);
    for (int j = 0; j < half; ++j) p.fillRect(left, top + half + j, 2 * half - 2 * j, 1, colour);
}

// Blank and Failed look the same on screen. Each kind ends in present(), so a caller that draws
// more on the canvas afterwards has to present again.
void Paint(CellWidget* cell, const PreparedCell& r, const QColor& background) {
    QImage& img = cell->canvas();
    switch (r.kind) {
        case PreparedCell::Kind::Blank:
        case PreparedCell::Kind::Failed:
            FillBlank(cell);
            break;
        case PreparedCell::Kind::Stretched:
            QPainter(&img).drawImage(1, 1, r.picture);
            break;
        case PreparedCell::Kind::Fitted: {
            {
                // The inner block ends this painter before DrawPlayMark opens its own: Qt allows
                // one active painter on an image at a time.
                QPainter p(&img);
                if (!r.picture.isNull()) p.drawImage(r.fit.picture.x, r.fit.picture.y, r.picture);
                // The margins go on after the picture, so where the two overlap the background
                // wins.
                for (int i = 0; i < r.fit.marginCount; ++i) p.fillRect(ToQ(r.fit.margins[i]), background);
            }
            if (r.clip) {
                const CellRect at = r.fit.picture;
                DrawPlayMark(img, at.x + at.w / 2 - 10, at.y + at.h / 2 - 10 - 20, 20, kPlayMarkLarge);
            }
            break;
        }
    }
    cell->present();
}

}  // namespace

std::function<LibraryLists()> ListsFromIndex(const storage::FileIndex& index) {
    // The index is captured by reference and must outlive the returned function. Each call takes a
    // new snapshot, so two calls in one operation may see different lists.
    return [&index] {
        storage::QueryResult q = index.Snapshot();
        LibraryLists l;
        l.saveFolder = index.SaveFolder();
        l.idFileList = std::move(q.idFileList);
        l.fourStillList = std::move(q.fourStillList);
        l.selectedCapture = std::move(q.selectedCapture);
        l.listTop = q.listTop;
        return l;
    };
}

LibraryViews::LibraryViews(CellSurfaces surfaces, ViewHooks hooks)
    : m_cells(surfaces), m_hooks(std::move(hooks)) {}

// The lists hook has to be set, and the mode hook too once the view is asked about; only
// playbackFile may be missing. A number that is neither slot, pane nor view counts as not empty.
bool LibraryViews::CellIsEmpty(int cell) const {
    const LibraryLists l = m_hooks.lists();
    if (screen::IsSlotCell(cell)) {
        // With listTop 20, cell 3 shows entry 23, which a list of 23 entries does not have, so the
        // cell is empty. The sign of listTop is tested apart because the unsigned sum can wrap:
        // listTop -1 and cell 1 would give entry 0.
        const std::size_t i = static_cast<std::size_t>(l.listTop) + static_cast<std::size_t>(cell);
        return l.listTop < 0 || i >= l.idFileList.size() || l.idFileList[i].empty();
    }
    if (screen::IsPaneCell(cell)) return l.fourStillList[cell - screen::kFirstPaneCell].empty();
    // In Playback the view shows the player's clip, whatever still was selected before.
    if (cell == screen::kViewCell && m_hooks.mode() == screen::DisplayMode::Playback)
        return !m_hooks.playbackFile || m_hooks.playbackFile().empty();
    if (cell == screen::kViewCell) return l.selectedCapture.empty();
    return false;
}

// The view names a file only in Playback and SingleStill. In another mode the result is empty even
// when selectedCapture is set, although CellIsEmpty goes by selectedCapture there.
std::string LibraryViews::CellPath(int cell) const {
    const LibraryLists l = m_hooks.lists();
    std::string rel;
    if (screen::IsSlotCell(cell)) {
        const std::size_t i = static_cast<std::size_t>(l.listTop) + static_cast<std::size_t>(cell);
        if (l.listTop >= 0 && i < l.idFileList.size()) rel = l.idFileList[i];
    } else if (screen::IsPaneCell(cell)) {
        rel = l.fourStillList[cell - screen::kFirstPaneCell];
    } else if (cell == screen::kViewCell) {
        const screen::DisplayMode mode = m_hooks.mode();
        // The player's path is already a full one and must not get the save folder in front, hence
        // the early return.
        if (mode == screen::DisplayMode::Playback)
            return m_hooks.playbackFile ? m_hooks.playbackFile() : std::string();
        if (mode == screen::DisplayMode::SingleStill) rel = l.selectedCapture;
    }
    // An empty cell names no file: the bare save folder must never reach a delete or a copy.
    return rel.empty() ? std::string() : l.saveFolder + rel;
}

// `prepared` counts only for a .jpg path. Any other path, the empty one included, gets the blank
// fill, so the slot's previous picture does not stay.
void LibraryViews::paintSlot(int k, const std::string& fullPath, const PreparedCell& prepared) {
    CellWidget* cell = m_cells.thumbnails[k];
    QImage& img = cell->canvas();
    if (Has(fullPath, ".jpg")) {
        Paint(cell, prepared, m_background);
    } else {
        FillBlank(cell);
        // Half the mark's size is 10, so taking 10 from the canvas centre in both directions
        // centres the 20 by 20 mark.
        if (storage::HasPlayMark(fullPath))
            DrawPlayMark(img, img.width() / 2 - 10, img.height() / 2 - 10, 10,
                         storage::IsTemporaryName(fullPath) ? kPlayMarkTemporary : kPlayMarkOrdinary);
    }
    if (!fullPath.empty() && m_hooks.archived && m_hooks.archived(fullPath)) DrawArchivedMark(img);
    // Paint presented a still before the archived mark was drawn over it; this call covers the
    // mark as well.
    cell->present();
}

// Queues a draw for every slot that has a widget, even when no entry belongs to it: the empty path
// is what makes paintSlot clear the slot.
void LibraryViews::addSlots(CellBatch& batch, const LibraryLists& l, int top) {
    for (int k = 0; k < screen::kThumbnailSlots; ++k) {
        if (!m_cells.thumbnails[k]) continue;
        CellBatch::SlotDraw d;
        d.k = k;
        // Computed in long long so that a large top cannot overflow. A negative top leaves the
        // first slots empty: with top -2, slots 0 and 1 are blank and slot 2 shows entry 0.
        const long long i = static_cast<long long>(top) + k;
        if (i >= 0 && i < storage::kIdFileListSize && i < static_cast<long long>(l.idFileList.size()) &&
            !l.idFileList[static_cast<std::size_t>(i)].empty())
            d.path = l.saveFolder + l.idFileList[static_cast<std::size_t>(i)];
        // Other files need no decoding and keep the default d.still. paintSlots still passes that
        // default to batch.result, which therefore has to accept it.
        if (Has(d.path, ".jpg"))
            d.still = batch.addStillCell(d.path, {false, m_cells.thumbnails[k]->canvas().size(), {}});
        batch.slotDraws.push_back(std::move(d));
    }
}

void LibraryViews::paintSlots(const CellBatch& batch) {
    for (const CellBatch::SlotDraw& d : batch.slotDraws) paintSlot(d.k, d.path, batch.result(d.still));
}

void LibraryViews::DrawThumbnailList(int top) {
    const LibraryLists l = m_hooks.lists();
    CellBatch batch;
    addSlots(batch, l, top);
    // The four panes show the newest stills, which are mostly in the column too: such a file is decoded at
    // the pane's reduction, and the panes drawn with it take it from the cache.
    if (m_hooks.mode && m_hooks.mode() == screen::DisplayMode::FourStills) {
        for (int p = 0; p < 4; ++p) {
            const std::string& rel = l.fourStillList[static_cast<std::size_t>(p)];
            // Clips are passed over because only stills have a StillJob to extend.
            if (rel.empty() || storage::IsVideoName(rel) || !m_cells.panes[p]) continue;
            // Extends only jobs the column already has; a pane's still that is not in the column
            // adds none. This has to happen before prepare, which does the decoding. Nothing is
            // painted in the panes here.
            for (StillJob& j : batch.stills)
                if (j.path == l.saveFolder + rel)
                    j.alsoServes.push_back(Inside(m_cells.panes[p]->canvas().size()));
        }
    }
    batch.prepare(m_cache);
    paintSlots(batch);
}

// Takes a full path, where DrawPane takes one relative to the save folder, and does not read the
// lists. Cells outside the slots are ignored.
void LibraryViews::DrawSlot(int k, const std::string& fullPath) {
    if (!screen::IsSlotCell(k) || !m_cells.thumbnails[k]) return;
    std::vector<StillJob> jobs;
    if (Has(fullPath, ".jpg"))
        JobFor(jobs, fullPath).cells.push_back({false, m_cells.thumbnails[k]->canvas().size(), {}});
    PrepareStills(jobs, m_cache);
    // There is either no job or exactly one job with one cell, so the two front() calls are valid
    // whenever jobs is not empty.
    paintSlot(k, fullPath, jobs.empty() ? PreparedCell{} : jobs.front().cells.front().result);
}

void LibraryViews::DrawPane(int pane, const std::string& relativePath) {
    if (!screen::IsPaneCell(pane)) return;
    drawPanes({{pane, relativePath}});
}

// Each pair holds a cell number, not an index from 0, and a path relative to the save folder. The
// number is not checked here, so callers must pass pane cells only.
void LibraryViews::addPanes(CellBatch& batch, const LibraryLists& l,
                            const std::vector<std::pair<int, std::string>>& panes) {
    for (const auto& [pane, rel] : panes) {
        CellWidget* cell = m_cells.panes[pane - screen::kFirstPaneCell];
        if (!cell) continue;
        CellBatch::PaneDraw d;
        d.cell = cell;
        const std::string full = l.saveFolder + rel;
        // An empty pane names the bare save folder, which is no picture: it stays blank.
        if (!rel.empty() && storage::IsVideoName(rel)) {
            // Stored as an index because later push_backs may move the vector's elements.
            d.clip = static_cast<int>(batch.clips.size());
            batch.clips.push_back({full, cell->canvas().size(), {}});
        } else if (!rel.empty()) {
            d.still = batch.addStillCell(full, {true, cell->canvas().size(), {}});
        }
        // Also reached for an empty pane, with neither clip nor still set, so that paintPanes
        // blanks it.
        batch.paneDraws.push_back(d);
    }
}

void LibraryViews::paintPanes(const CellBatch& batch) {
    for (const CellBatch::PaneDraw& d : batch.paneDraws) {
        PreparedCell r;
        if (d.clip >= 0) {
            r = batch.clips[static_cast<std::size_t>(d.clip)].result;
            // A clip that cannot be opened or yields no frame shows the blank fill.
            if (r.frameCount >= 0 && m_hooks.setFrameCount) m_hooks.setFrameCount(r.frameCount);
        } else {
            r = batch.result(d.still);
        }
        Paint(d.cell, r, m_background);
    }
}

void LibraryViews::drawPanes(const std::vector<std::pair<int, std::string>>& panes) {
    CellBatch batch;
    addPanes(batch, m_hooks.lists(), panes);
    batch.prepare(m_cache);
    paintPanes(batch);
}

namespace {

// Mask 5 gives panes 10 and 12, mask 15 all four. For masks 0 to 15 the test for 8 or more is the
// same as testing that bit.
std::vector<std::pair<int, std::string>> PanesOf(const LibraryLists& l, int mask) {
    std::vector<std::pair<int, std::string>> panes;
    if (mask & 1) panes.emplace_back(10, l.fourStillList[0]);
    if (mask & 2) panes.emplace_back(11, l.fourStillList[1]);
    if (mask & 4) panes.emplace_back(12, l.fourStillList[2]);
    if (mask >= 8) panes.emplace_back(13, l.fourStillList[3]);
    return panes;
}

}  // namespace

// Panes outside the mask are not repainted. The lists are read after the mode hook has run, so
// they include whatever it changed.
void LibraryViews::ShowFourStills(int mask) {
    if (m_hooks.enterMode) m_hooks.enterMode(screen::DisplayMode::FourStills);
    drawPanes(PanesOf(m_hooks.lists(), mask));
}

void LibraryViews::ShowFourStillsAndList(int top) {
    if (m_hooks.enterMode) m_hooks.enterMode(screen::DisplayMode::FourStills);
    // One snapshot serves both panes and column, so they agree even if the index changes during
    // the redraw.
    const LibraryLists l = m_hooks.lists();
    CellBatch batch;
    addPanes(batch, l, PanesOf(l, screen::kAllPanes));
    addSlots(batch, l, top);
    batch.prepare(m_cache);
    paintPanes(batch);
    paintSlots(batch);
}

void LibraryViews::ShowSingleStill(const std::string& relativePath) {
    if (m_hooks.enterMode) m_hooks.enterMode(screen::DisplayMode::SingleStill);
    CellWidget* view = m_cells.view;
    CellWidget* large = m_cells.largeArea;
    if (!view) return;
    const LibraryLists l = m_hooks.lists();
    const std::string full = l.saveFolder + relativePath;
    if (relativePath.empty() || storage::IsVideoName(relativePath)) {
        // An empty view is blank; a clip shows its first frame as in a pane. The enlarged flag stays as it
        // is.
        view->raise();
        PreparedCell r;
        if (!relativePath.empty()) {
            r = PrepareClip(full, view->canvas().size());
            if (m_hooks.setFrameCount) m_hooks.setFrameCount(r.frameCount);
        }
        Paint(view, r, m_background);
        return;
    }
    const QSize vs = view->canvas().size();
    // Decode for whichever surface the picture will land on: the large area when it does not fit the view.
    const auto header = JpegSize(full);
    // Up to 5 pixels over is still taken as fitting: for a view 640 wide, 645 stays and 646 goes
    // to the large area. Without a readable header the view's size is assumed.
    const bool tooLarge = header && (header->width > vs.width() + 5 || header->height > vs.height() + 5);
    // This choice only steers the decoding; the surface itself is chosen below from the decoded
    // picture.
    const QSize target = (tooLarge && large) ? large->canvas().size() : vs;
    std::vector<StillJob> jobs(1);
    jobs[0].path = full;
    jobs[0].alsoServes.push_back(Inside(target));
    PrepareStills(jobs, m_cache);
    const CachedPicture source = jobs[0].source();
    const Decoded& d = source.picture;
    // Leaves before any surface is raised or cleared, so singleStillEnlarged still describes what
    // is on screen.
    if (d.pixels.empty()) return;  // the view keeps what it showed
    // Tested again on the decoded picture, since the header may have been unreadable above.
    const bool enlarge = d.size.width > vs.width() + 5 || d.size.height > vs.height() + 5;
    CellWidget* surface = (enlarge && large) ? large : view;
    // The previous still went to the large area and this one does not, so the old picture is wiped
    // there. The flag starts as true, so the first still that fits the view clears the large area
    // too.
    if (surface == view && m_state.singleStillEnlarged && large) {
        QImage& a = large->canvas();
        QPainter(&a).fillRect(0, 0, a.width(), a.height(), m_background);
        large->present();
    }
    PreparedCell r;
    r.kind = PreparedCell::Kind::Fitted;
    r.fit = FitPicture(d.size.width, d.size.height, surface->canvas().width(), surface->canvas().height());
    // The surface may differ from the decoding target, so the shrink is worked out for the real
    // surface and the reduction the picture actually has.
    r.picture = Scaled(d.pixels, r.fit.picture.w, r.fit.picture.h,
                       jobs[0].shrinkFor(Inside(surface->canvas().size()), source.reduction));
    surface->raise();
    Paint(surface, r, m_background);
    // Set last, because the wipe above needs the previous value. Without a large area the surface
    // is the view, which is never null here, so this gives false.
    m_state.singleStillEnlarged = surface == large;
}

}  // namespace library
