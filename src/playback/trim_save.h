#pragma once

#include <functional>
#include <string>

class QWidget;

namespace playback {

// What the trim button works on: the player's recording, its markers and the frame-rate setting.
struct TrimSaveRequest {
    std::string playbackFile;  // PlaybackFile, full path
    int trimStart = 0;         // TrimStart and TrimEnd, in pixels of a slider sliderWidth wide
    int trimEnd = 0;
    int sliderWidth = 0;  // the width the markers were set on (MarkerWidth)
    int frameCount = 0;   // FrameCount of the player (the length it learned when the container tells none)
    // The frame-rate setting: it times the copy's name, and the copy of a recording that tells no rate.
    int fps = 30;
};

// The window's side. Every hook runs on the user interface thread.
struct TrimSaveHooks {
    std::function<bool()> playerRunning;  // PlayerRun
    std::function<void()> startPlayer;    // clear Paused and start a player worker on PlaybackFile
    std::function<void()> stopPlayer;     // clear PlayerRun and wait for the worker to end
    // Lists a new capture (FileIndex::AppendCapture with the current ID; ListDirty).
    std::function<void(const std::string& fullPath)> appendCapture;
    // storage::CaptureExists when empty.
    std::function<bool(const std::string& path)> captureExists;
};

enum class TrimSaveResult {
    kIgnored,     // not a ".wmv" recording, or the recording is gone
    kSameLength,  // markers span a permanent recording: "same length ?"
    kKept,        // a temporary recording was copied whole under its permanent name and listed
    kSaved,       // the marked range was written under its own name and listed
    kCancelled,   // the copy was cancelled; nothing was left or listed
    kFailed,      // reported in a message box; nothing was left or listed
};

// What follows a trim: called once, on the user interface thread, with the result.
using TrimSaveEnded = std::function<void(TrimSaveResult result)>;

// The trim button (TrimSave). The whole clip of a temporary recording is kept under its permanent name (a
// plain copy; the player is stopped first); of a permanent one it is answered with "same length ?". A
// marked range is copied by CTrimChan under TrimFileNameFor's name while the player goes on playing the
// source; it is listed only once complete. `ended` is called before this returns, except for the range
// copy: that runs behind its dialog after this returns, and `ended` follows its end (queued), after the
// copy was listed or its failure told. The dialog is a child of `parent`: ending that window ends the copy
// (nothing partial is left, and `ended` is not called).
void TrimSave(QWidget* parent, const TrimSaveRequest& request, const TrimSaveHooks& hooks,
              TrimSaveEnded ended = {});

// The message when a recording's name carries no time a trimmed copy could be named after.
std::string UntrimmableNameText(const std::string& playbackFile);

}  // namespace playback
