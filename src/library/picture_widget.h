// The picture area (control 1020): paints the newest frame handed to it by the UI thread, smoothly scaled
// into its rectangle. Workers never call it; they publish frames that the main window passes on.
#pragma once

#include <QImage>
#include <QWidget>

namespace library {

class PictureWidget : public QWidget {
    Q_OBJECT
public:
    explicit PictureWidget(QWidget* parent = nullptr);
    void setFrame(QImage frame);  // UI thread only; schedules a repaint
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
};

}  // namespace library
