#include "playback/export_mp4.h"

#include <memory>

#include <QPointer>
#include <QWidget>

#include "platform/job_signals.h"
#include "playback/export_progress.h"
#include "playback/mp4_export.h"

namespace playback {

namespace {

// One export from its start to its end: the job, its reports and its window. It belongs to the owner's
// window (or, without one, to itself) and removes itself once the end has been told.
class ExportRun : public QObject {
public:
    ExportRun(QWidget* owner, ExportEnded ended)
        : QObject(owner != nullptr ? owner->window() : nullptr),
          m_ownerWindow(owner != nullptr ? owner->window() : nullptr),
          m_ended(std::move(ended)) {}

    // Stops an export that still runs and waits for it (the job's own destructor), after its reports are
    // cut off.
    ~ExportRun() override { delete m_window.data(); }

    Mp4Export exporter;

    // Takes the owner's input away, shows the window and starts the job. False, with everything as it
    // was, when the job does not start.
    bool begin(QWidget* owner, const std::function<void(CExportProgress&)>& watch) {
        // The main window stays disabled for the whole export, also after the progress window was closed.
        m_wasEnabled = m_ownerWindow && m_ownerWindow->isEnabled();
        if (m_ownerWindow) m_ownerWindow->setEnabled(false);

        m_window = new CExportProgress(owner);
        m_window->setEnabled(true);
        // The worker's percentages and its end arrive queued, in the order it sent them; the end is
        // followed here, after the last percentage.
        CExportProgress* window = m_window.data();
        QObject::connect(&m_reports, &platform::JobSignals::progress, window,
                         [window](int percent, int) { window->showPercent(percent); }, Qt::QueuedConnection);
        QObject::connect(&m_reports, &platform::JobSignals::finished, this, [this] { end(); },
                         Qt::QueuedConnection);
        window->show();
        if (watch) watch(*window);
        if (exporter.start()) return true;
        restoreOwner();
        return false;
    }

private:
    void restoreOwner() {
        if (m_window) {
            m_window->jobEnded();
            m_window->deleteLater();
        }
        if (m_ownerWindow && m_wasEnabled) m_ownerWindow->setEnabled(true);
    }

    void end() {
        if (m_done) return;
        m_done = true;
        exporter.join();
        const bool ok = exporter.succeeded();
        restoreOwner();
        const ExportEnded ended = std::move(m_ended);
        deleteLater();
        if (ended) ended(ok);
    }

    QPointer<QWidget> m_ownerWindow;
    ExportEnded m_ended;
    platform::JobSignals m_reports{exporter};
    QPointer<CExportProgress> m_window;
    bool m_wasEnabled = false;
    bool m_done = false;
};

}  // namespace

bool ExportMp4(const std::string& source, const std::string& target, QWidget* owner, ExportEnded ended,
               const std::function<void(CExportProgress&)>& watch, media::ClipFormat format) {
    auto run = std::make_unique<ExportRun>(owner, std::move(ended));
    if (!run->exporter.open(source, target, format)) return false;
    if (!run->begin(owner, watch)) return false;
    // From here the run ends itself; with an owner, the owner's window ends it at the latest.
    run.release();
    return true;
}

}  // namespace playback
