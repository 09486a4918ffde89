#include "dialogs/trim_button.h"

#include <QFontMetrics>
#include <QPainter>

namespace dialogs {

namespace {

// The clinic machines' UI font is not on Linux desktops; Noto Sans CJK JP in bold is the nearest heavy
// Japanese face shipped with the distribution.
QFont CaptionFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Yu Gothic UI Semibold"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Noto Sans JP")});
    font.setPointSizeF(10.5);
    font.setWeight(QFont::DemiBold);  // the semibold face where it exists, else the nearest (bold)
    return font;
}

constexpr int kCornerDiameter = 14;

}  // namespace

TrimButton::TrimButton(QWidget* parent) : QPushButton(QStringLiteral("指定範囲切り取り"), parent) {
    setFont(CaptionFont());
    setEnabled(false);
}

TrimButton::Colours TrimButton::ColoursFor(bool enabled, bool pressed) {
    if (!enabled) return {QColor(240, 240, 240), QColor(190, 190, 190), QColor(145, 145, 145)};
    if (pressed) return {QColor(246, 210, 229), QColor(211, 112, 162), QColor(105, 55, 82)};
    return {QColor(255, 236, 246), QColor(211, 112, 162), QColor(105, 55, 82)};
}

QRect TrimButton::faceRect() const {
    return rect().adjusted(1, 1, -1, -1);
}

QString TrimButton::elidedCaption() const {
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, faceRect().width());
}

QSize TrimButton::sizeHint() const {
    return {220, 32};
}

void TrimButton::paintEvent(QPaintEvent*) {
    const Colours colours = ColoursFor(isEnabled(), isDown());
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));

    // The outline runs along the face rectangle's edge pixels; half-pixel offsets keep the 1-pixel pen
    // on whole pixels with antialiased corners.
    const QRect face = faceRect();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colours.outline);
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(colours.fill);
    const QRectF outline = QRectF(face).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(outline, kCornerDiameter / 2.0, kCornerDiameter / 2.0, Qt::AbsoluteSize);

    // The caption sinks by one pixel while the button is held.
    const QRect textRect = isDown() && isEnabled() ? face.translated(0, 1) : face;
    p.setPen(colours.text);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, elidedCaption());
}

}  // namespace dialogs
