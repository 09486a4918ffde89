/*
 * Translates a Qt key event into a keypad action, with the digit beside it where there is one. It
 * looks only at the key code and the modifiers and keeps no state, so the dialog decides what the
 * action does. A key without a meaning here yields the default KeypadKey, whose action is None.
 */
#include "dialogs/keypad_keyboard.h"

#include <QKeyEvent>

namespace dialogs {

KeypadKey KeypadKeyFor(const QKeyEvent& event) {
    // Alt combinations are window commands (Alt+F4 closes), never keypad keys.
    if (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return {};
    const int key = event.key();
    // Qt numbers Key_0 to Key_9 consecutively, so the difference is the digit: Key_7 gives 7.
    // Numeric-pad digits carry the same codes.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return {KeypadAction::Digit, key - Qt::Key_0};
    switch (key) {
        case Qt::Key_J:
            return {KeypadAction::Digit, 1};
        case Qt::Key_K:
            return {KeypadAction::Digit, 2};
        case Qt::Key_L:
            return {KeypadAction::Digit, 3};
        case Qt::Key_U:
            return {KeypadAction::Digit, 4};
        case Qt::Key_I:
            return {KeypadAction::Digit, 5};
        case Qt::Key_O:
            return {KeypadAction::Digit, 6};
        case Qt::Key_Backspace:
        case Qt::Key_Clear:  // numeric-pad 5 with Num Lock off
            return {KeypadAction::Backspace, 0};
        case Qt::Key_Delete:
            return {KeypadAction::ClearAll, 0};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {KeypadAction::Enter, 0};
        case Qt::Key_Down:
            return {KeypadAction::Down, 0};
        case Qt::Key_Up:
            return {KeypadAction::Up, 0};
        default:
            return {};
    }
}

}  // namespace dialogs
