/*
 * Passes the storage layer's requests on to the platform functions, turning UTF-8 text into
 * QString where Qt needs it.
 */
#include "platform/qt_desktop.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/message_box.h"
#include "platform/trash.h"

namespace platform {

bool QtDesktop::MoveToTrash(const std::string& path) {
    return MoveFileToTrash(path);
}

void QtDesktop::ShowMessage(const std::string& text) {
    // Qualified because the plain name would find this member first.
    platform::ShowMessage(QString::fromStdString(text));
}

bool OpenWithDesktop(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace platform
