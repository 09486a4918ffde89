#pragma once

#include <map>

#include <QAction>

#include "screen/command_modes.h"
#include "screen/commands.h"

namespace shell {

// The window's commands, one QAction each. Buttons, keys, popup menus and the foot switch trigger the
// action; its handler is connected once, where the action is made.
class CommandTable {
public:
    void add(screen::Command command, QAction* action) { m_actions[command] = action; }
    QAction* action(screen::Command command) const {
        const auto it = m_actions.find(command);
        return it == m_actions.end() ? nullptr : it->second;
    }
    // Each action enabled exactly in the modes where its command can run; a disabled one ignores its
    // button, its key and its menu item (shown greyed).
    void enableFor(screen::DisplayMode mode) const {
        for (const auto& [command, action] : m_actions) action->setEnabled(screen::CommandEnabled(mode, command));
    }
    // Runs the command's action when it has one that is enabled; false otherwise.
    bool trigger(screen::Command command) const {
        QAction* a = action(command);
        if (a == nullptr || !a->isEnabled()) return false;
        a->trigger();
        return true;
    }

private:
    std::map<screen::Command, QAction*> m_actions;
};

}  // namespace shell
