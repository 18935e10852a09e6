// Helpers of the window layer's tests: showing a form as the active window of the offscreen
// platform, pressing keys where the focus is, and recording what reaches the exception hook.
#pragma once

#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

// Shows form (not modally) and waits until it is the active window, so that focus moves work.
inline bool showActive(TForm* form) {
    form->Show();
    QApplication::setActiveWindow(form);
    return QTest::qWaitForWindowActive(form);
}

// A key pressed where the focus is, as the window system delivers it.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

// Runs action once the modal loop that is about to start is running.
inline void whenModal(std::function<void()> action) {
    QTimer::singleShot(0, qApp, std::move(action));
}

// Every error that reaches the application's exception hook while it exists.
struct HookRecorder {
    QObject owner;
    QStringList messages;
    QList<QObject*> senders;
    HookRecorder() {
        Application()->SetOnException(&owner, [this](QObject* sender, const Exception& e) {
            senders << sender;
            messages << e.Message();
        });
    }
    ~HookRecorder() { Application()->ClearOnException(); }
};
