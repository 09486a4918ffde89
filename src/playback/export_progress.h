#pragma once

// The progress window of an MP4 export, "MP4 save": a line of text and a bar, 0 ... 100, for the length of
// one export; a view of the export job. Closing it leaves the export running; it only stops showing
// progress. Escape does not close it.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace playback {

class CExportProgress : public QDialog {
    Q_OBJECT

public:
    // Centred on the owner's window, above it, taking input away from it while shown.
    explicit CExportProgress(QWidget* owner = nullptr);

    // Shows p (clamped to 0 ... 100) as "MP4 save... p%" and on the bar, and repaints at once. Nothing
    // happens once the window was closed, or when p is what it shows already.
    void showPercent(int percent);
    int shownPercent() const { return m_shown; }
    // Whether the examiner closed the window.
    bool closedByExaminer() const { return m_closed; }

    // Modal until the export has ended: the window (or, once the examiner closed it, nothing on screen)
    // stays until jobEnded() is called.
    void waitForTheEnd();
    void jobEnded();

    void reject() override;  // Escape: the window stays

signals:
    // A percentage reached the screen (what the examiner saw, in order).
    void percentShown(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    int m_shown = 0;
    bool m_closed = false;
    bool m_ended = false;
};

}  // namespace playback
