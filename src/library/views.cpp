#include "library/views.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <QPainter>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "library/decode.h"
#include "library/fit.h"
#include "storage/capture_kinds.h"
#include "storage/file_index.h"

namespace library {

// What one cell will show, worked out away from the widgets: decoding and scaling may run on any thread, only
// the painting (Paint) needs the UI thread.
struct PreparedCell {
    enum class Kind { Blank, Failed, Stretched, Fitted } kind = Kind::Blank;
    QImage picture;       // already at its drawn size
    Fit fit;              // for Fitted
    bool clip = false;    // draw the large play mark over a fitted first frame
    int frameCount = -1;  // for clips: the frame count read on opening
};

namespace {

const QColor kBlank(230, 230, 230);
const QColor kPlayMarkOrdinary(100, 100, 100);
const QColor kPlayMarkTemporary(255, 10, 10);
const QColor kPlayMarkLarge(200, 200, 200);

bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// A temporary recording carries the year plus 100 in its name: the character 17 from the end is "1".
bool IsTemporary(const std::string& path) {
    return path.size() >= 17 && path[path.size() - 17] == '1';
}

// Scales the decoded picture to exactly w x h (area averaging keeps a reduced still smooth) into a 32-bit
// picture, the cells' own format, so painting it is a plain copy. A BGRX still is scaled straight into that
// picture; other pixels are scaled, then given their fourth byte. A picture decoded at a finer reduction than
// the cell asks for (`shrink` > 1, shared with a larger cell) is first averaged down by that factor, to the
// very size the coarser decode would have produced.
QImage Scaled(const cv::Mat& pixels, int w, int h, int shrink = 1) {
    if (w <= 0 || h <= 0 || pixels.empty()) return {};
    cv::Mat src = pixels;
    if (pixels.channels() == 1) cv::cvtColor(pixels, src, cv::COLOR_GRAY2BGR);
    if (shrink > 1) {
        const cv::Size coarse((src.cols + shrink - 1) / shrink, (src.rows + shrink - 1) / shrink);
        if (coarse.width >= w && coarse.height >= h) {
            // Reductions are powers of two: halving step by step takes OpenCV's fast 2 x 2 averaging, several
            // times cheaper than one area resize by 4 or 8, and ends on the same pixels within a level.
            for (int left = shrink; left > 1; left /= 2) {
                cv::Mat averaged;
                const bool halve = left % 2 == 0;
                const cv::Size next = halve ? cv::Size((src.cols + 1) / 2, (src.rows + 1) / 2) : coarse;
                cv::resize(src, averaged, next, 0, 0, cv::INTER_AREA);
                src = averaged;
                if (!halve) break;
            }
        }
    }
    QImage image(w, h, QImage::Format_RGB32);
    cv::Mat wrapped(h, w, CV_8UC4, image.bits(), static_cast<std::size_t>(image.bytesPerLine()));
    // Area averaging where the picture shrinks to half or less (no aliasing in thumbnails); bilinear
    // otherwise, which is as smooth there and several times cheaper at odd ratios.
    const bool halving = 2 * w <= src.cols && 2 * h <= src.rows;
    const int interpolation = halving ? cv::INTER_AREA : cv::INTER_LINEAR;
    if (src.channels() == 4) {
        cv::resize(src, wrapped, cv::Size(w, h), 0, 0, interpolation);  // little-endian RGB32 is B, G, R, X
    } else {
        cv::Mat out;
        cv::resize(src, out, cv::Size(w, h), 0, 0, interpolation);
        cv::cvtColor(out, wrapped, cv::COLOR_BGR2BGRA);
    }
    return image;
}

QRect ToQ(const CellRect& r) {
    return QRect(r.x, r.y, r.w, r.h);
}

void FillBlank(CellWidget* cell) {
    QImage& img = cell->canvas();
    QPainter(&img).fillRect(1, 1, img.width() - 2, img.height() - 2, kBlank);
}

// Right-pointing triangle of one-pixel rows: `half` rows growing by two pixels, then `half` rows shrinking.
void DrawPlayMark(QImage& img, int left, int top, int half, const QColor& colour) {
    QPainter p(&img);
    for (int i = 0; i < half; ++i) p.fillRect(left, top + i, 2 * i, 1, colour);
    for (int j = 0; j < half; ++j) p.fillRect(left, top + half + j, 2 * half - 2 * j, 1, colour);
}

// A pane or the view: a clip's first frame, kept to its proportions.
PreparedCell PrepareClip(const std::string& fullPath, QSize size) {
    PreparedCell r;
    r.clip = true;
    int frames = 0;
    const Decoded d = FirstFrame(fullPath, &frames);
    r.frameCount = frames;
    if (d.pixels.empty()) {
        r.kind = PreparedCell::Kind::Failed;
        return r;
    }
    r.kind = PreparedCell::Kind::Fitted;
    r.fit = FitPicture(d.size.width, d.size.height, size.width(), size.height());
    r.picture = Scaled(d.pixels, r.fit.picture.w, r.fit.picture.h);
    return r;
}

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
                QPainter p(&img);
                if (!r.picture.isNull()) p.drawImage(r.fit.picture.x, r.fit.picture.y, r.picture);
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

// Runs the preparations of one redraw side by side, in the order given: decoding dominates a redraw and
// the files are independent.
template <class Job>
void PrepareAll(const std::vector<Job*>& jobs) {
    if (jobs.empty()) return;
    cv::parallel_for_(cv::Range(0, static_cast<int>(jobs.size())), [&jobs](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) jobs[static_cast<std::size_t>(i)]->run();
    });
}

template <class Job>
std::vector<Job*> Pointers(std::vector<Job>& jobs) {
    std::vector<Job*> all;
    all.reserve(jobs.size());
    for (Job& j : jobs) all.push_back(&j);
    return all;
}

}  // namespace

std::function<LibraryLists()> ListsFromIndex(const storage::FileIndex& index) {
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

bool LibraryViews::CellIsEmpty(int cell) const {
    const LibraryLists l = m_hooks.lists();
    if (screen::IsSlotCell(cell)) {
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
        if (mode == screen::DisplayMode::Playback)
            return m_hooks.playbackFile ? m_hooks.playbackFile() : std::string();
        if (mode == screen::DisplayMode::SingleStill) rel = l.selectedCapture;
    }
    // An empty cell names no file: the bare save folder must never reach a delete or a copy.
    return rel.empty() ? std::string() : l.saveFolder + rel;
}

namespace {

QSize Inside(QSize cell) {
    return QSize(cell.width() - 2, cell.height() - 2);
}

// One cell a still is drawn into: stretched whole (a slot) or kept to its proportions (a pane, the view).
struct StillCell {
    bool fitted = false;
    QSize size;  // the cell's client size
    PreparedCell result;
};

// One still of a redraw. It is decoded once, at the coarsest reduction that still serves every cell showing
// it (a pane and a slot often show the same newest still), and scaled from there for each of those cells.
// Only run() goes to the decoding threads, and it touches nothing but the job itself.
struct StillJob {
    std::string path;
    std::vector<StillCell> cells;
    std::vector<QSize> alsoServes;  // inside sizes of cells drawn next from the same decode
    std::optional<cv::Size> header;
    std::optional<FileStamp> stamp;  // before decoding
    std::optional<FileStamp> after;  // after decoding
    int reduction = 8;
    std::optional<CachedPicture> cached;
    Decoded decoded;
    std::chrono::system_clock::time_point started;

    CachedPicture source() const { return cached ? *cached : CachedPicture{decoded, reduction}; }
    // How much finer than a cell of this inside size needs the decoded picture is.
    int shrinkFor(QSize inside, int sourceReduction) const {
        const int want = StillReduction(header, cv::Size(inside.width(), inside.height()));
        return want > sourceReduction ? want / sourceReduction : 1;
    }

    void run() {
        if (!cached) {
            started = std::chrono::system_clock::now();
            decoded = DecodeStillAt(path, reduction, header);
            after = StampOf(path);
        }
        const CachedPicture src = source();
        const cv::Mat& pixels = src.picture.pixels;
        for (StillCell& c : cells) {
            PreparedCell& r = c.result;
            if (pixels.empty()) {
                r.kind = c.fitted ? PreparedCell::Kind::Failed : PreparedCell::Kind::Blank;
                continue;
            }
            const int shrink = shrinkFor(Inside(c.size), src.reduction);
            if (c.fitted) {
                r.kind = PreparedCell::Kind::Fitted;
                r.fit = FitPicture(src.picture.size.width, src.picture.size.height, c.size.width(),
                                   c.size.height());
                r.picture = Scaled(pixels, r.fit.picture.w, r.fit.picture.h, shrink);
            } else {
                // Slots are 4:3 already; the picture is stretched whole, without keeping its proportions.
                r.picture = Scaled(pixels, c.size.width() - 2, c.size.height() - 2, shrink);
                r.kind = r.picture.isNull() ? PreparedCell::Kind::Blank : PreparedCell::Kind::Stretched;
            }
        }
    }
};

// Adds a cell to the job of its file (one job per file).
StillJob& JobFor(std::vector<StillJob>& jobs, const std::string& path) {
    for (StillJob& j : jobs)
        if (j.path == path) return j;
    jobs.emplace_back().path = path;
    return jobs.back();
}

// Works out each file's reduction, takes what the cache holds for the file as it is now, decodes the rest
// side by side, scales every cell, and keeps the new decodes for the next redraw.
void PrepareStills(std::vector<StillJob>& jobs, PictureCache& cache) {
    for (StillJob& j : jobs) {
        j.header = JpegSize(j.path);
        j.stamp = StampOf(j.path);
        int r = 8;
        for (const StillCell& c : j.cells)
            r = std::min(r, StillReduction(j.header, cv::Size(c.size.width() - 2, c.size.height() - 2)));
        for (const QSize& inside : j.alsoServes)
            r = std::min(r, StillReduction(j.header, cv::Size(inside.width(), inside.height())));
        j.reduction = r;
        if (j.stamp) j.cached = cache.Find(j.path, *j.stamp, r);
    }
    // The costliest first (the finest reductions, then the coarser ones, cached pictures last), so the
    // decoding threads end together instead of one of them finishing a large decode alone.
    std::vector<StillJob*> order = Pointers(jobs);
    const auto cost = [](const StillJob* j) { return j->cached ? 100 : j->reduction; };
    std::stable_sort(order.begin(), order.end(),
                     [&](const StillJob* a, const StillJob* b) { return cost(a) < cost(b); });
    PrepareAll(order);
    for (const StillJob& j : jobs)
        if (!j.cached && j.stamp && j.after)
            cache.Store(j.path, *j.stamp, *j.after, j.started, j.reduction, j.decoded);
}

struct ClipJob {
    std::string fullPath;
    QSize size;
    PreparedCell result;
    void run() { result = PrepareClip(fullPath, size); }
};

}  // namespace

// The cells of one redraw and the decoding they need. A file shown in a pane and in a slot is one job,
// decoded once at the finer of the two reductions.
struct CellBatch {
    struct Place {
        int job = -1;   // index into stills
        int cell = -1;  // index into that job's cells
    };
    struct PaneDraw {
        CellWidget* cell = nullptr;
        int clip = -1;  // index into clips
        Place still;
    };
    struct SlotDraw {
        int k = 0;
        std::string path;
        Place still;
    };
    std::vector<ClipJob> clips;
    std::vector<StillJob> stills;
    std::vector<PaneDraw> paneDraws;
    std::vector<SlotDraw> slotDraws;

    Place addStillCell(const std::string& path, StillCell cell) {
        StillJob& j = JobFor(stills, path);
        j.cells.push_back(std::move(cell));
        return {static_cast<int>(&j - stills.data()), static_cast<int>(j.cells.size()) - 1};
    }
    PreparedCell result(Place at) const {
        if (at.job < 0) return {};
        return stills[static_cast<std::size_t>(at.job)].cells[static_cast<std::size_t>(at.cell)].result;
    }
    void prepare(PictureCache& cache) {
        PrepareAll(Pointers(clips));
        PrepareStills(stills, cache);
    }
};

void LibraryViews::paintSlot(int k, const std::string& fullPath, const PreparedCell& prepared) {
    CellWidget* cell = m_cells.thumbnails[k];
    QImage& img = cell->canvas();
    if (Has(fullPath, ".jpg")) {
        Paint(cell, prepared, m_background);
        return;
    }
    FillBlank(cell);
    if (storage::HasPlayMark(fullPath))
        DrawPlayMark(img, img.width() / 2 - 10, img.height() / 2 - 10, 10,
                     IsTemporary(fullPath) ? kPlayMarkTemporary : kPlayMarkOrdinary);
    cell->present();
}

void LibraryViews::addSlots(CellBatch& batch, const LibraryLists& l, int top) {
    for (int k = 0; k < screen::kThumbnailSlots; ++k) {
        if (!m_cells.thumbnails[k]) continue;
        CellBatch::SlotDraw d;
        d.k = k;
        const long long i = static_cast<long long>(top) + k;
        if (i >= 0 && i < storage::kIdFileListSize && i < static_cast<long long>(l.idFileList.size()) &&
            !l.idFileList[static_cast<std::size_t>(i)].empty())
            d.path = l.saveFolder + l.idFileList[static_cast<std::size_t>(i)];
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
            if (rel.empty() || storage::IsVideoName(rel) || !m_cells.panes[p]) continue;
            for (StillJob& j : batch.stills)
                if (j.path == l.saveFolder + rel)
                    j.alsoServes.push_back(Inside(m_cells.panes[p]->canvas().size()));
        }
    }
    batch.prepare(m_cache);
    paintSlots(batch);
}

void LibraryViews::DrawSlot(int k, const std::string& fullPath) {
    if (!screen::IsSlotCell(k) || !m_cells.thumbnails[k]) return;
    std::vector<StillJob> jobs;
    if (Has(fullPath, ".jpg"))
        JobFor(jobs, fullPath).cells.push_back({false, m_cells.thumbnails[k]->canvas().size(), {}});
    PrepareStills(jobs, m_cache);
    paintSlot(k, fullPath, jobs.empty() ? PreparedCell{} : jobs.front().cells.front().result);
}

void LibraryViews::DrawPane(int pane, const std::string& relativePath) {
    if (!screen::IsPaneCell(pane)) return;
    drawPanes({{pane, relativePath}});
}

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
            d.clip = static_cast<int>(batch.clips.size());
            batch.clips.push_back({full, cell->canvas().size(), {}});
        } else if (!rel.empty()) {
            d.still = batch.addStillCell(full, {true, cell->canvas().size(), {}});
        }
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

std::vector<std::pair<int, std::string>> PanesOf(const LibraryLists& l, int mask) {
    std::vector<std::pair<int, std::string>> panes;
    if (mask & 1) panes.emplace_back(10, l.fourStillList[0]);
    if (mask & 2) panes.emplace_back(11, l.fourStillList[1]);
    if (mask & 4) panes.emplace_back(12, l.fourStillList[2]);
    if (mask >= 8) panes.emplace_back(13, l.fourStillList[3]);
    return panes;
}

}  // namespace

void LibraryViews::ShowFourStills(int mask) {
    if (m_hooks.enterMode) m_hooks.enterMode(screen::DisplayMode::FourStills);
    drawPanes(PanesOf(m_hooks.lists(), mask));
}

void LibraryViews::ShowFourStillsAndList(int top) {
    if (m_hooks.enterMode) m_hooks.enterMode(screen::DisplayMode::FourStills);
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
    const bool tooLarge = header && (header->width > vs.width() + 5 || header->height > vs.height() + 5);
    const QSize target = (tooLarge && large) ? large->canvas().size() : vs;
    std::vector<StillJob> jobs(1);
    jobs[0].path = full;
    jobs[0].alsoServes.push_back(Inside(target));
    PrepareStills(jobs, m_cache);
    const CachedPicture source = jobs[0].source();
    const Decoded& d = source.picture;
    if (d.pixels.empty()) return;  // the view keeps what it showed
    const bool enlarge = d.size.width > vs.width() + 5 || d.size.height > vs.height() + 5;
    CellWidget* surface = (enlarge && large) ? large : view;
    if (surface == view && m_state.singleStillEnlarged && large) {
        QImage& a = large->canvas();
        QPainter(&a).fillRect(0, 0, a.width(), a.height(), m_background);
        large->present();
    }
    PreparedCell r;
    r.kind = PreparedCell::Kind::Fitted;
    r.fit = FitPicture(d.size.width, d.size.height, surface->canvas().width(), surface->canvas().height());
    r.picture = Scaled(d.pixels, r.fit.picture.w, r.fit.picture.h,
                       jobs[0].shrinkFor(Inside(surface->canvas().size()), source.reduction));
    surface->raise();
    Paint(surface, r, m_background);
    m_state.singleStillEnlarged = surface == large;
}

}  // namespace library
