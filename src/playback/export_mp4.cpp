#include "playback/export_mp4.h"

#include <QPointer>
#include <QWidget>

#include "platform/job_signals.h"
#include "playback/export_progress.h"
#include "playback/mp4_export.h"

namespace playback {

bool ExportMp4(const std::string& source, const std::string& target, QWidget* owner,
               const std::function<void(CExportProgress&)>& watch) {
    Mp4Export exporter;
    if (!exporter.open(source, target)) return false;

    // The main window stays disabled for the whole export, also after the progress window was closed.
    QPointer<QWidget> ownerWindow = owner != nullptr ? owner->window() : nullptr;
    const bool wasEnabled = ownerWindow && ownerWindow->isEnabled();
    if (ownerWindow) ownerWindow->setEnabled(false);

    CExportProgress window(owner);
    window.setEnabled(true);
    // The worker's percentages and its end reach the window queued, in the order it sent them.
    platform::JobSignals reports(exporter);
    QObject::connect(&reports, &platform::JobSignals::progress, &window,
                     [&window](int percent, int) { window.showPercent(percent); });
    QObject::connect(&reports, &platform::JobSignals::finished, &window, &CExportProgress::jobEnded);
    window.show();
    if (watch) watch(window);

    if (exporter.start()) window.waitForTheEnd();
    // The wait also ends when the program is asked to quit: then the export stops instead of holding the
    // shutdown for the rest of the clip.
    exporter.cancel();
    exporter.join();
    const bool ok = exporter.succeeded();
    window.close();
    if (ownerWindow && wasEnabled) ownerWindow->setEnabled(true);
    return ok;
}

}  // namespace playback
