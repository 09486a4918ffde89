#pragma once

// What the three numeric keypads share: the twelve keys 0-9, C and AC, the keyboard, the font and the
// window placement. Each keypad says what a key does to its own number.

#include <array>

#include <QDialog>
#include <QRect>

#include "dialogs/keypad_entry.h"

class QPushButton;

namespace dialogs {

// Outer window sizes of the keypads include a standard dialog frame (8 pixels a side and a 31-pixel
// caption); the client area, where the controls are placed, is what remains.
inline constexpr int kFrameWidth = 16;
inline constexpr int kFrameHeight = 39;
QSize ClientSizeOfWindow(int windowWidth, int windowHeight);

class KeypadDialog : public QDialog {
    Q_OBJECT

protected:
    explicit KeypadDialog(QWidget* parent);

    // Creates the keys and lays them out in four rows, 7 8 9 / 4 5 6 / 1 2 3 / 0 C AC, at the given
    // column and row positions. The keys are named "key0".."key9", "keyC", "keyAC".
    void placeKeys(const std::array<int, 3>& columns, const std::array<int, 4>& rows, QSize keySize);
    // A push button of the dialog at a fixed place. It never takes Enter for itself, so Enter always
    // reaches the dialog.
    QPushButton* addButton(const QString& caption, const QString& name, const QRect& geometry);
    // Examines every key press of the dialog and its children before their own processing: keypad keys
    // go to applyKey, every other key on to the normal dialog processing (Escape cancels, Tab moves).
    void enableKeyboard();
    // Moves the window to its place over the main window's client area of size width x height: a little
    // right of the centre, where the examiner's eye rests on the live picture. Without a known client
    // size the window keeps the place the window system gives it.
    void placeOverMainWindow(int clientWidth, int clientHeight);

    // A keypad key, from the keyboard or an on-screen key.
    virtual void applyKey(KeypadKey key) = 0;
    // Sets the dialog up from its input fields; called once per run, when the dialog first shows.
    // Later shows of the same run (the window restored after being minimised) change nothing.
    virtual void prepareRun() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    void done(int result) override;

private:
    bool m_prepared = false;
};

}  // namespace dialogs
