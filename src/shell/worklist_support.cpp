/*
 * Carries worklist answers from the fetcher to the panel, and the chosen entry from the started
 * examination to a record in the data folder, which is read back for the name label. The settings
 * read in the constructor decide whether the panel and the label are made at all. The record is
 * cached by patient ID and day, and saving a new one drops the cache before the label is placed
 * again.
 */
#include "shell/worklist_support.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "platform/message_box.h"
#include "shell/worklist_fetcher.h"
#include "shell/worklist_panel.h"
#include "storage/settings.h"
#include "worklist/person_name.h"

namespace shell {
namespace {

constexpr int kPanelWidth = 420;
constexpr int kNameLabelMaxWidth = 420;

}  // namespace

WorklistSupport::WorklistSupport(QWidget* window, const storage::Settings& settings, std::string dataFolder,
                                 std::function<int()> currentId)
    : QObject(window),
      m_window(window),
      m_settings(worklist::WorklistFromSettings(settings)),
      m_dataFolder(std::move(dataFolder)),
      m_currentId(std::move(currentId)) {}

// Defaulted here, where WorklistFetcher is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
WorklistSupport::~WorklistSupport() = default;

WorklistPanel* WorklistSupport::AttachPanel(QWidget* keypad) {
    if (!m_settings) return nullptr;
    if (!m_fetcher)
        m_fetcher = std::make_unique<WorklistFetcher>(
            *m_settings, [this](const worklist::QueryResult& result) { Answered(result); });
    // Taken before the widening, because the old width is the panel's left edge: a keypad 300 wide
    // becomes 720, with the panel at 300.
    const QSize size = keypad->size();
    keypad->setFixedSize(size.width() + kPanelWidth, size.height());
    auto* panel = new WorklistPanel(keypad, keypad);
    panel->setGeometry(size.width(), 0, kPanelWidth, size.height());
    m_panel = panel;
    // A child of the panel, so the repeated requests end when the panel is destroyed.
    auto* refresh = new QTimer(panel);
    connect(refresh, &QTimer::timeout, this, [this] { m_fetcher->Request(); });
    refresh->start(kRefreshMilliseconds);
    m_fetcher->Request();
    return panel;
}

void WorklistSupport::Answered(const worklist::QueryResult& result) {
    // m_panel turns null when the panel is destroyed, so an answer that comes later is dropped.
    if (m_panel) m_panel->ShowAnswer(result);
}

void WorklistSupport::ExaminationStarted(const std::optional<worklist::Entry>& chosen, int id) {
    if (!chosen) return;
    std::string error;
    if (!worklist::SaveExamination(m_dataFolder, worklist::RecordOf(*chosen, id, worklist::TodayDicomDate()),
                                   error))
        platform::ShowMessage(QStringLiteral("The worklist entry of the examination was not kept: ") +
                              QString::fromStdString(error));
    // The same ID may already have been looked up today and cached as having no record; without
    // this the label would keep showing "—".
    m_recordRead = false;
    if (m_nameLabel) PlaceNameLabel();
}

std::optional<worklist::ExaminationRecord> WorklistSupport::CurrentRecord() const {
    if (!m_settings) return std::nullopt;
    // Read again only when the patient or the day changed, or a record was written.
    const int id = m_currentId();
    const std::string today = worklist::TodayDicomDate();
    // m_recordRead is kept apart from m_record because "no record" is a result worth caching too.
    if (!m_recordRead || m_recordId != id || m_recordDate != today) {
        m_record = worklist::LoadExamination(m_dataFolder, id, today);
        m_recordRead = true;
        m_recordId = id;
        m_recordDate = today;
    }
    return m_record;
}

void WorklistSupport::FollowReadout(QWidget* readout) {
    if (!m_settings || readout == nullptr) return;
    m_readout = readout;
    m_nameLabel = new QLabel(m_window);
    m_nameLabel->setObjectName(QStringLiteral("patientName"));
    m_nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_nameLabel->setAutoFillBackground(true);
    readout->installEventFilter(this);
    PlaceNameLabel();
}

bool WorklistSupport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_readout && m_nameLabel != nullptr) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            // The ID can change without the readout moving, so its repaint is also the moment to
            // look the name up again.
            case QEvent::Paint:
                PlaceNameLabel();
                break;
            case QEvent::Hide:
                m_nameLabel->hide();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Left of the readout, as wide as the name needs; the name of the patient started from the worklist,
// "—" for any other ID.
void WorklistSupport::PlaceNameLabel() {
    if (!m_readout) return;
    const auto record = CurrentRecord();
    const QString text =
        record ? QString::fromStdString(worklist::ReadableName(record->patient_name)) : QStringLiteral("—");
    if (m_nameLabel->text() != text) m_nameLabel->setText(text);
    // These are coordinates in the readout's parent, while the label is a child of the window:
    // they agree only if the readout sits directly in the window.
    const QRect readout = m_readout->geometry();
    const int width = std::min(kNameLabelMaxWidth, m_nameLabel->sizeHint().width() + 8);
    // With the readout at 600 and a size hint of 92, the width is 100 and the label starts at 498,
    // two pixels short of the readout.
    const QRect place(readout.left() - width - 2, readout.top(), width, readout.height());
    if (m_nameLabel->geometry() != place) m_nameLabel->setGeometry(place);
    m_nameLabel->setVisible(m_readout->isVisible());
    m_nameLabel->raise();
}

}  // namespace shell
