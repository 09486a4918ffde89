#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/message_box.h"

namespace testing_support {

// Every message box of the program answered with OK and remembered, instead of waiting for a person.
class MessageRecorder {
public:
    MessageRecorder() {
        platform::SetMessageResponder([this](const QString& text) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    ~MessageRecorder() { platform::SetMessageResponder({}); }
    QStringList messages;
};

// A data folder and a trash of its own, so tests never touch the user's files.
class TempHome {
public:
    TempHome() {
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("xdg")).toUtf8());
        QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    }
    QString dataFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("data")) + QLatin1Char('/'); }
    QString trashFiles() const { return QDir(m_dir.path()).filePath(QStringLiteral("xdg/Trash/files")); }

private:
    QTemporaryDir m_dir;
};

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

}  // namespace testing_support
