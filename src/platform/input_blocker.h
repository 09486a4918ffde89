#pragma once

#include <QPointer>

class QWidget;

namespace platform {

// An application-modal window that is never on screen. While it is up the program takes no input: the
// window system's input goes to no other window, and a key filter that yields to modal windows yields to
// this one. The view of a long job puts one in its own place when it goes away before the job has ended
// (the examiner closed it, or cancelled the job and it stops after the step in hand), so the program waits
// for the end without a nested event loop and without anything on screen.
//
// The end of the program closes it as it closes any modal window.
class InputBlocker {
public:
    // The window is made a child of `owner` (its window closes and deletes it with itself).
    explicit InputBlocker(QWidget* owner) : m_owner(owner) {}
    ~InputBlocker();
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Takes the input away; made modal before it returns, so no input slips through between a view that
    // hides and this. Again while up: nothing.
    void raise();
    // Gives the input back. Nothing when it is not up.
    void lower();
    bool up() const;

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_window;
};

}  // namespace platform
