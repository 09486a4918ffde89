// The print command on a computer where no program opens the workbook: the composite goes through Qt's print
// dialog instead (here with no printer, so the dialog offers printing to a PDF file beside the workbook),
// and the PDF holds the composite as its one image, read back by poppler's pdfimages.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include "library/compose_stills.h"
#include "library/print_action.h"
#include "library/print_picture.h"
#include "platform/message_box.h"
#include "runner/qtest_main.h"

namespace {

// Collects a command's standard output by appending each piece fgets delivers, so a line longer
// than the buffer still arrives whole. The result is empty when the pipe cannot be opened, and the
// exit status is not looked at, so a caller learns of a failure only from the text.
std::string RunText(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
    return out;
}

// "<width> <height>" of each image pdfimages lists in the PDF.
std::vector<std::string> PdfImageSizes(const std::string& pdf) {
    // Error output joins the listing. Text that does not have the shape of a table row adds no
    // size, so a failed run shows up as a list that differs from the expected one.
    const std::string listing = RunText("pdfimages -list '" + pdf + "' 2>&1");
    std::vector<std::string> sizes;
    std::size_t line = 0;
    for (std::size_t start = 0; start < listing.size(); ++line) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        if (line >= 2) {  // a heading and a rule first
            // Only the first five columns are read: a row starting "1 0 image 170 130" gives "170
            // 130". The width in %31s leaves room for the terminating zero in type.
            int page = 0, number = 0, width = 0, height = 0;
            char type[32] = {};
            if (std::sscanf(listing.substr(start, end - start).c_str(), "%d %d %31s %d %d", &page, &number,
                            type, &width, &height) == 5)
                sizes.push_back(std::to_string(width) + " " + std::to_string(height));
        }
        start = end + 1;
    }
    return sizes;
}

}  // namespace

// QtTest runs init and cleanup around each test function and each of its data rows, so no row sees
// the messages of the one before. The responder set in init answers message boxes and keeps their
// text, which lets a test check that none appeared without blocking on one.
class TestPrintPicture : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_messages.clear();
        platform::SetMessageResponder([this](const QString& text) {
            m_messages << text;
            return QMessageBox::Ok;
        });
    }
    // The responder captures this object, so it is taken out again once the test is done.
    void cleanup() { platform::SetMessageResponder({}); }

    void noOfficeProgramPrintsThroughTheDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed to PDF") << true;
        QTest::newRow("cancelled") << false;
    }

    void noOfficeProgramPrintsThroughTheDialog() {
        QFETCH(bool, accept);
        QTemporaryDir data;
        QTemporaryDir save;
        QTemporaryDir emptyPath;
        const std::string dataFolder = data.path().toStdString() + "/";
        const std::string saveFolder = save.path().toStdString() + "/";
        std::filesystem::create_directories(saveFolder + "2024");
        const std::array<std::string, 5> list = {"2024/0000123420240615103045.jpg",
                                                 "2024/0000123420240615103046.jpg", "", "", ""};
        QVERIFY(cv::imwrite(saveFolder + list[0], cv::Mat(60, 80, CV_8UC3, cv::Scalar(20, 90, 200))));
        QVERIFY(cv::imwrite(saveFolder + list[1], cv::Mat(60, 80, CV_8UC3, cv::Scalar(200, 30, 40))));
        // The clinic's template: the one the package ships.
        std::filesystem::copy_file(std::string(VISTREL_SHIPPED_TEMPLATES) + "4pics.xlsx",
                                   dataFolder + "4pics.xlsx");

        // Nothing on the path opens a file.
        const QByteArray path = qgetenv("PATH");
        // The emptied PATH holds only while the print command runs. It is put back before the
        // first check, because a failing QVERIFY returns from the function at once and
        // PdfImageSizes needs the path to find pdfimages.
        qputenv("PATH", emptyPath.path().toLocal8Bit());

        bool sawDialog = false;
        QString pdfOffered;
        QTimer answer;
        // RunPrintCommand does not return while its modal dialog is open, so the answer has to
        // come from a timer that fires inside the dialog's event loop. Ticks before the dialog is
        // visible do nothing, and sawDialog keeps a later tick from answering again.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || sawDialog) return;
            sawDialog = true;
            // The offered name is read before the dialog is answered, so the cancelled row can
            // check it as well.
            if (dialog->printer()->outputFormat() == QPrinter::PdfFormat)
                pdfOffered = dialog->printer()->outputFileName();
            if (accept) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        answer.start(20);
        const library::PrintResult result =
            library::RunPrintCommand(library::PrintLayout::kAllFour, dataFolder, saveFolder, list);
        answer.stop();
        qputenv("PATH", path);

        QVERIFY(sawDialog);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(int(result),
                 int(accept ? library::PrintResult::kPrinted : library::PrintResult::kNotPrinted));
        // The workbook was made; its PDF is offered beside it.
        const std::filesystem::path workbooks = dataFolder + "workbooks";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workbooks))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());  // "….pdf" before "….xlsx"
        QCOMPARE(int(names.size()), accept ? 2 : 1);
        // With one file or two, the last name after sorting is the workbook, so the checks below
        // serve both rows.
        const std::string workbook = names.back();
        QVERIFY(workbook.size() > 5 && workbook.substr(workbook.size() - 5) == ".xlsx");
        const std::string stem = workbook.substr(0, workbook.size() - 5);
        QCOMPARE(pdfOffered.toStdString(), (workbooks / (stem + ".pdf")).string());
        if (accept) {
            QCOMPARE(names[0], stem + ".pdf");
            const cv::Mat composite = cv::imread(dataFolder + "4pics.jpg");
            QVERIFY(!composite.empty());
            const std::vector<std::string> expected = {std::to_string(composite.cols) + " " +
                                                       std::to_string(composite.rows)};
            QCOMPARE(PdfImageSizes((workbooks / names[0]).string()), expected);
        }
    }

    // The page itself: the picture on one page of a PDF printer, at its own pixels.
    void paintPutsThePictureOnOnePage() {
        QTemporaryDir folder;
        const std::string pdf = folder.path().toStdString() + "/page.pdf";
        QPrinter printer(QPrinter::HighResolution);
        // The .pdf suffix makes QPrinter write a PDF file instead of looking for a real printer.
        printer.setOutputFileName(QString::fromStdString(pdf));
        QImage picture(170, 130, QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 90));
        QVERIFY(library::PaintPicture(printer, picture));
        // The file is read while the printer object still exists, so PaintPicture must have
        // finished the document when it returns. A single "170 130" shows that the picture was
        // neither split nor resampled to the printer's resolution.
        QCOMPARE(PdfImageSizes(pdf), std::vector<std::string>{"170 130"});
        // A null image has nothing to paint and must be reported as a failure.
        QVERIFY(!library::PaintPicture(printer, QImage()));
    }

private:
    QStringList m_messages;
};

VISTREL_QTEST_MAIN(TestPrintPicture)
#include "test_print_picture.moc"
