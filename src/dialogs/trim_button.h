#pragma once

// The trim button below the playback slider: a rounded pastel-pink button drawn by the program itself,
// so its colours tell at a glance whether the marked range can be cut (enabled) and that the press was
// taken (pressed).

#include <QColor>
#include <QPushButton>

namespace dialogs {

class TrimButton : public QPushButton {
    Q_OBJECT

public:
    struct Colours {
        QColor fill;
        QColor outline;
        QColor text;
    };

    // Caption "指定範囲切り取り", 10.5-point semibold Japanese font, disabled until a range is marked.
    explicit TrimButton(QWidget* parent = nullptr);

    // Disabled wins over pressed.
    static Colours ColoursFor(bool enabled, bool pressed);

    // The caption as painted: one line, cut with an ellipsis when it does not fit the face.
    QString elidedCaption() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect faceRect() const;
};

}  // namespace dialogs
