// The picture area paints the live and playback picture that the workers already brought to its size, one to
// one, and it looks like the smooth scaling at paint time it replaced.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QPainter>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include "capture/display_scaler.h"
#include "capture/frame_slot.h"
#include "devices/pattern_source.h"
#include "library/picture_widget.h"
#include "runner/qtest_main.h"

namespace {

// A frame of the built-in test picture, as the capture loop publishes it.
cv::Mat PatternFrame(cv::Size size, int n) {
    devices::PatternSource pattern(size.width, size.height, 30);
    cv::Mat frame;
    pattern.render(n, frame);
    return frame;
}

// The image the window makes of a published picture: the pixels stay shared with their owner. A frame has
// three bytes a pixel, a display picture four.
QImage Shared(const cv::Mat& pixels, std::shared_ptr<const cv::Mat> owner) {
    auto* held = new std::shared_ptr<const cv::Mat>(std::move(owner));
    return QImage(
        pixels.data, pixels.cols, pixels.rows, static_cast<qsizetype>(pixels.step),
        pixels.type() == CV_8UC4 ? QImage::Format_RGB32 : QImage::Format_BGR888,
        [](void* info) { delete static_cast<std::shared_ptr<const cv::Mat>*>(info); }, held);
}

QImage Shared(const cv::Mat& frame) {
    return Shared(frame, std::make_shared<const cv::Mat>(frame));
}

// How the picture area painted a frame before: smoothly scaled into its rectangle at paint time.
QImage SmoothlyScaled(const QImage& frame, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), frame);
    return out;
}

QImage Painted(library::PictureWidget& picture) {
    return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Difference {
    double mean = 0;  // grey levels per channel
    int p99 = 0;      // 99 % of the channel values differ by at most this much
    int max = 0;
};

Difference Compare(const QImage& a, const QImage& b) {
    std::vector<int> histogram(256, 0);
    double sum = 0;
    long long count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (const int d : {std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                std::abs(qBlue(ra[x]) - qBlue(rb[x]))}) {
                ++histogram[d];
                sum += d;
                ++count;
            }
        }
    }
    Difference diff;
    diff.mean = sum / static_cast<double>(count);
    long long seen = 0;
    bool p99Found = false;
    for (int d = 0; d < 256; ++d) {
        if (histogram[d] == 0) continue;
        seen += histogram[d];
        diff.max = d;
        if (!p99Found && seen * 100 >= count * 99) {
            diff.p99 = d;
            p99Found = true;
        }
    }
    return diff;
}

}  // namespace

class TestPictureWidget : public QObject {
    Q_OBJECT
private slots:
    void paintsTheShownPictureOneToOne();
    void looksLikeTheSmoothScalingItReplaces_data();
    void looksLikeTheSmoothScalingItReplaces();
    void scalesTheFrameWhileTheShownPictureHasAnotherSize();
    void thePublishedPictureFollowsTheAreaAndTheFrameStaysWhole();
};

void TestPictureWidget::paintsTheShownPictureOneToOne() {
    library::PictureWidget picture;
    picture.resize(566, 318);
    capture::DisplayScaler scaler;
    const cv::Mat frame = PatternFrame({1920, 1080}, 7);
    const capture::DisplayFrame shown = scaler.scale(frame, {566, 318});
    picture.setFrame(Shared(frame), Shared(*shown, shown));
    const QImage expected = Shared(*shown, shown).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Painted(picture), expected);

    // The play symbol still goes over the picture.
    picture.setMark({QRect(10, 300, 8, 4)}, QColor(200, 200, 200));
    const QImage marked = Painted(picture);
    QCOMPARE(marked.pixelColor(12, 301), QColor(200, 200, 200));
    QCOMPARE(marked.pixelColor(100, 100), expected.pixelColor(100, 100));
}

// Measured on the test picture with Qt 6.4 (difference per channel, 0..255, against smooth scaling at paint
// time):
//   1920x1080 into  566x318: mean 0.26, 99 % within 3, at most 91 (averaging keeps a few pixels of the
//                            stamp's thin strokes that bilinear sampling skipped)
//   1920x1080 into 1603x902: mean 0.09, 99 % within 1, at most 3
//    640x480  into  800x600: mean 0.27, 99 % within 2, at most 3 (both interpolate linearly when enlarging)
//    320x240  into  566x425: mean 0.34, 99 % within 2, at most 3
// The limits leave room for rounding differences between Qt versions, not for a different picture.
void TestPictureWidget::looksLikeTheSmoothScalingItReplaces_data() {
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QSize>("areaSize");
    QTest::newRow("full HD on the smallest window") << QSize(1920, 1080) << QSize(566, 318);
    QTest::newRow("full HD on a full-HD screen") << QSize(1920, 1080) << QSize(1603, 902);
    QTest::newRow("VGA camera on a larger area") << QSize(640, 480) << QSize(800, 600);
    QTest::newRow("small clip played back") << QSize(320, 240) << QSize(566, 425);
}

void TestPictureWidget::looksLikeTheSmoothScalingItReplaces() {
    QFETCH(QSize, frameSize);
    QFETCH(QSize, areaSize);
    library::PictureWidget picture;
    picture.resize(areaSize);
    capture::DisplayScaler scaler;
    const cv::Mat frame = PatternFrame({frameSize.width(), frameSize.height()}, 12);
    const capture::DisplayFrame shown = scaler.scale(frame, {areaSize.width(), areaSize.height()});
    picture.setFrame(Shared(frame), Shared(*shown, shown));
    const QImage painted = Painted(picture);
    const QImage before = SmoothlyScaled(Shared(frame), areaSize);
    QCOMPARE(painted.size(), before.size());
    const Difference diff = Compare(painted, before);
    qInfo("%dx%d into %dx%d: mean %.2f, 99 %% within %d, max %d", frameSize.width(), frameSize.height(),
          areaSize.width(), areaSize.height(), diff.mean, diff.p99, diff.max);
    QVERIFY2(diff.mean <= 1.0, qPrintable(QString::number(diff.mean)));
    QVERIFY2(diff.p99 <= 6, qPrintable(QString::number(diff.p99)));
}

void TestPictureWidget::scalesTheFrameWhileTheShownPictureHasAnotherSize() {
    // Just after the area was resized the picture published before still has the old size.
    library::PictureWidget picture;
    picture.resize(640, 360);
    capture::DisplayScaler scaler;
    const cv::Mat frame = PatternFrame({1280, 720}, 3);
    const capture::DisplayFrame old = scaler.scale(frame, {566, 318});
    picture.setFrame(Shared(frame), Shared(*old, old));
    QCOMPARE(Painted(picture), SmoothlyScaled(Shared(frame), QSize(640, 360)));
}

void TestPictureWidget::thePublishedPictureFollowsTheAreaAndTheFrameStaysWhole() {
    library::PictureWidget picture;
    capture::FrameSlot slot;
    const cv::Mat frame = PatternFrame({1920, 1080}, 5);
    const cv::Mat original = frame.clone();
    for (const QSize area : {QSize(566, 318), QSize(1603, 902), QSize(800, 450)}) {
        picture.resize(area);
        const QSize pixels = picture.pixelSize();
        slot.setDisplaySize({pixels.width(), pixels.height()});
        slot.publish(frame);
        const capture::FrameSlot::Newest newest = slot.newest();
        QVERIFY(newest.display);
        QCOMPARE(QSize(newest.display->cols, newest.display->rows), area);
        QVERIFY(newest.frame.data == frame.data);
        QCOMPARE(cv::norm(newest.frame, original, cv::NORM_INF), 0.0);
        picture.setFrame(Shared(newest.frame), Shared(*newest.display, newest.display));
        QCOMPARE(Painted(picture),
                 Shared(*newest.display, newest.display).convertToFormat(QImage::Format_RGB32));
    }
}

VISTREL_QTEST_MAIN(TestPictureWidget)
#include "test_picture_widget.moc"
