/*
 * Builds the main window's widgets and files each under its control id, so that other code finds
 * them by id instead of holding a member for each. CreateControls fills the table from the id
 * lists and the button rows, then adds the tooltips. CellSurfacesOf and CounterSurfacesOf hand the
 * library typed pointers to the same widgets, so they need a filled table. SetButtonBitmap serves
 * both the start-up images and later changes, such as the deinterlace pair in ApplyMode.
 */
#include "shell/controls.h"

#include <QFrame>
#include <QIcon>
#include <QPushButton>

#include "button_art.h"

#include "dialogs/trim_button.h"
#include "library/cell_widget.h"
#include "library/picture_widget.h"
#include "screen/mode_table.h"

namespace shell {

QWidget* ControlTable::get(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The object name is "c" and the id, so control 1007 is named "c1007". Adding an id a second time
// replaces the table entry but does not delete the earlier widget.
void ControlTable::add(int id, QWidget* w) {
    w->setObjectName(QStringLiteral("c%1").arg(id));
    m_controls[id] = w;
}

namespace {

struct ButtonEntry {
    int id;
    const char* caption;  // the template caption, shown when the bitmap is missing
    int bitmap;           // 0: set later (deinterlace buttons by the mode, trim button has none)
};

// Buttons and their start-up bitmaps.
const ButtonEntry kButtons[] = {
    {screen::id::Ok, "OK", 0},
    {screen::id::Cancel, "キャンセル", 0},
    {screen::id::Stop, "stop", 134},
    {screen::id::StopDisp, "stopDisp", 152},
    {screen::id::SetId, "setid", 132},
    {screen::id::StillCap, "stillcap", 148},
    {screen::id::Deint, "deint", 169},
    {screen::id::DeintOn, "deinton", 161},
    {screen::id::Record, "record", 150},
    {screen::id::Date, "date", 143},
    {screen::id::SetRefer, "setrefer", 138},
    {screen::id::Backup, "backup", 144},
    {screen::id::Menu, "menu", 157},
    {screen::id::Exit, "exit", 160},
};

struct TipEntry {
    int id;
    const char* text;
};

// Looked up by id, so the order of rows is free. A control without a row, such as the record
// button, gets no tooltip.
const TipEntry kTips[] = {
    {screen::id::Exit, "枠の上に保存ファイル全件数"},
    {screen::id::Date, "日付で検索\n枠上部に検索合致数を表示しています"},
    {screen::id::SetId,
     "ID検索もしくは変更\n現行IDを枠上部に表示しています\n枠の上には現行IDの画像数を表示しています"},
    {screen::id::Deint, "キャプチャー画像のデインターレース処理をしません。"},
    {screen::id::DeintOn,
     "キャプチャー画像のデインターレース処理します\nONの設定でも動画はデインターレース処理せずに保存されま"
     "す"},
    {screen::id::Stop, "録画を終了し、録画した映像を最初から再生します\nF2キーと同等です"},
    {screen::id::StopDisp, "録画を終了し、現行IDの静止画を4枚表示します\nF3キーと同等です"},
    {screen::id::StillCap, "静止画をキャプチャーします\nEnterキーと同等です"},
    {screen::id::Trim,
     "再生スライドバーの左右黄色三角マークの間を切り取り保存します\n黄色三角マークはマウスでドラッグできま"
     "す"},
};

}  // namespace

// Shows either the image or the caption, clearing the other, so a button can go from one to the
// other on later calls. The fallback text comes from the "caption" property, which CreateControls
// sets before its first call here. The "bitmap" property records the requested id even when no
// image was found for it. An id without a push button is ignored.
void SetButtonBitmap(const ControlTable& controls, int controlId, int bitmapId) {
    auto* button = controls.as<QPushButton>(controlId);
    if (!button) return;
    button->setProperty("bitmap", bitmapId);
    const QIcon icon = artwork::ButtonIcon(bitmapId);
    if (icon.availableSizes().isEmpty()) {
        button->setIcon(QIcon());
        button->setText(button->property("caption").toString());
    } else {
        button->setIcon(icon);
        button->setText(QString());
    }
}

// A thumbnail's slot is its position in id::Thumbnails, not an offset from the first id, because
// the ids have gaps: slot 1 is control 1003 and slot 4 is 1008. Reordering that array would move
// the cells.
library::CellSurfaces CellSurfacesOf(const ControlTable& controls) {
    library::CellSurfaces s;
    for (std::size_t k = 0; k < screen::id::Thumbnails.size(); ++k)
        s.thumbnails[k] = controls.as<library::CellWidget>(screen::id::Thumbnails[k]);
    for (std::size_t p = 0; p < screen::id::Panes.size(); ++p)
        s.panes[p] = controls.as<library::CellWidget>(screen::id::Panes[p]);
    s.view = controls.as<library::CellWidget>(screen::id::View);
    s.largeArea = controls.as<library::CellWidget>(screen::id::LargeArea);
    return s;
}

library::CounterSurfaces CounterSurfacesOf(const ControlTable& controls) {
    library::CounterSurfaces s;
    s.total = controls.as<library::CellWidget>(screen::id::TotalCounter);
    s.idCount = controls.as<library::CellWidget>(screen::id::IdCounter);
    s.dateCount = controls.as<library::CellWidget>(screen::id::DateCounter);
    s.currentId = controls.as<library::CellWidget>(screen::id::CurrentIdReadout);
    return s;
}

// Each widget is a child of the window, which deletes it; the returned table holds plain pointers
// that are good only while the window lives.
ControlTable CreateControls(QWidget* window) {
    ControlTable t;
    // Creation order is stacking order: the large area lies under the view, the frames over the menu button.
    for (int k : screen::id::Thumbnails) t.add(k, new library::CellWidget(window));
    for (int k : screen::id::Panes) t.add(k, new library::CellWidget(window));
    t.add(screen::id::LargeArea, new library::CellWidget(window));
    t.add(screen::id::View, new library::CellWidget(window));
    t.add(screen::id::Picture, new library::PictureWidget(window));
    t.add(screen::id::TimeStrip, new library::CellWidget(window, false));
    t.add(screen::id::SliderStrip, new library::CellWidget(window, false));
    for (int k : {screen::id::CurrentIdReadout, screen::id::IdCounter, screen::id::DateCounter,
                  screen::id::TotalCounter})
        t.add(k, new library::CellWidget(window, false));

    for (const ButtonEntry& b : kButtons) {
        auto* button = new QPushButton(window);
        button->setProperty("caption", QString::fromUtf8(b.caption));
        button->setFocusPolicy(Qt::NoFocus);  // keys go to the main window, which routes them
        // Must come before SetButtonBitmap, which finds the button through the table.
        t.add(b.id, button);
        // Of these rows only OK and Cancel have bitmap 0 and start with their caption. The
        // deinterlace buttons start with 169 and 161, the pair DeinterlaceImages gives for off.
        if (b.bitmap)
            SetButtonBitmap(t, b.id, b.bitmap);
        else
            button->setText(QString::fromUtf8(b.caption));
    }
    // The trim button draws itself; it starts disabled until the playback slider has a marked range.
    auto* trim = new dialogs::TrimButton(window);
    trim->setFocusPolicy(Qt::NoFocus);
    trim->setEnabled(false);
    t.add(screen::id::Trim, trim);

    for (int k : {screen::id::Frame1, screen::id::Frame2}) {
        auto* frame = new QFrame(window);
        frame->setFrameShape(QFrame::Box);
        // Lies over the menu button: clicks must still reach the button.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        t.add(k, frame);
    }
    // Runs last because it looks the widgets up in the table; an id not yet added would be passed
    // over silently.
    for (const TipEntry& tip : kTips)
        if (QWidget* w = t.get(tip.id)) w->setToolTip(QString::fromUtf8(tip.text));
    return t;
}

}  // namespace shell
