// The window layer without data: the guard and the exception hook, the dialog service, modal
// results and the close protocol, key routing (pop-up menu shortcuts, key preview, Enter moving
// on), leaving a control by code, and the tool bar strip.
#include "UiTestSupport.h"

#include "ScriptedDialogs.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TBevel.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolBarStrip.h"

#include <memory>
#include <stdexcept>

namespace {

// A form with two edits and a memo, in that tab order, and a speed button.
struct Fixture {
    // Members are initialised in the order they are declared, so the form must stay first: each
    // control after it takes the form as its parent. The pointers to the controls do not own them.
    TForm* form = TForm::Create<TForm>(nullptr, QStringLiteral("F_Teste"));
    TEdit* edit1 = new TEdit(form, QStringLiteral("edit1"));
    TEdit* edit2 = new TEdit(form, QStringLiteral("edit2"));
    TMemo* memo = new TMemo(form, QStringLiteral("memo"));
    TSpeedButton* button = new TSpeedButton(form, QStringLiteral("B_Teste"));
    Fixture() {
        form->SetClientSize(300, 200);
        edit1->setGeometry(10, 40, 100, 20);
        edit2->setGeometry(10, 70, 100, 20);
        memo->setGeometry(10, 100, 200, 60);
    }
    ~Fixture() {
        // A test that frees the form itself must set the pointer to null, or the form would be
        // freed twice here.
        if (form)
            form->Free();
    }
};

// Enter moves on like Tab except in a memo, as the framework's forms handle it.
void enterMovesOn(TForm* form) {
    // The form sees a key before the focused control only with key preview on, so the handler
    // below depends on it.
    form->KeyPreview = true;
    form->OnKeyPress = [form](QObject*, char16_t& key) {
        // The key comes by reference: setting it to 0 consumes the Enter before the edit gets it.
        // With a memo active the 13 is left as it is, and the memo breaks the line.
        if (key == 13 && !qobject_cast<TMemo*>(form->ActiveControl())) {
            key = 0;
            form->SelectNext();
        }
    };
}

} // namespace

// QTest runs each private slot as a test, except those ending in _data, which supply the rows for
// the test of the same name, and cleanup, which runs after every test and every row.
class TestForms : public QObject {
    Q_OBJECT
private slots:
    // The hook belongs to the one application object, which outlives a test. Clearing it here
    // keeps a handler from one test out of the next, where it would swallow errors that are
    // expected as dialogs.
    void cleanup() { Application()->ClearOnException(); }

    void guardSendsErrorsToHook_data();
    void guardSendsErrorsToHook();
    void defaultDisplayWithoutHook();
    void hookOfReleasedFormIsNeverCalled();
    void errorOfTheHookIsShown();
    void clickRunsHandlerOfDisabledButton();

    void dialogServiceIsScripted();
    void cursorGuardRestoresOnError();

    void modalResultEndsModalDisplay();
    void closeProtocolCanKeepModalFormOpen_data();
    void closeProtocolCanKeepModalFormOpen();
    void nonModalCloseHidesOrReleases_data();
    void nonModalCloseHidesOrReleases();
    void errorInsideModalLoopReachesHook();
    void modalStateComesBackAfterAFailedHandler();
    void containedErrorsReachTheHookOnceAfterTheCall();
    void createFormSetsReferenceBeforeCreationHandler();

    void enterMovesFocusLikeTab();
    void memoKeepsEnterWhenFormSaysSo();
    void escapeThroughPopupShortcutCloses();
    void shortcutDispatchOrder_data();
    void shortcutDispatchOrder();

    void clearingActiveControlRunsExitOnce();
    void abortInExitReachesCallerOfClear();
    void userLeavingRunsExitInsideGuard();

    void toolBarStripLayout();
    void disabledSpeedButtonLooksDisabled();
    void alignLayoutKeepsEdges();
    void fontsOfTheFormsAreMapped_data();
    void fontsOfTheFormsAreMapped();
    void checkBoxClickRunsWhenCheckedByCode();
};

void TestForms::guardSendsErrorsToHook_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    // An abort is the one kind with an empty list: it ends the handler without any message.
    QTest::newRow("silent abort") << 0 << QStringList();
    QTest::newRow("database error") << 1 << QStringList{"ORA-00001: chave duplicada"};
    QTest::newRow("own exception") << 2 << QStringList{"Mensagem própria"};
    QTest::newRow("standard exception") << 3 << QStringList{"falha padrão"};
}

void TestForms::guardSendsErrorsToHook() {
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    ScriptedDialogs dialogs;
    HookRecorder hook;
    Fixture f;
    QVERIFY(showActive(f.form));
    // The kind is captured by value. Abort leaves by throwing EAbort, so case 0 does not run on
    // into case 1, and no case needs a break.
    f.button->OnClick = [kind](QObject*) {
        switch (kind) {
        case 0:
            Abort();
        case 1:
            throw EDatabaseError("ORA-00001: chave duplicada", "23505");
        case 2:
            throw Exception("Mensagem própria");
        default:
            throw std::runtime_error("falha padrão");
        }
    };
    // A real mouse click brings the error up through Qt's event delivery, unlike Click(), which
    // calls the handler from code. The throw must not come out of this call.
    QTest::mouseClick(f.button, Qt::LeftButton);
    QCOMPARE(hook.messages, expected);
    // After a silent abort nothing was recorded, so value(0) would be null and could not equal the
    // button.
    if (!expected.isEmpty())
        QCOMPARE(hook.senders.value(0), f.button);
    // With a hook installed the error goes there alone; no message box is opened as well.
    QCOMPARE(dialogs.Count(), 0);
}

void TestForms::defaultDisplayWithoutHook() {
    ScriptedDialogs dialogs;
    Fixture f;
    f.button->OnClick = [](QObject*) { throw EDatabaseError("tabela inexistente"); };
    // No hook is set here, so the guard falls back to the dialog service, which the scripted
    // dialogs record.
    f.button->Click();
    // A failed QCOMPARE returns at once, so the count must be checked before the boxes are
    // indexed.
    QCOMPARE(dialogs.Count(), 1);
    QCOMPARE(dialogs.Boxes()[0].kind, Dialogs::Kind::Error);
    QCOMPARE(dialogs.Boxes()[0].text, QStringLiteral("tabela inexistente"));
    QCOMPARE(dialogs.Boxes()[0].buttons, QList<TModalResult>{mrOk});
}

void TestForms::hookOfReleasedFormIsNeverCalled() {
    ScriptedDialogs dialogs;
    int calls = 0;
    auto* errorForm = TForm::Create<TForm>();
    Application()->SetOnException(errorForm, [&](QObject*, const Exception&) { ++calls; });
    // The form passed with the hook is its owner. Freeing it must also take the hook away, or a
    // later error would call into a form that is gone.
    errorForm->Free();
    QVERIFY(!Application()->HasOnException());
    Fixture f;
    f.button->OnClick = [](QObject*) { throw Exception("depois"); };
    f.button->Click();
    QCOMPARE(calls, 0);
    // With the hook gone the error takes the default way and is shown in a box.
    QCOMPARE(dialogs.Texts(), QStringList{"depois"});
}

void TestForms::errorOfTheHookIsShown() {
    ScriptedDialogs dialogs;
    QObject owner;
    // This hook fails itself. The guard must catch that second error and show it, without calling
    // the hook again for it.
    Application()->SetOnException(&owner,
                                  [](QObject*, const Exception&) { throw EDatabaseError("sem tradução"); });
    Fixture f;
    f.button->OnClick = [](QObject*) { throw Exception("original"); };
    f.button->Click();
    // Just one box, holding the hook's own error: the text "original" is not shown.
    QCOMPARE(dialogs.Texts(), QStringList{"sem tradução"});
}

void TestForms::clickRunsHandlerOfDisabledButton() {
    Fixture f;
    int clicks = 0;
    f.button->OnClick = [&](QObject* sender) {
        // A failed check in a lambda leaves only the lambda, here before the count, so the click
        // count checked outside goes wrong too.
        QCOMPARE(sender, f.button);
        ++clicks;
    };
    QVERIFY(showActive(f.form));
    f.button->setEnabled(false);
    // Qt does not deliver the click to a disabled widget, while Click() below runs the handler
    // whatever the enabled state. That takes the count from 0 to 1.
    QTest::mouseClick(f.button, Qt::LeftButton);
    QCOMPARE(clicks, 0);
    f.button->Click();
    QCOMPARE(clicks, 1);

    TMenuItem item;
    item.OnClick = [&](QObject*) { ++clicks; };
    item.setEnabled(false);
    // The menu item makes the same distinction: trigger() does nothing on a disabled action, and
    // Click() runs the handler, so the count stays 1 and then becomes 2.
    item.trigger();
    QCOMPARE(clicks, 1);
    item.Click();
    QCOMPARE(clicks, 2);
}

void TestForms::dialogServiceIsScripted() {
    ScriptedDialogs dialogs;
    // Answers are used up in the order they are queued: the first question gets mrYes, the second
    // mrNo.
    dialogs.Answer(mrYes);
    dialogs.Answer(mrNo);
    QCOMPARE(Dialogs::Confirm("Deseja excluir registro?"), mrYes);
    QCOMPARE(Dialogs::Confirm("De novo?"), mrNo);
    // Both queued answers are spent by now, so this question comes back as mrCancel.
    QCOMPARE(Dialogs::ConfirmCancel("Dados alterados. Deseja gravar o registro?"), mrCancel);
    Dialogs::Warning("ATENÇÃO! Aviso.");
    // The numeric values of the results are fixed too, so that code which compares or stores the
    // plain numbers keeps working.
    QCOMPARE(mrYes, 6);
    QCOMPARE(mrNo, 7);
    QCOMPARE(dialogs.Count(), 4);
    QCOMPARE(dialogs.Boxes()[0].kind, Dialogs::Kind::Confirmation);
    // The extra parentheses are needed because the preprocessor would split the braced list at its
    // comma and see a third macro argument.
    QCOMPARE(dialogs.Boxes()[0].buttons, (QList<TModalResult>{mrYes, mrNo}));
    QCOMPARE(dialogs.Boxes()[2].buttons, (QList<TModalResult>{mrYes, mrNo, mrCancel}));
    QCOMPARE(dialogs.Boxes()[3].kind, Dialogs::Kind::Warning);
    QCOMPARE(dialogs.Boxes()[3].text, QStringLiteral("ATENÇÃO! Aviso."));
    {
        // A nested script takes over until its scope ends, then the outer one is active again. The
        // outer count therefore goes from 4 to 5, and the box "interno" is not in it.
        ScriptedDialogs inner;
        Dialogs::Information("interno");
        QCOMPARE(inner.Count(), 1);
    }
    Dialogs::Information("externo");
    QCOMPARE(dialogs.Count(), 5);
}

void TestForms::cursorGuardRestoresOnError() {
    QVERIFY(!QGuiApplication::overrideCursor());
    try {
        // The guard's destructor runs while the exception unwinds the block, before the catch is
        // entered, so the hourglass is gone on the error path as well.
        TCursorGuard hourglass;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw EDatabaseError("falhou");
    } catch (const EDatabaseError&) {
    }
    // overrideCursor() returns null when no override is set, which shows that the guard took back
    // exactly what it had set.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestForms::modalResultEndsModalDisplay() {
    Fixture f;
    f.button->OnClick = [&](QObject*) { f.form->SetModalResult(mrOk); };
    bool wasModal = false;
    // The step has to be registered before ShowModal, which does not return until the display
    // ends. What it sees is kept in wasModal and checked after the return.
    whenModal([&] {
        wasModal = f.form->Modal() && QApplication::activeModalWidget() == f.form;
        f.button->Click();
    });
    QCOMPARE(f.form->ShowModal(), mrOk);
    QVERIFY(wasModal);
    QVERIFY(!f.form->isVisible());
    QVERIFY(!f.form->Modal());
}

void TestForms::closeProtocolCanKeepModalFormOpen_data() {
    QTest::addColumn<int>("refusal");
    // Only the failing handler produces an error; a refusal through the query or the close action
    // is a normal outcome and must not reach the hook.
    QTest::addColumn<int>("hookCalls");
    QTest::newRow("close query refuses") << 0 << 0;
    QTest::newRow("close action none") << 1 << 0;
    QTest::newRow("close handler fails") << 2 << 1;
}

// The first attempt to end the display is refused; the form stays until the second.
void TestForms::closeProtocolCanKeepModalFormOpen() {
    QFETCH(int, refusal);
    QFETCH(int, hookCalls);
    HookRecorder hook;
    Fixture f;
    int attempts = 0;
    // The query refuses only in row 0 and only at attempt 1. In rows 1 and 2 it agrees, so that
    // closing gets as far as OnClose.
    f.form->OnCloseQuery = [&](QObject*, bool& canClose) { canClose = !(refusal == 0 && attempts == 1); };
    // Row 1 refuses by setting the action to caNone, row 2 by throwing. At attempt 2 neither
    // condition holds, the action keeps its default and the display ends.
    f.form->OnClose = [&](QObject*, TCloseAction& action) {
        if (attempts == 1 && refusal == 1)
            action = caNone;
        if (attempts == 1 && refusal == 2)
            throw EDatabaseError("erro ao gravar");
    };
    bool openAfterFirst = false;
    whenModal([&] {
        // The count goes up before Close because both handlers read it to tell the first attempt
        // from the second.
        ++attempts;
        f.form->Close();
        // The second attempt is a step of its own, so the first Close has returned before the
        // form's state is read. A refused close must leave the form visible and its modal result
        // back at mrNone, or the loop would end.
        whenModal([&] {
            openAfterFirst = f.form->isVisible() && f.form->ModalResult() == mrNone;
            ++attempts;
            f.form->Close();
        });
    });
    // Close() on a modal form gives mrCancel, and the refused first attempt leaves no trace in the
    // result.
    QCOMPARE(f.form->ShowModal(), mrCancel);
    QVERIFY(openAfterFirst);
    QCOMPARE(hook.messages.size(), hookCalls);
}

void TestForms::nonModalCloseHidesOrReleases_data() {
    // The enum travels as an int because a test data column needs a type known to Qt's meta-type
    // system; the test casts it back.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("released");
    QTest::newRow("hide") << int(caHide) << false << false;
    QTest::newRow("free") << int(caFree) << false << true;
    QTest::newRow("none") << int(caNone) << true << false;
}

void TestForms::nonModalCloseHidesOrReleases() {
    QFETCH(int, action);
    QFETCH(bool, visible);
    QFETCH(bool, released);
    auto* form = TForm::Create<TForm>();
    // The QPointer turns null when the form is deleted, so the test can ask whether it still
    // exists without touching freed memory.
    QPointer<TForm> alive(form);
    int destroyed = 0;
    form->OnDestroy = [&](QObject*) { ++destroyed; };
    form->OnClose = [&](QObject*, TCloseAction& a) { a = TCloseAction(action); };
    QVERIFY(showActive(form));
    form->close(); // the window's close box
    QCoreApplication::processEvents();
    // processEvents does not carry out deferred deletions posted at this level, so they are sent
    // explicitly; otherwise a form closed with caFree would still seem alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!alive, released);
    QCOMPARE(destroyed, released ? 1 : 0);
    // For caHide and caNone the form still exists and the test must release it. OnDestroy then
    // runs for the first time, so the count ends at 1 in all three rows.
    if (alive) {
        QCOMPARE(form->isVisible(), visible);
        form->Free();
        QCOMPARE(destroyed, 1);
    }
}

void TestForms::errorInsideModalLoopReachesHook() {
    HookRecorder hook;
    Fixture f;
    f.button->OnClick = [&](QObject*) { throw EDatabaseError("dentro do modal"); };
    whenModal([&] {
        // The handler throws inside the modal loop. This call must still return normally, so that
        // the next line can end the display; if the error ended the loop itself, the result would
        // not be the mrCancel set here.
        QTest::mouseClick(f.button, Qt::LeftButton);
        f.form->SetModalResult(mrCancel);
    });
    QCOMPARE(f.form->ShowModal(), mrCancel);
    QCOMPARE(hook.messages, QStringList{"dentro do modal"});
}

// A display in which a handler failed ends like any other: the error reaches the hook while the
// user goes on working (the arrow instead of the caller's hourglass), and once the user closes the
// form it is neither modal nor shown, the caller's cursor and the form's modal result are back, and
// the form can be shown again and released. No error crosses the event loop on the way.
void TestForms::modalStateComesBackAfterAFailedHandler() {
    HookRecorder hook;
    Fixture f;
    f.button->OnClick = [](QObject*) { throw std::runtime_error("falha no botão"); };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The start value must not be a real cursor shape: Qt::ArrowCursor is 0, so starting from 0
    // would pass even if the step never ran.
    int during = -1;
    whenModal([&] {
        QTest::mouseClick(f.button, Qt::LeftButton);
        during = QGuiApplication::overrideCursor()->shape();
        // This is the window's own close, the way a user ends the display, and it gives mrCancel
        // like Close().
        f.form->close();
    });
    QCOMPARE(f.form->ShowModal(), mrCancel);
    QCOMPARE(hook.messages, QStringList{"falha no botão"});
    QCOMPARE(during, int(Qt::ArrowCursor));
    QVERIFY(!f.form->Modal());
    QVERIFY(!f.form->isVisible());
    QCOMPARE(f.form->windowModality(), Qt::NonModal);
    // The null check comes first because the next line dereferences the cursor.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // This takes off the hourglass the test set itself. If ShowModal had left an override of its
    // own on Qt's cursor stack, the check after it would still find one.
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());

    // A second display of the same form shows that no modal state was left behind: it ends with
    // its own mrOk, not the earlier mrCancel.
    whenModal([&] { f.form->SetModalResult(mrOk); });
    QCOMPARE(f.form->ShowModal(), mrOk);
    f.form->Free();
    // The fixture's destructor frees any form that is not null, so the pointer has to be cleared
    // after this Free.
    f.form = nullptr;
}

// Code that Qt calls in the middle of its work lets no error go back into Qt: the hook gets it
// once that work is over, once however often the fault repeats meanwhile; an abort stays silent.
void TestForms::containedErrorsReachTheHookOnceAfterTheCall() {
    HookRecorder hook;
    QObject sender;
    // Three failures with the same sender and text stand for a fault that repeats, such as a cell
    // painted again and again; they must come out as one message.
    for (int cell = 0; cell < 3; ++cell)
        QVERIFY(!Application()->Contain(&sender, [] { throw EDatabaseError("célula ilegível"); }));
    // Contain returns false for an abort as well, since the work was not finished, though nothing
    // is reported later. Only a call that runs to its end returns true.
    QVERIFY(!Application()->Contain(&sender, [] { Abort(); }));
    QVERIFY(Application()->Contain(&sender, [] {}));
    // Nothing may reach the hook inside Contain itself; delivery waits for the event loop, which
    // QTRY_COMPARE runs until the list matches.
    QVERIFY(hook.messages.isEmpty());
    QTRY_COMPARE(hook.messages, QStringList{"célula ilegível"});
    QCOMPARE(hook.senders, QList<QObject*>{&sender});
    // Once the first message is delivered, a new error is reported again: repeats are held back
    // only while one is waiting.
    QVERIFY(!Application()->Contain(&sender, [] { throw Exception("de novo"); }));
    QTRY_COMPARE(hook.messages, (QStringList{"célula ilegível", "de novo"}));
}

namespace {
struct CreatedForm : TForm {
    // CreateForm fills this pointer, and it stays set after the form is gone, so the test resets
    // it at its end.
    static inline CreatedForm* Instance = nullptr;
    CreatedForm* seenInCreate = nullptr;
    CreatedForm() {
        // The handler records what the pointer held when creation ran. It would record null if
        // CreateForm assigned the pointer only after the handler.
        OnCreate = [this](QObject*) { seenInCreate = Instance; };
    }
};
} // namespace

void TestForms::createFormSetsReferenceBeforeCreationHandler() {
    // Starting from a finalized application makes sure no main form is left from before, since the
    // first form created takes that place.
    TApplication::Finalize();
    CreatedForm* second = nullptr;
    Application()->CreateForm(CreatedForm::Instance);
    Application()->CreateForm(second);
    QCOMPARE(CreatedForm::Instance->seenInCreate, CreatedForm::Instance);
    // The second form was created through the same call but does not replace the first as main
    // form.
    QCOMPARE(Application()->MainForm(), CreatedForm::Instance);
    int destroyed = 0;
    CreatedForm::Instance->OnDestroy = [&](QObject*) { ++destroyed; };
    second->OnDestroy = [&](QObject*) { ++destroyed; };
    // Finalize deletes the form without clearing Instance, so only a QPointer can show that it is
    // gone.
    QPointer<CreatedForm> first = CreatedForm::Instance;
    TApplication::Finalize();
    QVERIFY(!first);
    // Finalize releases both forms, the main one and the other, and runs the destroy handler of
    // each once.
    QCOMPARE(destroyed, 2);
    CreatedForm::Instance = nullptr;
}

void TestForms::enterMovesFocusLikeTab() {
    Fixture f;
    enterMovesOn(f.form);
    QVERIFY(showActive(f.form));
    f.edit1->setFocus();
    QTest::keyClicks(f.edit1, "ab");
    // Key_Return and Key_Enter are different Qt keys but must both reach the handler as 13, or one
    // of them would not move the focus.
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.edit2);
    // The Enter was consumed by the form, so the edit still holds just the typed text.
    QCOMPARE(f.edit1->text(), QStringLiteral("ab"));
    press(Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), f.memo);
}

void TestForms::memoKeepsEnterWhenFormSaysSo() {
    Fixture f;
    enterMovesOn(f.form);
    QVERIFY(showActive(f.form));
    f.memo->setFocus();
    QTest::keyClicks(f.memo, "linha 1");
    // The handler finds the memo active and leaves the key alone, so the focus stays and the text
    // gains a line break.
    press(Qt::Key_Return);
    QTest::keyClicks(f.memo, "linha 2");
    QCOMPARE(QApplication::focusWidget(), f.memo);
    QCOMPARE(f.memo->Text(), QStringLiteral("linha 1\nlinha 2"));
}

void TestForms::escapeThroughPopupShortcutCloses() {
    Fixture f;
    auto* menu = new TPopupMenu(f.form, QStringLiteral("PopupMenu3"));
    TMenuItem* sair = menu->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QKeySequence(Qt::Key_Escape), [&](QObject*) { f.form->Close(); });
    f.form->SetPopupMenu(menu);
    whenModal([&] {
        // The window must be active before the focus is set and the key sent, or the key might not
        // reach the edit.
        QVERIFY(QTest::qWaitForWindowActive(f.form));
        f.edit2->setFocus();
        press(Qt::Key_Escape);
    });
    QCOMPARE(f.form->ShowModal(), mrCancel);

    // Without the menu item (or with it disabled) Escape means nothing to the form.
    sair->setEnabled(false);
    QVERIFY(showActive(f.form));
    f.edit1->setFocus();
    press(Qt::Key_Escape);
    // A disabled item no longer takes the shortcut, and the form has no closing by Escape of its
    // own, so it stays open.
    QVERIFY(f.form->isVisible());
}

void TestForms::shortcutDispatchOrder_data() {
    QTest::addColumn<bool>("focusInGrid");
    QTest::addColumn<bool>("gridItemEnabled");
    QTest::addColumn<QString>("expected");
    // Three rows cover the search order: the focused control's menu, then the form's menu when the
    // first has the item disabled or the focus is elsewhere.
    QTest::newRow("control's menu first") << true << true << "modifica";
    QTest::newRow("disabled item passes on") << true << false << "form";
    QTest::newRow("elsewhere the form's") << false << true << "form";
}

// Enter means "change" in the control with its own menu, and the form's item elsewhere; a key no
// menu takes goes on to the key preview.
void TestForms::shortcutDispatchOrder() {
    QFETCH(bool, focusInGrid);
    QFETCH(bool, gridItemEnabled);
    QFETCH(QString, expected);
    Fixture f;
    QStringList ran;
    auto* panel = new TPanel(f.form, QStringLiteral("pnl"));
    panel->setGeometry(150, 40, 120, 40);
    auto* inPanel = new TEdit(panel, QStringLiteral("edtPainel"));
    inPanel->setGeometry(5, 5, 100, 20);
    auto* gridMenu = new TPopupMenu(f.form, QStringLiteral("PopupMenu2"));
    TMenuItem* modifica = gridMenu->Add(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                        QKeySequence(Qt::Key_Return), [&](QObject*) { ran << "modifica"; });
    modifica->setEnabled(gridItemEnabled);
    // The menu hangs on the panel while the focus goes to an edit inside it, so the search must
    // climb from the focused control through its parents.
    TPopupMenu::Attach(panel, gridMenu);
    auto* formMenu = new TPopupMenu(f.form, QStringLiteral("PopupMenu1"));
    // The same Return key is in both menus on purpose: only the order of the search decides which
    // item runs.
    formMenu->Add(QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::Key_Return),
                  [&](QObject*) { ran << "form"; });
    formMenu->Add(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F),
                  [&](QObject*) { ran << "filtro"; });
    f.form->SetPopupMenu(formMenu);
    f.form->KeyPreview = true;
    // Every key that reaches the preview is recorded, so a shortcut that also leaked through would
    // show up in the list.
    f.form->OnKeyPress = [&](QObject*, char16_t& key) { ran << QString("preview %1").arg(int(key)); };

    QVERIFY(showActive(f.form));
    (focusInGrid ? static_cast<QWidget*>(inPanel) : f.edit1)->setFocus();
    press(Qt::Key_Return);
    // The whole list is compared, so exactly one item ran and the preview did not see the Return.
    QCOMPARE(ran, QStringList{expected});
    // The control's own menu has no Ctrl+F, so the form's item takes it even with the focus inside
    // the panel.
    press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ran.last(), QStringLiteral("filtro"));
    press(Qt::Key_X);
    // No menu has X, so it goes on to the preview as a character: 120 is the lower case x, since
    // no Shift was held.
    QCOMPARE(ran.last(), QStringLiteral("preview 120"));
}

void TestForms::clearingActiveControlRunsExitOnce() {
    Fixture f;
    QVERIFY(showActive(f.form));
    int exits = 0;
    f.edit1->OnExit = [&](QObject* sender) {
        QCOMPARE(sender, f.edit1);
        ++exits;
    };
    f.edit1->setFocus();
    QCOMPARE(f.form->ActiveControl(), f.edit1);
    // The exit handler runs inside this call, so the count is already 1 on the next line, before
    // any event is processed.
    f.form->SetActiveControl(nullptr);
    QCOMPARE(exits, 1);
    QCOMPARE(f.form->ActiveControl(), nullptr);
    // Focus events that arrive late must not run the handler a second time.
    QCoreApplication::processEvents();
    QCOMPARE(exits, 1);
}

void TestForms::abortInExitReachesCallerOfClear() {
    HookRecorder hook;
    Fixture f;
    QVERIFY(showActive(f.form));
    int exits = 0;
    f.edit1->OnExit = [&](QObject*) {
        ++exits;
        Abort();
    };
    f.edit1->setFocus();
    // When code changes the control, the error goes to that code rather than the hook, so the
    // caller can stop its own work.
    QVERIFY_THROWS_EXCEPTION(EAbort, f.form->SetActiveControl(nullptr));
    QCOMPARE(exits, 1);
    // A failed exit leaves the control as the active one; it does not count as left.
    QCOMPARE(f.form->ActiveControl(), f.edit1);
    QVERIFY(hook.messages.isEmpty());
    // Still the control entered: leaving it again runs the exit step again.
    f.edit1->OnExit = [&](QObject*) { ++exits; };
    f.form->SetActiveControl(f.edit2);
    QCOMPARE(exits, 2);
    QCOMPARE(QApplication::focusWidget(), f.edit2);
}

// The user tabs away: the exit handler runs once inside the guard; it may send the focus back.
void TestForms::userLeavingRunsExitInsideGuard() {
    HookRecorder hook;
    Fixture f;
    int exits = 0, enters = 0;
    f.edit1->OnEnter = [&](QObject*) { ++enters; };
    f.edit1->OnExit = [&](QObject*) {
        ++exits;
        // The focus is sent back before the throw, while the exit is still running. This must not
        // start another exit, which would raise the count above 1.
        f.edit1->setFocus();
        throw EDatabaseError("produto inválido");
    };
    f.edit1->setFocus();
    QVERIFY(showActive(f.form));
    // The focus was set before the form was shown, and showing it makes up the single entry.
    QCOMPARE(enters, 1);
    press(Qt::Key_Tab);
    QCOMPARE(exits, 1);
    QCOMPARE(hook.messages, QStringList{"produto inválido"});
    QCOMPARE(QApplication::focusWidget(), f.edit1);
    // Coming back from a failed exit is no new entry, so OnEnter does not run again.
    QCOMPARE(enters, 1);
}

void TestForms::toolBarStripLayout() {
    Fixture f;
    f.form->SetClientSize(398, 210);
    const TToolBarStrip strip = BuildToolBarStrip(f.form);
    auto* sair = new TSpeedButton(nullptr, QStringLiteral("B_Sair"));
    sair->SetCaption(QStringLiteral("&Sair"));
    sair->SetGlyph(TGlyph::Exit);
    strip.ToolBar1->Add(sair);
    QVERIFY(showActive(f.form));
    QCOMPARE(strip.Panel_ToolBar->geometry(), QRect(0, 0, 398, 37));
    QCOMPARE(strip.Panel_TopToolBar->geometry(), QRect(0, 0, 398, 5));
    // The rows add up from the top: 5 for the upper panel, then 30 for the tool bar, which ends at
    // 35. The bevel starts at 34 and so overlaps it by one pixel, ending at 37, the height of the
    // whole strip.
    QCOMPARE(strip.ToolBar1->geometry(), QRect(0, 5, 398, 30));
    QCOMPARE(strip.Bevel_Panel->geometry(), QRect(0, 34, 398, 3));
    QCOMPARE(strip.Panel_ToolBar->Color(), clWhite);
    QCOMPARE(sair->pos(), QPoint(0, 0));
    QCOMPARE(sair->size(), QSize(65, 26));
    QCOMPARE(sair->palette().color(QPalette::ButtonText), clNavy);
    QVERIFY(sair->font().bold());
    // Qt reports this name only if the class has its own meta-object; otherwise it would be that
    // of a base class.
    QCOMPARE(QString(sair->metaObject()->className()), QStringLiteral("TSpeedButton"));
    QCOMPARE(f.form->findChild<QWidget*>("Bevel_Panel"), strip.Bevel_Panel);
    // The strip paints white with the bottom line's shadow over it.
    const QImage image = strip.Panel_ToolBar->grab().toImage();
    QCOMPARE(image.pixelColor(200, 2), clWhite);
    // Row 35 is the middle one of the bevel's three, 34 to 36, and holds the shadow; row 2 above
    // lies in the white upper panel.
    QCOMPARE(image.pixelColor(200, 35), QColor(128, 128, 128));
    // The glyph above, the navy caption below, both inside the 26 pixels of the button.
    const QImage button = sair->grab().toImage();
    // Counts the pixels that pass the test over the full width, in rows from top up to but not
    // including bottom.
    auto count = [&](int top, int bottom, auto&& test) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < button.width(); ++x)
                n += test(button.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // The limits are loose because smoothed text edges blend with the background and rarely keep
    // the exact colour.
    const auto navy = [](const QColor& c) { return c.blue() > 90 && c.red() < 70 && c.green() < 70; };
    const auto green = [](const QColor& c) { return c.green() > 120 && c.red() < 60 && c.blue() < 60; };
    QVERIFY(count(14, 26, navy) > 10);
    // Rows 0 to 12 belong to the glyph and 14 to 25 to the caption; row 13 between them is left
    // out of both counts.
    QCOMPARE(count(0, 13, navy), 0);
    QVERIFY(count(0, 13, green) > 5);
}

// Disabled, a tool bar button drops its navy caption for the style's greyed text.
void TestForms::disabledSpeedButtonLooksDisabled() {
    TSpeedButton button(nullptr, QStringLiteral("B_Teste"));
    button.SetCaption(QStringLiteral("&Altera"));
    const auto navyPixels = [&] {
        // grab() renders the widget without its being shown, so the button needs neither a parent
        // nor a form.
        const QImage image = button.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.blue() > 90 && c.red() < 70 && c.green() < 70 ? 1 : 0;
            }
        return n;
    };
    // The caption must be found in navy first; otherwise the zero after disabling would prove
    // nothing.
    QVERIFY(navyPixels() > 10);
    button.SetEnabled(false);
    QCOMPARE(navyPixels(), 0);
    QVERIFY(button.font().bold());
}

void TestForms::alignLayoutKeepsEdges() {
    TPanel parent;
    parent.resize(400, 300);
    // Only the size across the edge is fixed, the height at top or bottom and the width at the
    // sides; the layout supplies the other, so the 0 passed for it is not used.
    auto make = [&](const char* name, TAlign align, int w, int h) {
        auto* p = new TPanel(&parent, name);
        if (align == alTop || align == alBottom)
            p->setFixedHeight(h);
        if (align == alLeft || align == alRight)
            p->setFixedWidth(w);
        SetAlign(p, align);
        return p;
    };
    // The client is created first and the left panel before the top one, to show that the result
    // follows the alignment and not the order of creation.
    TPanel* client = make("client", alClient, 0, 0);
    TPanel* left = make("left", alLeft, 50, 0);
    TPanel* top = make("top", alTop, 0, 37);
    TPanel* bottom = make("bottom", alBottom, 0, 20);
    TPanel* hidden = make("hidden", alTop, 0, 100);
    hidden->hide();
    // Without SetAlign the panel stays out of the layout and keeps the place it was given.
    auto* free = new TPanel(&parent, "free");
    free->setGeometry(300, 200, 10, 10);
    parent.show();
    QCoreApplication::processEvents();
    QCOMPARE(top->geometry(), QRect(0, 0, 400, 37));
    QCOMPARE(bottom->geometry(), QRect(0, 280, 400, 20));
    // Top and bottom take the full width first, so the left panel gets the height between them:
    // 300 - 37 - 20 = 243. The client has the rest of the width, 400 - 50 = 350.
    QCOMPARE(left->geometry(), QRect(0, 37, 50, 243));
    QCOMPARE(client->geometry(), QRect(50, 37, 350, 243));
    QCOMPARE(free->geometry(), QRect(300, 200, 10, 10));
    parent.resize(500, 300);
    // Shown, the second top panel claims its space below the first, at 37. The client then starts
    // at 37 + 100 = 137 and keeps 300 - 137 - 20 = 143 of height.
    hidden->show();
    QCoreApplication::processEvents();
    QCOMPARE(hidden->geometry(), QRect(0, 37, 500, 100));
    QCOMPARE(client->geometry(), QRect(50, 137, 450, 143));
}

void TestForms::fontsOfTheFormsAreMapped_data() {
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("installed");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Liberation Sans";
    QTest::newRow("Verdana") << "Verdana"
                             << "DejaVu Sans";
}

void TestForms::fontsOfTheFormsAreMapped() {
    QFETCH(QString, named);
    QFETCH(QString, installed);
    // The call is made for its effect: the application object must exist before the fonts are
    // looked up.
    Application();
    // QFontInfo tells the font really used, not the one asked for, so the mapped family has to be
    // installed where the test runs.
    QCOMPARE(QFontInfo(QFont(named, 8)).family(), installed);
}

void TestForms::checkBoxClickRunsWhenCheckedByCode() {
    TCheckBox chkPeriodo(nullptr, QStringLiteral("chkPeriodo"), QStringLiteral("Período"));
    QList<bool> seen;
    chkPeriodo.OnClick = [&](QObject*) { seen << chkPeriodo.Checked(); };
    chkPeriodo.SetChecked(true);
    // Setting the state it already has is no change and runs no handler, so three calls leave two
    // entries: true, then false.
    chkPeriodo.SetChecked(true);
    chkPeriodo.SetChecked(false);
    QCOMPARE(seen, (QList<bool>{true, false}));
}

QTEST_MAIN(TestForms)
#include "test_forms.moc"
