// The baseline of bench_startup: the least a Qt program must do to put a dialog with the program's title
// and a line of Japanese text (the same font lookup as the program's) on the screen.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Input ID"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("画像IDの変更 — 患者IDを入力してください"), &dialog));
    dialog.resize(378, 512);
    dialog.show();
    return app.exec();
}
