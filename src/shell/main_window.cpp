#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTimerEvent>

#include "library/picture_widget.h"
#include "playback/player_keys.h"
#include "playback/time_strip_text.h"
#include "shell/apply_mode.h"

CVistrel2Dlg::CVistrel2Dlg(shell::Options options, std::string dataFolder, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    m_state.paths.dataFolder = std::move(dataFolder);
    setWindowTitle(QString::fromLatin1(shell::kWindowTitle));
    setObjectName(QStringLiteral("CVistrel2Dlg"));
    setWindowIcon(QIcon(QStringLiteral(":/bitmaps/128.png")));
}

CVistrel2Dlg::~CVistrel2Dlg() {
    qApp->removeEventFilter(this);
    // A window destroyed without the Cancel command (a test, an exception) still ends in order.
    StopWorkers();
    StopPlayer();
    if (!m_destroyed) OnDestroy();
}

void CVistrel2Dlg::CreateViews() {
    library::ViewHooks hooks;
    hooks.lists = library::ListsFromIndex(*m_state.index);
    hooks.mode = [this] { return displayMode(); };
    hooks.enterMode = [this](screen::DisplayMode mode) { EnterMode(mode); };
    hooks.playbackFile = [this] { return m_playerState.playbackFile(); };
    // While a clip plays the player owns its length (it learns the real one of a clip cut short by a crash);
    // a redraw of the library must not put the container's figure back.
    hooks.setFrameCount = [this](int frames) {
        if (displayMode() != screen::DisplayMode::Playback) m_playerState.FrameCount = frames;
    };
    m_views = std::make_unique<library::LibraryViews>(shell::CellSurfacesOf(m_controls), std::move(hooks));
    m_views->setBackground(palette().color(QPalette::Window));
    m_counters = shell::CounterSurfacesOf(m_controls);
}

void CVistrel2Dlg::RunLayout() {
    const auto& settings = m_state.settings;
    m_layout = screen::Layout(width(), height(), settings.SettingInt(storage::kCaptureSize),
                             settings.CaptureSizeHeight());
    m_state.settings.Set(storage::kDisplaySize, screen::PictureSizeSetting(m_layout));
    m_playerState.SliderWidth = m_layout.sliderWidth;
    shell::ApplyLayout(m_controls, m_layout);
    if (m_recordingDot) {
        const screen::Rect strip = m_layout.controls.at(screen::id::TimeStrip);
        const int m = playback::LiveDotCentreX(m_layout.pictureWidth);
        m_recordingDot->setGeometry(strip.x + m - 7, strip.y + 5, 14, 14);
    }
}

void CVistrel2Dlg::EnterMode(screen::DisplayMode mode) {
    m_state.view.displayMode = mode;
    const bool interlaceOn = screen::InterlaceOn(m_state.settings.Get(storage::kInterlaceFilter).c_str());
    shell::ApplyMode(m_controls, mode, interlaceOn);
    if (m_recordingDot) {
        m_recordingDot->setVisible(mode == screen::DisplayMode::Live);
        m_recordingDot->raise();
    }
    ShowPlaySymbol();
    update();
}

void CVistrel2Dlg::closeEvent(QCloseEvent* event) {
    // Close box, Alt+F4, the exit button and the termination signals all end through the Cancel steps.
    RunCancelSteps();
    if (!m_destroyed) OnDestroy();
    event->accept();
}

void CVistrel2Dlg::paintEvent(QPaintEvent* event) {
    // The cells keep what was last drawn into them, so a repaint needs no file; only the counters follow the
    // numbers of the moment.
    QWidget::paintEvent(event);
}

void CVistrel2Dlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_controls.all().empty()) return;
    RunLayout();
    // Cells changed their size: draw their pictures again at the next tick.
    m_state.view.listDirty = true;
}

void CVistrel2Dlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId()) {
        OnTimerTick();
        return;
    }
    QWidget::timerEvent(event);
}

void CVistrel2Dlg::OnTimerTick() {
    DrawPlaybackStrips();
    ShowPlaySymbol();
    if (!m_state.view.listDirty.exchange(false)) return;
    RedrawViews(true);
}

void CVistrel2Dlg::RedrawViews(bool withThumbnails) {
    if (!m_views) return;
    const int listTop = m_state.index->Snapshot().listTop;
    switch (displayMode()) {
        case screen::DisplayMode::Live:
        case screen::DisplayMode::Playback:
            break;
        case screen::DisplayMode::FourStills:
            m_views->ShowFourStills(screen::kAllPanes);
            break;
        case screen::DisplayMode::SingleStill:
            m_views->ShowSingleStill(m_state.index->Snapshot().selectedCapture);
            break;
    }
    if (withThumbnails) m_views->DrawThumbnailList(listTop);
    DrawCountersAndId();
}

void CVistrel2Dlg::DrawCountersAndId() {
    const storage::QueryResult result = m_state.index->Snapshot();
    library::DrawCounters(m_counters, m_state.view.dateMatchCount, {result.fileTotal, result.idMatchCount},
                          displayMode());
    library::DrawCurrentId(m_counters, m_state.view.currentId);
}

void CVistrel2Dlg::ShowNewestFrame() {
    m_framePending = false;
    auto* picture = m_controls.as<library::PictureWidget>(screen::id::Picture);
    if (picture == nullptr) return;
    const cv::Mat frame = m_frameSlot.latest();
    if (frame.empty() || frame.type() != CV_8UC3) return;
    // The capture loop never changes a published frame, so the picture can share its pixels: the image
    // keeps its own reference to the frame until it is dropped.
    auto* held = new cv::Mat(frame);
    QImage image(
        held->data, held->cols, held->rows, static_cast<qsizetype>(held->step), QImage::Format_BGR888,
        [](void* info) { delete static_cast<cv::Mat*>(info); }, held);
    picture->setFrame(std::move(image));
    ShowPlaySymbol();
}

// The player marks a paused or stopped clip with a grey triangle at the picture's lower left.
void CVistrel2Dlg::ShowPlaySymbol() {
    auto* picture = m_controls.as<library::PictureWidget>(screen::id::Picture);
    if (picture == nullptr) return;
    std::vector<QRect> rows;
    if (displayMode() == screen::DisplayMode::Playback && m_playerState.SymbolShown.load()) {
        for (const cv::Rect& r : playback::PlaySymbolRows(picture->height()))
            rows.emplace_back(r.x, r.y, r.width, r.height);
    }
    picture->setMark(std::move(rows), QColor(200, 200, 200));
}
