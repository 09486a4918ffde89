/*
 * Shows the worklist's answer as rows and turns a tap on a row into clicks on the keypad's
 * buttons. A usable answer replaces the entries and the rows together, and each row carries the
 * index of its entry, which leads a click back to it. The chosen entry is kept as a copy apart
 * from the list and handed out only while the ID asked for equals its capture ID.
 */
#include "shell/worklist_panel.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {
namespace {

// Tall enough for a fingertip on the room's touch screen.
constexpr int kRowHeight = 56;

QString RowText(const worklist::Entry& entry) {
    QString text = QString::fromStdString(entry.ReadableTime());
    text += QStringLiteral("  ") + QString::fromStdString(entry.patient_id);
    text += QStringLiteral("  ") + QString::fromStdString(entry.ReadableName());
    if (!entry.requested_procedure_description.empty())
        text += QStringLiteral("\n") + QString::fromStdString(entry.requested_procedure_description);
    if (!entry.capture_id.choosable)
        text += QStringLiteral("\n(cannot be chosen: ") + QString::fromStdString(entry.capture_id.reason) +
                QLatin1Char(')');
    return text;
}

}  // namespace

WorklistPanel::WorklistPanel(QWidget* keypad, QWidget* parent) : QWidget(parent), m_keypad(keypad) {
    setObjectName(QStringLiteral("worklistPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_notice = new QLabel(QStringLiteral("asking the worklist…"), this);
    m_notice->setObjectName(QStringLiteral("worklistNotice"));
    m_notice->setWordWrap(true);
    layout->addWidget(m_notice);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("worklistList"));
    m_list->setWordWrap(true);
    m_list->setFocusPolicy(Qt::NoFocus);  // keys stay with the keypad
    layout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemClicked, this, &WorklistPanel::Choose);
}

void WorklistPanel::ShowAnswer(const worklist::QueryResult& result) {
    if (!result.ok()) {
        // The last list stays: the patients of a moment ago are still today's.
        m_notice->setText(QStringLiteral("worklist not reachable: ") +
                          QString::fromStdString(result.result.reason));
        m_notice->show();
        return;
    }
    m_entries = result.entries;
    m_notice->setText(m_entries.empty() ? QStringLiteral("no patients scheduled today") : QString());
    m_notice->setVisible(m_entries.empty());
    m_list->clear();
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        auto* item = new QListWidgetItem(RowText(m_entries[k]), m_list);
        // The index holds only for the m_entries set above, so rows and entries have to change in
        // the same call.
        item->setData(Qt::UserRole, static_cast<int>(k));
        // A row that cannot be chosen is 76 high instead of 56, since RowText gives it one more
        // line with the reason.
        item->setSizeHint(QSize(0, m_entries[k].capture_id.choosable ? kRowHeight : kRowHeight + 20));
        if (!m_entries[k].capture_id.choosable) item->setFlags(Qt::NoItemFlags);
    }
}

void WorklistPanel::Choose(QListWidgetItem* item) {
    const int k = item->data(Qt::UserRole).toInt();
    if (k < 0 || static_cast<std::size_t>(k) >= m_entries.size()) return;
    const worklist::Entry& entry = m_entries[static_cast<std::size_t>(k)];
    if (!entry.capture_id.choosable) return;
    // The keypad's own keys: the display shows and holds what typing these digits gives.
    const auto press = [this](const QString& name) {
        if (auto* key = m_keypad->findChild<QPushButton*>(name)) key->click();
    };
    press(QStringLiteral("keyAC"));
    // An ID of "0123" clicks key0, key1, key2 and key3 in that order; a character without a button
    // of that name presses nothing.
    for (const char digit : entry.patient_id) press(QStringLiteral("key") + QLatin1Char(digit));
    // A copy, since entry refers into m_entries, which the next usable answer replaces.
    m_chosen = entry;
}

// Typing on does not erase the choice: with capture ID 1234 chosen, 12345 gives nothing, and going
// back to 1234 gives the entry again.
std::optional<worklist::Entry> WorklistPanel::ChosenEntry(int enteredId) const {
    if (m_chosen && m_chosen->capture_id.id == enteredId) return m_chosen;
    return std::nullopt;
}

}  // namespace shell
