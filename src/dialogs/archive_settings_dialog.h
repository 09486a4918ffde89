#pragma once

// The archive's settings: who the clinic's DICOM archive is (AE title, host, port), who this program is to
// it (its AE title and the port it listens on for the archive's reports), the institution written into
// every object and the clinic's UID root. "Test connection" asks the archive whether it answers (C-ECHO)
// off the interface thread; OK takes the values only when they can be used.

#include <array>
#include <memory>
#include <thread>

#include <QDialog>
#include <QStringList>

#include "archive/network_stop.h"
#include "storage/settings.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dialogs {

class ArchiveSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // `notSent`: the captures the archive has refused or not confirmed yet, each with why, shown under the
    // fields.
    ArchiveSettingsDialog(const storage::Settings& settings, const QStringList& notSent = {},
                          QWidget* parent = nullptr);
    ~ArchiveSettingsDialog() override;

    // The settings with the values as typed.
    storage::Settings Applied() const;
    // The line under the fields: the test's outcome or what is wrong with the values.
    QString resultText() const;
    // The list of captures not sent, as shown ("" when none).
    QString notSentText() const;

    void accept() override;

signals:
    // A test of the connection has ended, its outcome shown.
    void testEnded();

private:
    void TestConnection();
    void StopTest();

    storage::Settings m_settings;
    static constexpr int kFields = storage::kUidRoot - storage::kPacsAeTitle + 1;
    std::array<QLineEdit*, kFields> m_edits{};
    QLabel* m_result = nullptr;
    QLabel* m_notSent = nullptr;
    QPushButton* m_test = nullptr;
    std::shared_ptr<archive::NetworkStop> m_testStop;  // the last test's, shared with its thread
    std::thread m_testThread;
};

}  // namespace dialogs
