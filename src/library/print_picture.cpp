#include "library/print_picture.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

namespace library {

bool PaintPicture(QPrinter& printer, const QImage& picture) {
    if (picture.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    const QRect place(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(),
                      size.height());
    painter.drawImage(place, picture);
    return painter.end();
}

bool PrintPictureWithDialog(const std::string& picturePath, const std::string& pdfPath) {
    const QImage picture(QString::fromStdString(picturePath));
    if (picture.isNull()) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Vistrel"));
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    // With a printer on the computer the dialog opens on it; with none, printing to a PDF file is the only
    // way, and the dialog opens on that, with the file named.
    if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFileName(QString::fromStdString(pdfPath));
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() != QDialog::Accepted) return false;
    return PaintPicture(printer, picture);
}

}  // namespace library
