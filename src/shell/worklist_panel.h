#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "worklist/query.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace shell {

// Today's scheduled patients beside the start keypad: one row each (time, ID, name, procedure), tall
// enough to touch. Choosing a row types its ID on the keypad's own keys (AC, then the digits), exactly as the
// examiner would; rows whose ID cannot be a capture ID show why and cannot be chosen. Until the first answer,
// and whenever the worklist cannot be asked, a notice says so.
class WorklistPanel : public QWidget {
    Q_OBJECT
public:
    // `keypad` is the keypad dialog whose keys a choice presses.
    WorklistPanel(QWidget* keypad, QWidget* parent);

    void ShowAnswer(const worklist::QueryResult& result);
    // The entry last chosen, while the keypad still shows its ID.
    std::optional<worklist::Entry> ChosenEntry(int enteredId) const;

private:
    void Choose(QListWidgetItem* item);

    QWidget* m_keypad;
    QLabel* m_notice;
    QListWidget* m_list;
    std::vector<worklist::Entry> m_entries;
    std::optional<worklist::Entry> m_chosen;
};

}  // namespace shell
