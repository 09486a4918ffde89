/*
 * Draws one picture over the whole widget and the mark's rectangles on top of it. The setters only
 * store their arguments and schedule a repaint; paintEvent then decides by size between a plain
 * copy and scaling.
 */
#include "library/picture_widget.h"

#include <QPainter>

namespace library {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget even without
    // a picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureWidget::setFrame(QImage frame, QImage shown) {
    m_frameSize = frame.size();
    m_frame = std::move(frame);
    m_shown = std::move(shown);
    // At ratio 2 an image 800 pixels wide then covers 400 widget units, which makes the copy one
    // to one.
    m_shown.setDevicePixelRatio(devicePixelRatioF());
    update();
}

void PictureWidget::setFrame(QSize frameSize, QImage shown) {
    m_frameSize = frameSize;
    m_frame = QImage();
    m_shown = std::move(shown);
    m_shown.setDevicePixelRatio(devicePixelRatioF());
    update();
}

QSize PictureWidget::pixelSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

void PictureWidget::setMark(std::vector<QRect> rows, QColor colour) {
    if (rows == m_markRows && colour == m_markColour) return;
    m_markRows = std::move(rows);
    m_markColour = colour;
    update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_frame.isNull() && m_shown.isNull()) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    // QImage::size counts device pixels, hence the comparison with pixelSize and not with size.
    if (!m_shown.isNull() && m_shown.size() == pixelSize()) {
        p.drawImage(QPoint(0, 0), m_shown);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_frame.isNull() ? m_shown : m_frame);
    }
    for (const QRect& row : m_markRows) p.fillRect(row, m_markColour);
}

}  // namespace library
