// The main window's controls, created once and kept by resource id.
#pragma once

#include <map>

#include <QWidget>

#include "library/counters.h"
#include "library/views.h"

namespace shell {

class ControlTable {
public:
    QWidget* get(int id) const;  // nullptr when unknown
    template <class T>
    T* as(int id) const {
        return qobject_cast<T*>(get(id));
    }
    const std::map<int, QWidget*>& all() const { return m_controls; }
    void add(int id, QWidget* w);

private:
    std::map<int, QWidget*> m_controls;
};

// Creates every control of the main window as a child of `window`: the bitmap buttons (icons from
// :/bitmaps/<bitmap id>.png, the template caption as text when the bitmap is missing), the trim button, the
// library cells and counters (library::CellWidget), the picture area (library::PictureWidget), the time and
// slider strips (library::CellWidget without frame), the two frames, and the nine tooltips. Object names are
// "c<id>". Nothing is laid out or shown by mode yet: call ApplyLayout and ApplyMode.
ControlTable CreateControls(QWidget* window);

// The library's drawing surfaces among the controls: slots, panes, view and large area; the four digit
// displays.
library::CellSurfaces CellSurfacesOf(const ControlTable& controls);
library::CounterSurfaces CounterSurfacesOf(const ControlTable& controls);

// Sets a button's icon to bitmap resource `bitmapId` (":/bitmaps/<id>.png"), with the same picture drawn at
// the device pixel ratio of each screen above 1 (resources/artwork/button_art.h); falls back to the caption.
void SetButtonBitmap(const ControlTable& controls, int controlId, int bitmapId);

}  // namespace shell
