#pragma once

// CSetrefnames (dialog 155, "refer : folder names"): the ten reference-category names in ten edit boxes
// "ref0" … "ref9", OK and "キャンセル". Use: construct, fill ref, exec(), read ref after OK.

#include <array>

#include <QDialog>
#include <QString>

#include "storage/reference_names.h"

class QLineEdit;

namespace dialogs {

class CSetrefnames : public QDialog {
    Q_OBJECT

public:
    explicit CSetrefnames(QWidget* parent = nullptr);

    std::array<QString, storage::kReferenceCategories> ref;

    int exec() override;

private:
    std::array<QLineEdit*, storage::kReferenceCategories> m_edits{};
};

}  // namespace dialogs
