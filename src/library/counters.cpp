#include "library/counters.h"

#include <cstdio>
#include <string>

#include <QPainter>

#include "platform/digit_strip.h"

namespace library {

namespace {

// Copies the digits of a count, eight of them with leading zeros, as plain copies of the strip's cells.
void DrawCount(CellWidget* cell, int value) {
    if (!cell) return;
    char text[16];
    std::snprintf(text, sizeof text, "%08d", value);
    QImage& img = cell->canvas();
    QPainter p(&img);
    platform::DrawGlyphs(p, QPoint(0, 0), std::string_view(text).substr(0, 8), platform::GlyphSize::Small,
                         platform::GlyphBlend::Copy);
    cell->present();
}

}  // namespace

std::string CurrentIdText(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", id);
    std::string s(text);
    s.resize(8);
    for (std::size_t i = 0; i < 7 && s[i] == '0'; ++i) s[i] = ' ';
    return s;
}

void DrawCounters(const CounterSurfaces& s, int dateCount, CounterValues values, screen::DisplayMode mode) {
    if (dateCount >= 0) {
        DrawCount(s.dateCount, dateCount);
    } else if (mode == screen::DisplayMode::FourStills && s.dateCount) {
        // No date search has run yet: the counter stays empty.
        QImage& img = s.dateCount->canvas();
        QPainter(&img).fillRect(0, 0, 79, 20, Qt::white);
        s.dateCount->present();
    }
    if (values.idMatchCount >= 0) DrawCount(s.idCount, values.idMatchCount);
    if (values.fileTotal >= 0) DrawCount(s.total, values.fileTotal);
}

void DrawCurrentId(const CounterSurfaces& s, int id) {
    if (!s.currentId) return;
    QImage& img = s.currentId->canvas();
    QPainter p(&img);
    p.fillRect(1, 1, 80, 19, Qt::white);
    // Dark glyphs on a white ground, combined by AND: black digits on the white readout.
    platform::DrawGlyphs(p, QPoint(0, 0), CurrentIdText(id), platform::GlyphSize::SmallId,
                         platform::GlyphBlend::And);
    s.currentId->present();
}

}  // namespace library
