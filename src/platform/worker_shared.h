#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "platform/guarded.h"

namespace platform {

// What every worker shares with the user-interface thread about itself: the run flag that its owner
// clears to stop it, whether its thread is alive, and the file it works on. The flags are atomics the
// worker polls once per turn; the file's path is text and sits behind a lock. Each worker's shared state
// derives from this and gives the flags the names its callers know them by.
class WorkerShared {
public:
    std::atomic<bool> run{false};
    std::atomic<bool> alive{false};

    // Keeps its value after the worker ended, until it is set again.
    std::string file() const { return m_file.get(); }
    void setFile(std::string path) { m_file.set(std::move(path)); }

private:
    Guarded<std::string> m_file;
};

}  // namespace platform
