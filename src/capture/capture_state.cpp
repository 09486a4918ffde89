/*
 * Guards the recording's path with a mutex; readers get a copy, valid after a later change.
 */
#include "capture/capture_state.h"

namespace capture {

std::string CaptureState::recordingFile() const {
    std::lock_guard lock(m_mutex);
    return m_recordingFile;
}

void CaptureState::setRecordingFile(std::string path) {
    std::lock_guard lock(m_mutex);
    m_recordingFile = std::move(path);
}

}  // namespace capture
