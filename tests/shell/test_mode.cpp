// The controls of each display mode, on the real widgets of a main window.
#include <QPushButton>
#include <QTest>

#include "dialogs/trim_button.h"
#include "library/cell_widget.h"
#include "library/picture_widget.h"
#include "runner/qtest_main.h"
#include "shell/apply_mode.h"
#include "shell/controls.h"
#include "screen/layout.h"

using screen::DisplayMode;
Q_DECLARE_METATYPE(screen::DisplayMode)

class TestMode : public QObject {
    Q_OBJECT
private slots:
    void visibility_data();
    void visibility();
    void deinterlaceImagesMarkTheActiveChoice();
    void controlsAreNamedByIdAndTheNineTipsAreSet();
    void applyLayoutMovesTheControls();
};

// Each row is one run of visibility(). The first column is a control id, the second the letters of
// the modes that must show it. "LP" therefore demands that the control is hidden in FourStills and
// SingleStill, and an empty text demands that it is hidden in all four.
void TestMode::visibility_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("visibleIn");  // letters L, P, F, S for the modes where the control shows
    QTest::newRow("OK is never shown") << 1 << "";
    QTest::newRow("Cancel is never shown") << 2 << "";
    QTest::newRow("stop only while recording") << 1007 << "L";
    QTest::newRow("stopDisp only while recording") << 1009 << "L";
    QTest::newRow("the picture area in Live and Playback") << 1020 << "LP";
    QTest::newRow("the time strip in Live and Playback") << 1030 << "LP";
    QTest::newRow("the slider strip only in Playback") << 1038 << "P";
    QTest::newRow("thumbnails always") << 1001 << "LPFS";
    QTest::newRow("the last thumbnail always") << 1014 << "LPFS";
    QTest::newRow("panes only in FourStills") << 1015 << "F";
    QTest::newRow("pane 1018 only in FourStills") << 1018 << "F";
    QTest::newRow("the view only in SingleStill") << 1019 << "S";
    QTest::newRow("the large area only in SingleStill") << 1045 << "S";
    QTest::newRow("frames outside Live") << 1021 << "PFS";
    QTest::newRow("frame 1022 outside Live") << 1022 << "PFS";
    QTest::newRow("setrefer outside Live") << 1054 << "PFS";
    QTest::newRow("backup outside Live") << 1056 << "PFS";
    QTest::newRow("menu always") << 1057 << "LPFS";
    QTest::newRow("setid always") << 1034 << "LPFS";
    QTest::newRow("record always") << 1049 << "LPFS";
    QTest::newRow("ID readout always") << 1035 << "LPFS";
    QTest::newRow("ID counter always") << 1036 << "LPFS";
    QTest::newRow("date search outside Live") << 1050 << "PFS";
    QTest::newRow("still capture in Live and Playback") << 1046 << "LP";
    QTest::newRow("deint in Live and Playback") << 1048 << "LP";
    QTest::newRow("deinton in Live and Playback") << 1060 << "LP";
    QTest::newRow("trim only in Playback") << 1028 << "P";
    QTest::newRow("exit is left visible") << 1058 << "LPFS";
    QTest::newRow("the total counter is left visible") << 1059 << "LPFS";
    QTest::newRow("the date counter is left visible") << 1026 << "LPFS";
}

// Builds a new window and a new set of controls for each row, so no row inherits visibility left
// behind by another.
void TestMode::visibility() {
    QFETCH(int, control);
    QFETCH(QString, visibleIn);
    QWidget window;
    const shell::ControlTable controls = shell::CreateControls(&window);
    // Controls are found by object name, "c" followed by the id, so id 1007 is looked up as
    // "c1007". The check below ends the row before a null pointer could be used.
    QWidget* w = window.findChild<QWidget*>(QStringLiteral("c%1").arg(control));
    QVERIFY(w);
    // Go through the modes in an order that switches every control on and off at least once.
    const std::pair<DisplayMode, QChar> order[] = {{DisplayMode::FourStills, 'F'},
                                                   {DisplayMode::Live, 'L'},
                                                   {DisplayMode::SingleStill, 'S'},
                                                   {DisplayMode::Playback, 'P'},
                                                   {DisplayMode::FourStills, 'F'}};
    // FourStills comes first and again last, so its second visit starts from what Playback left
    // behind. A mode that only shows its own controls without hiding the others would fail here.
    for (const auto& [mode, letter] : order) {
        shell::ApplyMode(controls, mode, false);
        // The window is never shown, so isVisible() would be false for every control.
        // isVisibleTo() asks instead whether the control would appear if the window did. For "LP",
        // contains('F') is false and contains('L') is true.
        QCOMPARE(w->isVisibleTo(&window), visibleIn.contains(letter));
    }
}

// The mode stays Live throughout and only the last argument of ApplyMode changes, so a different
// image number can come only from that flag. A control without the "bitmap" property would read as
// 0 and fail.
void TestMode::deinterlaceImagesMarkTheActiveChoice() {
    QWidget window;
    const shell::ControlTable controls = shell::CreateControls(&window);
    shell::ApplyMode(controls, DisplayMode::Live, true);
    QCOMPARE(controls.get(1048)->property("bitmap").toInt(), 153);
    QCOMPARE(controls.get(1060)->property("bitmap").toInt(), 167);
    shell::ApplyMode(controls, DisplayMode::Live, false);
    QCOMPARE(controls.get(1048)->property("bitmap").toInt(), 169);
    QCOMPARE(controls.get(1060)->property("bitmap").toInt(), 161);
    QVERIFY(screen::InterlaceOn("1"));
    // The setting is text, and a leading blank or a leading zero must not turn it off. An empty
    // text counts as off.
    QVERIFY(screen::InterlaceOn(" 01"));
    QVERIFY(!screen::InterlaceOn("0"));
    QVERIFY(!screen::InterlaceOn(""));
}

// Checks the three ways to reach a control against each other: by object name, by id in the table,
// and through the surface structs handed to the library.
void TestMode::controlsAreNamedByIdAndTheNineTipsAreSet() {
    QWidget window;
    const shell::ControlTable controls = shell::CreateControls(&window);
    for (int c : screen::AllControlIds()) {
        QWidget* w = window.findChild<QWidget*>(QStringLiteral("c%1").arg(c));
        QVERIFY2(w, qPrintable(QString::number(c)));
        // The table and the widget tree must give the same object, not merely two widgets for the
        // same id.
        QCOMPARE(controls.get(c), w);
    }
    // An id without a control yields null, so a caller can test for it.
    QCOMPARE(controls.get(4242), nullptr);
    // as() has to return non-null for the class the control was really created with; other code
    // draws through these typed pointers.
    QVERIFY(controls.as<library::CellWidget>(1001));
    QVERIFY(controls.as<library::CellWidget>(1045));
    QVERIFY(controls.as<library::PictureWidget>(1020));
    QVERIFY(controls.as<dialogs::TrimButton>(1028));
    const library::CellSurfaces cells = shell::CellSurfacesOf(controls);
    // The array position is not the id minus a fixed base: thumbnails[4] is 1008, while panes[3]
    // is 1018. The casts give QCOMPARE two operands of the same pointer type.
    QCOMPARE(static_cast<QWidget*>(cells.thumbnails[4]), controls.get(1008));
    QCOMPARE(static_cast<QWidget*>(cells.panes[3]), controls.get(1018));
    QCOMPARE(static_cast<QWidget*>(cells.view), controls.get(1019));
    QCOMPARE(static_cast<QWidget*>(cells.largeArea), controls.get(1045));
    const library::CounterSurfaces counters = shell::CounterSurfacesOf(controls);
    QCOMPARE(static_cast<QWidget*>(counters.total), controls.get(1059));
    QCOMPARE(static_cast<QWidget*>(counters.idCount), controls.get(1036));
    QCOMPARE(static_cast<QWidget*>(counters.dateCount), controls.get(1026));
    QCOMPARE(static_cast<QWidget*>(counters.currentId), controls.get(1035));
    // The trim button starts disabled; it wakes only once a trim marker has been moved far enough,
    // which test_playback.cpp checks.
    QVERIFY(!controls.get(1028)->isEnabled());
    int tips = 0;
    // Adds one for each control whose tip is not empty, so a tip added to or dropped from any
    // control changes the total.
    for (const auto& [c, w] : controls.all()) tips += w->toolTip().isEmpty() ? 0 : 1;
    QCOMPARE(tips, 9);
    QCOMPARE(controls.get(1046)->toolTip(),
             QStringLiteral("静止画をキャプチャーします\nEnterキーと同等です"));
    QCOMPARE(controls.get(1058)->toolTip(), QStringLiteral("枠の上に保存ファイル全件数"));
}

void TestMode::applyLayoutMovesTheControls() {
    QWidget window;
    window.resize(1280, 720);
    const shell::ControlTable controls = shell::CreateControls(&window);
    // The picture keeps the 4:3 shape of 640 by 480: 672 / 504 = 640 / 480. It is also centred
    // across the window, since 304 + 672 + 304 = 1280.
    shell::ApplyLayout(controls, screen::Layout(1280, 720, 640, 480));
    QCOMPARE(controls.get(1049)->geometry(), QRect(1196, 84, 82, 80));
    QCOMPARE(controls.get(1015)->geometry(), QRect(96, 2, 543, 357));
    QCOMPARE(controls.get(1020)->geometry(), QRect(304, 103, 672, 504));
    // A click on the menu button must reach it through the frames laid over it.
    shell::ApplyMode(controls, DisplayMode::FourStills, false);
    // The window has to be on screen before the hit test and the click, and the layout and mode
    // are applied first so that the geometry is final.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* menu = controls.as<QPushButton>(1057);
    int clicks = 0;
    QObject::connect(menu, &QPushButton::clicked, [&clicks] { ++clicks; });
    // childAt() passes over hidden widgets and those transparent to the mouse, so it names the
    // widget a real click would reach. The offsets 41 and 40 are half of the 82 by 80 button size
    // checked above for 1049.
    QWidget* under = window.childAt(QPoint(1196 + 41, 638 + 40));
    QCOMPARE(under, static_cast<QWidget*>(menu));
    // mouseClick() delivers straight to the widget it is given, whatever lies on top. That is why
    // the hit test comes first and its result is what gets clicked.
    QTest::mouseClick(under, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

VISTREL_QTEST_MAIN(TestMode)
#include "test_mode.moc"
