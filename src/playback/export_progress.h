#pragma once

// The progress window of an MP4 export, "MP4 save": a line of text and a bar, 0 ... 100, for the length of
// one export; a view of the export job. Closing it leaves the export running; it only stops showing
// progress. Escape does not close it.

#include <QDialog>

#include "platform/input_blocker.h"

class QLabel;
class QProgressBar;

namespace playback {

class CExportProgress : public QDialog {
    Q_OBJECT

public:
    // Centred on the owner's window, above it, taking input away from every other window of the program
    // while shown (application modal).
    explicit CExportProgress(QWidget* owner = nullptr);

    // Shows p (clamped to 0 ... 100) as "MP4 save... p%" and on the bar, and repaints at once. Nothing
    // happens once the window was closed, or when p is what it shows already.
    void showPercent(int percent);
    int shownPercent() const { return m_shown; }
    // Whether the examiner closed the window.
    bool closedByExaminer() const { return m_closed; }

    // The export has ended: the window, or what took its place once the examiner closed it, goes away.
    // Until then closing the window leaves an invisible modal window of its own in its place, so the
    // program takes no input until the end either way.
    void jobEnded();
    bool jobHasEnded() const { return m_ended; }

    void reject() override;  // Escape: the window stays

signals:
    // A percentage reached the screen (what the examiner saw, in order).
    void percentShown(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    // Up, never on screen, from the examiner's close until the end.
    platform::InputBlocker m_blocker;
    int m_shown = 0;
    bool m_closed = false;
    bool m_ended = false;
};

}  // namespace playback
