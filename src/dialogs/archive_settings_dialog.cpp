/*
 * Edits a run of consecutive settings slots and can try the typed values against the archive.
 * Applied() merges the fields into a copy of the settings, and both OK and the test pass that copy
 * through LinkSettingsOf, so they judge the same values. The test runs Echo on a worker thread and
 * posts its outcome back to the interface thread. StopTest ends that thread before a new test, on
 * an accepted OK and in the destructor; Cancel leaves it to the destructor.
 */
#include "dialogs/archive_settings_dialog.h"

#include <algorithm>
#include <memory>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/archive_link.h"
#include "archive/echo.h"

namespace dialogs {

ArchiveSettingsDialog::ArchiveSettingsDialog(const storage::Settings& settings, const QStringList& notSent,
                                             QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("Archive (DICOM)"));
    setObjectName(QStringLiteral("archiveSettings"));
    auto* form = new QFormLayout;
    for (int k = 0; k < kFields; ++k) {
        // Field k edits slot kPacsAeTitle + k, and Applied() writes back by the same sum, so the
        // slots up to kUidRoot must stay consecutive and in the order the form shows.
        const int slot = storage::kPacsAeTitle + k;
        auto* edit = new QLineEdit(QString::fromStdString(settings.Get(slot)), this);
        edit->setObjectName(QStringLiteral("archiveField%1").arg(k));
        const std::string_view key = storage::SettingKey(slot);
        // The default appears only as a grey hint while the field is empty; Applied() still reads
        // such a field as "".
        edit->setPlaceholderText(
            QString::fromUtf8(storage::SettingDefault(slot).data(),
                              static_cast<qsizetype>(storage::SettingDefault(slot).size())));
        form->addRow(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), edit);
        m_edits[static_cast<std::size_t>(k)] = edit;
    }
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("archiveResult"));
    m_result->setWordWrap(true);
    // Error texts are shown literally; automatic format detection could take a '<' in them for
    // markup.
    m_result->setTextFormat(Qt::PlainText);
    m_test = new QPushButton(QStringLiteral("Test connection"), this);
    m_test->setObjectName(QStringLiteral("archiveTest"));
    connect(m_test, &QPushButton::clicked, this, &ArchiveSettingsDialog::TestConnection);
    m_notSent = new QLabel(this);
    m_notSent->setObjectName(QStringLiteral("archiveNotSent"));
    m_notSent->setTextFormat(Qt::PlainText);
    m_notSent->setWordWrap(true);
    // The first twenty: enough to see what the archive answers.
    constexpr qsizetype kShown = 20;
    if (!notSent.isEmpty()) {
        QString text = QStringLiteral("Not sent yet (%1):").arg(notSent.size());
        // With 23 captures the heading says 23, twenty lines follow and "..." closes the list;
        // with exactly 20 there are no dots.
        for (qsizetype i = 0; i < std::min(notSent.size(), kShown); ++i)
            text += QLatin1Char('\n') + notSent[i];
        if (notSent.size() > kShown) text += QStringLiteral("\n...");
        m_notSent->setText(text);
    }
    m_notSent->setVisible(!notSent.isEmpty());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ArchiveSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ArchiveSettingsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_test);
    layout->addWidget(m_result);
    layout->addWidget(m_notSent);
    layout->addWidget(buttons);
}

ArchiveSettingsDialog::~ArchiveSettingsDialog() {
    // Destroying a std::thread that is still joinable terminates the program, and the worker uses
    // this dialog, so it is joined first.
    StopTest();
}

storage::Settings ArchiveSettingsDialog::Applied() const {
    // Starting from the stored settings keeps the slots that have no field here; m_settings itself
    // stays unchanged.
    storage::Settings applied = m_settings;
    for (int k = 0; k < kFields; ++k)
        applied.Set(storage::kPacsAeTitle + k,
                    m_edits[static_cast<std::size_t>(k)]->text().trimmed().toStdString());
    return applied;
}

QString ArchiveSettingsDialog::resultText() const {
    return m_result->text();
}

QString ArchiveSettingsDialog::notSentText() const {
    return m_notSent->text();
}

void ArchiveSettingsDialog::accept() {
    std::string error;
    archive::LinkSettingsOf(Applied(), error);
    // Only an error text keeps the dialog open. A missing link without an error passes, so the
    // archive can be left unset.
    if (!error.empty()) {
        m_result->setText(QString::fromStdString(error));
        return;
    }
    StopTest();
    QDialog::accept();
}

void ArchiveSettingsDialog::StopTest() {
    // A thread that has finished but was not joined is still joinable, so it goes through the
    // steps below too.
    if (!m_testThread.joinable()) return;
    // The stop request precedes the join; otherwise the interface thread would wait for Echo to
    // end by itself.
    m_testStop->Stop();
    m_testThread.join();
    m_testStop.reset();
}

void ArchiveSettingsDialog::TestConnection() {
    // Assigning to a joinable std::thread terminates the program, so even a finished earlier test
    // must be joined before m_testThread is set again.
    StopTest();
    std::string error;
    const std::optional<archive::LinkSettings> link = archive::LinkSettingsOf(Applied(), error);
    // Without a usable link no thread starts, yet testEnded() is still emitted, so a listener
    // hears of this ending as well.
    if (!link) {
        m_result->setText(error.empty() ? QStringLiteral("No archive is set: its host and port are empty.")
                                        : QString::fromStdString(error));
        emit testEnded();
        return;
    }
    m_result->setText(QStringLiteral("Asking the archive..."));
    m_test->setEnabled(false);
    auto stop = std::make_shared<archive::NetworkStop>();
    m_testStop = stop;
    // The worker captures this copy by value, because the local link is gone once the function
    // returns.
    const archive::ArchiveSettings settings = link->archive;
    // The outcome comes back through the event loop; the dialog joins the thread before it goes, so the
    // posted call never outlives it.
    m_testThread = std::thread([this, stop, settings] {
        const archive::PeerResult result = archive::Echo(settings, stop.get());
        // A stopped test posts nothing: whoever stopped it is closing the dialog or starting
        // another test.
        if (result.outcome == archive::Outcome::kStopped) return;
        const QString text = result.ok() ? QStringLiteral("The archive answers.")
                                         : QStringLiteral("The archive does not answer: %1")
                                               .arg(QString::fromStdString(result.reason));
        // Widgets may be touched only on the interface thread, so the label, the button and the
        // signal are left to the queued call.
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                m_result->setText(text);
                m_test->setEnabled(true);
                emit testEnded();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace dialogs
