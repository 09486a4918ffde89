#pragma once

// The about box (dialog 100): title, the application icon, one credit line and OK.

#include <QDialog>

namespace dialogs {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace dialogs
