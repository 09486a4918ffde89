#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

namespace platform {

// The one way the program shows a message box. Every text also goes to standard error as one line, so a
// headless run can be followed. Safe to call from any thread: a worker waits until the user interface
// thread has shown the box and the user has answered.
QMessageBox::StandardButton ShowMessage(const QString& text, const QString& caption = {},
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Tests answer message boxes here instead of a person: the responder gets each text and returns the button.
// Pass an empty function to show real boxes again.
using MessageResponder = std::function<QMessageBox::StandardButton(const QString& text)>;
void SetMessageResponder(MessageResponder responder);

// The caption used when none is given: the program's window title.
QString DefaultCaption();
void SetDefaultCaption(const QString& caption);

}  // namespace platform
