// The base forms' keyboard: Enter moving on or kept by the focused control in the four form
// families, Escape closing a single-screen window and doing nothing in a dialog, and the dialog's
// OK and Cancela leaving the edited control first.
#include "FrameworkTest.h"
#include "ScriptedDialogs.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_Filter5.h"
#include "framework/C_Global_Form5.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"

#include <memory>

namespace {

// One control of each kind, in this tab order, below the tool bar strip.
struct Controles {
    TEdit* edit;
    TDBGrid* grid;
    TMemo* memo;
    TGridView* view;
    TEdit* last;

    // Qt adds each new child widget to the end of the focus chain, so the order of these
    // constructors is the tab order. after() repeats it by hand, and the two must change together.
    // The struct only borrows the pointers; nothing in it deletes the controls.
    explicit Controles(TForm* form) {
        edit = new TEdit(form, "edit");
        edit->setGeometry(10, 50, 100, 22);
        grid = new TDBGrid(form, "grid");
        grid->setGeometry(10, 80, 200, 60);
        // Three columns give the indices 0 to 2, so enter() can start on the last one and see the
        // selection go back to the first.
        for (const char* field : {"A", "B", "C"})
            grid->AddColumn(field);
        memo = new TMemo(form, "memo");
        memo->setGeometry(220, 50, 120, 60);
        view = new TGridView(form, "view");
        view->setGeometry(220, 120, 120, 60);
        last = new TEdit(form, "last");
        last->setGeometry(10, 150, 100, 22);
    }

    // The names are those in the "control" column of the data tables. An empty or unknown name
    // gives null, which enter() takes as "no control has the focus"; escapeClosesSingleForm() uses
    // the result unchecked, so its rows must name one of these four.
    QWidget* byName(const QString& name) const {
        if (name == "edit")
            return edit;
        if (name == "grid")
            return grid;
        if (name == "memo")
            return memo;
        if (name == "view")
            return view;
        return nullptr;
    }
    // The control after each one in tab order.
    QWidget* after(QWidget* w) const {
        if (w == edit)
            return grid;
        if (w == grid)
            return memo;
        if (w == memo)
            return view;
        // The grid view lands here, and so would null or the last edit itself; the rows that
        // expect "next" start only from the edit, the memo or the grid view.
        return last;
    }
};

// Both entry families, and any misspelt name, fall through to the entry list at the end, so a new
// family needs its own branch before that.
TForm* makeForm(const QString& family) {
    if (family == "single")
        return TForm::Create<TF_Single_Form5>();
    if (family == "filter")
        return TForm::Create<TFilter5>();
    if (family == "detail")
        return TForm::Create<TF_DetailGrid5>();
    auto* list = TForm::Create<TF_EntryGrid5>();
    // The list reads its rights and opens its query when shown: not what these tests are about.
    list->OnShow = nullptr;
    // The two entry families differ only here: "entry" gives false and the edit keeps Enter,
    // "entry+preview" gives true and Enter moves on.
    list->KeyPreview = family == "entry+preview";
    return list;
}

} // namespace

// Each test gets a module and a dialog script of its own, made in init() and dropped in reverse
// order in cleanup(). The forms are made and freed inside the tests, so they live within the
// lifetime of both.
class TestBase : public QObject {
    Q_OBJECT
    std::unique_ptr<ModuloSemBanco> modulo;
    std::unique_ptr<ScriptedDialogs> dialogs;

private slots:
    void init() {
        modulo = std::make_unique<ModuloSemBanco>();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup() {
        // No test here expects a message box, so the list of shown texts must be empty. A box
        // raised by a key or a button handler therefore fails the test during which it appeared.
        QCOMPARE(dialogs->Texts(), QStringList());
        dialogs.reset();
        modulo.reset();
    }

    // The memo and the grid view are where the families part: in the single form they keep Enter,
    // in the filter it moves on from both. The data grid takes Enter as a column step in each
    // family tested with it.
    void enter_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("control"); // "" for no focused control
        // next: focus on the next control, nothing typed; column: the grid's selection from the last
        // column to the first; newline: the memo breaks the line; stays: the control keeps the key
        QTest::addColumn<QString>("effect");
        QTest::newRow("single, edit") << "single"
                                      << "edit"
                                      << "next";
        QTest::newRow("single, grid") << "single"
                                      << "grid"
                                      << "column";
        QTest::newRow("single, memo") << "single"
                                      << "memo"
                                      << "newline";
        QTest::newRow("single, grid view") << "single"
                                           << "view"
                                           << "stays";
        QTest::newRow("filter, edit") << "filter"
                                      << "edit"
                                      << "next";
        QTest::newRow("filter, grid") << "filter"
                                      << "grid"
                                      << "column";
        QTest::newRow("filter, memo") << "filter"
                                      << "memo"
                                      << "next";
        QTest::newRow("filter, grid view") << "filter"
                                           << "view"
                                           << "next";
        // With nothing focused, "stays" means that the focus is still nowhere after Enter and that
        // neither memo nor grid has changed.
        QTest::newRow("filter, no focus") << "filter"
                                          << ""
                                          << "stays";
        QTest::newRow("detail, edit") << "detail"
                                      << "edit"
                                      << "next";
        QTest::newRow("detail, grid") << "detail"
                                      << "grid"
                                      << "column";
        QTest::newRow("detail, memo") << "detail"
                                      << "memo"
                                      << "newline";
        QTest::newRow("entry, edit, no key preview") << "entry"
                                                     << "edit"
                                                     << "stays";
        QTest::newRow("entry+preview, edit") << "entry+preview"
                                             << "edit"
                                             << "next";
        QTest::newRow("entry+preview, grid") << "entry+preview"
                                             << "grid"
                                             << "column";
        QTest::newRow("entry+preview, memo") << "entry+preview"
                                             << "memo"
                                             << "next";
    }
    // Each row builds its form, puts focus and contents into a known state, presses Enter once and
    // checks the one effect named by the row.
    void enter() {
        QFETCH(QString, family);
        QFETCH(QString, control);
        QFETCH(QString, effect);
        TForm* form = makeForm(family);
        Controles c(form);
        QVERIFY(showActive(form));
        QWidget* focused = c.byName(control);
        if (focused) {
            focused->setFocus();
            // Focus can arrive only after events have been processed, so this waits for it; a key
            // sent earlier could reach another control.
            QTRY_COMPARE(QApplication::focusWidget(), focused);
        } else if (QWidget* any = QApplication::focusWidget()) {
            // Showing a window may focus a control by itself, which would spoil the row without
            // focus.
            any->clearFocus();
        }
        // The starting values make each effect visible: column 2 can wrap to 0, and a memo holding
        // "x" with the cursor at its end becomes "x\n" if it takes the key.
        c.grid->SetSelectedIndex(2);
        c.memo->setPlainText("x");
        c.memo->moveCursor(QTextCursor::End);
        c.edit->setText("x");

        press(Qt::Key_Return);

        if (effect == "next") {
            QCOMPARE(QApplication::focusWidget(), c.after(focused));
            QCOMPARE(c.edit->Text(), QString("x"));
            // Moving on from the memo must not break the line as well, so its text has to be
            // unchanged.
            QCOMPARE(c.memo->Text(), QString("x"));
        } else if (effect == "column") {
            QCOMPARE(c.grid->SelectedIndex(), 0);
            // Wrapping from the last column must not also leave the grid.
            QCOMPARE(QApplication::focusWidget(), c.grid);
        } else if (effect == "newline") {
            QCOMPARE(QApplication::focusWidget(), c.memo);
            QCOMPARE(c.memo->Text(), QString("x\n"));
        } else {
            QCOMPARE(QApplication::focusWidget(), focused);
            QCOMPARE(c.memo->Text(), QString("x"));
            QCOMPARE(c.grid->SelectedIndex(), 2);
        }
        form->Free();
    }

    void escapeClosesSingleForm_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("edit") << "edit";
        QTest::newRow("grid") << "grid";
        QTest::newRow("memo") << "memo";
        QTest::newRow("grid view") << "view";
    }
    void escapeClosesSingleForm() {
        QFETCH(QString, control);
        auto* form = TForm::Create<TF_Single_Form5>();
        Controles c(form);
        // ShowModal() blocks until the form closes, so the key press is handed over beforehand and
        // runs while the form is modal.
        WhileModal modal(form, {[&] {
                             activate(form);
                             c.byName(control)->setFocus();
                             press(Qt::Key_Escape);
                         }});
        QCOMPARE(form->ShowModal(), mrCancel);
        QVERIFY(!form->isVisible());
        form->Free();
    }

    // Escape is followed by a click on SpeedButton1, because a dialog that rightly ignores the key
    // would otherwise keep ShowModal() from returning.
    void escapeDoesNothingInDialog() {
        auto* dialog = TForm::Create<TFilter5>();
        Controles c(dialog);
        bool openAfterEscape = false;
        WhileModal modal(dialog, {[&] {
                             activate(dialog);
                             c.edit->setFocus();
                             press(Qt::Key_Escape);
                             // Lets a close that was only queued by the key take effect before the
                             // state is read.
                             QApplication::processEvents();
                             // Kept in a variable and checked after ShowModal(): both Escape
                             // closing the dialog and the later click would give mrCancel, so the
                             // result alone proves nothing. A failing QVERIFY here would also
                             // return from the lambda before the click.
                             openAfterEscape = dialog->isVisible() && dialog->ModalResult() == mrNone;
                             dialog->SpeedButton1->Click();
                         }});
        QCOMPARE(dialog->ShowModal(), mrCancel);
        QVERIFY(openAfterEscape);
        dialog->Free();
    }

    // OK and Cancela first take the focus from the edited control, so its exit checks run; a
    // refusal there keeps the dialog open.
    void dialogButtonsLeaveTheEditedControl_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancela") << false;
    }
    void dialogButtonsLeaveTheEditedControl() {
        QFETCH(bool, ok);
        auto* dialog = TForm::Create<TFilter5>();
        Controles c(dialog);
        TSpeedButton* button = ok ? dialog->SpeedButton2 : dialog->SpeedButton1;
        int exits = 0;
        bool refuse = true;
        // The first click meets a refusal and the second passes. Abort() stops the click without a
        // message, which the check in cleanup() confirms.
        c.edit->OnExit = [&](QObject*) {
            ++exits;
            if (refuse)
                Abort();
        };
        bool openAfterRefusal = false;
        WhileModal modal(dialog, {[&] {
                             activate(dialog);
                             c.edit->setFocus();
                             button->Click();
                             // The focus must be back on the edit, otherwise the second click
                             // would have no exit left to run.
                             openAfterRefusal = dialog->isVisible() && dialog->ModalResult() == mrNone &&
                                                QApplication::focusWidget() == c.edit;
                             refuse = false;
                             button->Click();
                         }});
        QCOMPARE(dialog->ShowModal(), ok ? mrOk : mrCancel);
        QVERIFY(openAfterRefusal);
        // One exit for each click: a check skipped on the way out, or run twice by one click,
        // would change the count.
        QCOMPARE(exits, 2);
        dialog->Free();
    }

    void toolBarStripLayout() {
        auto* single = TForm::Create<TF_Single_Form5>();
        QVERIFY(showActive(single));
        // The strip ends at 37 pixels, which is why the controls above are placed from 50 down.
        QCOMPARE(single->Panel_ToolBar->geometry(), QRect(0, 0, single->width(), 37));
        QCOMPARE(single->ToolBar1->height(), 30);
        QCOMPARE(single->B_Sair->size(), QSize(65, 26));
        QCOMPARE(single->B_Sair->Caption(), QString("&Sair"));
        // The dialog is never shown, so its button order and sizes must already be right after
        // creation.
        auto* dialog = TForm::Create<TFilter5>();
        const QList<QWidget*> buttons = dialog->ToolBar1->Items();
        QVERIFY(buttons.indexOf(dialog->SpeedButton2) < buttons.indexOf(dialog->SpeedButton1));
        QCOMPARE(dialog->SpeedButton2->size(), QSize(76, 25));
        single->Free();
        dialog->Free();
    }
};

// Supplies main() with the application object that widgets need. The moc include has to follow, as
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBase)
#include "test_framework_base.moc"
