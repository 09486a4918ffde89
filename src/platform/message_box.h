#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

namespace platform {

// The one way the program shows a message box. Every text also goes to standard error as one line, so a
// headless run can be followed. On the user interface thread the box is modal and the answer returned.
// From any other thread the box is handed to the user interface thread and the call returns NoButton at
// once: a worker never waits for a person, so stopping it can never wait on a box.
QMessageBox::StandardButton ShowMessage(const QString& text, const QString& caption = {},
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The program is ending on a termination request and nobody may be there to answer: every box that is
// open is closed (as if cancelled) and later messages only go to standard error. SetMessagesEnded(false)
// shows boxes again (tests that end a window and go on).
void EndMessages();
void SetMessagesEnded(bool ended);
bool MessagesEnded();

// Tests answer message boxes here instead of a person: the responder gets each text and returns the button.
// Pass an empty function to show real boxes again.
using MessageResponder = std::function<QMessageBox::StandardButton(const QString& text)>;
void SetMessageResponder(MessageResponder responder);

// The caption used when none is given: the program's window title.
QString DefaultCaption();
void SetDefaultCaption(const QString& caption);

}  // namespace platform
