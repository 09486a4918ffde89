#pragma once

#include <QColor>
#include <QWidget>

namespace shell {

// The blinking recording dot of the Live time strip, drawn again above the controls: the stop button's
// rectangle lies over that part of the strip, and the examiner must see that the recording runs. Clicks
// pass through to the button beneath.
class RecordingDot : public QWidget {
public:
    explicit RecordingDot(QWidget* parent);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

}  // namespace shell
