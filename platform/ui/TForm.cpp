/*
 * Runs a dialog through creation, modal or plain display, closing and release. ShowModal spins a
 * nested event loop; SetModalResult ends it, and CloseModal then asks OnCloseQuery and OnClose,
 * either of which can send the form back into the loop. m_destroyed keeps OnDestroy and the
 * release of owned forms to a single run across Free, Release and the destructor. ModalState lives
 * on ShowModal's stack, so the destructor can tell a running display that the form is gone.
 */
#include "TForm.h"

#include "TControl.h"
#include "TPopupMenu.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

namespace {

const QEvent::Type ReleaseEvent = QEvent::Type(QEvent::registerEventType());

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
}

} // namespace

TForm::TForm(QWidget* owner, const QString& name) : QDialog(owner) {
    // The application object routes the form's keys; make sure it is there.
    Application();
    setObjectName(name);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setSizeGripEnabled(false);
    SetBorderStyle(bsSizeable);
}

TForm::~TForm() {
    // ShowModal may still be on the stack; the flag stops it from touching members of the deleted
    // form.
    if (m_modal) {
        m_modal->destroyed = true;
        m_modal->loop->exit();
    }
    if (!m_destroyed) {
        // Too late for this form's own OnDestroy (its derived parts are gone), not for the forms
        // it owns.
        m_destroyed = true;
        DestroyOwnedForms();
    }
}

bool TForm::DoCreate() {
    if (m_created)
        return m_createdWhole;
    // Set before the handler runs, so a nested or repeated DoCreate does not run OnCreate again.
    m_created = true;
    if (const TNotifyEvent handler = OnCreate)
        m_createdWhole = Application()->Guard(this, [&] { handler(this); });
    return m_createdWhole;
}

void TForm::DestroyOwnedForms() {
    for (TForm* owned : findChildren<TForm*>(Qt::FindDirectChildrenOnly))
        owned->Free();
}

void TForm::Free() {
    // Already true when a posted release has run OnDestroy and its deleteLater is outstanding;
    // then just the deletion remains.
    if (!m_destroyed) {
        m_destroyed = true;
        DestroyOwnedForms();
        if (const TNotifyEvent handler = OnDestroy)
            Application()->Guard(this, [&] { handler(this); });
    }
    delete this;
}

void TForm::Release() {
    hide();
    if (m_releasePosted)
        return;
    m_releasePosted = true;
    QCoreApplication::postEvent(this, new QEvent(ReleaseEvent));
}

bool TForm::event(QEvent* e) {
    if (e->type() == ReleaseEvent) {
        if (!m_destroyed) {
            m_destroyed = true;
            DestroyOwnedForms();
            if (const TNotifyEvent handler = OnDestroy)
                Application()->Guard(this, [&] { handler(this); });
        }
        // Deletion waits for the event loop, since the form is still inside its own event().
        deleteLater();
        return true;
    }
    return QDialog::event(e);
}

// --- display

void TForm::ShowWindow() {
    const bool wasVisible = isVisible();
    if (!wasVisible && CenterOnShow) {
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            // A 400 by 300 form on a 1920 by 1040 area at 0,0 has its centre at 959,519 and moves
            // to 759,369.
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QDialog::setVisible(true);
    if (!wasVisible) {
        if (const TNotifyEvent handler = OnShow)
            Application()->Guard(this, [&] { handler(this); });
    } else {
        raise();
    }
    activateWindow();
}

void TForm::Show() {
    ShowWindow();
}

TModalResult TForm::ShowModal() {
    if (m_modal || isVisible())
        throw Exception(QStringLiteral("Não é possível tornar modal uma janela visível"));
    QEventLoop loop;
    ModalState state{&loop};
    const TModalResult previous = m_modalResult;
    m_modal = &state;
    m_modalResult = mrNone;
    // Qt applies a modality change only to a hidden window, hence before ShowWindow here and after
    // hide() in the scope guard.
    setWindowModality(Qt::ApplicationModal);
    // The hourglass of the caller gives way to the arrow while the user works in the form.
    const bool hourglass = QGuiApplication::overrideCursor() != nullptr;
    if (hourglass)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    // Whatever ends the display, an error unwinding through it included, the form is left
    // neither modal nor shown, and the caller's cursor is back.
    bool ended = false;
    const auto restore = qScopeGuard([&] {
        if (hourglass)
            QGuiApplication::restoreOverrideCursor();
        if (state.destroyed)
            return;
        m_modal = nullptr;
        // On an unwinding error the result from before this display comes back; after a normal end
        // the new one stays readable.
        if (!ended)
            m_modalResult = previous;
        hide();
        setWindowModality(Qt::NonModal);
    });
    ShowWindow();
    while (!state.destroyed) {
        // OnShow may already have set a result, and exit() has no effect on a loop not yet
        // running, so exec is skipped then.
        if (m_modalResult == mrNone)
            loop.exec(QEventLoop::DialogExec);
        if (state.destroyed)
            break;
        CloseModal();
        // CloseModal resets the result to mrNone when closing is refused, which sends the form
        // round the loop again.
        if (state.destroyed || m_modalResult != mrNone)
            break;
    }
    ended = true;
    return state.destroyed ? mrCancel : m_modalResult;
}

// The end of a modal display asks the close protocol; a refusal or an error keeps the form open.
void TForm::CloseModal() {
    QPointer<TForm> alive(this);
    const bool done = Application()->Guard(this, [&] {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            if (const TCloseEvent handler = OnClose)
                handler(this, action);
        }
        // caFree goes through Release rather than Free, because ShowModal still reads
        // m_modalResult after this returns.
        if (action == caNone)
            m_modalResult = mrNone;
        else if (action == caFree)
            Release();
    });
    // After an error the form stays open, unless a handler deleted it; alive guards the write to
    // the member.
    if (!done && alive)
        m_modalResult = mrNone;
}

void TForm::SetModalResult(TModalResult result) {
    m_modalResult = result;
    if (m_modal && result != mrNone)
        m_modal->loop->exit();
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (const TCloseQueryEvent handler = OnCloseQuery)
        handler(this, canClose);
    return canClose;
}

void TForm::Close() {
    if (m_modal) {
        // ShowModal runs the close protocol once the loop exits; asking here too would run the
        // handlers twice.
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (const TCloseEvent handler = OnClose)
        handler(this, action);
    switch (action) {
    case caNone:
        break;
    case caHide:
        hide();
        break;
    case caMinimize:
        showMinimized();
        break;
    case caFree:
        Release();
        break;
    }
}

// --- look

void TForm::SetClientSize(int width, int height) {
    if (m_borderStyle == bsSizeable) {
        // setFixedSize pins minimum and maximum: after a fixed 300 by 200, resize(500, 400) would
        // stay at 300 by 200 unless both are lifted.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
}

void TForm::SetBorderStyle(TBorderStyle style) {
    m_borderStyle = style;
    // The window flags and the size limits both depend on the style, so each is applied again with
    // the current icons and size.
    SetBorderIcons(m_borderIcons);
    SetClientSize(width(), height());
}

void TForm::SetBorderIcons(int icons) {
    m_borderIcons = icons;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (m_borderStyle == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint;
        if (icons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        // Icons 5 (system menu and maximize) on bsDialog give the close button but no maximize
        // button.
        if ((icons & biMaximize) && m_borderStyle == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    const bool visible = isVisible();
    setWindowFlags(flags);
    // setWindowFlags hides the window; showing it through QDialog bypasses ShowWindow, so OnShow
    // does not run again.
    if (visible)
        QDialog::setVisible(true);
}

// --- keyboard and focus

QWidget* TForm::ActiveControl() const {
    QWidget* focused = focusWidget();
    if (!focused || focused == this)
        return nullptr;
    if (TControlEvents* control = TControlEvents::ControlOf(focused, this))
        return dynamic_cast<QWidget*>(control);
    return focused;
}

void TForm::SetActiveControl(QWidget* control) {
    QWidget* current = ActiveControl();
    if (current == control)
        return;
    // Leaving comes first: when it throws, setFocus below is not reached.
    if (auto* leaving = dynamic_cast<TControlEvents*>(current))
        leaving->LeaveByCode(current);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void TForm::SelectNext(bool forward) {
    focusNextPrevChild(forward);
}

void TForm::SetPopupMenu(TPopupMenu* menu) {
    TPopupMenu::Attach(this, menu);
}

TPopupMenu* TForm::PopupMenu() const {
    return TPopupMenu::Of(this);
}

bool TForm::DispatchKey(QWidget* target, QKeyEvent* event) {
    if (isModifierKey(event->key()))
        return false;
    for (QWidget* w = target; w; w = w->parentWidget()) {
        // The menu nearest to the target wins, ahead of the form's own.
        if (TPopupMenu* menu = TPopupMenu::Of(w))
            if (menu->IsShortCut(event->keyCombination()))
                return true;
        if (w == this)
            break;
    }
    if (!KeyPreview)
        return false;
    // A handler may release the control or the form; a key for a released receiver is taken.
    QPointer<QWidget> alive(target);
    if (const TKeyEvent handler = OnKeyDown) {
        int key = event->key();
        // An error, a key set to 0 by the handler or a deleted target each stop the key here,
        // before OnKeyPress.
        if (!Application()->Guard(this, [&] { handler(this, key, event->modifiers()); }) || key == 0 ||
            !alive)
            return true;
    }
    char16_t ch = KeyChar(event);
    if (const TKeyPressEvent handler = OnKeyPress; ch && handler) {
        if (!Application()->Guard(this, [&] { handler(this, ch); }) || ch == 0 || !alive)
            return true;
    }
    return false;
}

void TForm::closeEvent(QCloseEvent* event) {
    // The window's close box: the close protocol decides, the window itself does nothing.
    event->ignore();
    if (!m_destroyed)
        Application()->Guard(this, [&] { Close(); });
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter mean nothing to a form by themselves (no default or cancel buttons).
    QWidget::keyPressEvent(event);
}

void TForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange also arrives when the window loses activation; only the gain runs
    // OnActivate.
    if (event->type() != QEvent::ActivationChange || m_destroyed || !isActiveWindow())
        return;
    if (const TNotifyEvent handler = OnActivate)
        Application()->Guard(this, [&] { handler(this); });
}
