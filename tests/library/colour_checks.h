#pragma once

// Colours read back from the library's cells and views, compared with a tolerance for JPEG and the player's
// codec.

#include <cstdlib>

#include <QColor>
#include <QString>

namespace library_test {

// The colour of a cell with nothing in it.
inline const QColor kBlank(230, 230, 230);

inline bool Near(QColor a, QColor b, int tolerance = 14) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QString Describe(QColor c) {
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

}  // namespace library_test
