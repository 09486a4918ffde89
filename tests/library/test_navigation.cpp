// Mouse navigation of the library on real widgets: the main window's controls laid out for a 1280 x 720
// client area, a library of small stills and one recording in a temporary save folder, and the wheel and
// the left button worked through the window system like an examiner's mouse.
#define QTEST_QPA_MOUSE_HANDLING  // press, move and release reach the window through its platform window
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>
#include <memory>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "colour_checks.h"
#include "library/navigation.h"
#include "library/views.h"
#include "runner/qtest_main.h"
#include "shell/apply_mode.h"
#include "shell/controls.h"
#include "screen/layout.h"
#include "storage/file_index.h"

using screen::DisplayMode;

namespace {

using library_test::Describe;
using library_test::kBlank;
using library_test::Near;

// Works the Navigator with mouse and wheel events and checks the list position in the index, the
// pixels in the cells and the calls that reach the hooks. initTestCase writes the files once; init
// builds index, window, controls, views and navigator anew around each test, and cleanup takes
// them down in reverse. An event reaches StandInWindow, which passes its position and the layout
// to the Navigator; the results are read from the FileIndex and the cells. Mode, playback file and
// player calls come back through hooks into members of the test.
constexpr int kPatient = 1234;       // 40 captures; entry 8 is a recording
constexpr int kSmallPatient = 5678;  // 12 captures
constexpr int kRecordingEntry = 8;

// Entry i of a patient's list, newest first: one minute older per entry.
std::string Name(int id, int i, const char* extension = ".jpg") {
    // Entry 8 of patient 1234 as .wmv is 2024/0000123420240615105100.wmv: eight digits of ID, the
    // date, 10 h, minute 59 - 8 = 51. The minute limits i to 0..59.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "2024/%08d2024061510%02d00%s", id, 59 - i, extension);
    return buffer;
}

// A colour per entry, far enough from its neighbours to survive JPEG and the player's codec.
QColor Colour(int i) {
    // i is written in base 4, one digit per channel in steps of 60: entry 8 has the digits 0, 2, 0
    // and becomes (40, 160, 40). Two different entries below 64 thus differ by at least 60 in some
    // channel, far more than the tolerances used here.
    return QColor(40 + (i % 4) * 60, 40 + (i / 4 % 4) * 60, 40 + (i / 16 % 4) * 60);
}

// The colour a cell shows at a fraction of its width and height (its centre by default).
QColor At(const library::CellWidget* cell, double fx = 0.5, double fy = 0.5) {
    // The fractions must stay below 1; at 1 the pixel would lie just outside the image.
    const QImage& img = cell->image();
    return img.pixelColor(static_cast<int>(img.width() * fx), static_cast<int>(img.height() * fy));
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in and must end
// the test itself. got is evaluated once, so the colour in the message is the one compared.
#define QVERIFY_NEAR(got, expected, tolerance)                                                            \
    do {                                                                                                  \
        const QColor got_ = (got);                                                                        \
        QVERIFY2(                                                                                         \
            Near(got_, (expected), (tolerance)),                                                          \
            qPrintable(QStringLiteral("shows %1, expected %2").arg(Describe(got_), Describe(expected)))); \
    } while (0)
#define QVERIFY_SHOWS(cell, expected, tolerance) QVERIFY_NEAR(At(cell), expected, tolerance)

// The main window's part in the gestures: left-button press, motion and release and the wheel, in client
// coordinates, handed to the navigation.
class StandInWindow : public QWidget {
public:
    // Borrowed from the test; the handlers use it without a check, so it must be set before mouse
    // events arrive.
    library::Navigator* navigator = nullptr;
    // Must be the layout the controls were placed with, since the navigator gets it along with
    // each position.
    screen::LayoutResult layout;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) navigator->mousePress(X(e), Y(e), layout);
    }
    // The held buttons are passed on because button() of a move event is NoButton.
    void mouseMoveEvent(QMouseEvent* e) override { navigator->mouseMove(X(e), Y(e), e->buttons(), layout); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) navigator->mouseRelease(X(e), Y(e), layout);
    }
    // Only the vertical turn is passed on; a purely sideways one arrives as delta 0.
    void wheelEvent(QWheelEvent* e) override {
        navigator->wheel(e->position().toPoint().x(), e->position().toPoint().y(), e->angleDelta().y(),
                         layout);
        e->accept();
    }

private:
    static int X(QMouseEvent* e) { return e->position().toPoint().x(); }
    static int Y(QMouseEvent* e) { return e->position().toPoint().y(); }
};

}  // namespace

// The files in m_dir are shared by the tests, which change only the index and what is on screen.
// Whatever a gesture alters there is built again by init, so no test depends on one run before it.
class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theWheelScrollsTheThumbnailsOneEntryPerNotchAndStopsAtTheLast();
    void theWheelOverAPaneStepsItThroughTheListOntoARecording();
    void theWheelOverTheSingleViewStepsTheSelectedCapture();
    void draggingUpTheThumbnailsShowsFiveLaterEntriesPerSlot();
    void draggingWithTwelveEntriesFallsBackToAFilledTop();
    void aThumbnailDraggedOntoAPaneIsShownThere();
    void draggingOnePaneOntoAnotherSwapsThem();
    void aPaneStillOpensAloneAndAClickOnTheViewReturns();
    void aThumbnailRecordingGoesToThePlayerAndABesideClickReturns();
    void aThumbnailDroppedOnThePlayingPictureLandsOnThePaneBeneath();
    void aClickOnThePlayingPictureTogglesPlay();
    void theHandShowsOnlyWhileACaptureIsDragged();

private:
    QPoint centre(int cell) const;
    void press(QPoint p) { QTest::mousePress(m_window.get(), Qt::LeftButton, {}, p); }
    void move(QPoint p) { QTest::mouseMove(m_window.get(), p); }
    void release(QPoint p) { QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, p); }
    // The stop halfway gives the navigator motion between the two cells, as a real drag does, and
    // not just a jump to the end.
    void drag(QPoint from, QPoint to) {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    // Press and release at one point, with two moves that go nowhere in between: a click must
    // survive motion events without distance.
    void click(QPoint p) { drag(p, p); }
    void turnWheel(QPoint p, int delta, int sideways = 0);
    void enterMode(DisplayMode m);
    int listTop() const { return m_index->Snapshot().listTop; }

    QTemporaryDir m_dir;
    std::string m_save;
    std::unique_ptr<storage::FileIndex> m_index;
    std::unique_ptr<StandInWindow> m_window;
    shell::ControlTable m_controls;
    library::CellSurfaces m_cells;
    std::unique_ptr<library::LibraryViews> m_views;
    std::unique_ptr<library::Navigator> m_navigator;
    // Together with m_playbackFile this stands in for the main window's state: the hooks answer
    // from it, and enterMode changes it.
    DisplayMode m_mode = DisplayMode::FourStills;
    std::string m_playbackFile;
    // What the navigator asked of the player. No player runs here; the tests look at these names
    // and the two counters below.
    std::vector<std::string> m_opened;
    int m_stops = 0;
    int m_toggles = 0;
};

void TestNavigation::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Ends in a slash because names are appended to it by plain concatenation.
    m_save = QDir(m_dir.path()).filePath(QStringLiteral("save")).toStdString() + "/";
    QVERIFY(QDir().mkpath(QString::fromStdString(m_save + "2024")));
    for (int i = 0; i < 40; ++i) {
        const QColor c = Colour(i);
        // OpenCV wants blue first, hence the reversed channels.
        const cv::Scalar bgr(c.blue(), c.green(), c.red());
        if (i == kRecordingEntry) {
            // The writer is destroyed at the end of this block, which completes the file before
            // init indexes it.
            cv::VideoWriter w(m_save + Name(kPatient, i, ".wmv"), cv::VideoWriter::fourcc('W', 'M', 'V', '2'),
                              30, cv::Size(160, 120));
            QVERIFY(w.isOpened());
            for (int f = 0; f < 4; ++f) w.write(cv::Mat(cv::Size(160, 120), CV_8UC3, bgr));
        } else {
            QVERIFY(cv::imwrite(m_save + Name(kPatient, i), cv::Mat(cv::Size(64, 48), CV_8UC3, bgr)));
        }
        // The small patient gets the same colours, so Colour(i) is right for entry i of either
        // list. Its entry 8 is a still, not a recording.
        if (i < 12)
            QVERIFY(cv::imwrite(m_save + Name(kSmallPatient, i), cv::Mat(cv::Size(64, 48), CV_8UC3, bgr)));
    }
}

void TestNavigation::init() {
    m_index = std::make_unique<storage::FileIndex>(
        QDir(m_dir.path()).filePath(QStringLiteral("data.txt")).toStdString(), m_save);
    // 40 captures of one patient and 12 of the other.
    QCOMPARE(m_index->RebuildIndex().captures, 52);
    m_index->QueryId(kPatient, true);
    // The tests count on this order: newest first, with the recording at entry 8.
    QCOMPARE(m_index->Entry(kRecordingEntry), Name(kPatient, kRecordingEntry, ".wmv"));

    m_window = std::make_unique<StandInWindow>();
    m_window->resize(1280, 720);
    m_controls = shell::CreateControls(m_window.get());
    m_window->layout = screen::Layout(1280, 720, 640, 480);
    shell::ApplyLayout(m_controls, m_window->layout);
    m_cells = shell::CellSurfacesOf(m_controls);

    m_mode = DisplayMode::FourStills;
    m_playbackFile.clear();
    m_opened.clear();
    m_stops = m_toggles = 0;

    // The lambdas hold this and look at the members when called, so later changes of m_mode and
    // m_playbackFile are seen without setting the hooks again.
    library::ViewHooks views;
    views.lists = library::ListsFromIndex(*m_index);
    views.mode = [this] { return m_mode; };
    // Lets the views change the mode themselves, as ShowSingleStill does.
    views.enterMode = [this](DisplayMode m) { enterMode(m); };
    views.playbackFile = [this] { return m_playbackFile; };
    views.setFrameCount = [](int) {};
    m_views = std::make_unique<library::LibraryViews>(m_cells, views);

    library::NavigatorHooks hooks;
    hooks.mode = [this] { return m_mode; };
    hooks.playbackFile = [this] { return m_playbackFile; };
    hooks.stopPlayer = [this] { ++m_stops; };
    hooks.openRecording = [this](const std::string& rel) {
        // What the player's OpenCapture does to the window: Playback with the clip loaded.
        m_opened.push_back(rel);
        // The playback file is a full path, while m_opened keeps the name relative to the save
        // folder, as the index lists it.
        m_playbackFile = m_save + rel;
        enterMode(DisplayMode::Playback);
    };
    hooks.togglePlay = [this] { ++m_toggles; };
    hooks.setCursor = [this](Qt::CursorShape shape) { m_window->setCursor(shape); };
    // Built last, because it works on the views and the index.
    m_navigator = std::make_unique<library::Navigator>(*m_views, *m_index, hooks);
    m_window->navigator = m_navigator.get();

    enterMode(DisplayMode::FourStills);
    m_window->show();
    // The mouse events go through the platform window, so it has to be on screen before the first
    // one is sent.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The points used by the tests hold for this size only; a window system that changed it would
    // spoil them all.
    QCOMPARE(m_window->size(), QSize(1280, 720));
    m_views->DrawThumbnailList(0);
    m_views->ShowFourStills(15);
}

// The reverse of the order in init: the navigator was given the views and the index, and the views
// draw into cells that belong to the window.
void TestNavigation::cleanup() {
    m_navigator.reset();
    m_views.reset();
    m_window.reset();
    m_index.reset();
}

// Records the mode for the hooks and has ApplyMode show and hide the controls to match; the
// isVisible checks depend on the second step.
void TestNavigation::enterMode(DisplayMode m) {
    m_mode = m;
    shell::ApplyMode(m_controls, m, false);
}

// Cells 0..9 are the thumbnail slots, 10..13 the panes and 14 the single view. The rectangle is
// taken without a check, so the layout must have one for the cell asked for.
QPoint TestNavigation::centre(int cell) const {
    const screen::Rect r = *m_window->layout.cellRects[static_cast<std::size_t>(cell)];
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// A wheel notch delivered like the window system does: to the widget under the pointer, from where it
// travels up to the main window because the cells let the mouse through.
void TestNavigation::turnWheel(QPoint p, int delta, int sideways) {
    QWidget* target = m_window->childAt(p);
    if (target == nullptr) target = m_window.get();
    // The event carries coordinates of the widget it is sent to. Qt converts them while passing
    // the event up to the parents, so the window sees client coordinates again.
    const QPoint local = target->mapFrom(m_window.get(), p);
    // An angle delta of 120 is one notch in Qt; its sign gives the direction, and here a negative
    // one moves on to later entries.
    QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(sideways, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void TestNavigation::theWheelScrollsTheThumbnailsOneEntryPerNotchAndStopsAtTheLast() {
    m_index->QueryId(kSmallPatient, true);
    m_views->DrawThumbnailList(0);
    // Twelve entries end at index 11, so the top follows the notches up to 11, and notches 12 and
    // 13 must change nothing.
    for (int notch = 1; notch <= 13; ++notch) {
        turnWheel(centre(4), -120);
        QCOMPARE(listTop(), std::min(notch, 11));
    }
    // The last entry stops in slot 0 with nine blank slots below.
    QVERIFY_SHOWS(m_cells.thumbnails[0], Colour(11), 14);
    // A blank cell is painted and not decoded, so its colour must match exactly.
    QVERIFY_SHOWS(m_cells.thumbnails[1], kBlank, 0);
    turnWheel(centre(4), 0, -120);  // a sideways scroll is no notch
    QCOMPARE(listTop(), 11);
    // 13 notches from 11 are two more than needed; the top must stop at the first entry.
    for (int notch = 0; notch < 13; ++notch) turnWheel(centre(9), 120);
    QCOMPARE(listTop(), 0);
    QVERIFY_SHOWS(m_cells.thumbnails[0], Colour(0), 14);
    QVERIFY_SHOWS(m_cells.thumbnails[9], Colour(9), 14);
}

void TestNavigation::theWheelOverAPaneStepsItThroughTheListOntoARecording() {
    // Entry 7 lies just before the recording, so the next notch has to step pane 12 from a still
    // onto a clip.
    m_index->SetFourStill(2, Name(kPatient, 7));
    m_views->ShowFourStills(15);
    QVERIFY_SHOWS(m_cells.panes[2], Colour(7), 14);
    // Copying a QImage shares its pixels until one side changes, so this keeps the picture as it
    // was before the wheel turned.
    const QImage paneBefore = m_cells.panes[0]->image();

    turnWheel(centre(12), -120);
    QCOMPARE(m_index->Snapshot().fourStillList[2], Name(kPatient, 8, ".wmv"));
    // The recording's first frame, left of the play mark over its middle.
    QVERIFY_NEAR(At(m_cells.panes[2], 0.25), Colour(8), 24);
    // The mark is painted over the decoded frame, hence no tolerance, where the frame itself is
    // allowed 24 for the codec.
    QVERIFY_NEAR(At(m_cells.panes[2]), QColor(200, 200, 200), 0);
    turnWheel(centre(12), 120);
    turnWheel(centre(12), 120);
    QCOMPARE(m_index->Snapshot().fourStillList[2], Name(kPatient, 6));
    QVERIFY_SHOWS(m_cells.panes[2], Colour(6), 14);
    QCOMPARE(m_cells.panes[0]->image(), paneBefore);  // only the pane under the wheel changes
    QCOMPARE(listTop(), 0);
}

void TestNavigation::theWheelOverTheSingleViewStepsTheSelectedCapture() {
    m_index->SetSelectedCapture(Name(kPatient, 4));
    m_views->ShowSingleStill(Name(kPatient, 4));
    // The test did not set this mode; ShowSingleStill did, through the enterMode hook.
    QCOMPARE(m_mode, DisplayMode::SingleStill);
    QVERIFY_SHOWS(m_cells.view, Colour(4), 14);
    turnWheel(centre(14), -120);
    QCOMPARE(m_index->Snapshot().selectedCapture, Name(kPatient, 5));
    QVERIFY_SHOWS(m_cells.view, Colour(5), 14);
    // Two notches back from entry 5 give entry 3.
    turnWheel(centre(14), 120);
    turnWheel(centre(14), 120);
    QCOMPARE(m_index->Snapshot().selectedCapture, Name(kPatient, 3));
    QVERIFY_SHOWS(m_cells.view, Colour(3), 14);
}

void TestNavigation::draggingUpTheThumbnailsShowsFiveLaterEntriesPerSlot() {
    // From slot 6 up to slot 2 is 4 slots, 4 * 5 = 20 entries further. The second drag goes down 2
    // slots and takes back 10.
    drag(centre(6), centre(2));
    QCOMPARE(listTop(), 20);
    QVERIFY_SHOWS(m_cells.thumbnails[0], Colour(20), 14);
    QVERIFY_SHOWS(m_cells.thumbnails[9], Colour(29), 14);
    drag(centre(1), centre(3));
    QCOMPARE(listTop(), 10);
    QVERIFY_SHOWS(m_cells.thumbnails[0], Colour(10), 14);
    QCOMPARE(m_mode, DisplayMode::FourStills);
}

void TestNavigation::draggingWithTwelveEntriesFallsBackToAFilledTop() {
    m_index->QueryId(kSmallPatient, true);
    m_views->DrawThumbnailList(0);
    // The same drag would give 20, past the last entry, 11. The top ends at 10 instead, with
    // entries 10 and 11 in the first two slots and blanks below.
    drag(centre(6), centre(2));
    QCOMPARE(listTop(), 10);
    QVERIFY_SHOWS(m_cells.thumbnails[1], Colour(11), 14);
    QVERIFY_SHOWS(m_cells.thumbnails[2], kBlank, 0);
}

void TestNavigation::aThumbnailDraggedOntoAPaneIsShownThere() {
    turnWheel(centre(0), -120);  // ListTop 1: slot 3 holds entry 4
    // Top 1 plus slot 3 is entry 4; pane 11 is index 1 of the four-still list.
    drag(centre(3), centre(11));
    QCOMPARE(m_index->Snapshot().fourStillList[1], Name(kPatient, 4));
    QVERIFY_SHOWS(m_cells.panes[1], Colour(4), 14);
    QVERIFY_SHOWS(m_cells.panes[0], Colour(0), 14);
    QCOMPARE(m_mode, DisplayMode::FourStills);
}

void TestNavigation::draggingOnePaneOntoAnotherSwapsThem() {
    // After init the panes hold entries 0 to 3, so pane 11 starts with entry 1 and pane 12 with
    // entry 2.
    drag(centre(11), centre(12));
    const storage::QueryResult q = m_index->Snapshot();
    QCOMPARE(q.fourStillList[1], Name(kPatient, 2));
    QCOMPARE(q.fourStillList[2], Name(kPatient, 1));
    QCOMPARE(q.fourStillList[4], Name(kPatient, 1));  // the scratch place keeps its copy
    QVERIFY_SHOWS(m_cells.panes[1], Colour(2), 14);
    QVERIFY_SHOWS(m_cells.panes[2], Colour(1), 14);
}

void TestNavigation::aPaneStillOpensAloneAndAClickOnTheViewReturns() {
    // Pane 13 holds entry 3, which becomes the selected capture.
    click(centre(13));
    QCOMPARE(m_mode, DisplayMode::SingleStill);
    QCOMPARE(m_index->Snapshot().selectedCapture, Name(kPatient, 3));
    QVERIFY(m_cells.view->isVisible());
    QVERIFY(!m_cells.panes[3]->isVisible());
    QVERIFY_SHOWS(m_cells.view, Colour(3), 14);

    click(centre(14));
    QCOMPARE(m_mode, DisplayMode::FourStills);
    QVERIFY(m_cells.panes[3]->isVisible());
    QVERIFY(!m_cells.view->isVisible());
    // Opening a still must not reach the player.
    QVERIFY(m_opened.empty());
}

void TestNavigation::aThumbnailRecordingGoesToThePlayerAndABesideClickReturns() {
    turnWheel(centre(0), -120);
    turnWheel(centre(0), -120);  // ListTop 2: slot 6 holds the recording
    click(centre(6));
    // Compares the whole list, so a second opening during the same click would fail as well.
    QCOMPARE(m_opened, std::vector<std::string>{Name(kPatient, kRecordingEntry, ".wmv")});
    QCOMPARE(m_mode, DisplayMode::Playback);

    // The hidden pane 12 reaches out below the picture; a click there leaves the clip for the four panes.
    click(QPoint(150, 700));
    // Leaving the clip has to stop the player, exactly once.
    QCOMPARE(m_stops, 1);
    QCOMPARE(m_mode, DisplayMode::FourStills);
    QVERIFY(m_cells.panes[2]->isVisible());
}

void TestNavigation::aThumbnailDroppedOnThePlayingPictureLandsOnThePaneBeneath() {
    // Goes into playback directly, without a click, so m_opened and the counters start untouched.
    m_playbackFile = m_save + Name(kPatient, kRecordingEntry, ".wmv");
    enterMode(DisplayMode::Playback);
    drag(centre(5), QPoint(700, 500));  // on the picture, over the lower right pane
    // The top is 0, so slot 5 is entry 5, and the lower right pane is index 3. The pane is hidden
    // in playback but still takes the drop.
    QCOMPARE(m_index->Snapshot().fourStillList[3], Name(kPatient, 5));
    QCOMPARE(m_stops, 1);
    QCOMPARE(m_mode, DisplayMode::FourStills);
    QVERIFY_SHOWS(m_cells.panes[3], Colour(5), 14);
    // A release on the picture that began on a thumbnail is a drop and must not count as a click.
    QCOMPARE(m_toggles, 0);
}

void TestNavigation::aClickOnThePlayingPictureTogglesPlay() {
    m_playbackFile = m_save + Name(kPatient, kRecordingEntry, ".wmv");
    enterMode(DisplayMode::Playback);
    click(centre(14));
    // One toggle for the whole click, although it includes two moves.
    QCOMPARE(m_toggles, 1);
    QCOMPARE(m_mode, DisplayMode::Playback);
    // Dragging from the picture onto a thumbnail is no gesture.
    drag(centre(14), centre(2));
    QCOMPARE(m_toggles, 1);
    QCOMPARE(listTop(), 0);
    QCOMPARE(m_stops, 0);
}

void TestNavigation::theHandShowsOnlyWhileACaptureIsDragged() {
    press(centre(3));
    // The hand appears at the press, before any motion.
    QCOMPARE(m_window->cursor().shape(), Qt::PointingHandCursor);
    move(centre(5));
    QCOMPARE(m_window->cursor().shape(), Qt::PointingHandCursor);
    release(centre(5));
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(listTop(), 0);  // slot 3 onto slot 5 scrolls back, but never above the first entry
    // Still the cell where the press began, not slot 5, where the button was released.
    QCOMPARE(m_views->state().targetCell, 3);

    m_index->QueryId(kSmallPatient, true);
    turnWheel(centre(0), -120);
    turnWheel(centre(0), -120);
    turnWheel(centre(0), -120);  // ListTop 3: slots 9 and beyond are empty
    // Top 3 plus slot 9 is entry 12, one past the last of the twelve, so there is nothing to drag
    // and the arrow stays. targetCell is set all the same.
    press(centre(9));
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(m_views->state().targetCell, 9);
    release(centre(9));
    QCOMPARE(listTop(), 3);
}

// The Q_OBJECT class is declared in this .cpp, so its moc code has to be included here, after the
// class.
VISTREL_QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
