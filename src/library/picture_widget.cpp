#include "library/picture_widget.h"

#include <QPainter>

namespace library {

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureWidget::setFrame(QImage frame) {
    m_frame = std::move(frame);
    update();
}

void PictureWidget::setMark(std::vector<QRect> rows, QColor colour) {
    if (rows == m_markRows && colour == m_markColour) return;
    m_markRows = std::move(rows);
    m_markColour = colour;
    update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_frame.isNull()) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_frame);
    for (const QRect& row : m_markRows) p.fillRect(row, m_markColour);
}

}  // namespace library
