// The trim button as the examiner sees it: its three colour states, the caption sinking while it is held,
// and a caption too long for the button cut with an ellipsis on one line.

#include <QImage>
#include <QtTest>

#include "dialogs/trim_button.h"
#include "runner/qtest_main.h"

using dialogs::TrimButton;

namespace {

QImage Grab(TrimButton& button) {
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int ColourDistance(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Rows and columns of the caption's ink: pixels inside the face, clear of the outline and its rounded
// corners (14-pixel corner ellipses), that differ clearly from the face's fill.
QRect CaptionInk(const QImage& image, QRgb fill) {
    QRect ink;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 9; x < image.width() - 9; ++x)
            if (ColourDistance(image.pixel(x, y), fill) > 60) ink = ink.united(QRect(x, y, 1, 1));
    return ink;
}

}  // namespace

class TestTrimButton : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_button = new TrimButton;
        m_button->resize(220, 32);
        m_button->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_button));
    }
    void cleanup() { delete m_button; }

    void startsDisabledWithItsCaption() {
        QVERIFY(!m_button->isEnabled());
        QCOMPARE(m_button->text(), QStringLiteral("指定範囲切り取り"));
        QCOMPARE(m_button->font().pointSizeF(), 10.5);
    }

    void drawsEachStateInItsColours_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("outline");
        QTest::newRow("enabled and idle: pastel pink")
            << true << false << QColor(255, 236, 246) << QColor(211, 112, 162);
        QTest::newRow("held down: deeper pink")
            << true << true << QColor(246, 210, 229) << QColor(211, 112, 162);
        QTest::newRow("disabled: grey") << false << false << QColor(240, 240, 240) << QColor(190, 190, 190);
        QTest::newRow("disabled wins over pressed")
            << false << true << QColor(240, 240, 240) << QColor(190, 190, 190);
    }
    void drawsEachStateInItsColours() {
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(QColor, fill);
        QFETCH(QColor, outline);
        m_button->setEnabled(true);
        if (pressed) QTest::mousePress(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
        m_button->setEnabled(enabled);
        if (pressed && !enabled) m_button->setDown(true);
        const QImage image = Grab(*m_button);
        QCOMPARE(QColor(image.pixel(12, 16)), fill);     // face, left of the caption
        QCOMPARE(QColor(image.pixel(1, 16)), outline);   // left edge of the face
        QCOMPARE(QColor(image.pixel(110, 1)), outline);  // top edge
        QCOMPARE(QColor(image.pixel(0, 16)), m_button->palette().color(QPalette::Button));  // around the face
        if (pressed && enabled) QTest::mouseRelease(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    }

    void releaseRestoresTheNormalFace() {
        m_button->setEnabled(true);
        QTest::mousePress(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
        QCOMPARE(QColor(Grab(*m_button).pixel(12, 16)), QColor(246, 210, 229));
        QTest::mouseRelease(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
        QCOMPARE(QColor(Grab(*m_button).pixel(12, 16)), QColor(255, 236, 246));
    }

    void captionSinksOnePixelWhileHeld() {
        m_button->setEnabled(true);
        const QRect idle = CaptionInk(Grab(*m_button), qRgb(255, 236, 246));
        QVERIFY(!idle.isEmpty());
        QTest::mousePress(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
        const QRect held = CaptionInk(Grab(*m_button), qRgb(246, 210, 229));
        QTest::mouseRelease(m_button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
        QCOMPARE(held, idle.translated(0, 1));
    }

    void captionTextTakesItsStateColour() {
        m_button->setEnabled(true);
        const QImage enabled = Grab(*m_button);
        m_button->setEnabled(false);
        const QImage disabled = Grab(*m_button);
        // The darkest caption pixel is the caption colour itself.
        const auto darkest = [](const QImage& image, QRect area) {
            QRgb best = qRgb(255, 255, 255);
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(image.pixel(x, y)) < qGray(best)) best = image.pixel(x, y);
            return best;
        };
        const QRect inside(10, 4, 200, 24);
        QVERIFY(ColourDistance(darkest(enabled, inside), qRgb(105, 55, 82)) <= 6);
        QVERIFY(ColourDistance(darkest(disabled, inside), qRgb(145, 145, 145)) <= 6);
    }

    void longCaptionIsCutWithAnEllipsisOnOneLine() {
        m_button->setEnabled(true);
        m_button->resize(120, 32);
        m_button->setText(QStringLiteral("指定範囲切り取り指定範囲切り取り指定範囲切り取り"));
        const QString cut = m_button->elidedCaption();
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QVERIFY(cut.size() < m_button->text().size());
        QVERIFY(QFontMetrics(m_button->font()).horizontalAdvance(cut) <= 118);
        const QImage longCaption = Grab(*m_button);
        QVERIFY(!CaptionInk(longCaption, qRgb(255, 236, 246)).isEmpty());

        // What is painted is exactly the cut caption on one line: a button carrying the cut text looks
        // the same pixel for pixel.
        TrimButton same;
        same.setEnabled(true);
        same.resize(120, 32);
        same.setText(cut);
        QCOMPARE(same.elidedCaption(), cut);
        QCOMPARE(Grab(same), longCaption);
    }

    void shortCaptionIsNotCut() { QCOMPARE(m_button->elidedCaption(), QStringLiteral("指定範囲切り取り")); }

private:
    TrimButton* m_button = nullptr;
};

VISTREL_QTEST_MAIN(TestTrimButton)
#include "test_trim_button.moc"
