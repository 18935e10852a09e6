// Helpers of the window layer's tests: running an action inside the coming modal loop and recording
// what reaches the exception hook.
#pragma once

#include "UiTest.h"
#include "platform/ui/TApplication.h"

#include <QTimer>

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
