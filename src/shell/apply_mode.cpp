/*
 * Carries the decisions of the screen code over to the widgets of a ControlTable: ApplyMode sets
 * visibility and the deinterlace images, ApplyLayout sets geometry.
 */
#include "shell/apply_mode.h"

#include <QPushButton>

namespace shell {

void ApplyMode(const ControlTable& controls, screen::DisplayMode mode, bool interlaceOn) {
    for (const auto& [controlId, widget] : controls.all())
        widget->setVisible(screen::ControlVisible(mode, controlId));
    const screen::DeinterlaceBitmaps b = screen::DeinterlaceImages(interlaceOn);
    SetButtonBitmap(controls, screen::id::Deint, b.deint);
    SetButtonBitmap(controls, screen::id::DeintOn, b.deintOn);
}

void ApplyLayout(const ControlTable& controls, const screen::LayoutResult& layout) {
    for (const auto& [controlId, r] : layout.controls) {
        QWidget* w = controls.get(controlId);
        if (!w) continue;
        w->setGeometry(r.x, r.y, r.w, r.h);
        // The icon stays 6 pixels narrower and lower than its button, 54 by 34 in one of 60 by 40,
        // and never falls below 1 by 1. A button showing its caption has no icon to size.
        if (auto* button = qobject_cast<QPushButton*>(w); button && !button->icon().isNull())
            button->setIconSize(QSize(std::max(1, r.w - 6), std::max(1, r.h - 6)));
    }
}

}  // namespace shell
