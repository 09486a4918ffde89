/*
 * Builds the whole about box in its constructor: the widgets are children of the dialog, which
 * deletes them, and OK closes it through accept().
 */
#include "dialogs/about_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace dialogs {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    // A full-width colon between two ideographic spaces, then one ordinary space.
    setWindowTitle(QStringLiteral("Vistrel\u3000\uff1a\u3000 静止画・動画キャプチャーソフト"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconLabel"));
    icon->setPixmap(QPixmap(QStringLiteral(":/bitmaps/128.png")));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* credit = new QLabel(QStringLiteral("Vistrel Version3.5 - 2026/10/11   Quorvane"), this);
    credit->setObjectName(QStringLiteral("creditLabel"));
    credit->setAlignment(Qt::AlignCenter);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK also answers Enter.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Constructed with the dialog as parent, the grid becomes its layout without a setLayout call.
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(credit, 0, 1);
    grid->addWidget(ok, 1, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    // Holds the dialog at the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace dialogs
