// The picture area (control 1020): paints the newest frame handed to it by the UI thread, smoothly scaled
// into its rectangle. Workers never call it; they publish frames that the main window passes on.
#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace library {

class PictureWidget : public QWidget {
    Q_OBJECT
public:
    explicit PictureWidget(QWidget* parent = nullptr);
    void setFrame(QImage frame);  // UI thread only; schedules a repaint
    // A mark painted over the picture in widget pixels (the play symbol of a paused or stopped player);
    // an empty list paints none.
    void setMark(std::vector<QRect> rows, QColor colour);
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    std::vector<QRect> m_markRows;
    QColor m_markColour;
};

}  // namespace library
