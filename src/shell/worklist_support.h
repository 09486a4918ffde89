#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "worklist/examination_record.h"
#include "worklist/query.h"
#include "worklist/worklist_settings.h"

class QLabel;
class QWidget;

namespace storage {
class Settings;
}

namespace shell {

class WorklistFetcher;
class WorklistPanel;

// The window's side of the clinic's worklist: the list beside the start keypad, asked in the background when
// it opens and every few minutes while it stays open; the record of the entry an examination was started
// for; and the patient's name beside the ID readout. Without a worklist in the settings it does nothing and
// shows nothing.
class WorklistSupport : public QObject {
    Q_OBJECT
public:
    // How often the list is asked again while the keypad stays open.
    static constexpr int kRefreshMilliseconds = 3 * 60 * 1000;

    // `currentId` tells the window's current patient ID.
    WorklistSupport(QWidget* window, const storage::Settings& settings, std::string dataFolder,
                    std::function<int()> currentId);
    ~WorklistSupport() override;

    bool configured() const { return m_settings.has_value(); }

    // Puts the list beside the keypad (widening it) and asks the worklist; nothing without a worklist.
    WorklistPanel* AttachPanel(QWidget* keypad);
    // The start keypad's Start capture for `id`: the entry chosen for it is recorded for the examination.
    void ExaminationStarted(const std::optional<worklist::Entry>& chosen, int id);
    // The name label beside the readout, following its place and visibility.
    void FollowReadout(QWidget* readout);

    // The record of today's examination of the current patient, when it was started from the worklist.
    std::optional<worklist::ExaminationRecord> CurrentRecord() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answered(const worklist::QueryResult& result);
    void PlaceNameLabel();

    QWidget* m_window;
    std::optional<worklist::WorklistSettings> m_settings;
    std::string m_dataFolder;
    std::function<int()> m_currentId;
    std::unique_ptr<WorklistFetcher> m_fetcher;
    QPointer<WorklistPanel> m_panel;
    QPointer<QWidget> m_readout;
    QLabel* m_nameLabel = nullptr;
    // The record last read for the name label, by patient and day.
    mutable bool m_recordRead = false;
    mutable int m_recordId = 0;
    mutable std::string m_recordDate;
    mutable std::optional<worklist::ExaminationRecord> m_record;
};

}  // namespace shell
