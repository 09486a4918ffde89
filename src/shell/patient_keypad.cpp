/*
 * Runs the ID keypad as a modal dialog and translates its outcome into the Answer the examination
 * expects. The dialog's public fields carry data both ways: Ask fills them before exec() and reads
 * them afterwards, KeypadChoice going in as the layout and coming out as the button.
 */
#include "shell/patient_keypad.h"

#include <utility>

#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "dialogs/keypad_get_new_id.h"
#include "shell/worklist_panel.h"
#include "shell/worklist_support.h"

namespace shell {

namespace {

// Calls `shown` after the first paint of the widget it watches, once the picture is on the screen.
class FirstPaint : public QObject {
public:
    // The watched widget becomes the parent and deletes this object, so the creator keeps no
    // pointer to it.
    FirstPaint(QWidget* widget, std::function<void()> shown) : QObject(widget), m_shown(std::move(shown)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_shown) {
            watched->removeEventFilter(this);
            // The filter runs before the widget handles its paint event, so the zero timer delays
            // the call until control is back in the event loop. Emptying m_shown limits it to one
            // call, and a keypad destroyed earlier cancels it.
            QTimer::singleShot(0, this, std::exchange(m_shown, {}));
        }
        return false;
    }

private:
    std::function<void()> m_shown;
};

}  // namespace

capture::PatientIdKeypad::Answer PatientKeypad::Ask(Layout layout, int currentId,
                                                    const std::string& idHistory) {
    using dialogs::IdKeypadChoice;
    dialogs::CGetNewID keypad(m_window);
    keypad.EnteredId = currentId;
    keypad.KeypadChoice =
        layout == Layout::kStart ? IdKeypadChoice::StartLayout : IdKeypadChoice::SetIdLayout;
    keypad.IdHistory = idHistory;
    keypad.ClientWidth = m_window->width();
    keypad.ClientHeight = m_window->height();
    if (m_shown) new FirstPaint(&keypad, m_shown);
    const WorklistPanel* worklist =
        m_worklist != nullptr && layout == Layout::kStart ? m_worklist->AttachPanel(&keypad) : nullptr;
    Answer answer;
    const bool ok = keypad.exec() == QDialog::Accepted;
    // Read before the test below, so a cancelled keypad also reports its ID, with the button left
    // at its default.
    answer.enteredId = keypad.EnteredId;
    if (!ok) return answer;
    if (worklist != nullptr && keypad.KeypadChoice == IdKeypadChoice::StartCapture)
        m_worklist->ExaminationStarted(worklist->ChosenEntry(answer.enteredId), answer.enteredId);
    switch (keypad.KeypadChoice) {
        case IdKeypadChoice::SetId:
            answer.button = Button::kSetId;
            break;
        case IdKeypadChoice::Find:
            answer.button = Button::kFind;
            break;
        // Any accepted choice other than SetId and Find counts as starting a capture.
        default:
            answer.button = Button::kStartCapture;
            break;
    }
    return answer;
}

}  // namespace shell
