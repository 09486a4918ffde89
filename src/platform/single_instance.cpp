#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

SingleInstance::SingleInstance(const QString& windowTitle, const QString& dataFolder)
    : m_path(LockPath(windowTitle, dataFolder)) {}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) ::close(m_fd);
}

QString SingleInstance::LockPath(const QString& windowTitle, const QString& dataFolder) {
    // Keyed by the window title too, as the program has always been: another version is another program.
    const QByteArray key =
        QCryptographicHash::hash(windowTitle.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(dataFolder).filePath(QStringLiteral(".vistrel-%1.lock").arg(QString::fromLatin1(key)));
}

bool SingleInstance::acquire() {
    if (m_fd >= 0) return true;
    // The data folder may not exist yet on the very first start.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray path = QFile::encodeName(m_path);
    // Never written, but opened for writing: a data folder on a network share locks only such files. A link
    // planted at the name is not followed, and the descriptor is not handed to programs started from here,
    // which could otherwise hold the lock after this copy has ended.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "vistrel: %s can't be opened (%s); not checked for another copy\n",
                     path.constData(), std::strerror(errno));
        return true;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_fd = fd;
        return true;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return false;
    std::fprintf(stderr, "vistrel: %s can't be locked (%s); not checked for another copy\n", path.constData(),
                 std::strerror(error));
    return true;
}

}  // namespace platform
