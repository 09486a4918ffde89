// The picture area: paints the newest frame handed to it by the UI thread, filling its
// rectangle. Workers never call it; they publish frames that the main window passes on, each with a copy
// already brought to this area's size, which is painted one to one. Only while that copy does not match the
// area (just after a resize) is the frame itself scaled at paint time.
#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace library {

class PictureWidget : public QWidget {
    Q_OBJECT
public:
    explicit PictureWidget(QWidget* parent = nullptr);
    // UI thread only; schedules a repaint. `frame` is the picture at its own size, `shown` (may be null) the
    // same picture at this widget's size.
    void setFrame(QImage frame, QImage shown = QImage());
    // A live frame, which the worker hands over only at this widget's size: `frameSize` is its own size.
    // While `shown` does not match the widget (just after a resize) it is scaled at paint time.
    void setFrame(QSize frameSize, QImage shown);
    // A mark painted over the picture in widget pixels (the play symbol of a paused or stopped player);
    // an empty list paints none.
    void setMark(std::vector<QRect> rows, QColor colour);
    const QImage& frame() const { return m_frame; }
    // The size of the frame on show, given as a picture or by its size alone; empty before the first.
    QSize frameSize() const { return m_frameSize; }
    const QImage& shown() const { return m_shown; }
    // The size in screen pixels that `shown` must have to be painted one to one.
    QSize pixelSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    QImage m_shown;
    QSize m_frameSize;
    std::vector<QRect> m_markRows;
    QColor m_markColour;
};

}  // namespace library
