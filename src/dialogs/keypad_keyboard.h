#pragma once

// The keyboard of the patient-ID and date keypads: besides the number row and the numeric pad, the
// examiner's right hand finds the digits 1-6 on J K L / U I O without looking, and Up/Down walk the
// offered list.

#include "dialogs/keypad_entry.h"

class QKeyEvent;

namespace dialogs {

// What a key press does on a keypad; KeypadAction::None for every key the dialog handles normally
// (Escape, Tab, Space, Alt combinations).
KeypadKey KeypadKeyFor(const QKeyEvent& event);

}  // namespace dialogs
