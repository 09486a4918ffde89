// Showing the controls of a display mode and moving them to the rectangles of a layout.
#pragma once

#include "shell/controls.h"
#include "screen/layout.h"
#include "screen/mode_table.h"

namespace shell {

// Shows and hides every control for the mode and sets the images of the two deinterlace buttons.
// The caller sets screen::DisplayMode itself.
void ApplyMode(const ControlTable& controls, screen::DisplayMode mode, bool interlaceOn);

// Moves every control to its rectangle. The caller writes PictureSizeSetting(layout) into slot 2 of the
// settings.
void ApplyLayout(const ControlTable& controls, const screen::LayoutResult& layout);

}  // namespace shell
