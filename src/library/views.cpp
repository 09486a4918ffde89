#include "library/views.h"

#include <QPainter>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "library/decode.h"
#include "library/fit.h"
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
bool IsClip(const std::string& rel) {
    return Has(rel, ".wmv") || Has(rel, ".avi") || Has(rel, ".mp4");
}

// A temporary recording carries the year plus 100 in its name: the character 17 from the end is "1".
bool IsTemporary(const std::string& path) {
    return path.size() >= 17 && path[path.size() - 17] == '1';
}

// Scales the decoded picture to exactly w x h (area averaging keeps a reduced still smooth) and wraps it.
QImage Scaled(const cv::Mat& pixels, int w, int h) {
    if (w <= 0 || h <= 0 || pixels.empty()) return {};
    cv::Mat bgr = pixels;
    if (pixels.channels() == 1)
        cv::cvtColor(pixels, bgr, cv::COLOR_GRAY2BGR);
    else if (pixels.channels() == 4)
        cv::cvtColor(pixels, bgr, cv::COLOR_BGRA2BGR);
    cv::Mat out;
    // Area averaging where the picture shrinks to half or less (no aliasing in thumbnails); bilinear
    // otherwise, which is as smooth there and several times cheaper at odd ratios.
    const bool halving = 2 * w <= bgr.cols && 2 * h <= bgr.rows;
    cv::resize(bgr, out, cv::Size(w, h), 0, 0, halving ? cv::INTER_AREA : cv::INTER_LINEAR);
    return QImage(out.data, out.cols, out.rows, static_cast<qsizetype>(out.step), QImage::Format_BGR888)
        .copy();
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

// A slot: a still stretched whole over the inside of the slot.
PreparedCell PrepareSlotStill(const std::string& fullPath, QSize size) {
    PreparedCell r;
    const Decoded d = DecodeStill(fullPath, cv::Size(size.width() - 2, size.height() - 2));
    r.picture = Scaled(d.pixels, size.width() - 2, size.height() - 2);
    r.kind = r.picture.isNull() ? PreparedCell::Kind::Blank : PreparedCell::Kind::Stretched;
    return r;
}

// A pane or the view: a clip's first frame or a still, kept to its proportions.
PreparedCell PrepareFitted(const std::string& fullPath, bool clip, QSize size) {
    PreparedCell r;
    r.clip = clip;
    Decoded d;
    if (clip) {
        int frames = 0;
        d = FirstFrame(fullPath, &frames);
        r.frameCount = frames;
    } else {
        d = DecodeStill(fullPath, cv::Size(size.width() - 2, size.height() - 2));
    }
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

// Runs the preparations of one redraw side by side: decoding dominates a redraw and the files are
// independent.
template <class Job>
void PrepareAll(std::vector<Job>& jobs) {
    cv::parallel_for_(cv::Range(0, static_cast<int>(jobs.size())), [&jobs](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) jobs[static_cast<std::size_t>(i)].run();
    });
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
    if (cell >= 0 && cell <= 9) {
        const std::size_t i = static_cast<std::size_t>(l.listTop) + static_cast<std::size_t>(cell);
        return l.listTop < 0 || i >= l.idFileList.size() || l.idFileList[i].empty();
    }
    if (cell >= 10 && cell <= 13) return l.fourStillList[cell - 10].empty();
    if (cell == 14) return l.selectedCapture.empty();
    return false;
}

std::string LibraryViews::CellPath(int cell) const {
    const LibraryLists l = m_hooks.lists();
    std::string rel;
    if (cell >= 0 && cell <= 9) {
        const std::size_t i = static_cast<std::size_t>(l.listTop) + static_cast<std::size_t>(cell);
        if (l.listTop >= 0 && i < l.idFileList.size()) rel = l.idFileList[i];
    } else if (cell >= 10 && cell <= 13) {
        rel = l.fourStillList[cell - 10];
    } else if (cell == 14) {
        const shell::DisplayMode mode = m_hooks.mode();
        if (mode == shell::DisplayMode::Playback)
            return m_hooks.playbackFile ? m_hooks.playbackFile() : std::string();
        if (mode == shell::DisplayMode::SingleStill) rel = l.selectedCapture;
    }
    // An empty cell names no file: the bare save folder must never reach a delete or a copy.
    return rel.empty() ? std::string() : l.saveFolder + rel;
}

namespace {

struct SlotJob {
    std::string path;
    QSize size;
    PreparedCell result;
    void run() {
        if (path.find(".jpg") != std::string::npos) result = PrepareSlotStill(path, size);
    }
};

struct FittedJob {
    std::string fullPath;
    bool clip = false;
    bool blank = false;
    QSize size;
    PreparedCell result;
    void run() {
        if (!blank) result = PrepareFitted(fullPath, clip, size);
    }
};

}  // namespace

void LibraryViews::paintSlot(int k, const std::string& fullPath, const PreparedCell& prepared) {
    CellWidget* cell = m_cells.thumbnails[k];
    QImage& img = cell->canvas();
    if (Has(fullPath, ".jpg")) {
        // Slots are 4:3 already; the picture is stretched whole, without keeping its proportions.
        Paint(cell, prepared, m_background);
        return;
    }
    FillBlank(cell);
    if (Has(fullPath, ".wmv") || Has(fullPath, ".avi"))
        DrawPlayMark(img, img.width() / 2 - 10, img.height() / 2 - 10, 10,
                     IsTemporary(fullPath) ? kPlayMarkTemporary : kPlayMarkOrdinary);
    cell->present();
}

void LibraryViews::DrawThumbnailList(int top) {
    const LibraryLists l = m_hooks.lists();
    std::vector<SlotJob> jobs(10);
    for (int k = 0; k < 10; ++k) {
        const long long i = static_cast<long long>(top) + k;
        if (i >= 0 && i < kMaxListEntries && i < static_cast<long long>(l.idFileList.size()) &&
            !l.idFileList[static_cast<std::size_t>(i)].empty())
            jobs[k].path = l.saveFolder + l.idFileList[static_cast<std::size_t>(i)];
        if (m_cells.thumbnails[k]) jobs[k].size = m_cells.thumbnails[k]->canvas().size();
    }
    PrepareAll(jobs);
    for (int k = 0; k < 10; ++k)
        if (m_cells.thumbnails[k]) paintSlot(k, jobs[k].path, jobs[k].result);
}

void LibraryViews::DrawSlot(int k, const std::string& fullPath) {
    if (k < 0 || k > 9 || !m_cells.thumbnails[k]) return;
    SlotJob job{fullPath, m_cells.thumbnails[k]->canvas().size(), {}};
    job.run();
    paintSlot(k, fullPath, job.result);
}

void LibraryViews::DrawPane(int pane, const std::string& relativePath) {
    if (pane < 10 || pane > 13) return;
    drawPanes({{pane, relativePath}});
}

void LibraryViews::drawPanes(const std::vector<std::pair<int, std::string>>& panes) {
    const LibraryLists l = m_hooks.lists();
    std::vector<FittedJob> jobs;
    std::vector<CellWidget*> cells;
    for (const auto& [pane, rel] : panes) {
        CellWidget* cell = m_cells.panes[pane - 10];
        if (!cell) continue;
        FittedJob job;
        job.fullPath = l.saveFolder + rel;
        job.clip = IsClip(rel);
        job.blank = rel.empty();  // an empty pane names the bare save folder, which is no picture
        job.size = cell->canvas().size();
        jobs.push_back(std::move(job));
        cells.push_back(cell);
    }
    PrepareAll(jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // A clip that cannot be opened or yields no frame shows the blank fill.
        if (jobs[i].result.frameCount >= 0 && m_hooks.setFrameCount)
            m_hooks.setFrameCount(jobs[i].result.frameCount);
        Paint(cells[i], jobs[i].result, m_background);
    }
}

void LibraryViews::ShowFourStills(int mask) {
    if (m_hooks.enterMode) m_hooks.enterMode(shell::DisplayMode::FourStills);
    const LibraryLists l = m_hooks.lists();
    std::vector<std::pair<int, std::string>> panes;
    if (mask & 1) panes.emplace_back(10, l.fourStillList[0]);
    if (mask & 2) panes.emplace_back(11, l.fourStillList[1]);
    if (mask & 4) panes.emplace_back(12, l.fourStillList[2]);
    if (mask >= 8) panes.emplace_back(13, l.fourStillList[3]);
    drawPanes(panes);
}

void LibraryViews::ShowSingleStill(const std::string& relativePath) {
    if (m_hooks.enterMode) m_hooks.enterMode(shell::DisplayMode::SingleStill);
    CellWidget* view = m_cells.view;
    CellWidget* large = m_cells.largeArea;
    if (!view) return;
    const LibraryLists l = m_hooks.lists();
    const std::string full = l.saveFolder + relativePath;
    if (relativePath.empty() || IsClip(relativePath)) {
        // An empty view is blank; a clip shows its first frame as in a pane. The enlarged flag stays as it
        // is.
        view->raise();
        PreparedCell r;
        if (!relativePath.empty()) {
            r = PrepareFitted(full, true, view->canvas().size());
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
    const Decoded d = DecodeStill(full, cv::Size(target.width() - 2, target.height() - 2));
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
    r.picture = Scaled(d.pixels, r.fit.picture.w, r.fit.picture.h);
    surface->raise();
    Paint(surface, r, m_background);
    m_state.singleStillEnlarged = surface == large;
}

}  // namespace library
