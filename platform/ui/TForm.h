// The module's window: shown modally with a modal result or as a plain window, with the close
// protocol, the form events, key preview, pop-up menu shortcuts and the focused control.
// Forms are made with TForm::Create (or TApplication::CreateForm) so that OnCreate runs once the
// whole form is built, and released with Free or Release so that OnDestroy runs.
#pragma once

#include "TApplication.h"
#include "UiTypes.h"

#include <QDialog>
#include <QPointer>

class QEventLoop;
class TPopupMenu;

class TForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
    enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

    // owner: the form that owns this one (released with it); none for a form the caller releases
    // or hands to the application.
    explicit TForm(QWidget* owner = nullptr, const QString& name = {});
    ~TForm() override;

    template <class T, class... Args> static T* Create(Args&&... args);
    // Runs OnCreate (once); TForm::Create and TApplication::CreateForm call it. An error of the
    // handler goes to the hook; answers whether the handler ran to its end.
    bool DoCreate();
    // Whether OnCreate ran, and to its end.
    bool CreatedWhole() const { return m_created && m_createdWhole; }

    // --- display
    // Shows the form modally and answers the modal result that ended the display.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return m_modalResult; }
    // A result other than mrNone ends a modal display (after the close protocol agreed).
    void SetModalResult(TModalResult result);
    bool Modal() const { return m_modal != nullptr; }
    void Show();
    // Closes the form: modally shown it ends with mrCancel; otherwise after OnCloseQuery agrees,
    // OnClose chooses to hide (default), release, minimise or keep it. Errors reach the caller.
    void Close();
    // Runs OnCloseQuery: whether the form may close.
    bool CloseQuery();
    // Releases the form once the events waiting now are handled; OnDestroy runs first.
    void Release();
    // Releases the form now; OnDestroy runs first.
    void Free();

    // --- look
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    void SetClientSize(int width, int height);
    void SetBorderStyle(TBorderStyle style);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderIcons(int icons);
    // Centres the form on the screen each time it is shown (on by default).
    bool CenterOnShow = true;

    // --- keyboard and focus
    // The form sees every key before the focused control (OnKeyDown, then OnKeyPress).
    bool KeyPreview = false;
    // The control that has (or, while the form is inactive, will get) the focus.
    QWidget* ActiveControl() const;
    // Moves the focus to control, or takes it from every control with nullptr. The control left
    // writes its pending input and runs its exit handler right here: an error (a silent abort
    // included) reaches the caller and the focus stays where it was.
    void SetActiveControl(QWidget* control);
    // Moves the focus to the next (or previous) control in tab order, as Tab does.
    void SelectNext(bool forward = true);

    // The form's pop-up menu: its shortcuts work wherever the focus is in the form.
    void SetPopupMenu(TPopupMenu* menu);
    TPopupMenu* PopupMenu() const;

    // Routes a key pressed in target: the pop-up menus of target and of each parent up to the
    // form, then the key preview. Answers true when the key was taken.
    bool DispatchKey(QWidget* target, QKeyEvent* event);

    // --- events (run inside the application's guard, except when Close() runs them)
    TNotifyEvent OnCreate, OnShow, OnActivate, OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct ModalState {
        QEventLoop* loop;
        bool destroyed = false;
    };
    void ShowWindow();
    void CloseModal();
    void DestroyOwnedForms();

    TModalResult m_modalResult = mrNone;
    ModalState* m_modal = nullptr;
    TBorderStyle m_borderStyle = bsSizeable;
    int m_borderIcons = biSystemMenu | biMinimize | biMaximize;
    bool m_created = false;
    bool m_createdWhole = true;
    bool m_destroyed = false;
    bool m_releasePosted = false;
};

template <class T, class... Args> T* TForm::Create(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    form->DoCreate();
    return form;
}

template <class T, class... Args> T* TApplication::CreateForm(T*& reference, Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    reference = form;
    Created(form);
    form->DoCreate();
    return form;
}
