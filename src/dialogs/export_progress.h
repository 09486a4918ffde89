#pragma once

// The progress window of an MP4 export, "MP4 save": a line of text and a bar, 0 ... 100, for the length of
// one export. Closing it leaves the export running; it only stops showing progress.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace dialogs {

class CExportProgress : public QWidget {
    Q_OBJECT

public:
    // Centred on the owner's window, above it, taking input away from it while shown.
    explicit CExportProgress(QWidget* owner = nullptr);

    // Shows p (clamped to 0 ... 100) as "MP4 save... p%" and on the bar, and repaints at once. Nothing
    // happens once the window was closed, or when p is what it shows already.
    void showPercent(int percent);
    int shownPercent() const { return m_shown; }

signals:
    // A percentage reached the screen (what the examiner saw, in order).
    void percentShown(int percent);

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    int m_shown = 0;
};

}  // namespace dialogs
