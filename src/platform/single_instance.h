#pragma once

#include <QString>

namespace platform {

// Refuses a second copy of the program on the same data folder. The lock is an advisory lock on a file in the
// data folder itself: only the examiner's account writes there (a name in a shared folder such as /tmp could
// be taken by any local account and keep the program from starting), copies on different data folders (as in
// tests) run side by side, and the kernel lets go of it however the holder ends, kill -9 and power loss
// alike.
class SingleInstance {
public:
    SingleInstance(const QString& windowTitle, const QString& dataFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another live process holds the lock. A lock file that cannot be made at all (a data
    // folder that cannot be written) proves no other copy, so the program starts and says what it cannot
    // write; false would wrongly tell the examiner that one runs.
    bool acquire();

    // The lock file of a data folder (tests look at it).
    static QString LockPath(const QString& windowTitle, const QString& dataFolder);

private:
    QString m_path;
    int m_fd = -1;
};

}  // namespace platform
