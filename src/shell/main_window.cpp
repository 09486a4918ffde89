#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QTimerEvent>

#include "library/cell_widget.h"
#include "library/picture_widget.h"
#include "playback/player_keys.h"
#include "playback/time_strip.h"
#include "playback/time_strip_text.h"
#include "shell/apply_mode.h"
#include "shell/patient_keypad.h"
#include "shell/worklist_support.h"

CVistrel2Dlg::CVistrel2Dlg(shell::Options options, std::string dataFolder, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    m_state.paths.dataFolder = std::move(dataFolder);
    setWindowTitle(QString::fromLatin1(shell::kWindowTitle));
    setObjectName(QStringLiteral("CVistrel2Dlg"));
    setWindowIcon(QIcon(QStringLiteral(":/bitmaps/128.png")));
    // Below this the layout would place the right-hand buttons outside the window.
    setMinimumSize(screen::kMinimumClientWidth, screen::kMinimumClientHeight);
}

CVistrel2Dlg::~CVistrel2Dlg() {
    qApp->removeEventFilter(this);
    // A window destroyed without the Cancel command (a test, an exception) still ends in order.
    StopWorkers();
    if (!m_destroyed) OnDestroy();
    // The workers publish into the window's frame slot: they go before the window's members do.
    delete m_examination;
    delete m_playback;
}

// The controllers, once the controls and the data file's index exist; their signals reach the window
// and each other here.
void CVistrel2Dlg::CreateControllers() {
    // The media libraries are mapped while the examiner types the ID, not before the keypad is up; start-up
    // ends behind the first keypad.
    auto keypad = std::make_unique<shell::PatientKeypad>(this, [this] {
        FinishStart();
        if (!m_mediaPreload) m_mediaPreload.emplace();
    });
    auto* worklist = new shell::WorklistSupport(this, m_state.settings, m_state.paths.dataFolder,
                                                [this] { return m_library->currentId(); });
    worklist->FollowReadout(m_controls.get(screen::id::CurrentIdReadout));
    keypad->UseWorklist(worklist);
    m_examination = new capture::ExaminationController(m_state.settings, m_frameSlot,
                                                       devices::CameraSourceOption::FromText(m_options.cameraSource),
                                                       this, std::move(keypad));
    m_playback = new playback::PlaybackController(m_state.settings, m_frameSlot,
                                                  m_examination->state().StillRequest, this);

    library::LibraryHooks hooks;
    hooks.mode = [this] { return displayMode(); };
    hooks.enterMode = [this](screen::DisplayMode mode) { EnterMode(mode); };
    hooks.playbackFile = [this] { return m_playback->playbackFile(); };
    // While a clip plays the player owns its length (it learns the real one of a clip cut short by a crash);
    // a redraw of the library must not put the container's figure back.
    hooks.setFrameCount = [this](int frames) {
        if (displayMode() != screen::DisplayMode::Playback) m_playback->state().FrameCount = frames;
    };
    hooks.archiveKeeps = [this](const std::string& path) { return ArchiveKeeps(path); };
    hooks.archived = [this](const std::string& path) {
        const std::shared_ptr<archive::ArchiveLink> link = m_archive.get();
        return link != nullptr && link->Held(path).has_value();
    };
    hooks.refiled = [this](const std::string& oldPath, const std::string& newPath) {
        FollowRefiled(oldPath, newPath);
    };
    m_library->attach(shell::CellSurfacesOf(m_controls), shell::CounterSurfacesOf(m_controls),
                      palette().color(QPalette::Window), std::move(hooks));

    library::NavigatorHooks navigation;
    navigation.mode = [this] { return displayMode(); };
    navigation.playbackFile = [this] { return m_playback->playbackFile(); };
    navigation.stopPlayer = [this] { m_playback->Stop(); };
    navigation.openRecording = [this](const std::string& relativePath) { OpenCapture(relativePath); };
    navigation.togglePlay = [this] { m_commands.trigger(screen::Command::TogglePlay); };
    navigation.setCursor = [this](Qt::CursorShape shape) { setCursor(shape); };
    m_library->attachNavigator(std::move(navigation));

    // Captures are filed on the worker that took them, before the worker counts them as saved.
    connect(
        m_examination, &capture::ExaminationController::captureTaken, this,
        [this](const std::string& path) { ListNewCapture(path, m_examination->recordingFile()); },
        Qt::DirectConnection);
    connect(
        m_playback, &playback::PlaybackController::captureTaken, this,
        [this](const std::string& path) { ListNewCapture(path, m_playback->playbackFile()); },
        Qt::DirectConnection);
    connect(m_examination, &capture::ExaminationController::modeRequested, this, &CVistrel2Dlg::EnterMode);
    connect(m_examination, &capture::ExaminationController::layoutRequested, this, [this] {
        RunLayout();
        update();
    });
    // The limit may be reached just as the examiner leaves Live: the command runs only if Live is still on.
    connect(m_examination, &capture::ExaminationController::recordingLimitReached, this,
            [this] { m_commands.trigger(screen::Command::PlayLastRecording); });
    connect(m_playback, &playback::PlaybackController::stripsChanged, this, &CVistrel2Dlg::DrawPlaybackStrips);
    m_frameSlot.setNotify([this] {
        if (!m_framePending.exchange(true)) {
            QMetaObject::invokeMethod(this, [this] { ShowNewestFrame(); }, Qt::QueuedConnection);
        }
    });
}

void CVistrel2Dlg::RunLayout() {
    const auto& settings = m_state.settings;
    m_layout = screen::Layout(width(), height(), settings.SettingInt(storage::kCaptureSize),
                              settings.CaptureSizeHeight());
    m_state.settings.Set(storage::kDisplaySize, screen::PictureSizeSetting(m_layout));
    m_playback->state().SliderWidth = m_layout.sliderWidth;
    shell::ApplyLayout(m_controls, m_layout);
    if (m_recordingDot) {
        const screen::Rect strip = m_layout.controls.at(screen::id::TimeStrip);
        const int m = playback::LiveDotCentreX(m_layout.pictureWidth);
        m_recordingDot->setGeometry(strip.x + m - 7, strip.y + 5, 14, 14);
    }
    if (m_archiveStatus) {
        const screen::Rect line = m_layout.archiveStatus;
        m_archiveStatus->setGeometry(line.x, line.y, line.w, line.h);
    }
}

void CVistrel2Dlg::EnterMode(screen::DisplayMode mode) {
    m_displayMode = mode;
    m_commands.enableFor(mode);
    const bool interlaceOn = screen::InterlaceOn(m_state.settings.Get(storage::kInterlaceFilter).c_str());
    shell::ApplyMode(m_controls, mode, interlaceOn);
    if (m_recordingDot) {
        m_recordingDot->setVisible(mode == screen::DisplayMode::Live);
        m_recordingDot->raise();
    }
    ShowArchiveStatusLine();
    ShowPlaySymbol();
    update();
}

void CVistrel2Dlg::closeEvent(QCloseEvent* event) {
    // Close box, Alt+F4, the exit button and the termination signals all end through the Cancel steps.
    RunCancelSteps();
    if (!m_destroyed) OnDestroy();
    event->accept();
}

void CVistrel2Dlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_controls.all().empty()) return;
    RunLayout();
    // Cells changed their size: their pictures are drawn again.
    m_library->MarkListChanged();
}

void CVistrel2Dlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId()) {
        OnTimerTick();
        return;
    }
    QWidget::timerEvent(event);
}

// What must follow the clock: the time strip, the slider and the play symbol.
void CVistrel2Dlg::OnTimerTick() {
    // The minutes without an answer go on without a change of the sender's state.
    if (++m_archiveStatusTicks >= 50) {
        m_archiveStatusTicks = 0;
        ShowArchiveStatus();
    }
    DrawPlaybackStrips();
    ShowPlaySymbol();
    FollowKeepAwake();
    CountDownCameraRestart();
}

void CVistrel2Dlg::ShowNewestFrame() {
    m_framePending = false;
    auto* picture = m_controls.as<library::PictureWidget>(screen::id::Picture);
    if (picture == nullptr) return;
    // The workers bring each frame to the picture area's size as they publish it; a new size reaches them
    // here, and the frame on show is brought to it at once.
    const QSize area = picture->pixelSize();
    m_frameSlot.setDisplaySize(cv::Size(area.width(), area.height()));
    const capture::FrameSlot::Newest newest = m_frameSlot.newest();
    const bool live = !newest.yuv.empty();
    if (!live && (newest.frame.empty() || newest.frame.type() != CV_8UC3)) return;
    // The workers never change a published frame, so the picture can share its pixels: each image keeps its
    // own reference to what owns them until it is dropped.
    const auto share = [](const cv::Mat& pixels, auto owner, QImage::Format format) {
        using Owner = decltype(owner);
        auto* held = new Owner(std::move(owner));
        return QImage(
            pixels.data, pixels.cols, pixels.rows, static_cast<qsizetype>(pixels.step), format,
            [](void* info) { delete static_cast<Owner*>(info); }, held);
    };
    QImage shown;
    // B, G, R, 255 in memory is Qt's 32-bit RGB on every little-endian machine.
    if (newest.display && newest.display->type() == CV_8UC4)
        shown = share(*newest.display, newest.display, QImage::Format_RGB32);
    if (live) {
        // A live frame reaches the window at the area's size only; the display copy is all there is to paint.
        if (shown.isNull()) return;
        picture->setFrame(QSize(newest.yuv.width(), newest.yuv.height()), std::move(shown));
    } else {
        picture->setFrame(share(newest.frame, newest.frame, QImage::Format_BGR888), std::move(shown));
    }
    ShowPlaySymbol();
}

// The player marks a paused or stopped clip with a grey triangle at the picture's lower left.
void CVistrel2Dlg::ShowPlaySymbol() {
    auto* picture = m_controls.as<library::PictureWidget>(screen::id::Picture);
    if (picture == nullptr) return;
    std::vector<QRect> rows;
    if (displayMode() == screen::DisplayMode::Playback && m_playback->state().SymbolShown.load()) {
        for (const cv::Rect& r : playback::PlaySymbolRows(picture->height()))
            rows.emplace_back(r.x, r.y, r.width, r.height);
    }
    picture->setMark(std::move(rows), QColor(200, 200, 200));
}

void CVistrel2Dlg::DrawPlaybackStrips() {
    auto* slider = m_controls.as<library::CellWidget>(screen::id::SliderStrip);
    auto* timeStrip = m_controls.as<library::CellWidget>(screen::id::TimeStrip);
    if (slider == nullptr || timeStrip == nullptr) return;
    switch (displayMode()) {
        case screen::DisplayMode::Playback:
            m_playback->DrawStrips(*slider, *timeStrip, m_controls.get(screen::id::Trim), m_layout.sliderWidth);
            break;
        case screen::DisplayMode::Live: {
            const int millis = m_examination->state().RecordingMillis.load();
            playback::DrawLiveTimeStrip(*timeStrip, millis, m_layout.pictureWidth);
            m_recordingDot->setColor(playback::LiveDotLit(millis) ? playback::kRecordingDotLit
                                                                  : playback::kRecordingDotDim);
            break;
        }
        default:
            break;
    }
}
