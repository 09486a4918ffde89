#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/keypad_get_new_id.h"
#include "platform/message_box.h"
#include "shell/main_window.h"

namespace testing_support {

// Every message box of the program answered with OK and remembered, instead of waiting for a person.
class MessageRecorder {
public:
    MessageRecorder() {
        platform::SetMessageResponder([this](const QString& text) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    ~MessageRecorder() { platform::SetMessageResponder({}); }
    QStringList messages;
};

// A data folder and a trash of its own, so tests never touch the user's files.
class TempHome {
public:
    TempHome() {
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("xdg")).toUtf8());
        QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    }
    QString dataFolder() const {
        return QDir(m_dir.path()).filePath(QStringLiteral("data")) + QLatin1Char('/');
    }
    QString trashFiles() const { return QDir(m_dir.path()).filePath(QStringLiteral("xdg/Trash/files")); }
    // The trash cannot take anything: a file stands where its folder would be made.
    bool blockTrash() const;

private:
    QTemporaryDir m_dir;
};

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

inline bool TempHome::blockTrash() const {
    const QString trash = QFileInfo(trashFiles()).absolutePath();
    return QDir(trash).removeRecursively() && WriteAll(trash, "not a folder");
}

// Answers the patient-ID keypad like an examiner each time it opens: the keypad is modal, so the answer comes
// from a timer running inside the keypad's own event loop.
class KeypadAnswerer {
public:
    using Answer = std::function<void(dialogs::CGetNewID*)>;
    explicit KeypadAnswerer(Answer answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* keypad = qobject_cast<dialogs::CGetNewID*>(QApplication::activeModalWidget());
            if (keypad == nullptr || keypad == m_last || !keypad->isVisible()) return;
            m_last = keypad;
            ++answered;
            m_answer(keypad);
        });
        m_timer.start(20);
    }
    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    int answered = 0;

private:
    Answer m_answer;
    QTimer m_timer;
    dialogs::CGetNewID* m_last = nullptr;
};

// The window's options for a run on the built-in test picture instead of a camera.
inline shell::Options PatternCamera() {
    shell::Options options;
    options.cameraSource = "pattern";
    return options;
}

// Starts the real main window and waits until the examiner has answered the keypad that start-up opens.
inline bool StartPastKeypad(CVistrel2Dlg& window, const KeypadAnswerer& keypad) {
    if (!window.OnInitDialog()) return false;
    return QTest::qWaitFor([&keypad] { return keypad.answered >= 1; }, 5000);
}

// Starts the real program on the data folder with the test picture as its camera.
inline bool StartProgram(QProcess& process, const QString& dataFolder) {
    const QString program = qEnvironmentVariable("VISTREL_BIN") + QStringLiteral("/vistrel");
    if (!QFileInfo(program).isExecutable()) return false;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--data-dir"), dataFolder, QStringLiteral("--camera-source"),
                          QStringLiteral("pattern")});
    process.start();
    return process.waitForStarted();
}

inline void ClickButton(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button != nullptr, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clears a keypad and types the digits on its buttons.
inline void TypeOnKeys(QWidget* keypad, const QString& digits) {
    ClickButton(keypad, "keyAC");
    for (QChar d : digits) ClickButton(keypad, qPrintable(QStringLiteral("key") + d));
}

// Answers the next modal dialog of type T (each one once) from a timer inside its own event loop.
template <typename T>
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(T*)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == m_last || !dialog->isVisible()) return;
            m_last = dialog;
            ++answered;
            m_answer(dialog);
        });
        m_timer.start(20);
    }
    int answered = 0;

private:
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    QPointer<T> m_last;  // cleared when that dialog is gone: the next one may live at the same address
};

// Types the digits on the keyboard, then presses one of the keypad's buttons.
inline KeypadAnswerer::Answer TypeThenPress(QString digits, const char* button) {
    return [digits, button](dialogs::CGetNewID* keypad) {
        for (QChar digit : digits) QTest::keyClick(keypad, digit.toLatin1());
        ClickButton(keypad, button);
    };
}

// The real main window on the test picture with a data folder of its own, whose start-up keypad is answered
// with patient 1234 and "start capture". The window starts only in start(), so a test can prepare the data
// folder, resize the window or change the keypad's answer first.
struct LiveFor1234 {
    // Starts the window and tells whether the examination of patient 1234 is now in Live.
    bool start() {
        return StartPastKeypad(window, keypad) && window.displayMode() == screen::DisplayMode::Live;
    }

    TempHome home;
    MessageRecorder messages;
    KeypadAnswerer keypad{TypeThenPress(QStringLiteral("1234"), "startCaptureButton")};
    CVistrel2Dlg window{PatternCamera(), home.dataFolder().toStdString()};
};

// One line per item of a popup as the examiner sees it: the text, "[x]" when checked, "(disabled)" when it
// cannot be chosen, "-" for a separator, and a submenu's title followed by " >".
inline QStringList DescribePopup(const QMenu* menu) {
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        QString line = action->text();
        if (action->menu() != nullptr) line += QStringLiteral(" >");
        if (action->isChecked()) line += QStringLiteral(" [x]");
        if (!action->isEnabled()) line += QStringLiteral(" (disabled)");
        lines << line;
    }
    return lines;
}

// The item of a popup or of one of its submenus by its command id.
inline QAction* PopupItem(const QMenu* menu, int itemId) {
    return menu->findChild<QAction*>(QStringLiteral("m%1").arg(itemId));
}

// Chooses an item of the open popup with the mouse; an item of a submenu opens its submenu first.
inline void ClickPopupItem(QMenu* menu, int itemId, Qt::KeyboardModifiers modifiers = {}) {
    QAction* action = PopupItem(menu, itemId);
    QVERIFY2(action != nullptr, qPrintable(QString::number(itemId)));
    auto* owner = qobject_cast<QMenu*>(action->parent());
    QVERIFY(owner != nullptr);
    if (owner != menu) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(owner->menuAction()).center());
        QVERIFY(QTest::qWaitFor([owner] { return owner->isVisible(); }, 2000));
    }
    QTest::mouseClick(owner, Qt::LeftButton, modifiers, owner->actionGeometry(action).center());
}

// Runs `open`, which opens a popup; `answer` gets the popup once it shows (the popup runs its own event
// loop, so it is answered from a timer). Returns what the popup showed; empty when none opened.
inline QStringList AnswerPopup(const std::function<void()>& open, const std::function<void(QMenu*)>& answer) {
    QStringList shown;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible() || !shown.isEmpty()) return;
        // A submenu opened by the answer is a popup of its own; only the first one is described.
        shown = DescribePopup(menu);
        answer(menu);
    });
    timer.start(20);
    open();
    return shown;
}

inline void ClosePopup(QMenu* menu) {
    QTest::keyClick(menu, Qt::Key_Escape);
}

// Raises SIGTERM once the predicate holds; polled from a timer, so it also fires inside the nested event
// loop of a keypad or message box.
class SignalWhen {
public:
    explicit SignalWhen(std::function<bool()> ready) : m_ready(std::move(ready)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_raised || !m_ready()) return;
            m_raised = true;
            ::raise(SIGTERM);
        });
        m_timer.start(20);
    }
    bool raised() const { return m_raised; }

private:
    std::function<bool()> m_ready;
    QTimer m_timer;
    bool m_raised = false;
};

}  // namespace testing_support
