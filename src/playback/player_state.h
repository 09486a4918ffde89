#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "platform/worker_shared.h"

namespace playback {

// What the user-interface thread and the player worker share. Every number and flag is an atomic that
// the worker reads afresh on each turn of its loop; the recording's path is text and sits behind a mutex.
// The slider writes SeekFrame, Paused, TrimStart, TrimEnd and MarkerWidth; the window writes SliderWidth at
// layout.
class PlayerState : public platform::WorkerShared {
public:
    // Set by the worker when it starts; cleared by every command that stops the player. A worker that
    // reaches the end of the file by itself leaves it set (the window tells "stopped" from "ended" by it).
    std::atomic<bool>& PlayerRun = run;
    // True while a worker is alive; the worker clears it as its last step.
    std::atomic<bool>& PlayerThread = alive;
    // While playing: the shown frame + 1 (the decoder's next frame). While paused: the frame on screen.
    std::atomic<int> PlayPosition{0};
    // Frames of the loaded recording as its container reports them; 0 for none or an unreadable file.
    std::atomic<int> FrameCount{0};
    // While set, the worker shows SeekFrame instead of advancing.
    std::atomic<bool> Paused{false};
    std::atomic<int> SeekFrame{0};
    // Trim markers in pixels of a slider MarkerWidth wide, 0 ... MarkerWidth.
    std::atomic<int> TrimStart{0};
    std::atomic<int> TrimEnd{0};
    // The slider's width now; it equals the picture's and changes with every layout.
    std::atomic<int> SliderWidth{0};
    // The slider width the markers were set on: SliderWidth when the clip was loaded or a marker was last
    // moved. A window that is resized leaves the markers and this width alone, so they go on marking the
    // same frames (and the trim button keeps its state); the slider maps them onto its width as it draws.
    std::atomic<int> MarkerWidth{0};
    // 0 none, 1 start marker, 2 playhead, 3 end marker; reset whenever a clip is loaded.
    std::atomic<int> SliderDrag{0};
    // The frame last handed to the frame slot wants the play symbol (paused or stopped player).
    std::atomic<bool> SymbolShown{true};

    std::string playbackFile() const { return file(); }
    void setPlaybackFile(std::string fullPath) { setFile(std::move(fullPath)); }

    // A freshly loaded clip: markers at both ends, position 0, nothing held.
    void resetForNewClip();

    // MarkerWidth, or SliderWidth while no marker was ever set.
    int markerWidth() const;
    // Frames of the markers: a marker at pixel m stands for m x FrameCount / MarkerWidth.
    int trimStartFrame() const;
    int trimEndFrame() const;
};

}  // namespace playback
