#include "TControl.h"

#include "TApplication.h"

#include <QPointer>
#include <QScopedValueRollback>

namespace {

// Focus changes that are no move of the user inside the form: another window became active, or a
// menu popped up over the control.
bool isWindowSwitch(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

char16_t KeyChar(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0;
    default:
        break;
    }
    const QString text = event->text();
    return text.size() == 1 ? text.at(0).unicode() : 0;
}

TControlEvents* TControlEvents::ControlOf(QWidget* focused, const QWidget* form) {
    for (QWidget* w = focused; w && w != form; w = w->parentWidget()) {
        if (auto* c = dynamic_cast<TControlEvents*>(w))
            return c;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void TControlEvents::LeaveByCode(QWidget* self) {
    UpdateRecord();
    {
        const QScopedValueRollback exiting(m_inExit, true);
        if (const TNotifyEvent handler = OnExit)
            handler(self);
    }
    m_entered = false;
}

void TControlEvents::ControlFocusIn(QWidget* self, Qt::FocusReason reason) {
    if (m_entered || reason == Qt::PopupFocusReason)
        return;
    m_entered = true;
    // Focus handed back by the control's own exit step: it never left as far as its handlers know.
    if (m_inExit)
        return;
    if (const TNotifyEvent handler = OnEnter)
        Application()->Guard(self, [&] { handler(self); });
}

void TControlEvents::ControlFocusOut(QWidget* self, Qt::FocusReason reason) {
    if (!m_entered || m_inExit || isWindowSwitch(reason))
        return;
    QPointer<QWidget> alive(self);
    m_entered = false;
    if (!Application()->Guard(self, [&] { UpdateRecord(); })) {
        // The input could not be stored: the user goes back to it.
        if (alive) {
            m_entered = true;
            self->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    const TNotifyEvent handler = OnExit;
    if (!alive || !handler)
        return;
    // Set by hand: the handler may release the control.
    m_inExit = true;
    Application()->Guard(self, [&] { handler(self); });
    if (alive)
        m_inExit = false;
}

bool TControlEvents::ControlKeyPress(QWidget* self, QKeyEvent* event) {
    // A key without a code (a letter a remote display sends as text alone) has nothing for the
    // key handler to take: it goes on as the character it carries.
    if (OnKeyDown && event->key() != 0) {
        int key = event->key();
        const TKeyEvent handler = OnKeyDown;
        if (!Application()->Guard(self, [&] { handler(self, key, event->modifiers()); }) || key == 0)
            return true;
    }
    char16_t ch = KeyChar(event);
    if (ch && OnKeyPress) {
        const TKeyPressEvent handler = OnKeyPress;
        if (!Application()->Guard(self, [&] { handler(self, ch); }) || ch == 0)
            return true;
    }
    return false;
}
