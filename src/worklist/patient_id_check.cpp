#include "worklist/patient_id_check.h"

#include "dialogs/keypad_entry.h"

namespace worklist {

CaptureIdCheck CheckCaptureId(std::string_view worklistId) {
    if (worklistId.empty()) return {false, 0, "the worklist gives no patient ID"};
    for (const char c : worklistId)
        if (c < '0' || c > '9') return {false, 0, "the patient ID has characters other than digits"};
    // A capture name holds eight digits: a longer ID, leading zeros or not, cannot be told in them.
    if (worklistId.size() > 8) return {false, 0, "the patient ID has more than eight digits"};
    // The digits as the keypad takes them: a digit the keypad refuses (a ninth one) means the ID cannot be
    // typed. Leading zeros are not taken, as when typed, and the capture names show them again.
    int value = 0;
    for (const char c : worklistId) {
        const int digit = c - '0';
        const int next = dialogs::AppendDigit(value, digit);
        if (next == value && !(digit == 0 && value == 0))
            return {false, 0, "the patient ID has more than eight digits"};
        value = next;
    }
    return {true, value, {}};
}

}  // namespace worklist
