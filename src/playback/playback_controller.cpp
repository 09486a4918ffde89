/*
 * Joins the player worker and the slider through one shared state: commands go straight to the
 * player, while mouse gestures pass through the slider, whose answer Apply turns into a worker
 * start or a redraw signal. The worker reports back through the callbacks set in the constructor.
 * Settings, frame slot and still flag are borrowed and must outlive this object.
 */
#include "playback/playback_controller.h"

#include <QString>

#include "library/cell_widget.h"
#include "platform/message_box.h"
#include "storage/settings.h"

namespace playback {

PlaybackController::PlaybackController(storage::Settings& settings, capture::FrameSlot& frameSlot,
                                       std::atomic<bool>& stillRequest, QObject* parent)
    : QObject(parent), m_settings(settings), m_slider(m_state) {
    PlayerSetup setup;
    setup.settings = &settings;
    setup.state = &m_state;
    setup.stillRequest = &stillRequest;
    setup.frameSlot = &frameSlot;
    // listDirty and ended stay empty, which Player checks for before calling them.
    auto& callbacks = setup.callbacks;
    // The worker goes on; the box is shown by the user interface thread when it gets there.
    callbacks.showMessage = [](PlayerMessage, const std::string& text) {
        platform::ShowMessage(QString::fromStdString(text));
    };
    callbacks.appendCapture = [this](const std::string& path) { emit captureTaken(path); };
    m_player = std::make_unique<Player>(std::move(setup));
}

PlaybackController::~PlaybackController() {
    // The worker emits through this object, so it must have ended before any member is destroyed.
    Stop();
}

void PlaybackController::Load(const std::string& fullPath, bool showFirst) {
    m_player->Load(fullPath);
    // Reads the file name Load has just stored, so it must come second.
    if (showFirst) m_player->ShowFirstFrame();
}

void PlaybackController::Open(const std::string& fullPath) {
    m_player->Open(fullPath);
}

void PlaybackController::Stop() {
    m_player->stop();
    m_player->join();
}

void PlaybackController::ResetSlider(int sliderWidth) {
    m_slider.reset(sliderWidth);
}

bool PlaybackController::Apply(const SliderAction& action) {
    // A running worker needs no wake here: while paused it looks at SeekFrame every 5 ms.
    if (action.startPlayerIfIdle && !m_player->running()) m_player->start();
    if (action.markersMoved) emit stripsChanged();
    return action.consumed;
}

bool PlaybackController::MousePress(QPoint pos, const screen::LayoutResult& layout, int& targetCell) {
    const SliderAction action = m_slider.press(pos, layout);
    // A press elsewhere leaves targetCell as the caller had it.
    if (action.targetSlider) targetCell = kTargetSlider;
    return Apply(action);
}

bool PlaybackController::MouseMove(QPoint pos, const screen::LayoutResult& layout) {
    return Apply(m_slider.move(pos, layout));
}

bool PlaybackController::MouseRelease(QPoint pos, const screen::LayoutResult& layout, int targetCell) {
    return Apply(m_slider.release(pos, layout, targetCell));
}

void PlaybackController::DrawStrips(library::CellWidget& sliderStrip, library::CellWidget& timeStrip,
                                    QWidget* trimButton, int sliderWidth) {
    m_slider.draw(sliderStrip, trimButton, sliderWidth);
    // Read anew at each drawing; the playing pace stays 333/10 ms per frame whatever this rate is.
    m_slider.drawTime(timeStrip, m_settings.SettingInt(storage::kCaptureFps));
}

}  // namespace playback
