// The foot switch on the real window: a pedal press during Live saves a still under the patient's ID, exactly
// like the Enter key; while another window is active nothing happens.
#include <atomic>
#include <chrono>
#include <thread>

#include <QDirIterator>
#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "capture/capture_stamp.h"
#include "devices/scripted_foot_switch.h"
#include "runner/qtest_main.h"
#include "shell_test_support.h"
#include "storage/capture_names.h"

using namespace testing_support;
using testing_foot_switch::Script;
using testing_foot_switch::ScriptedBus;

class FootSwitchWindowTest : public QObject {
    Q_OBJECT
private slots:
    void pedalPressInLiveSavesOneStill_data();
    void pedalPressInLiveSavesOneStill();
};

namespace {

// How far a still's pixels are, on average, from the same still with the ID box of `id` painted over it:
// near 0 when the still carries that ID's stamp (JPEG noise only).
double IdBoxDistance(const cv::Mat& still, int id) {
    cv::Mat painted = still.clone();
    capture::CaptureIdStamp(painted, id);
    cv::Mat difference;
    cv::absdiff(still, painted, difference);
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

// Stills of the save folder, by relative path.
QStringList Stills(const QString& saveFolder) {
    QStringList stills;
    QDirIterator it(saveFolder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) stills << QDir(saveFolder).relativeFilePath(it.next());
    return stills;
}

}  // namespace

void FootSwitchWindowTest::pedalPressInLiveSavesOneStill_data() {
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<int>("stills");
    QTest::newRow("main window active") << true << 1;
    QTest::newRow("another window active") << false << 0;
}

void FootSwitchWindowTest::pedalPressInLiveSavesOneStill() {
    QFETCH(bool, windowActive);
    QFETCH(int, stills);
    // The switch's script outlives the window, whose polling thread reads it until the window is gone.
    Script script;
    std::atomic<bool> pressNow{false};
    std::atomic<int> clock{0};
    LiveFor1234 live;
    CVistrel2Dlg& window = live.window;
    // Started by hand: the scripted switch goes in once the start-up has made the examination's controller,
    // before the keypad answer starts the examination.
    QVERIFY(window.OnInitDialog());

    // A type-0 switch whose pedal goes down twice, 300 ms apart (the second within the dead time), once
    // the test says so. The poll's pauses move the switch's clock and take a millisecond of real time.
    script.type = 0;
    auto bus = std::make_unique<ScriptedBus>(script);
    bus->devices.push_back({{"/dev/hidraw7", 0x1352, 0x0100}, true, 9, 9});
    window.examination().UseFootSwitchBus(std::move(bus), [&](int ms) {
        if (pressNow.exchange(false)) script.pressed = {{script.now + 50, script.now + 150},
                                                        {script.now + 350, script.now + 450}};
        script.now += ms;
        clock = script.now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });

    QVERIFY(QTest::qWaitFor([&] { return live.keypad.answered >= 1; }, 5000));
    QCOMPARE(window.displayMode(), screen::DisplayMode::Live);
    QWidget other;
    if (windowActive) {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    // Past the poll's first second and its five-cycle guard before the pedal goes down.
    QVERIFY(QTest::qWaitFor([&] { return clock.load() > 1500; }, 10000));
    pressNow = true;
    const int pressedAt = clock.load();
    QVERIFY(QTest::qWaitFor([&] { return clock.load() > pressedAt + 2000; }, 10000));
    QTest::qWait(1500);  // the capture loop's turn and the still's write

    const QString saveFolder = live.home.dataFolder() + QStringLiteral("gazou/");
    const QStringList saved = Stills(saveFolder);
    QCOMPARE(saved.size(), stills);
    for (const QString& still : saved) {
        const auto name = storage::ParseCaptureName(still.toStdString());
        QVERIFY2(name.has_value(), qPrintable(still));
        QCOMPARE(name->id, 1234);
        const QImage image(saveFolder + still);
        QVERIFY2(!image.isNull(), "the still decodes");
        QCOMPARE(image.size(), QSize(window.state().settings.SettingInt(storage::kCaptureSize),
                                     window.state().settings.CaptureSizeHeight()));
        // The live stamp's ID box says 1234, not another ID.
        const cv::Mat decoded = cv::imread((saveFolder + still).toStdString());
        QVERIFY(!decoded.empty());
        const double own = IdBoxDistance(decoded, 1234);
        const double anotherId = IdBoxDistance(decoded, 56781234);
        QVERIFY2(own * 4 < anotherId, qPrintable(QStringLiteral("%1 vs %2").arg(own).arg(anotherId)));
    }
    window.close();
}

VISTREL_QTEST_MAIN(FootSwitchWindowTest)
#include "test_foot_switch_window.moc"
