#include "shell/controls.h"

#include <QFrame>
#include <QIcon>
#include <QPushButton>

#include "dialogs/trim_button.h"
#include "library/cell_widget.h"
#include "library/picture_widget.h"
#include "shell/mode_table.h"

namespace shell {

QWidget* ControlTable::get(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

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
    {id::Ok, "OK", 0},
    {id::Cancel, "キャンセル", 0},
    {id::Stop, "stop", 134},
    {id::StopDisp, "stopDisp", 152},
    {id::SetId, "setid", 132},
    {id::StillCap, "stillcap", 148},
    {id::Deint, "deint", 169},
    {id::DeintOn, "deinton", 161},
    {id::Record, "record", 150},
    {id::Date, "date", 143},
    {id::SetRefer, "setrefer", 138},
    {id::Backup, "backup", 144},
    {id::Menu, "menu", 157},
    {id::Exit, "exit", 160},
};

struct TipEntry {
    int id;
    const char* text;
};

const TipEntry kTips[] = {
    {id::Exit, "枠の上に保存ファイル全件数"},
    {id::Date, "日付で検索\n枠上部に検索合致数を表示しています"},
    {id::SetId,
     "ID検索もしくは変更\n現行IDを枠上部に表示しています\n枠の上には現行IDの画像数を表示しています"},
    {id::Deint, "キャプチャー画像のデインターレース処理をしません。"},
    {id::DeintOn,
     "キャプチャー画像のデインターレース処理します\nONの設定でも動画はデインターレース処理せずに保存されま"
     "す"},
    {id::Stop, "録画を終了し、録画した映像を最初から再生します\nF2キーと同等です"},
    {id::StopDisp, "録画を終了し、現行IDの静止画を4枚表示します\nF3キーと同等です"},
    {id::StillCap, "静止画をキャプチャーします\nEnterキーと同等です"},
    {id::Trim,
     "再生スライドバーの左右黄色三角マークの間を切り取り保存します\n黄色三角マークはマウスでドラッグできま"
     "す"},
};

}  // namespace

void SetButtonBitmap(const ControlTable& controls, int controlId, int bitmapId) {
    auto* button = controls.as<QPushButton>(controlId);
    if (!button) return;
    button->setProperty("bitmap", bitmapId);
    const QIcon icon(QStringLiteral(":/bitmaps/%1.png").arg(bitmapId));
    if (icon.availableSizes().isEmpty()) {
        button->setIcon(QIcon());
        button->setText(button->property("caption").toString());
    } else {
        button->setIcon(icon);
        button->setText(QString());
    }
}

library::CellSurfaces CellSurfacesOf(const ControlTable& controls) {
    library::CellSurfaces s;
    for (std::size_t k = 0; k < id::Thumbnails.size(); ++k)
        s.thumbnails[k] = controls.as<library::CellWidget>(id::Thumbnails[k]);
    for (std::size_t p = 0; p < id::Panes.size(); ++p)
        s.panes[p] = controls.as<library::CellWidget>(id::Panes[p]);
    s.view = controls.as<library::CellWidget>(id::View);
    s.largeArea = controls.as<library::CellWidget>(id::LargeArea);
    return s;
}

library::CounterSurfaces CounterSurfacesOf(const ControlTable& controls) {
    library::CounterSurfaces s;
    s.total = controls.as<library::CellWidget>(id::TotalCounter);
    s.idCount = controls.as<library::CellWidget>(id::IdCounter);
    s.dateCount = controls.as<library::CellWidget>(id::DateCounter);
    s.currentId = controls.as<library::CellWidget>(id::CurrentIdReadout);
    return s;
}

ControlTable CreateControls(QWidget* window) {
    ControlTable t;
    // Creation order is stacking order: the large area lies under the view, the frames over the menu button.
    for (int k : id::Thumbnails) t.add(k, new library::CellWidget(window));
    for (int k : id::Panes) t.add(k, new library::CellWidget(window));
    t.add(id::LargeArea, new library::CellWidget(window));
    t.add(id::View, new library::CellWidget(window));
    t.add(id::Picture, new library::PictureWidget(window));
    t.add(id::TimeStrip, new library::CellWidget(window, false));
    t.add(id::SliderStrip, new library::CellWidget(window, false));
    for (int k : {id::CurrentIdReadout, id::IdCounter, id::DateCounter, id::TotalCounter})
        t.add(k, new library::CellWidget(window, false));

    for (const ButtonEntry& b : kButtons) {
        auto* button = new QPushButton(window);
        button->setProperty("caption", QString::fromUtf8(b.caption));
        button->setFocusPolicy(Qt::NoFocus);  // keys go to the main window, which routes them
        t.add(b.id, button);
        if (b.bitmap)
            SetButtonBitmap(t, b.id, b.bitmap);
        else
            button->setText(QString::fromUtf8(b.caption));
    }
    // The trim button draws itself; it starts disabled until the playback slider has a marked range.
    auto* trim = new dialogs::TrimButton(window);
    trim->setFocusPolicy(Qt::NoFocus);
    trim->setEnabled(false);
    t.add(id::Trim, trim);

    for (int k : {id::Frame1, id::Frame2}) {
        auto* frame = new QFrame(window);
        frame->setFrameShape(QFrame::Box);
        // Lies over the menu button: clicks must still reach the button.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        t.add(k, frame);
    }
    for (const TipEntry& tip : kTips)
        if (QWidget* w = t.get(tip.id)) w->setToolTip(QString::fromUtf8(tip.text));
    return t;
}

}  // namespace shell
