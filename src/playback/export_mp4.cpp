#include "playback/export_mp4.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "dialogs/export_progress.h"
#include "playback/mp4_export.h"

namespace playback {

bool ExportMp4(const std::string& source, const std::string& target, QWidget* owner,
               const std::function<void(dialogs::CExportProgress&)>& watch) {
    Mp4Export exporter;
    if (!exporter.open(source, target)) return false;

    // The main window stays disabled for the whole export, also after the progress window was closed.
    QPointer<QWidget> ownerWindow = owner != nullptr ? owner->window() : nullptr;
    const bool wasEnabled = ownerWindow && ownerWindow->isEnabled();
    if (ownerWindow) ownerWindow->setEnabled(false);

    dialogs::CExportProgress window(owner);
    window.setEnabled(true);
    window.show();
    QApplication::processEvents();
    if (watch) watch(window);

    // The worker only posts: every percentage and its end reach this thread in order through the queue.
    QEventLoop loop;
    QPointer<dialogs::CExportProgress> shown(&window);
    const bool started = exporter.start(
        [shown](int percent) {
            QMetaObject::invokeMethod(
                shown,
                [shown, percent] {
                    if (shown) shown->showPercent(percent);
                },
                Qt::QueuedConnection);
        },
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    if (started) loop.exec();
    // The loop also ends when the program is asked to quit: then the export stops instead of holding the
    // shutdown for the rest of the clip.
    if (exporter.running()) exporter.cancel();
    exporter.join();
    // Progress posted before the end was handled by the loop; show 100 on success as the last step.
    QApplication::processEvents();
    const bool ok = exporter.succeeded();
    if (ok) window.showPercent(100);
    window.close();
    if (ownerWindow && wasEnabled) ownerWindow->setEnabled(true);
    return ok;
}

}  // namespace playback
