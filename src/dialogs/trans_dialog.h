#pragma once

// CTransDLG (dialog 162), the progress of a backup or restore: the title, two counters with their labels,
// the period ("2024????"), a blinking star, and one button, "Cancel" while the worker runs and "OK" at the
// end (a view of the TransferRunner job: the counters move when the worker reports them), when the mark shows
// "done !" and, if any file was refused or failed, or was restored damaged, how many (the paths go to
// stderr). Enter presses the button only once "done !" shows: while the run goes, a stray Enter must not
// cancel it.
//
// Use: construct on the stack with the program's TransferRunner, set TransferTitle, TransferDate and Job,
// exec(). A title containing "Back" runs the backup, any other the restore. Started is false after exec()
// when the runner was still busy with an earlier run (nothing was started; the dialog did not open).

#include <QDialog>
#include <QString>

#include "dialogs/transfer_runner.h"
#include "platform/job_signals.h"
#include "storage/backup.h"

class QLabel;
class QPushButton;
class QTimer;

namespace dialogs {

class CTransDLG : public QDialog {
    Q_OBJECT

public:
    CTransDLG(TransferRunner& runner, QWidget* parent = nullptr);

    QString TransferTitle;  // at most 100 characters are shown
    QString TransferDate;   // the period's digits, at most 20
    storage::TransferJob Job;
    bool Started = false;

    // "2024" -> "2024????", "20240615" -> "20240615".
    static QString PeriodText(const QString& date);

    int exec() override;

private:
    void blink();
    void showCounts();
    void showDone();
    void pressButton();

    TransferRunner& m_runner;
    platform::JobSignals m_reports;
    QLabel* m_title = nullptr;
    QLabel* m_firstLabel = nullptr;
    QLabel* m_firstCount = nullptr;
    QLabel* m_secondLabel = nullptr;
    QLabel* m_secondCount = nullptr;
    QLabel* m_period = nullptr;
    QLabel* m_mark = nullptr;
    QLabel* m_failed = nullptr;
    QLabel* m_damaged = nullptr;
    QPushButton* m_button = nullptr;
    QTimer* m_timer = nullptr;
    bool m_resultShown = false;
    int m_blinkTick = 0;
};

}  // namespace dialogs
