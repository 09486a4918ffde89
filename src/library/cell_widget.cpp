#include "library/cell_widget.h"

#include <QPainter>
#include <QResizeEvent>

namespace library {

CellWidget::CellWidget(QWidget* parent, bool framed) : QWidget(parent), m_framed(framed) {
    // The main window works every gesture out from its own cell rectangles, so the cells let the mouse
    // through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CellWidget::fitCanvas() const {
    const QSize want = size().expandedTo(QSize(1, 1));
    if (m_canvas.size() == want) return;
    QImage next(want, QImage::Format_RGB32);
    next.fill(palette().color(QPalette::Window));
    if (!m_canvas.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, m_canvas);
    }
    m_canvas = std::move(next);
}

QImage& CellWidget::canvas() {
    fitCanvas();
    return m_canvas;
}

const QImage& CellWidget::image() const {
    fitCanvas();
    return m_canvas;
}

void CellWidget::paintEvent(QPaintEvent*) {
    fitCanvas();
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
    if (m_framed) {
        // The cell's black frame: drawing never covers the outermost pixel ring.
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
}

}  // namespace library
