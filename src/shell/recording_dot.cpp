/*
 * Paints a borderless ellipse that fills the widget in the current colour. It starts hidden, so
 * its owner has to show it.
 */
#include "shell/recording_dot.h"

#include <QPainter>

namespace shell {

RecordingDot::RecordingDot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recordingDot"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void RecordingDot::setColor(const QColor& color) {
    // Setting the same colour again causes no repaint.
    if (color == m_color) return;
    m_color = color;
    update();
}

void RecordingDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(rect());
}

}  // namespace shell
