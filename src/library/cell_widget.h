// A static cell of the main window (thumbnail slot, pane, view, large area, counter): it keeps the picture
// last drawn into it and paints that picture, so a repaint of the window never needs the file again.
#pragma once

#include <QImage>
#include <QWidget>

namespace library {

class CellWidget : public QWidget {
    Q_OBJECT
public:
    // framed: a one-pixel black frame around the cell that no drawing covers (slots, panes, view, large
    // area).
    explicit CellWidget(QWidget* parent = nullptr, bool framed = true);

    // The drawing surface, as large as the widget. A resize keeps what was drawn at the top left. It is
    // made when first drawn on, painted or read, so the cells of the modes not shown cost nothing at start.
    QImage& canvas();
    const QImage& image() const;
    bool framed() const { return m_framed; }
    // Repaints after the canvas was drawn on (UI thread only).
    void present() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitCanvas() const;
    mutable QImage m_canvas;
    bool m_framed;
};

}  // namespace library
