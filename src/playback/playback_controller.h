// The player as the main window runs it: the player worker, its shared state and the slider, and the
// strips that follow them.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <QObject>
#include <QPoint>

#include "capture/frame_slot.h"
#include "library/cell_widget.h"
#include "playback/player.h"
#include "playback/player_state.h"
#include "playback/slider_controller.h"
#include "screen/layout.h"
#include "storage/settings.h"

namespace playback {

class PlaybackController : public QObject {
    Q_OBJECT
public:
    // stillRequest is the flag Enter sets, shared with the capture loop.
    PlaybackController(storage::Settings& settings, capture::FrameSlot& frameSlot,
                       std::atomic<bool>& stillRequest, QObject* parent = nullptr);
    ~PlaybackController() override;

    PlayerState& state() { return m_state; }
    const PlayerState& state() const { return m_state; }
    Player& player() { return *m_player; }
    SliderController& slider() { return m_slider; }
    std::string playbackFile() const { return m_state.playbackFile(); }

    // A clip becomes the player's without playing (its first frame shown when showFirst).
    void Load(const std::string& fullPath, bool showFirst);
    // A clip plays from its start.
    void Open(const std::string& fullPath);
    // Stops the worker and waits for it; the worker never waits for this thread, so the wait ends.
    void Stop();
    // Nothing held, markers at both ends of the slider.
    void ResetSlider(int sliderWidth);

    // The slider's share of a left-button gesture on the window in Playback; true when it took the event.
    // targetCell becomes kTargetSlider when a press lands on the slider.
    bool MousePress(QPoint pos, const screen::LayoutResult& layout, int& targetCell);
    bool MouseMove(QPoint pos, const screen::LayoutResult& layout);
    bool MouseRelease(QPoint pos, const screen::LayoutResult& layout, int targetCell);

    // The slider strip with the trim button's state, and the playback time strip.
    void DrawStrips(library::CellWidget& sliderStrip, library::CellWidget& timeStrip, QWidget* trimButton,
                    int sliderWidth);

public slots:
    void Play() { m_player->Play(); }
    void TogglePlay() { m_player->TogglePlay(); }
    void StepLeft() { m_player->StepKey(ArrowKey::Left); }
    void StepRight() { m_player->StepKey(ArrowKey::Right); }
    void StepUp() { m_player->StepKey(ArrowKey::Up); }
    void StepDown() { m_player->StepKey(ArrowKey::Down); }
    void RequestStill() { m_player->RequestStill(); }

signals:
    // A still taken from the clip is on disk and must be filed. Emitted on the player's worker thread;
    // the receiver files it there (the data file is thread-safe) so the still is listed before the
    // worker counts it as saved.
    void captureTaken(const std::string& fullPath);
    // The marks or markers moved: the strips are drawn again.
    void stripsChanged();

private:
    bool Apply(const SliderAction& action);

    storage::Settings& m_settings;
    PlayerState m_state;
    std::unique_ptr<Player> m_player;
    SliderController m_slider;
};

}  // namespace playback
