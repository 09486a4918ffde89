#include "library/views.h"

#include <QPainter>

#include <opencv2/imgproc.hpp>

#include "library/decode.h"
#include "library/fit.h"
#include "storage/file_index.h"

namespace library {

namespace {

const QColor kBlank(230, 230, 230);
const QColor kPlayMarkOrdinary(100, 100, 100);
const QColor kPlayMarkTemporary(255, 10, 10);
const QColor kPlayMarkLarge(200, 200, 200);

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool IsClip(const std::string& rel) { return Has(rel, ".wmv") || Has(rel, ".avi") || Has(rel, ".mp4"); }

// A temporary recording carries the year plus 100 in its name: the character 17 from the end is "1".
bool IsTemporary(const std::string& path) { return path.size() >= 17 && path[path.size() - 17] == '1'; }

// Scales the decoded picture to exactly w x h (area averaging keeps a reduced still smooth) and wraps it.
QImage Scaled(const cv::Mat& pixels, int w, int h) {
  if (w <= 0 || h <= 0 || pixels.empty()) return {};
  cv::Mat bgr = pixels;
  if (pixels.channels() == 1) cv::cvtColor(pixels, bgr, cv::COLOR_GRAY2BGR);
  else if (pixels.channels() == 4) cv::cvtColor(pixels, bgr, cv::COLOR_BGRA2BGR);
  cv::Mat out;
  const bool shrinking = w <= bgr.cols && h <= bgr.rows;
  cv::resize(bgr, out, cv::Size(w, h), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
  return QImage(out.data, out.cols, out.rows, static_cast<qsizetype>(out.step), QImage::Format_BGR888).copy();
}

QRect ToQ(const CellRect& r) { return QRect(r.x, r.y, r.w, r.h); }

void FillBlank(CellWidget* cell) {
  QImage& img = cell->canvas();
  QPainter(&img).fillRect(1, 1, img.width() - 2, img.height() - 2, kBlank);
}

// Draws a picture fitted into the cell with its margins; returns where the picture went.
CellRect DrawFitted(CellWidget* cell, const Decoded& d, const QColor& background) {
  QImage& img = cell->canvas();
  const Fit fit = FitPicture(d.size.width, d.size.height, img.width(), img.height());
  QPainter p(&img);
  const QImage scaled = Scaled(d.pixels, fit.picture.w, fit.picture.h);
  if (!scaled.isNull()) p.drawImage(fit.picture.x, fit.picture.y, scaled);
  for (int i = 0; i < fit.marginCount; ++i) p.fillRect(ToQ(fit.margins[i]), background);
  return fit.picture;
}

// Right-pointing triangle of one-pixel rows: `half` rows growing by two pixels, then `half` rows shrinking.
void DrawPlayMark(QImage& img, int left, int top, int half, const QColor& colour) {
  QPainter p(&img);
  for (int i = 0; i < half; ++i) p.fillRect(left, top + i, 2 * i, 1, colour);
  for (int j = 0; j < half; ++j) p.fillRect(left, top + half + j, 2 * half - 2 * j, 1, colour);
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
    if (mode == shell::DisplayMode::Playback) return m_hooks.playbackFile ? m_hooks.playbackFile() : std::string();
    if (mode == shell::DisplayMode::SingleStill) rel = l.selectedCapture;
  }
  // An empty cell names no file: the bare save folder must never reach a delete or a copy.
  return rel.empty() ? std::string() : l.saveFolder + rel;
}

void LibraryViews::DrawThumbnailList(int top) {
  const LibraryLists l = m_hooks.lists();
  for (int k = 0; k < 10; ++k) {
    const long long i = static_cast<long long>(top) + k;
    std::string path;
    if (i >= 0 && i < kMaxListEntries && i < static_cast<long long>(l.idFileList.size()) &&
        !l.idFileList[static_cast<std::size_t>(i)].empty())
      path = l.saveFolder + l.idFileList[static_cast<std::size_t>(i)];
    DrawSlot(k, path);
  }
}

void LibraryViews::DrawSlot(int k, const std::string& fullPath) {
  if (k < 0 || k > 9 || !m_cells.thumbnails[k]) return;
  CellWidget* cell = m_cells.thumbnails[k];
  QImage& img = cell->canvas();
  const int w = img.width(), h = img.height();
  if (Has(fullPath, ".jpg")) {
    // Slots are 4:3 already; the picture is stretched whole, without keeping its proportions.
    const Decoded d = DecodeStill(fullPath, cv::Size(w - 2, h - 2));
    const QImage scaled = Scaled(d.pixels, w - 2, h - 2);
    if (scaled.isNull()) FillBlank(cell);
    else QPainter(&img).drawImage(1, 1, scaled);
  } else if (Has(fullPath, ".wmv") || Has(fullPath, ".avi")) {
    FillBlank(cell);
    DrawPlayMark(img, w / 2 - 10, h / 2 - 10, 10, IsTemporary(fullPath) ? kPlayMarkTemporary : kPlayMarkOrdinary);
  } else {
    FillBlank(cell);
  }
  cell->present();
}

void LibraryViews::drawClipOrStill(CellWidget* cell, const std::string& relativePath) {
  const LibraryLists l = m_hooks.lists();
  const std::string full = l.saveFolder + relativePath;
  if (relativePath.empty()) {
    FillBlank(cell);
  } else if (IsClip(relativePath)) {
    int frames = 0;
    const Decoded d = FirstFrame(full, &frames);
    if (m_hooks.setFrameCount) m_hooks.setFrameCount(frames);
    if (d.pixels.empty()) {
      FillBlank(cell);
    } else {
      const CellRect at = DrawFitted(cell, d, m_background);
      DrawPlayMark(cell->canvas(), at.x + at.w / 2 - 10, at.y + at.h / 2 - 10 - 20, 20, kPlayMarkLarge);
    }
  } else {
    const QSize s = cell->canvas().size();
    const Decoded d = DecodeStill(full, cv::Size(s.width() - 2, s.height() - 2));
    if (d.pixels.empty()) FillBlank(cell);
    else DrawFitted(cell, d, m_background);
  }
  cell->present();
}

void LibraryViews::DrawPane(int pane, const std::string& relativePath) {
  if (pane < 10 || pane > 13 || !m_cells.panes[pane - 10]) return;
  drawClipOrStill(m_cells.panes[pane - 10], relativePath);
}

void LibraryViews::ShowFourStills(int mask) {
  if (m_hooks.enterMode) m_hooks.enterMode(shell::DisplayMode::FourStills);
  const LibraryLists l = m_hooks.lists();
  if (mask & 1) DrawPane(10, l.fourStillList[0]);
  if (mask & 2) DrawPane(11, l.fourStillList[1]);
  if (mask & 4) DrawPane(12, l.fourStillList[2]);
  if (mask >= 8) DrawPane(13, l.fourStillList[3]);
}

void LibraryViews::ShowSingleStill(const std::string& relativePath) {
  if (m_hooks.enterMode) m_hooks.enterMode(shell::DisplayMode::SingleStill);
  CellWidget* view = m_cells.view;
  CellWidget* large = m_cells.largeArea;
  if (!view) return;
  if (relativePath.empty() || IsClip(relativePath)) {
    view->raise();
    drawClipOrStill(view, relativePath);
    return;
  }
  const LibraryLists l = m_hooks.lists();
  const std::string full = l.saveFolder + relativePath;
  const QSize vs = view->canvas().size();
  const QSize as = large ? large->canvas().size() : QSize();
  // Decode for whichever surface the picture will land on: the large area when it does not fit the view.
  const auto header = JpegSize(full);
  const bool tooLarge = [&](int iw, int ih) { return iw > vs.width() + 5 || ih > vs.height() + 5; }(
      header ? header->width : 0, header ? header->height : 0);
  const QSize target = (tooLarge && large) ? as : vs;
  Decoded d = DecodeStill(full, cv::Size(target.width() - 2, target.height() - 2));
  if (d.pixels.empty()) return;  // the view keeps what it showed
  const bool enlarge = d.size.width > vs.width() + 5 || d.size.height > vs.height() + 5;
  if (enlarge && large) {
    large->raise();
    DrawFitted(large, d, m_background);
    large->present();
    m_state.singleStillEnlarged = true;
    return;
  }
  if (m_state.singleStillEnlarged && large) {
    QImage& a = large->canvas();
    QPainter(&a).fillRect(0, 0, a.width(), a.height(), m_background);
    large->present();
  }
  view->raise();
  DrawFitted(view, d, m_background);
  view->present();
  m_state.singleStillEnlarged = false;
}

}  // namespace library
