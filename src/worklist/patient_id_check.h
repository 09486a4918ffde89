#pragma once

#include <string>
#include <string_view>

namespace worklist {

// Whether a worklist patient ID can be the ID of this program's captures, by the keypad's rule: the
// examiner types at most eight digits (dialogs/keypad_entry.h). An ID that cannot is kept as the worklist
// sent it and shown, but cannot be chosen; it is never cut or mapped to another number.
struct CaptureIdCheck {
    bool choosable = false;
    int id = 0;          // the number typing the ID's digits on the keypad gives, when choosable
    std::string reason;  // why not, when not choosable
};

CaptureIdCheck CheckCaptureId(std::string_view worklistId);

}  // namespace worklist
