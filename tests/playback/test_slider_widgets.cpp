#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include "library/cell_widget.h"
#include "playback/player_state.h"
#include "playback/slider_controller.h"
#include "playback/slider_drawing.h"
#include "runner/qtest_main.h"
#include "screen/layout.h"

using playback::PlayerState;
using playback::SliderController;
using playback::SliderDrag;

namespace {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGrey = 0xffb4b4b4;
constexpr QRgb kNearWhite = 0xfffafafa;
constexpr QRgb kBlack = 0xff000000;

// Stands in for the main window: the slider strip and the trim button where the layout puts
// them, and the window's mouse handlers calling the controller with client coordinates, as in Playback.
class PlaybackWindow : public QWidget {
public:
    explicit PlaybackWindow(PlayerState& player)
        : m_layout(screen::Layout(1280, 720, 640, 480)),
          m_controller(player),
          m_strip(new library::CellWidget(this, false)),
          m_trim(new QPushButton(QStringLiteral("trim"), this)) {
        setMouseTracking(true);
        resize(1280, 720);
        const screen::Rect s = m_layout.controls.at(1038);
        m_strip->setGeometry(s.x, s.y, s.w, s.h);
        const screen::Rect t = m_layout.controls.at(1028);
        m_trim->setGeometry(t.x, t.y, t.w, t.h);
        m_trim->setEnabled(false);
        player.SliderWidth = m_layout.sliderWidth;
        m_controller.reset(m_layout.sliderWidth);
    }

    const screen::LayoutResult& layout() const { return m_layout; }
    SliderController& controller() { return m_controller; }
    library::CellWidget* strip() const { return m_strip; }
    QPushButton* trim() const { return m_trim; }
    int targetCell = -1;
    int workerStarts = 0;

    // The point of slider pixel p on the upper (playhead) or lower (marker) track, in client pixels.
    QPoint upper(int p) const { return {m_layout.sliderLeft + p, m_layout.sliderTop + 10}; }
    QPoint lower(int p) const { return {m_layout.sliderLeft + p, m_layout.sliderTop + 40}; }

    void redraw() { m_controller.draw(*m_strip, m_trim, m_layout.sliderWidth); }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        targetCell = screen::HitTest(m_layout, e->pos().x(), e->pos().y(), screen::DisplayMode::Playback);
        const playback::SliderAction a = m_controller.press(e->pos(), m_layout);
        if (a.targetSlider) targetCell = playback::kTargetSlider;
        if (a.startPlayerIfIdle) ++workerStarts;
        redraw();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        m_controller.move(e->pos(), m_layout);
        redraw();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        m_controller.release(e->pos(), m_layout, targetCell);
        redraw();
    }

private:
    screen::LayoutResult m_layout;
    SliderController m_controller;
    library::CellWidget* m_strip;
    QPushButton* m_trim;
};

}  // namespace

class TestSliderWidgets : public QObject {
    Q_OBJECT

private:
    // A clip whose frames match the slider's pixels one to one (the 1280 x 720 window's slider is 672
    // pixels wide), so a frame number reads as a pixel.
    static void loadClip(PlayerState& player, int frames = 672) { player.FrameCount = frames; }

private slots:
    void drawsMarkersAndPlayhead_data() {
        QTest::addColumn<int>("trimStart");
        QTest::addColumn<int>("trimEnd");
        QTest::addColumn<int>("playPosition");
        QTest::newRow("markers at both ends, playhead at the start") << 0 << 672 << 0;
        QTest::newRow("a marked middle, playhead inside it") << 100 << 400 << 250;
        QTest::newRow("markers 20 apart, playhead at the end") << 300 << 320 << 672;
    }

    void drawsMarkersAndPlayhead() {
        QFETCH(int, trimStart);
        QFETCH(int, trimEnd);
        QFETCH(int, playPosition);
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        player.TrimStart = trimStart;
        player.TrimEnd = trimEnd;
        player.PlayPosition = playPosition;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.redraw();

        const QImage img = window.strip()->image();
        QCOMPARE(img.size(), QSize(672 + 20, 58));
        const QRgb face = window.strip()->palette().color(QPalette::Button).rgb();
        QCOMPARE(img.pixel(0, 0), face);

        // Start marker: its vertical edge on the marker's pixel, the triangle pointing right.
        const int s = trimStart + 10;
        QCOMPARE(img.pixel(s, 28), kRed);
        QCOMPARE(img.pixel(s, 48), kRed);
        QCOMPARE(img.pixel(s + 5, 38), kRed);
        QCOMPARE(img.pixel(s - 2, 30), face);
        QCOMPARE(img.pixel(s + 8, 30), face);
        // End marker: pointing left.
        const int e = trimEnd + 10;
        QCOMPARE(img.pixel(e, 28), kRed);
        QCOMPARE(img.pixel(e, 48), kRed);
        QCOMPARE(img.pixel(e - 5, 38), kRed);
        QCOMPARE(img.pixel(e + 2, 30), face);
        QCOMPARE(img.pixel(e - 8, 30), face);
        // The marked range is red on the lower track, the rest of the track grey.
        QCOMPARE(img.pixel((s + e) / 2, 38), kRed);
        if (trimStart >= 20) QCOMPARE(img.pixel(s - 15, 38), kGrey);
        if (trimEnd <= 672 - 20) QCOMPARE(img.pixel(e + 15, 38), kGrey);

        // Playhead: a near-white diamond with a black outline, centred on the upper track at its pixel.
        const int h = 10 + playPosition;
        QCOMPARE(img.pixel(h, 12), kNearWhite);
        QCOMPARE(img.pixel(h, 3), kBlack);
        QCOMPARE(img.pixel(h, 21), kBlack);
        QCOMPARE(img.pixel(h, 24), face);
        const int away = playPosition < 336 ? h + 40 : h - 40;
        QCOMPARE(img.pixel(away, 12), kGrey);
        QCOMPARE(img.pixel(away, 16), face);

        // What the widget shows is the composition.
        QTRY_COMPARE(window.strip()->grab().toImage().pixel(h, 12), kNearWhite);
        QCOMPARE(window.strip()->grab().toImage().pixel(s + 5, 38), kRed);
    }

    void endMarkerBeyondANarrowedSliderIsPulledBack() {
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        player.TrimEnd = 672 + 50;
        window.redraw();
        QCOMPARE(player.TrimEnd.load(), 672);
        QCOMPARE(window.strip()->image().pixel(672 + 10, 30), kRed);
    }

    void nothingIsDrawnWithoutFrames() {
        PlayerState player;
        PlaybackWindow window(player);
        window.strip()->canvas().fill(Qt::blue);
        QVERIFY(!window.controller().draw(*window.strip(), window.trim(), 672));
        QCOMPARE(window.strip()->image().pixel(10, 12), QColor(Qt::blue).rgb());
        QVERIFY(!window.trim()->isEnabled());
    }

    void playheadPressPausesAndSeeks() {
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, window.upper(336));
        QCOMPARE(player.SliderDrag.load(), int(SliderDrag::Playhead));
        QVERIFY(player.Paused.load());
        QCOMPARE(player.SeekFrame.load(), 150);
        QCOMPARE(window.targetCell, playback::kTargetSlider);
        QCOMPARE(window.workerStarts, 1);

        QTest::mouseMove(&window, window.upper(672 + 15));
        QCOMPARE(player.SeekFrame.load(), 299);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, window.upper(672 + 15));
        QCOMPARE(player.SliderDrag.load(), 0);
        QCOMPARE(player.SeekFrame.load(), 299);
        QVERIFY(player.Paused.load());
    }

    void startMarkerDragKeepsTheGap() {
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        player.TrimEnd = 400;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Grabbed 5 pixels right of the marker: the marker keeps that distance to the pointer.
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, window.lower(5));
        QCOMPARE(player.SliderDrag.load(), int(SliderDrag::StartMarker));
        QCOMPARE(window.controller().grabOffset(), -5);
        QTest::mouseMove(&window, window.lower(105));
        QCOMPARE(player.TrimStart.load(), 100);
        QCOMPARE(player.SeekFrame.load(), 105);  // the frame under the pointer, not the marker's
        QTest::mouseMove(&window, window.lower(600));
        QCOMPARE(player.TrimStart.load(), 380);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, window.lower(600));
        QCOMPARE(player.SliderDrag.load(), 0);
        QCOMPARE(player.TrimStart.load(), 380);
        QCOMPARE(window.strip()->image().pixel(380 + 10 + 5, 38), kRed);
        QCOMPARE(window.strip()->image().pixel(380 + 10 - 2, 30),
                 window.strip()->palette().color(QPalette::Button).rgb());
        QVERIFY(window.trim()->isEnabled());
    }

    void endMarkerDragKeepsTheGapAndLeavingTheBandEndsIt() {
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        player.TrimStart = 200;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, window.lower(672));
        QCOMPARE(player.SliderDrag.load(), int(SliderDrag::EndMarker));
        QTest::mouseMove(&window, window.lower(50));
        QCOMPARE(player.TrimEnd.load(), 220);
        // Off the band: the drag ends, the marker stays, and coming back moves nothing.
        QTest::mouseMove(&window, QPoint(window.lower(300).x(), window.layout().sliderTop + 58));
        QCOMPARE(player.SliderDrag.load(), 0);
        QTest::mouseMove(&window, window.lower(300));
        QCOMPARE(player.TrimEnd.load(), 220);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, window.lower(300));
        QCOMPARE(player.TrimEnd.load(), 220);
    }

    void trimButtonWakesAtThreePixelsIn_data() {
        QTest::addColumn<bool>("startMarker");
        QTest::newRow("start marker dragged right") << true;
        QTest::newRow("end marker dragged left") << false;
    }

    void trimButtonWakesAtThreePixelsIn() {
        QFETCH(bool, startMarker);
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.redraw();
        QVERIFY(!window.trim()->isEnabled());

        const int end = startMarker ? 0 : 672;
        const int inward = startMarker ? 1 : -1;
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, window.lower(end));
        QTest::mouseMove(&window, window.lower(end + 2 * inward));
        QVERIFY(!window.trim()->isEnabled());
        QTest::mouseMove(&window, window.lower(end + 3 * inward));
        QVERIFY(window.trim()->isEnabled());
        QTest::mouseMove(&window, window.lower(end + 2 * inward));
        QVERIFY(!window.trim()->isEnabled());
        QTest::mouseMove(&window, window.lower(end + 3 * inward));
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, window.lower(end + 3 * inward));
        QVERIFY(window.trim()->isEnabled());
        QVERIFY(window.controller().trimButtonEnabled());
    }

    void pressAwayFromTheMarkersDoesNothing() {
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        player.SeekFrame = 7;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, window.lower(336));
        QCOMPARE(player.SliderDrag.load(), 0);
        QCOMPARE(player.SeekFrame.load(), 7);
        QVERIFY(!player.Paused.load());
        QCOMPARE(window.workerStarts, 0);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, window.lower(336));
    }

    // A window resized in Playback: the slider is drawn narrower and wider, but the markers stay on their
    // frames and the trim button keeps its state. Only a marker the examiner moves is set anew, on the
    // slider as it is then, the other one where it is drawn.
    void markersKeepTheirFramesWhenTheSliderIsResized() {
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        player.TrimStart = 3;  // one pixel more than the button sleeps at
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.redraw();
        QVERIFY(window.trim()->isEnabled());

        const screen::LayoutResult narrow = screen::Layout(900, 500, 640, 480);
        const int w = narrow.sliderWidth;
        QVERIFY(w < 672);
        for (const int width : {w, 672, 200, 1300, 672}) {
            QVERIFY(window.controller().draw(*window.strip(), window.trim(), width));
            QVERIFY2(window.trim()->isEnabled(), qPrintable(QString::number(width)));
            QCOMPARE(player.trimStartFrame(), 3);
            QCOMPARE(player.trimEndFrame(), 672);
            QCOMPARE(player.TrimEnd.load(), 672);
            // The end marker is drawn at the right end of the slider as it is now (the strip of this
            // stand-in window keeps the 672-pixel slider's size).
            if (width <= 672) QCOMPARE(window.strip()->image().pixel(width + 10, 30), kRed);
        }

        // A press on the playhead of the narrow slider moves no marker.
        window.controller().press({narrow.sliderLeft + w / 2, narrow.sliderTop + 10}, narrow);
        window.controller().release({narrow.sliderLeft + w / 2, narrow.sliderTop + 10}, narrow,
                                    playback::kTargetSlider);
        QCOMPARE(player.trimStartFrame(), 3);
        QCOMPARE(player.MarkerWidth.load(), 672);

        // The end marker dragged on the narrow slider: both markers are set on it now.
        window.controller().press({narrow.sliderLeft + w, narrow.sliderTop + 40}, narrow);
        window.controller().move({narrow.sliderLeft + w - 100, narrow.sliderTop + 40}, narrow);
        window.controller().release({narrow.sliderLeft + w - 100, narrow.sliderTop + 40}, narrow,
                                    playback::kTargetSlider);
        QCOMPARE(player.MarkerWidth.load(), w);
        QCOMPARE(player.TrimEnd.load(), w - 100);
        QCOMPARE(player.TrimStart.load(), 3 * w / 672);
        QCOMPARE(player.trimEndFrame(), (w - 100) * 672 / w);
    }

    void resetForANewClip() {
        PlayerState player;
        PlaybackWindow window(player);
        loadClip(player);
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, window.lower(0));
        QTest::mouseMove(&window, window.lower(100));
        player.PlayPosition = 55;
        window.controller().reset(672);
        QCOMPARE(player.TrimStart.load(), 0);
        QCOMPARE(player.TrimEnd.load(), 672);
        QCOMPARE(player.MarkerWidth.load(), 672);
        QCOMPARE(player.SliderDrag.load(), 0);
        QCOMPARE(player.PlayPosition.load(), 0);
        QCOMPARE(window.controller().grabOffset(), 0);
    }
};

VISTREL_QTEST_MAIN(TestSliderWidgets)
#include "test_slider_widgets.moc"
