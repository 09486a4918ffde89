#include "dialogs/keypad_display.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/digit_strip.h"

namespace dialogs {

KeypadDisplay::KeypadDisplay(const KeypadDisplayStyle& style, QWidget* parent)
    : QFrame(parent), m_style(style) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void KeypadDisplay::setGlyphs(const std::string& glyphs) {
    if (glyphs == m_glyphs) return;
    m_glyphs = glyphs;
    update();
}

void KeypadDisplay::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setClipRect(inside);
    painter.translate(inside.topLeft());
    if (!m_style.whiteFill.isEmpty()) painter.fillRect(QRect(QPoint(0, 0), m_style.whiteFill), Qt::white);
    // Glyphs are ANDed onto the ground: white cells leave it as it is, so a display without a white
    // fill shows its digits on the dialog's face colour.
    platform::DrawGlyphs(painter, m_style.origin, m_glyphs, m_style.size, platform::GlyphBlend::And,
                         m_style.pitch);
}

void KeypadDisplay::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace dialogs
