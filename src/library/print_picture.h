#pragma once

// The composite printed directly through Qt's print support, for a computer where no program opens the
// workbook made for it: a print dialog (where "print to PDF" is one of the printers), then one page with the
// picture as large as it fits, its proportions kept, at the top of the printable area.

#include <string>

class QImage;
class QPrinter;

namespace library {

// Paints the picture on one page of the printer; false when the printer cannot be painted on.
bool PaintPicture(QPrinter& printer, const QImage& picture);

// The picture at picturePath through a print dialog. On a computer without printers the dialog opens on
// printing to the PDF file pdfPath (the user may choose another). False when the picture cannot be read, the
// dialog is cancelled or painting fails.
bool PrintPictureWithDialog(const std::string& picturePath, const std::string& pdfPath);

}  // namespace library
