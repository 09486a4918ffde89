/*
 * Lets the user edit the reference names, one row per category, as a modal dialog. The names
 * travel through the public array ref: exec() copies it into the edit boxes before the dialog is
 * shown, and the OK handler copies the boxes back before accepting. Cancel rejects without
 * touching ref, so the caller's values survive.
 */
#include "dialogs/set_ref_names.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dialogs {

namespace {

// The edit boxes' control ids, ref0 to ref9.
constexpr std::array<int, storage::kReferenceCategories> kEditIds = {1055, 1023, 1025, 1027, 1031,
                                                                     1056, 1057, 1058, 1059, 1060};

}  // namespace

CSetrefnames::CSetrefnames(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("setRefNames"));
    setWindowTitle(QStringLiteral("refer : folder names"));
    setModal(true);
    QFont face = font();
    // Qt tries the families in order, so the second one serves where the first is not installed.
    face.setFamilies(QStringList{QStringLiteral("Meiryo"), QStringLiteral("Noto Sans CJK JP")});
    face.setPointSize(12);
    setFont(face);

    auto* grid = new QGridLayout(this);
    for (int k = 0; k < storage::kReferenceCategories; ++k) {
        auto* label = new QLabel(QStringLiteral("ref%1").arg(k), this);
        m_edits[k] = new QLineEdit(this);
        m_edits[k]->setObjectName(QStringLiteral("ref%1").arg(k));
        m_edits[k]->setProperty("controlId", kEditIds[k]);
        m_edits[k]->setMinimumWidth(320);
        // Ties the label to its edit box, so that Qt can pass the focus on from the label and
        // assistive tools can name the box.
        label->setBuddy(m_edits[k]);
        grid->addWidget(label, k, 0);
        grid->addWidget(m_edits[k], k, 1);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // ref is written before accept() ends exec(), so the caller can read it on return. The
        // texts are taken as typed, empty ones included; length is not checked here.
        for (int k = 0; k < storage::kReferenceCategories; ++k) ref[k] = m_edits[k]->text();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, storage::kReferenceCategories, 0, 1, 2);
}

int CSetrefnames::exec() {
    // The boxes are filled here and not in the constructor because the caller sets ref only after
    // constructing the dialog. Each run therefore starts from the current ref, and edits left from
    // a cancelled run are overwritten.
    for (int k = 0; k < storage::kReferenceCategories; ++k) m_edits[k]->setText(ref[k]);
    return QDialog::exec();
}

}  // namespace dialogs
