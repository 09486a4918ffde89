/*
 * Blocks input with a modal window that is shown to Qt but never displayed, tracked through
 * guarded pointers that clear themselves on deletion.
 */
#include "platform/input_blocker.h"

#include <QWidget>

namespace platform {

InputBlocker::~InputBlocker() {
    lower();
}

void InputBlocker::raise() {
    if (up()) return;
    // WA_DeleteOnClose defers deletion, so a closed window may still exist here.
    delete m_window.data();
    m_window = new QWidget(m_owner.data(), Qt::Window | Qt::FramelessWindowHint);
    m_window->setObjectName(QStringLiteral("inputBlocker"));
    m_window->setAttribute(Qt::WA_DontShowOnScreen);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
}

void InputBlocker::lower() {
    if (m_window) m_window->close();
}

bool InputBlocker::up() const {
    return m_window && m_window->isVisible();
}

}  // namespace platform
