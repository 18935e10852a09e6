// What every focusable control of a form shares: enter and exit handlers run when the focus
// arrives and leaves, its own key handlers, and writing pending input before it is left.
// TControl<QtWidget> adds this to a Qt widget.
#pragma once

#include "UiTypes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

class TControlEvents {
public:
    virtual ~TControlEvents() = default;

    // Handlers are plain members, so a form can detach one and run it by hand.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    // Writes what the user typed into the control's field; throws when the text cannot be
    // stored. Controls without a field have nothing to write.
    virtual void UpdateRecord() {}

    // Leaving the control by code (the form's focused control set to none or to another control):
    // writes the pending input, then runs the exit handler; an error of either reaches the caller
    // and the control stays the one entered.
    void LeaveByCode(QWidget* self);

    // The control a focused widget belongs to (itself, or a control that contains it inside form).
    static TControlEvents* ControlOf(QWidget* focused, const QWidget* form);

protected:
    // The focus arriving: runs the enter handler once per stay.
    void ControlFocusIn(QWidget* self, Qt::FocusReason reason);
    // The focus leaving by the user's move: writes the pending input and runs the exit handler;
    // errors go to the application's hook. A refused write puts the focus back.
    void ControlFocusOut(QWidget* self, Qt::FocusReason reason);
    // The control's own key handlers; answers true when they swallowed the key.
    bool ControlKeyPress(QWidget* self, QKeyEvent* event);
    bool Entered() const { return m_entered; }

private:
    bool m_entered = false; // the focus is in the control as far as its handlers know
    bool m_inExit = false;  // its exit step is running
};

template <class Base> class TControl : public Base, public TControlEvents {
public:
    using Base::Base;

protected:
    void focusInEvent(QFocusEvent* event) override {
        Base::focusInEvent(event);
        ControlFocusIn(this, event->reason());
    }
    void focusOutEvent(QFocusEvent* event) override {
        Base::focusOutEvent(event);
        ControlFocusOut(this, event->reason());
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!ControlKeyPress(this, event))
            Base::keyPressEvent(event);
    }
};

// The character a key press types, as the key handlers see it (13 Enter, 27 Escape, 8 Backspace);
// 0 when the key types nothing.
char16_t KeyChar(const QKeyEvent* event);
