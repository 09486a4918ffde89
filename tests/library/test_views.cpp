// The library cells drawn from a real library: stills and recordings in a temporary save folder, indexed by
// the data file, shown in slots, panes, the view and the large area; the counters from the digit strip.
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "colour_checks.h"
#include "library/counters.h"
#include "library/picture_widget.h"
#include "library/views.h"
#include "platform/digit_strip.h"
#include "runner/qtest_main.h"
#include "storage/file_index.h"

using screen::DisplayMode;

namespace {

using library_test::Describe;
using library_test::kBlank;
using library_test::Near;

// Given to the views in init(). The margins beside a fitted picture and the cleared large area
// must match it exactly, so those checks use no tolerance.
const QColor kBackground(212, 208, 200);

// Stills and recordings of patient 1234, oldest first. The temporary recording carries the year plus 100.
const char* kRed = "2024/0000123420240615103045.jpg";
const char* kGreen = "2024/0000123420240615103040.jpg";
const char* kBlue = "2024/0000123420240615103030.jpg";
const char* kClip = "2024/0000123420240615103020.wmv";
// The year in the name reads 2124, so this clip sorts as the newest capture and lands in slot 0,
// although its time of day is the earliest of the patient's five.
const char* kTemporary = "2024/0000123421240615103000.wmv";
const char* kWide = "2024/0000999920240615103000.jpg";   // 1920x1080, another patient
const char* kUpper = "2024/0000999920240615103001.JPG";  // upper-case extension, another patient

// The pixel is read once into got_, so img may be a fresh grab. The tolerance absorbs what JPEG
// and video coding do to a flat colour; painted fills and marks are compared exactly instead. A
// failed check returns from the enclosing function, so that function must return void.
#define QVERIFY_COLOUR(img, x, y, expected, tol)                               \
    do {                                                                       \
        const QColor got_ = (img).pixelColor((x), (y));                        \
        QVERIFY2(Near(got_, (expected), (tol)),                                \
                 qPrintable(QStringLiteral("pixel (%1,%2) is %3, expected %4") \
                                .arg(x)                                        \
                                .arg(y)                                        \
                                .arg(Describe(got_), Describe(expected))));    \
    } while (0)

}  // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, so every
// test starts with its own folder, index and widgets. A new test must be declared among these
// slots to be run.
class TestViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void slotsShowStillsPlayMarksAndBlanks();
    void panesFitA43PictureWithMargins();
    void aPaneShowsAClipsFirstFrameWithTheLargePlayMark();
    void emptyAndUnreadablePanesAreBlank();
    void upperCaseExtensionIsBlankInASlotButShownInAPane();
    void aLargeStillGoesToTheLargeAreaAndASmallOneClearsIt();
    void cellIsEmptyAndCellPath();
    void listTopPastTheEntriesLeavesBlankSlots();
    void countersShowLeadingZeros();
    void currentIdIsRightAlignedWithoutLeadingZeros();
    void pictureAreaPaintsTheNewestFrameScaledIntoItsRect();
    void theViewCommandReturnsToTheFourPanes();
    void anMp4IsBlankInASlotButPlayableInAPane();

private:
    // Both helpers append rel straight to m_save, so the path must be relative and its year folder
    // must already exist. Colours are given in OpenCV's order of blue, green, red: {0, 0, 255} is
    // red.
    void writeStill(const char* rel, cv::Size size, cv::Scalar bgr);
    void writeClip(const char* rel, cv::Scalar bgr);

    QTemporaryDir* m_dir = nullptr;
    // Ends with a slash, because relative capture paths are simply appended to it.
    std::string m_save;
    QWidget* m_window = nullptr;
    library::CellSurfaces m_cells;
    // Must outlive m_views, whose list hooks are built from this index. Tests change the index
    // after the views exist and expect the views to follow.
    std::unique_ptr<storage::FileIndex> m_index;
    std::unique_ptr<library::LibraryViews> m_views;
    // Stands in for the window's mode: the views read it through one hook and change it through
    // another, and tests also set it directly.
    DisplayMode m_mode = DisplayMode::FourStills;
    // Logs each mode the views ask for, so a test can check the number of requests as well as the
    // final mode.
    std::vector<DisplayMode> m_entered;
    // Last value the views passed to setFrameCount; -1 means the hook has not been called.
    int m_frameCount = -1;
};

void TestViews::writeStill(const char* rel, cv::Size size, cv::Scalar bgr) {
    QVERIFY(cv::imwrite(m_save + rel, cv::Mat(size, CV_8UC3, bgr)));
}

void TestViews::writeClip(const char* rel, cv::Scalar bgr) {
    // The writer closes the file when it goes out of scope at the end of this function, so the
    // clip is complete before the index or a view opens it.
    cv::VideoWriter w(m_save + rel, cv::VideoWriter::fourcc('W', 'M', 'V', '2'), 30, cv::Size(320, 240));
    QVERIFY(w.isOpened());
    for (int i = 0; i < 6; ++i) w.write(cv::Mat(cv::Size(320, 240), CV_8UC3, bgr));
}

void TestViews::init() {
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_save = QDir(m_dir->path()).filePath(QStringLiteral("save")).toStdString() + "/";
    // Creates both the save folder and the year folder below it; cv::imwrite does not create
    // missing folders.
    QDir().mkpath(QString::fromStdString(m_save + "2024"));
    writeStill(kRed, {640, 480}, {0, 0, 255});
    writeStill(kGreen, {640, 480}, {0, 255, 0});
    writeStill(kBlue, {640, 480}, {255, 0, 0});
    writeStill(kWide, {1920, 1080}, {0, 255, 255});
    writeStill(kUpper, {640, 480}, {255, 0, 255});
    // Blue 255, green 128, red 0: the pane test looks for this as QColor(0, 128, 255).
    writeClip(kClip, {255, 128, 0});
    writeClip(kTemporary, {255, 128, 0});

    m_index = std::make_unique<storage::FileIndex>(
        QDir(m_dir->path()).filePath(QStringLiteral("data.txt")).toStdString(), m_save);
    // Five stills and two clips, over both patients and including the upper-case extension. The
    // query below narrows the list to patient 1234, which leaves five entries: temporary clip,
    // red, green, blue, permanent clip.
    QCOMPARE(m_index->RebuildIndex().captures, 7);
    m_index->QueryId(1234, true);

    m_window = new QWidget;
    m_window->resize(1400, 800);
    // A column of slots 70 high at a step of 71, so neighbours are one pixel apart. The window
    // owns these widgets and deletes them with itself.
    for (int k = 0; k < 10; ++k) {
        m_cells.thumbnails[k] = new library::CellWidget(m_window);
        m_cells.thumbnails[k]->setGeometry(2, 2 + 71 * k, 93, 70);
    }
    // Panes run left to right, then down: p = 3 gives x = 96 + 545 = 641 and y = 2 + 359 = 361.
    // The views address them as cells 10 to 13.
    for (int p = 0; p < 4; ++p) {
        m_cells.panes[p] = new library::CellWidget(m_window);
        m_cells.panes[p]->setGeometry(96 + 545 * (p % 2), 2 + 359 * (p / 2), 543, 357);
    }
    m_cells.largeArea = new library::CellWidget(m_window);
    m_cells.largeArea->setGeometry(95, 2, 1101, 716);
    // Created after the large area, so it starts above it. The stacking checks rely on this order
    // and on Qt moving a raised widget to the end of its parent's child list.
    m_cells.view = new library::CellWidget(m_window);
    m_cells.view->setGeometry(150, 80, 960, 540);

    m_mode = DisplayMode::FourStills;
    m_entered.clear();
    library::ViewHooks hooks;
    hooks.lists = library::ListsFromIndex(*m_index);
    hooks.mode = [this] { return m_mode; };
    // Updates m_mode at once, so the views read back the mode they have just entered.
    hooks.enterMode = [this](DisplayMode m) {
        m_mode = m;
        m_entered.push_back(m);
    };
    // No such file is created: the path is there to be recognised when CellPath returns it during
    // playback.
    hooks.playbackFile = [] { return std::string("/clips/playing.wmv"); };
    hooks.setFrameCount = [this](int n) { m_frameCount = n; };
    m_views = std::make_unique<library::LibraryViews>(m_cells, hooks);
    m_views->setBackground(kBackground);
}

void TestViews::cleanup() {
    // The views go first, since they use the widgets and the index. The folder goes last, because
    // deleting the QTemporaryDir removes the data file and captures from disk.
    m_views.reset();
    delete m_window;
    m_window = nullptr;
    m_index.reset();
    delete m_dir;
    m_dir = nullptr;
}

void TestViews::slotsShowStillsPlayMarksAndBlanks() {
    // Newest first: the temporary recording, the three stills, the permanent recording, then nothing.
    m_views->DrawThumbnailList(0);
    // grab() renders one widget without the window being shown, so the coordinates below are
    // relative to the slot itself.
    const auto slot = [this](int k) { return m_cells.thumbnails[k]->grab().toImage(); };
    const int w = 93, h = 70;

    QImage s0 = slot(0);
    QCOMPARE(s0.pixelColor(w / 2 - 5, h / 2), QColor(255, 10, 10));  // red play mark: temporary recording
    // Away from the play mark the slot is blank: a recording shows no frame of its own here.
    QCOMPARE(s0.pixelColor(5, 5), kBlank);
    QCOMPARE(s0.pixelColor(0, 0), QColor(Qt::black));  // the frame stays
    QVERIFY_COLOUR(slot(1), 40, 30, QColor(255, 0, 0), 14);
    QVERIFY_COLOUR(slot(2), 40, 30, QColor(0, 255, 0), 14);
    QVERIFY_COLOUR(slot(3), 40, 30, QColor(0, 0, 255), 14);
    QImage s1 = slot(1);
    QVERIFY_COLOUR(s1, 1, 1, QColor(255, 0, 0), 14);  // stretched over the whole inside of the slot
    QVERIFY_COLOUR(s1, w - 2, h - 2, QColor(255, 0, 0), 14);
    QCOMPARE(s1.pixelColor(w - 1, h - 1), QColor(Qt::black));
    QImage s4 = slot(4);
    QCOMPARE(s4.pixelColor(w / 2 - 5, h / 2), QColor(100, 100, 100));  // grey play mark: permanent recording
    // With w = 93 and h = 70 this is pixel (55, 25), on the first row of the mark but beyond its
    // end.
    QCOMPARE(s4.pixelColor(w / 2 - 10 + 19, h / 2 - 10), kBlank);      // the triangle's top row is short
    // The five entries fill slots 0 to 4, so the rest must be blank right up to the frame.
    for (int k = 5; k < 10; ++k) {
        QImage s = slot(k);
        QCOMPARE(s.pixelColor(w / 2, h / 2), kBlank);
        QCOMPARE(s.pixelColor(1, 1), kBlank);
    }
}

void TestViews::panesFitA43PictureWithMargins() {
    // The argument is a bit mask with one bit per pane: 15 = 1 + 2 + 4 + 8 draws all four, while 2
    // draws just panes[1].
    m_views->ShowFourStills(15);
    // The whole list is compared, so entering the mode twice would fail as well.
    QCOMPARE(m_entered, std::vector<DisplayMode>{DisplayMode::FourStills});
    QImage pane = m_cells.panes[0]->grab().toImage();
    // Picture at x 37..507; margins 1..36 and 508..541 in the window colour.
    QCOMPARE(pane.pixelColor(0, 100), QColor(Qt::black));
    // The margins are uneven, 36 columns on the left and 34 on the right; a change to the fitting
    // arithmetic that shifts the picture by one pixel fails here.
    QCOMPARE(pane.pixelColor(1, 100), kBackground);
    QCOMPARE(pane.pixelColor(36, 100), kBackground);
    QVERIFY_COLOUR(pane, 37, 100, QColor(255, 0, 0), 14);
    QVERIFY_COLOUR(pane, 507, 100, QColor(255, 0, 0), 14);
    QCOMPARE(pane.pixelColor(508, 100), kBackground);
    QCOMPARE(pane.pixelColor(541, 100), kBackground);
    QCOMPARE(pane.pixelColor(542, 100), QColor(Qt::black));
    QVERIFY_COLOUR(m_cells.panes[1]->grab().toImage(), 270, 178, QColor(0, 255, 0), 14);
    QVERIFY_COLOUR(m_cells.panes[2]->grab().toImage(), 270, 178, QColor(0, 0, 255), 14);
    // Three stills only: the fourth pane is blank.
    QCOMPARE(m_cells.panes[3]->grab().toImage().pixelColor(270, 178), kBlank);
}

void TestViews::aPaneShowsAClipsFirstFrameWithTheLargePlayMark() {
    m_index->SetFourStill(1, kClip);
    m_views->ShowFourStills(2);
    // Drawing a clip in a pane must also report its length through the hook.
    QVERIFY(m_frameCount > 0);
    QImage pane = m_cells.panes[1]->grab().toImage();
    // A 320x240 frame fits like any 4:3 picture: x 37, width 471, y 1, height 355.
    QVERIFY_COLOUR(pane, 60, 300, QColor(0, 128, 255), 20);
    QCOMPARE(pane.pixelColor(20, 300), kBackground);
    // Integer division gives a = 37 + 235 - 10 = 262 and b = 1 + 177 - 10 = 168. The second row of
    // the mark therefore ends at x = 299, and x = 300 must already show the clip.
    const int a = 37 + 471 / 2 - 10, b = 1 + 355 / 2 - 10;
    QCOMPARE(pane.pixelColor(a + 5, b), QColor(200, 200, 200));
    QCOMPARE(pane.pixelColor(a + 37, b + 1), QColor(200, 200, 200));
    QVERIFY(pane.pixelColor(a + 38, b + 1) !=
            QColor(200, 200, 200));  // each row below the tip is two shorter
    // Only the selected pane was drawn: pane 10 is still untouched.
    QCOMPARE(m_cells.panes[0]->grab().toImage().pixelColor(270, 178),
             m_window->palette().color(QPalette::Window));
}

void TestViews::emptyAndUnreadablePanesAreBlank() {
    m_views->ShowFourStills(15);
    // A file that decodes to nothing replaces the red picture of pane 10 with the blank fill.
    QVERIFY(QFile::remove(QString::fromStdString(m_save + kRed)));
    // The sample comes from the folder named by VISTREL_TEST_DATA, so the copy fails and stops the
    // test if that variable does not lead to it.
    QVERIFY(QFile::copy(QString::fromUtf8(qgetenv("VISTREL_TEST_DATA")) + "/library_not_a_jpeg.jpg",
                        QString::fromStdString(m_save + kRed)));
    m_views->DrawPane(10, kRed);
    QImage pane = m_cells.panes[0]->grab().toImage();
    // (1, 1) and (541, 355) are opposite corners just inside the frame: a blank pane is filled
    // completely, with no margins in the window colour.
    QCOMPARE(pane.pixelColor(1, 1), kBlank);
    QCOMPARE(pane.pixelColor(270, 178), kBlank);
    QCOMPARE(pane.pixelColor(541, 355), kBlank);
    m_views->DrawPane(11, "");
    QCOMPARE(m_cells.panes[1]->grab().toImage().pixelColor(270, 178), kBlank);
    // A clip that cannot be opened is blank as well.
    m_views->DrawPane(12, "2024/0000123420200101000000.wmv");
    QCOMPARE(m_cells.panes[2]->grab().toImage().pixelColor(270, 178), kBlank);
}

void TestViews::upperCaseExtensionIsBlankInASlotButShownInAPane() {
    // DrawSlot takes the full path, whereas DrawPane takes one relative to the save folder. Both
    // draw the file they are given, so it need not belong to the queried patient.
    m_views->DrawSlot(0, m_save + kUpper);
    QCOMPARE(m_cells.thumbnails[0]->grab().toImage().pixelColor(40, 30), kBlank);
    m_views->DrawPane(10, kUpper);
    QVERIFY_COLOUR(m_cells.panes[0]->grab().toImage(), 270, 178, QColor(255, 0, 255), 14);
}

void TestViews::aLargeStillGoesToTheLargeAreaAndASmallOneClearsIt() {
    m_views->ShowSingleStill(kWide);
    QCOMPARE(m_mode, DisplayMode::SingleStill);
    QVERIFY(m_views->state().singleStillEnlarged);
    QCOMPARE(m_window->children().last(), static_cast<QObject*>(m_cells.largeArea));  // on top of the view
    QImage large = m_cells.largeArea->grab().toImage();
    // 1920x1080 in 1101x716: y 51, height 616.
    QVERIFY_COLOUR(large, 550, 358, QColor(255, 255, 0), 14);
    // Row 20 lies above the picture, which starts at y 51, so it shows the margin.
    QCOMPARE(large.pixelColor(550, 20), kBackground);

    m_views->ShowSingleStill(kGreen);
    QVERIFY(!m_views->state().singleStillEnlarged);
    QCOMPARE(m_window->children().last(), static_cast<QObject*>(m_cells.view));
    // The earlier wide still must be wiped to the window colour inside the frame, or it would show
    // around the smaller view lying on top.
    large = m_cells.largeArea->grab().toImage();
    QCOMPARE(large.pixelColor(550, 358), kBackground);
    QCOMPARE(large.pixelColor(0, 0), QColor(Qt::black));
    QVERIFY_COLOUR(m_cells.view->grab().toImage(), 480, 270, QColor(0, 255, 0), 14);

    // A still that cannot be decoded leaves the view as it was.
    m_views->ShowSingleStill("2024/0000123420200101000000.jpg");
    QVERIFY_COLOUR(m_cells.view->grab().toImage(), 480, 270, QColor(0, 255, 0), 14);
    // No capture: the view is blank.
    m_views->ShowSingleStill("");
    QCOMPARE(m_cells.view->grab().toImage().pixelColor(480, 270), kBlank);
}

void TestViews::cellIsEmptyAndCellPath() {
    // Cells 0 to 9 are the list slots, 10 to 13 the panes, and 14 the current capture.
    QVERIFY(!m_views->CellIsEmpty(0));
    QVERIFY(!m_views->CellIsEmpty(4));
    QVERIFY(m_views->CellIsEmpty(5));
    QVERIFY(!m_views->CellIsEmpty(10));
    QVERIFY(m_views->CellIsEmpty(13));
    QVERIFY(!m_views->CellIsEmpty(14));  // the selected capture: the newest, the temporary recording
    // Numbers outside the cells count as not empty, yet CellPath(-1) below returns an empty
    // string. A caller must therefore test the path itself and not infer one from CellIsEmpty.
    QVERIFY(!m_views->CellIsEmpty(-1));
    QVERIFY(!m_views->CellIsEmpty(21));
    QCOMPARE(m_views->CellPath(1), m_save + kRed);
    QCOMPARE(m_views->CellPath(12), m_save + kBlue);
    // An empty cell never names the bare save folder, which a delete would otherwise move to the trash.
    QCOMPARE(m_views->CellPath(5), std::string());
    QCOMPARE(m_views->CellPath(13), std::string());
    m_mode = DisplayMode::FourStills;
    // Cell 14 has a path only while one capture is in view: none in FourStills, the selected
    // capture in SingleStill, and in Playback the hook's path without the save folder in front.
    QCOMPARE(m_views->CellPath(14), std::string());
    m_mode = DisplayMode::SingleStill;
    QCOMPARE(m_views->CellPath(14), m_save + kTemporary);
    m_mode = DisplayMode::Playback;
    QCOMPARE(m_views->CellPath(14), std::string("/clips/playing.wmv"));
    QCOMPARE(m_views->CellPath(-1), std::string());
    // The slots now start at entry 3, so slot 0 is blue, slot 1 the permanent clip, and slot 2
    // would be entry 5, which does not exist.
    m_index->SetListTop(3);
    QCOMPARE(m_views->CellPath(0), m_save + kBlue);
    QVERIFY(m_views->CellIsEmpty(2));
}

void TestViews::listTopPastTheEntriesLeavesBlankSlots() {
    // Fills the slots first, so the blanks checked next prove that old pictures are erased.
    m_views->DrawThumbnailList(0);
    m_views->DrawThumbnailList(9995);
    for (int k = 0; k < 10; ++k) QCOMPARE(m_cells.thumbnails[k]->grab().toImage().pixelColor(40, 30), kBlank);
    m_views->DrawThumbnailList(3);
    QVERIFY_COLOUR(m_cells.thumbnails[0]->grab().toImage(), 40, 30, QColor(0, 0, 255), 14);
    QCOMPARE(m_cells.thumbnails[2]->grab().toImage().pixelColor(40, 30), kBlank);
}

namespace {

// Whether the widget shows, at (x0, 0), exactly the strip's cell (plus the ground the blend leaves).
bool ShowsCell(const QImage& shown, int x0, const QImage& strip, platform::GlyphCell cell, int fromY = 0) {
    // fromY is the starting column as well as the starting row: passing 1 skips row 0 and column 0
    // of the cell.
    for (int y = fromY; y < cell.h; ++y)
        for (int x = fromY; x < cell.w; ++x)
            if (shown.pixelColor(x0 + x, y).rgb() != strip.pixelColor(cell.x + x, cell.y + y).rgb())
                return false;
    return true;
}

}  // namespace

void TestViews::countersShowLeadingZeros() {
    library::CounterSurfaces s;
    s.total = new library::CellWidget(m_window, false);
    s.idCount = new library::CellWidget(m_window, false);
    s.dateCount = new library::CellWidget(m_window, false);
    // Eight digits at a step of 10 take 80 of the 82 pixels.
    for (auto* c : {s.total, s.idCount, s.dateCount}) c->resize(82, 20);
    const QImage strip = platform::DigitStrip().toImage();

    // The 7 goes to the date counter, 42 to the total and 1234 to the patient's count, each padded
    // to eight digits.
    library::DrawCounters(s, 7, {42, 1234}, DisplayMode::FourStills);
    const char* total = "00000042";
    const char* ids = "00001234";
    const char* dates = "00000007";
    QImage t = s.total->grab().toImage(), i = s.idCount->grab().toImage(), d = s.dateCount->grab().toImage();
    for (int k = 0; k < 8; ++k) {
        QVERIFY(ShowsCell(t, 10 * k, strip, platform::SmallGlyphCell(total[k])));
        QVERIFY(ShowsCell(i, 10 * k, strip, platform::SmallGlyphCell(ids[k])));
        QVERIFY(ShowsCell(d, 10 * k, strip, platform::SmallGlyphCell(dates[k])));
    }
    // The zero glyph and the four glyph differ, so the comparison can tell digits apart.
    QVERIFY(!ShowsCell(t, 0, strip, platform::SmallGlyphCell('4')));

    // No date search yet: in Live the date counter keeps what it shows, in FourStills it is cleared to white.
    library::DrawCounters(s, -1, {42, 1234}, DisplayMode::Live);
    // The last digit sits at x = 70, so finding the 7 there shows that the earlier drawing
    // survived the call with -1.
    QVERIFY(ShowsCell(s.dateCount->grab().toImage(), 70, strip, platform::SmallGlyphCell('7')));
    library::DrawCounters(s, -1, {42, 1234}, DisplayMode::FourStills);
    d = s.dateCount->grab().toImage();
    for (int x = 0; x < 79; ++x) QCOMPARE(d.pixelColor(x, 10), QColor(Qt::white));
}

void TestViews::currentIdIsRightAlignedWithoutLeadingZeros() {
    QCOMPARE(library::CurrentIdText(1234), std::string("    1234"));
    // Zero keeps one digit instead of becoming all spaces; the zeros inside or at the end of a
    // number also stay, as the next two cases show.
    QCOMPARE(library::CurrentIdText(0), std::string("       0"));
    QCOMPARE(library::CurrentIdText(10203040), std::string("10203040"));
    QCOMPARE(library::CurrentIdText(1000), std::string("    1000"));

    library::CounterSurfaces s;
    s.currentId = new library::CellWidget(m_window, false);
    s.currentId->resize(83, 22);
    const QImage strip = platform::DigitStrip().toImage();
    library::DrawCurrentId(s, 1234);
    QImage shown = s.currentId->grab().toImage();
    // Inside the white ground the AND leaves the strip's cell as it is; row 0 and column 0 lie outside it.
    for (int k = 0; k < 4; ++k) QVERIFY(ShowsCell(shown, 10 * k, strip, platform::SmallIdGlyphCell(' '), 1));
    for (int k = 4; k < 8; ++k)
        QVERIFY(ShowsCell(shown, 10 * k, strip, platform::SmallIdGlyphCell("1234"[k - 4]), 1));
    // Drawn over 1234 on the same surface. An AND can only clear bits, so the old digits would
    // remain unless the ground is made white again first.
    library::DrawCurrentId(s, 0);
    shown = s.currentId->grab().toImage();
    for (int k = 0; k < 7; ++k) QVERIFY(ShowsCell(shown, 10 * k, strip, platform::SmallIdGlyphCell(' '), 1));
    QVERIFY(ShowsCell(shown, 70, strip, platform::SmallIdGlyphCell('0'), 1));
}

void TestViews::pictureAreaPaintsTheNewestFrameScaledIntoItsRect() {
    // A local child of the window: it is destroyed when the test returns, before cleanup() deletes
    // the window, and so is not deleted twice.
    library::PictureWidget picture(m_window);
    picture.setGeometry(0, 0, 320, 240);
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(QColor(0, 0, 200));
    // The temporary painter ends with this statement, so the frame is finished before it is handed
    // over.
    QPainter(&frame).fillRect(32, 0, 32, 48, QColor(0, 200, 0));  // right half green
    picture.setFrame(frame);
    QImage shown = picture.grab().toImage();
    QCOMPARE(shown.size(), QSize(320, 240));
    // The frame grows five times, which puts the colour boundary at x = 160. The samples stay well
    // away from it, where smoothing could mix the two colours.
    QVERIFY_COLOUR(shown, 10, 120, QColor(0, 0, 200), 2);
    QVERIFY_COLOUR(shown, 310, 120, QColor(0, 200, 0), 2);
    QVERIFY_COLOUR(shown, 100, 230, QColor(0, 0, 200), 2);
}

void TestViews::theViewCommandReturnsToTheFourPanes() {
    m_views->ShowSingleStill(kGreen);
    m_views->ShowFourStills(screen::kAllPanes);  // what the window does when the view ends
    QCOMPARE(m_mode, DisplayMode::FourStills);
    QVERIFY_COLOUR(m_cells.panes[0]->grab().toImage(), 270, 178, QColor(255, 0, 0), 14);
    QCOMPARE(m_cells.panes[3]->grab().toImage().pixelColor(270, 178), kBlank);
}

void TestViews::anMp4IsBlankInASlotButPlayableInAPane() {
    const char* mp4 = "2024/0000123420240615103010.mp4";
    cv::VideoWriter w(m_save + mp4, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), 30, cv::Size(320, 240));
    QVERIFY(w.isOpened());
    for (int i = 0; i < 6; ++i) w.write(cv::Mat(cv::Size(320, 240), CV_8UC3, cv::Scalar(0, 200, 0)));
    // The writer is still in scope, so it must be closed here for the file to be complete before
    // it is drawn. The clip is drawn by path, so the index is not rebuilt.
    w.release();
    m_views->DrawSlot(0, m_save + mp4);
    QImage slot = m_cells.thumbnails[0]->grab().toImage();
    QCOMPARE(slot.pixelColor(93 / 2 - 5, 70 / 2), kBlank);  // no play mark either
    m_views->DrawPane(13, mp4);
    QImage pane = m_cells.panes[3]->grab().toImage();
    QVERIFY_COLOUR(pane, 60, 300, QColor(0, 200, 0), 20);
    // The same point, (267, 168), as in the WMV pane test: both formats get the same large play
    // mark.
    QCOMPARE(pane.pixelColor(37 + 471 / 2 - 10 + 5, 1 + 355 / 2 - 10), QColor(200, 200, 200));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
VISTREL_QTEST_MAIN(TestViews)
#include "test_views.moc"
