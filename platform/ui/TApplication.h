// The module's application object: owns the module's long-lived forms, creates forms, routes key
// presses to the forms, and runs every event handler inside its guard so that no exception ever
// crosses the Qt event loop (a silent abort is dropped, any other error goes to the hook). Code
// that Qt calls in the middle of its own work contains its errors and hands them to the hook
// once that work is over.
#pragma once

#include "platform/db/Exceptions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <utility>

class TForm;

using TExceptionEvent = std::function<void(QObject* Sender, const Exception& E)>;

class TApplication : public QObject {
    Q_OBJECT
public:
    // The module's instance, made on first use.
    static TApplication* Instance();
    // Releases the instance and every form it still owns; the next Instance() makes a new one.
    // The module calls it before it is unloaded.
    static void Finalize();

    // The exception hook. It belongs to owner: once owner is destroyed the hook is dropped and
    // errors go to the default display again, so a released form is never called.
    void SetOnException(QObject* owner, TExceptionEvent handler);
    void ClearOnException();
    bool HasOnException() const;

    // Runs handler. A silent abort ends it quietly; any other error goes to HandleException.
    // Answers true when the handler ran to its end.
    template <class F> bool Guard(QObject* sender, F&& handler) noexcept;
    // For code that Qt calls in the middle of its own work (a model's data or setData, a delegate,
    // an event filter, a paint, a timer, a queued call): runs handler and lets no error go back
    // into Qt. A silent abort ends it quietly; any other error is handed to the hook by a queued
    // call, so that the hook runs once Qt's call is over. Answers true when the handler ran to its
    // end; the caller then returns its failure value.
    template <class F> bool Contain(QObject* sender, F&& handler) noexcept;
    // Hands error to the hook once the events waiting now are handled. While one error waits,
    // further ones (the same fault met again by every cell of a paint) are dropped.
    void PostException(QObject* sender, std::exception_ptr error) noexcept;
    // Gives the error to the hook, or to ShowException while no hook is set. An error raised by
    // the hook itself is shown by ShowException.
    void HandleException(QObject* sender, const Exception& error) noexcept;
    // The default display: a plain error box with the message.
    void ShowException(const Exception& error) noexcept;

    // Creates a form owned by the application and stores it in reference before the form's
    // creation handler runs. The first form created this way becomes the main form.
    template <class T, class... Args> T* CreateForm(T*& reference, Args&&... args);
    // The application releases widget (with its creation order) when it is finalized, unless it
    // was released before.
    void Own(QWidget* widget);
    QWidget* MainForm() const { return m_mainForm; }

    // Handles the events waiting in the queue (lets a window paint before long work).
    void ProcessMessages();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TApplication();
    ~TApplication() override;
    void Created(TForm* form);

    QPointer<QObject> m_hookOwner;
    bool m_hookHasOwner = false;
    TExceptionEvent m_hook;
    QList<QPointer<QWidget>> m_owned;
    QPointer<QWidget> m_mainForm;
    bool m_routingKeys = false;
    bool m_errorPosted = false;
};

// The module's application object.
TApplication* Application();

template <class F> bool TApplication::Contain(QObject* sender, F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const EAbort&) {
    } catch (...) {
        PostException(sender, std::current_exception());
    }
    return false;
}

template <class F> bool TApplication::Guard(QObject* sender, F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        HandleException(sender, e);
    } catch (const std::exception& e) {
        HandleException(sender, Exception(QString::fromUtf8(e.what())));
    } catch (...) {
        HandleException(sender, Exception(QStringLiteral("Erro desconhecido")));
    }
    return false;
}
