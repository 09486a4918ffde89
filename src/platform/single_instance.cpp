#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>

namespace platform {

SingleInstance::SingleInstance(const QString& windowTitle, const QString& dataFolder) {
    const QByteArray key = QCryptographicHash::hash((windowTitle + QLatin1Char('\n') + dataFolder).toUtf8(),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    const QString path =
        QDir::temp().filePath(QStringLiteral("vistrel-%1.lock").arg(QString::fromLatin1(key)));
    m_lock = std::make_unique<QLockFile>(path);
    // A lock left by a crashed copy is taken over: QLockFile checks whether its holder still runs.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    return m_lock->tryLock(0);
}

}  // namespace platform
