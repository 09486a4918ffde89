/*
 * Shows the progress of a backup or restore that a TransferRunner carries out, and its result at
 * the end. exec() starts the runner first and opens the dialog only if that worked. While it is
 * open, progress reports lead to showCounts and the finished report to showDone, both reading the
 * runner's State(), while a timer blinks the star. m_resultShown marks the switch to the final
 * display; once it is set, blink and showCounts change nothing more. The same button serves as
 * Cancel during the run and as OK afterwards.
 */
#include "dialogs/trans_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace dialogs {

namespace {

QLabel* Label(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A count of files with its label, the files in its tool tip and one line each on stderr (the paths are
// often too long for the dialog). Nothing is shown for none.
void ShowFileList(QLabel* label, const QString& text, const std::vector<std::string>& files,
                  const char* linePrefix) {
    // An empty list leaves the label as it is, and the constructor has hidden it.
    if (files.empty()) return;
    label->setText(text.arg(files.size()));
    QString list;
    for (const std::string& file : files) {
        std::fprintf(stderr, "%s%s\n", linePrefix, file.c_str());
        list += QString::fromStdString(file) + QLatin1Char('\n');
    }
    // Trimming removes the line break after the last path, which would add an empty line to the
    // tool tip.
    label->setToolTip(list.trimmed());
    label->show();
}

}  // namespace

CTransDLG::CTransDLG(TransferRunner& runner, QWidget* parent)
    : QDialog(parent), m_runner(runner), m_reports(runner) {
    setObjectName(QStringLiteral("transDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    QFont face = font();
    face.setFamilies(QStringList{QStringLiteral("Meiryo"), QStringLiteral("Noto Sans CJK JP")});
    face.setPointSize(14);
    setFont(face);

    m_title = Label(QStringLiteral("BackUP (local to remote)"), "1061", this);
    m_firstLabel = Label(QStringLiteral("local(all):"), "1062", this);
    m_firstCount = Label(QStringLiteral("0"), "1063", this);
    m_secondLabel = Label(QStringLiteral("remote :"), "1064", this);
    m_secondCount = Label(QStringLiteral("0"), "1065", this);
    m_period = Label(QStringLiteral("date"), "1067", this);
    m_mark = Label(QStringLiteral("*"), "1068", this);
    m_failed = Label(QString(), "failedCount", this);
    m_failed->hide();
    m_damaged = Label(QString(), "damagedCount", this);
    m_damaged->hide();
    m_button = new QPushButton(QStringLiteral("OK"), this);
    m_button->setObjectName(QStringLiteral("1"));
    // Qt makes buttons in a dialog auto-default, so Enter could press this one while it says
    // Cancel. Switched off here; showDone makes it the default once it says OK.
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, &CTransDLG::pressButton);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_title, 0, 0, 1, 3);
    grid->addWidget(m_firstLabel, 1, 0);
    grid->addWidget(m_firstCount, 1, 1);
    grid->addWidget(m_period, 1, 2);
    grid->addWidget(m_secondLabel, 2, 0);
    grid->addWidget(m_secondCount, 2, 1);
    grid->addWidget(m_mark, 2, 2);
    grid->addWidget(m_failed, 3, 0, 1, 3);
    grid->addWidget(m_damaged, 4, 0, 1, 3);
    grid->addWidget(m_button, 5, 2);

    // The timer only blinks the star; the counters and the end come from the worker, queued.
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CTransDLG::blink);
    connect(&m_reports, &platform::JobSignals::progress, this, &CTransDLG::showCounts);
    connect(&m_reports, &platform::JobSignals::finished, this, &CTransDLG::showDone);
}

QString CTransDLG::PeriodText(const QString& date) {
    return (date + QStringLiteral("?????????")).left(8);
}

int CTransDLG::exec() {
    m_resultShown = false;
    // The title decides the direction: "Back", with this capitalisation, anywhere in it means
    // backup, and any other title means restore. Changing a caller's title can therefore change
    // what is copied.
    const bool backup = TransferTitle.contains(QStringLiteral("Back"));
    // Only the date filter of Job is overwritten; its other fields go to the runner as the caller
    // set them.
    Job.dateFilter = TransferDate.left(20).toStdString();
    Started = m_runner.Start(backup ? TransferKind::kBackup : TransferKind::kRestore, Job);
    // The dialog is never shown in this case. Started lets the caller tell it from a dialog that
    // was opened and rejected.
    if (!Started) return QDialog::Rejected;
    m_button->setText(QStringLiteral("Cancel"));
    m_button->setDefault(false);
    m_title->setText(TransferTitle.left(100));
    m_firstLabel->setText(backup ? QStringLiteral("local(all):") : QStringLiteral("remote(all):"));
    m_secondLabel->setText(backup ? QStringLiteral("to remote:") : QStringLiteral("to local:"));
    m_firstCount->setText(QStringLiteral("0"));
    m_secondCount->setText(QStringLiteral("0"));
    m_period->setText(PeriodText(TransferDate.left(20)));
    m_timer->start();
    const int result = QDialog::exec();
    m_timer->stop();
    return result;
}

void CTransDLG::blink() {
    if (m_resultShown) return;
    // At 100 ms a tick the star is cleared at tick 0 and drawn at tick 5 of every ten, so it
    // blinks once a second.
    if (m_blinkTick % 10 == 0) m_mark->setText(QStringLiteral("  "));
    if (m_blinkTick % 10 == 5) m_mark->setText(QStringLiteral("*  "));
    ++m_blinkTick;
}

void CTransDLG::showCounts() {
    // A progress report delivered after the result must not alter the final counts.
    if (m_resultShown) return;
    const storage::TransferState& state = m_runner.State();
    m_firstCount->setText(QString::number(state.AllCount.load()));
    m_secondCount->setText(QString::number(state.CopyCount.load()));
}

// The worker ended: "done !" once it went through to its end (or stopped on request), as the counters
// stand then.
void CTransDLG::showDone() {
    // Must come before m_resultShown is set below, because showCounts returns early from then on
    // and the last counts would be missing.
    showCounts();
    storage::TransferState& state = m_runner.State();
    // Without WorkerDone there is no result to show: the button keeps saying Cancel and the star
    // goes on blinking. A repeated finished report is ignored as well.
    if (m_resultShown || !state.WorkerDone) return;
    m_timer->stop();
    m_button->setText(QStringLiteral("OK"));
    m_button->setDefault(true);
    m_resultShown = true;
    m_mark->setText(QStringLiteral("done !"));
    // The file lists are read only after WorkerDone has been seen, not while files are still being
    // copied.
    ShowFileList(m_failed, QStringLiteral("コピーできなかったファイル: %1"), state.Failures(), "");
    ShowFileList(m_damaged, QStringLiteral("壊れているファイル（復元済み）: %1"), state.Damaged(),
                 "damaged, restored all the same: ");
}

void CTransDLG::pressButton() {
    m_timer->stop();
    // Runs for Cancel and OK alike, and both end with accept(). An Accepted result from exec()
    // therefore does not tell that the transfer was complete.
    m_runner.RequestStop();
    accept();
}

}  // namespace dialogs
