#pragma once

#include <memory>

#include <QLockFile>
#include <QString>

namespace platform {

// Refuses a second copy of the program on the same data folder. The lock is keyed by the window title and the
// data folder, so copies on different data folders (as in tests) run side by side.
class SingleInstance {
public:
    SingleInstance(const QString& windowTitle, const QString& dataFolder);
    // True when this process holds the lock; false when another live process does.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace platform
