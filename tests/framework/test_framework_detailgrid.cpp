// The detail form framework on a real table: the record operations, the save in one transaction,
// the question on closing, the exit checks run once before a save, and the read-only lock.
#include "FrameworkTest.h"
#include "ScriptedDialogs.h"
#include "framework/C_DetailGrid5.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TDataSetTableModel.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"

#include <QLineEdit>
#include <memory>

namespace {

// A speed button of a class of its own: the lock compares exact class names and leaves it alone.
class TBotaoProprio : public TSpeedButton {
    Q_OBJECT
public:
    using TSpeedButton::TSpeedButton;
};

// A detail form of the test table, as a derived form would build it.
class TF_Detalhe : public TF_DetailGrid5 {
public:
    TDBEdit* edtNome;
    TDBEdit* edtValor;
    TDBGrid* Grade;
    TDBGrid* Grade2;
    TSpeedButton* btnExtra;
    TBotaoProprio* btnProprio;
    int exits = 0;

    explicit TF_Detalhe(TDataSource* source) : TF_DetailGrid5(nullptr, "F_Detalhe") {
        edtNome = new TDBEdit(this, "edtNome");
        edtNome->setGeometry(10, 50, 200, 22);
        edtNome->SetDataSource(source);
        edtNome->SetDataField("NOME");
        // The name suggests a value for an empty one, as an exit check of a real form would.
        edtNome->OnExit = [this](QObject*) {
            ++exits;
            if (MainTable->FieldByName("VALOR")->IsNull())
                MainTable->FieldByName("VALOR")->SetAsFloat(9.99);
        };
        edtValor = new TDBEdit(this, "edtValor");
        edtValor->setGeometry(10, 80, 100, 22);
        edtValor->SetDataSource(source);
        edtValor->SetDataField("VALOR");
        Grade = new TDBGrid(this, "Grade");
        Grade->setGeometry(10, 110, 300, 100);
        Grade->SetDataSource(source);
        Grade2 = new TDBGrid(this, "Grade2");
        Grade2->setGeometry(10, 220, 300, 100);
        btnExtra = new TSpeedButton(this, "btnExtra");
        btnExtra->move(320, 50);
        btnProprio = new TBotaoProprio(this, "btnProprio");
        btnProprio->move(320, 80);
        edtNome->setFocus();
    }
};

} // namespace

class TestDetailGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TQuery> tabela;
    std::unique_ptr<TUpdateSQL> upd;
    std::unique_ptr<TDataSource> ds;
    TF_Detalhe* form = nullptr;
    int nextId = 100;

    QVariant scalar(const QString& sql) const { return banco->scalar(sql); }
    void type(TDBEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private slots:
    void init() {
        banco = std::make_unique<Banco>();
        banco->db.exec("CREATE TABLE public.fw_item (id integer PRIMARY KEY, nome varchar(40) NOT NULL, "
                       "valor numeric(12,2))");
        banco->db.exec("GRANT ALL ON public.fw_item TO PUBLIC");
        banco->db.exec("INSERT INTO public.fw_item VALUES (1, 'Caneta', 2.50), (2, 'Borracha', 1.00)");
        dialogs = std::make_unique<ScriptedDialogs>();
        tabela = std::make_unique<TQuery>(nullptr, "tabela");
        tabela->SetDatabaseName("Data_Base");
        tabela->SQL().Add("SELECT ID, NOME, VALOR FROM public.fw_item ORDER BY ID");
        upd = std::make_unique<TUpdateSQL>(nullptr, "upd");
        upd->InsertSQL().Add("INSERT INTO public.fw_item (id, nome, valor) VALUES (:ID, :NOME, :VALOR)");
        upd->ModifySQL().Add("UPDATE public.fw_item SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID");
        upd->DeleteSQL().Add("DELETE FROM public.fw_item WHERE id = :OLD_ID");
        tabela->CachedUpdates = true;
        tabela->UpdateObject = upd.get();
        nextId = 100;
        tabela->OnNewRecord = [this](TDataSet* d) { d->FieldByName("ID")->SetAsInteger(nextId++); };
        tabela->Open();
        ds = std::make_unique<TDataSource>(nullptr, "ds");
        ds->SetDataSet(tabela.get());
        form = TForm::Create<TF_Detalhe>(ds.get());
    }
    void cleanup() {
        form->Free();
        ds.reset();
        tabela.reset();
        upd.reset();
        dialogs.reset();
        banco.reset();
    }

    void newRecordIsSavedAndCommitted() {
        bool firstField = false;
        WhileModal modal(form, {[&] {
                             activate(form);
                             firstField = QApplication::focusWidget() == form->edtNome;
                             type(form->edtNome, "Regua");
                             type(form->edtValor, "4,5");
                             form->B_Grava->Click();
                         }});
        form->NovoRegistro(tabela.get());
        QVERIFY(firstField);
        QVERIFY(!form->isVisible());
        QCOMPARE(scalar("SELECT nome || ' ' || valor FROM public.fw_item WHERE id = 100").toString(),
                 QString("Regua 4.50"));
        QCOMPARE(tabela->State(), dsBrowse);
        QVERIFY(!tabela->UpdatesPending());
        QVERIFY(!banco->database()->InTransaction());
        QCOMPARE(dialogs->Count(), 0);
    }

    // Saving runs the focused edit's exit check exactly once, before the post.
    void exitCheckRunsOnceBeforeThePost() {
        int exitsAtPost = -1;
        tabela->BeforePost = [&](TDataSet*) { exitsAtPost = form->exits; };
        WhileModal modal(form, {[&] {
                             activate(form);
                             type(form->edtNome, "Compasso");
                             form->B_Grava->Click();
                         }});
        form->NovoRegistro(tabela.get());
        QCOMPARE(exitsAtPost, 1);
        QCOMPARE(form->exits, 1);
        QCOMPARE(scalar("SELECT nome || ' ' || valor FROM public.fw_item WHERE id = 100").toString(),
                 QString("Compasso 9.99"));
    }

    // One transaction: the commit hook runs inside it after the updates were applied, and nobody
    // else sees the record before the commit.
    void saveIsOneTransaction() {
        bool inTransaction = false;
        QVariant seenOutside;
        form->OnCommit = [&](bool exclusao) {
            QVERIFY(!exclusao);
            inTransaction = banco->database()->InTransaction();
            seenOutside = scalar("SELECT count(*) FROM public.fw_item WHERE id = 100");
        };
        form->MainTable = tabela.get();
        form->Novo();
        tabela->FieldByName("NOME")->SetAsString("Lápis");
        form->Grava();
        QVERIFY(inTransaction);
        QCOMPARE(seenOutside.toInt(), 0);
        QCOMPARE(scalar("SELECT nome FROM public.fw_item WHERE id = 100").toString(), QString("Lápis"));
        QVERIFY(!banco->database()->InTransaction());
        QVERIFY(!tabela->UpdatesPending());
    }

    // A validation that refuses the post leaves nothing written, no transaction, the record being
    // edited and the form open; once corrected the save goes through.
    void refusedValidationKeepsTheFormOpen() {
        tabela->BeforePost = [](TDataSet* d) {
            if (d->FieldByName("VALOR")->AsFloat() <= 0) {
                Dialogs::Warning("ATENÇÃO! Informe o valor.");
                Abort();
            }
        };
        bool open = false, editing = false, written = true, transaction = true;
        WhileModal modal(form, {[&] {
                             activate(form);
                             type(form->edtValor, "0");
                             type(form->edtNome, "Cola");
                             form->B_Grava->Click();
                             open = form->isVisible() && form->ModalResult() == mrNone;
                             editing = tabela->State() == dsInsert;
                             written = scalar("SELECT count(*) FROM public.fw_item").toInt() != 2;
                             transaction = banco->database()->InTransaction();
                             type(form->edtValor, "3");
                             form->B_Grava->Click();
                         }});
        form->NovoRegistro(tabela.get());
        QVERIFY(open);
        QVERIFY(editing);
        QVERIFY(!written);
        QVERIFY(!transaction);
        QCOMPARE(dialogs->Texts(), QStringList{"ATENÇÃO! Informe o valor."});
        QCOMPARE(scalar("SELECT valor FROM public.fw_item WHERE nome = 'Cola'").toDouble(), 3.0);
    }

    // A failing save shows its error (no exception leaves the click), rolls back and goes back to
    // editing; the form stays open.
    void failedSaveRollsBackAndStaysOpen() {
        bool open = false;
        TDataSetState state = dsInactive;
        WhileModal modal(form, {[&] {
                             activate(form);
                             tabela->FieldByName("ID")->SetAsInteger(1);
                             type(form->edtNome, "Duplicado");
                             form->B_Grava->Click();
                             open = form->isVisible() && form->ModalResult() == mrNone;
                             state = tabela->State();
                             dialogs->Answer(mrNo);
                             form->B_Sair->Click();
                         }});
        form->NovoRegistro(tabela.get());
        QVERIFY(open);
        QCOMPARE(state, dsEdit);
        QCOMPARE(dialogs->Count(), 2);
        QVERIFY2(dialogs->Texts()[0].contains("duplicate key"), qPrintable(dialogs->Texts()[0]));
        QCOMPARE(dialogs->Boxes()[0].kind, Dialogs::Kind::Error);
        QCOMPARE(scalar("SELECT count(*) FROM public.fw_item").toInt(), 2);
        QVERIFY(!banco->database()->InTransaction());
        QCOMPARE(tabela->RecordCount(), 2);
    }

    void closingAsksOnlyWhenSomethingChanged_data() {
        QTest::addColumn<QString>("typed"); // empty: nothing changed
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("saved"); // the name in the table afterwards
        QTest::newRow("unchanged") << "" << int(mrNone) << false << "Caneta";
        QTest::newRow("changed, Yes saves") << "Pincel" << int(mrYes) << false << "Pincel";
        QTest::newRow("changed, No discards") << "Pincel" << int(mrNo) << false << "Caneta";
        QTest::newRow("changed, Cancel stays") << "Pincel" << int(mrCancel) << true << "Caneta";
    }
    void closingAsksOnlyWhenSomethingChanged() {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, staysOpen);
        QFETCH(QString, saved);
        bool open = false;
        WhileModal modal(form, {[&] {
                                    activate(form);
                                    if (!typed.isEmpty())
                                        type(form->edtNome, typed);
                                    dialogs->Answer(answer);
                                    press(Qt::Key_Escape);
                                },
                                [&] {
                                    open = true;
                                    dialogs->Answer(mrNo);
                                    form->B_Sair->Click();
                                }});
        form->AlteraRegistro(tabela.get());
        QCOMPARE(open, staysOpen);
        const QStringList question{"Dados alterados. Deseja gravar o registro?"};
        QCOMPARE(dialogs->Texts(), typed.isEmpty() ? QStringList()
                                   : staysOpen     ? question + question
                                                   : question);
        QCOMPARE(scalar("SELECT nome FROM public.fw_item WHERE id = 1").toString(), saved);
        QCOMPARE(tabela->FieldByName("NOME")->AsString(), saved);
        QCOMPARE(tabela->State(), dsBrowse);
    }

    // "Novo" saves the record shown, inserts a fresh one and prepares the screen again.
    void newButtonSavesAndInsertsAgain() {
        bool inserting = false, firstField = false;
        WhileModal modal(form, {[&] {
                             activate(form);
                             type(form->edtNome, "Caneta azul");
                             form->B_Novo->Click();
                             inserting =
                                 tabela->State() == dsInsert && tabela->FieldByName("ID")->AsInteger() == 100;
                             firstField = QApplication::focusWidget() == form->edtNome;
                             dialogs->Answer(mrNo);
                             form->B_Sair->Click();
                         }});
        form->AlteraRegistro(tabela.get());
        QVERIFY(inserting);
        QVERIFY(firstField);
        QCOMPARE(scalar("SELECT nome FROM public.fw_item WHERE id = 1").toString(), QString("Caneta azul"));
        QCOMPARE(scalar("SELECT count(*) FROM public.fw_item").toInt(), 2);
        QCOMPARE(tabela->RecordCount(), 2);
    }

    // Showing a record disables saving and inserting meanwhile, and gives each its own state back.
    void consultShowsWithoutSaving() {
        form->Novo1->SetEnabled(false);
        QList<bool> during;
        TDataSetState state = dsInactive;
        WhileModal modal(
            form, {[&] {
                for (QObject* o : QList<QObject*>{form->B_Grava, form->B_Novo, form->Grava1, form->Novo1})
                    during << o->property("enabled").toBool();
                state = tabela->State();
                form->B_Sair->Click();
            }});
        form->ConsultaRegistro(tabela.get());
        QCOMPARE(during, QList<bool>({false, false, false, false}));
        QCOMPARE(state, dsBrowse);
        QVERIFY(form->B_Grava->Enabled());
        QVERIFY(form->B_Novo->Enabled());
        QVERIFY(form->Grava1->Enabled());
        QVERIFY(!form->Novo1->Enabled());
        QCOMPARE(dialogs->Count(), 0);
    }

    // Looking at a record never writes it: typing starts no edit, closing asks nothing, and what a
    // handler changed meanwhile is taken back, so no later save carries it; with or without the
    // change rights an earlier opening read.
    void consultNeverWrites_data() {
        QTest::addColumn<bool>("noUpdate");
        QTest::newRow("with change rights") << false;
        QTest::newRow("without change rights") << true;
    }
    void consultNeverWrites() {
        QFETCH(bool, noUpdate);
        form->NO_Update = noUpdate;
        // A control of the form that writes by code, as a derived form's handler may.
        form->btnExtra->OnClick = [this](QObject*) {
            tabela->Edit();
            tabela->FieldByName("VALOR")->SetAsFloat(7);
        };
        QString shown;
        TDataSetState whileTyping = dsInactive;
        WhileModal modal(form, {[&] {
                             activate(form);
                             type(form->edtNome, "Consultado");
                             whileTyping = tabela->State();
                             shown = form->edtNome->text();
                             form->btnExtra->Click();
                             press(Qt::Key_Escape);
                         }});
        form->ConsultaRegistro(tabela.get());
        QCOMPARE(whileTyping, dsBrowse);
        QCOMPARE(shown, QString("Caneta"));
        QCOMPARE(dialogs->Count(), 0);
        QCOMPARE(tabela->State(), dsBrowse);
        QVERIFY(!tabela->UpdatesPending());
        QCOMPARE(tabela->FieldByName("VALOR")->AsFloat(), 2.5);

        // The next change of another record saves that record alone.
        QVERIFY(tabela->Locate("ID", 2));
        form->MainTable = tabela.get();
        form->Altera();
        tabela->FieldByName("NOME")->SetAsString("Borracha branca");
        form->Grava();
        QCOMPARE(scalar("SELECT string_agg(nome || ' ' || valor, ', ' ORDER BY id) FROM public.fw_item")
                     .toString(),
                 QString("Caneta 2.50, Borracha branca 1.00"));
    }

    // An insert whose insert event fails (its key could not be read) leaves no blank record and
    // shows no form.
    void failedInsertEventLeavesNoBlankRecord() {
        tabela->AfterInsert = [](TDataSet*) {
            throw EDatabaseError("sequence \"sq_item\" does not exist", "42P01");
        };
        bool shown = false;
        Quando visto([this] { return form->isVisible(); },
                     [&] {
                         shown = true;
                         form->SetModalResult(mrCancel);
                     });
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, form->NovoRegistro(tabela.get()));
        QVERIFY(!visto.Ran());
        QVERIFY(!shown);
        QCOMPARE(tabela->State(), dsBrowse);
        QCOMPARE(tabela->RowCount(), 2);
        QVERIFY(!tabela->UpdatesPending());
    }

    // A user who may not change records but typed a new one is asked before it is discarded; an
    // unchanged record opened locked still closes without a question.
    void newRecordOfAUserWithoutChangeRightsIsAskedAbout() {
        banco->restrict(0, 1, 0);
        WhileModal modal(form, {[&] {
                             activate(form);
                             type(form->edtNome, "Apontador");
                             dialogs->Answer(mrNo);
                             press(Qt::Key_Escape);
                         }});
        form->NovoRegistro(tabela.get());
        QCOMPARE(dialogs->Texts(), QStringList{"Dados alterados. Deseja gravar o registro?"});
        QCOMPARE(tabela->State(), dsBrowse);
        QCOMPARE(tabela->RowCount(), 2);
        QCOMPARE(scalar("SELECT count(*) FROM public.fw_item").toInt(), 2);

        dialogs->Clear();
        WhileModal locked(form, {[&] {
                              activate(form);
                              press(Qt::Key_Escape);
                          }});
        form->AlteraRegistro(tabela.get());
        QCOMPARE(dialogs->Count(), 0);
        QCOMPARE(tabela->State(), dsBrowse);
    }

    // A statement that failed inside the save made the server give the transaction up; even when
    // the failure was swallowed, the save reports an error and nothing is committed.
    void swallowedFailureInsideTheSaveIsNoSuccess() {
        form->OnCommit = [this](bool) {
            try {
                banco->exec("SELECT 1 / 0");
            } catch (const EDatabaseError&) {
                // A hook that does not let its failure go on.
            }
        };
        form->MainTable = tabela.get();
        form->Altera();
        tabela->FieldByName("NOME")->SetAsString("Nunca gravado");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, form->Grava());
        QCOMPARE(scalar("SELECT nome FROM public.fw_item WHERE id = 1").toString(), QString("Caneta"));
        QVERIFY(!banco->database()->InTransaction());
        QCOMPARE(tabela->State(), dsEdit);
        QCOMPARE(tabela->FieldByName("NOME")->AsString(), QString("Nunca gravado"));
    }

    // An edit in a grid of a modal form that the dataset refuses never unwinds through Qt: the
    // error is shown once after Qt's call, the change is taken back, the form goes on and closes
    // normally. A dataset closed under an open editor takes nothing either.
    void refusedGridEditInAModalForm() {
        tabela->BeforePost = [](TDataSet* d) {
            if (d->FieldByName("NOME")->AsString() == "Recusado")
                throw EDatabaseError("nome recusado", "P0001");
        };
        const QModelIndex cell = form->Grade->Model()->index(0, 1);
        // Types text into the cell's editor (Qt's own delegate); leaving it makes Qt commit it.
        const auto editCell = [&](const QString& text, bool leave) {
            form->Grade->setFocus();
            form->Grade->setCurrentIndex(cell);
            form->Grade->edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->setText(text);
            if (leave)
                form->edtValor->setFocus();
        };
        QStringList shownAfterRefusal;
        TDataSetState afterRefusal = dsInactive, afterClosing = dsBrowse;
        bool usable = false, writtenWhileClosed = true;
        WhileModal modal(form, {[&] {
                                    activate(form);
                                    editCell("Recusado", true);
                                },
                                [&] {
                                    shownAfterRefusal = dialogs->Texts();
                                    afterRefusal = tabela->State();
                                    usable = form->Modal() && form->isVisible();
                                    editCell("Aceito", true);
                                },
                                [&] {
                                    editCell("Nunca", false);
                                    tabela->Close();
                                    form->edtValor->setFocus();
                                    writtenWhileClosed = form->Grade->Model()->setData(cell, "Nunca");
                                    afterClosing = tabela->State();
                                    form->B_Sair->Click();
                                }});
        // The form shows the record its grid edits, as a record operation would set it.
        form->MainTable = tabela.get();
        const TModalResult result = form->ShowModal();
        QCOMPARE(modal.Ran(), 3);
        QCOMPARE(shownAfterRefusal, QStringList{"nome recusado"});
        QCOMPARE(afterRefusal, dsBrowse);
        QVERIFY(usable);
        QCOMPARE(afterClosing, dsInactive);
        QVERIFY(!writtenWhileClosed);
        QCOMPARE(result, mrCancel);
        QVERIFY(!form->Modal());
        QVERIFY(!form->isVisible());
        QCOMPARE(dialogs->Texts(), QStringList{"nome recusado"});
        tabela->Open();
        QCOMPARE(tabela->FieldByName("NOME")->AsString(), QString("Caneta"));
    }

    void deleteAsksOrTakesTheAnswer_data() {
        QTest::addColumn<bool>("pergunta");
        QTest::addColumn<int>("retorno"); // the answer given, or passed when not asking
        QTest::addColumn<bool>("deleted");
        QTest::newRow("asked, Yes") << true << int(mrYes) << true;
        QTest::newRow("asked, No") << true << int(mrNo) << false;
        QTest::newRow("not asked, 6") << false << 6 << true;
        QTest::newRow("not asked, 0") << false << 0 << false;
    }
    void deleteAsksOrTakesTheAnswer() {
        QFETCH(bool, pergunta);
        QFETCH(int, retorno);
        QFETCH(bool, deleted);
        bool hookDeleting = false;
        form->OnCommit = [&](bool exclusao) { hookDeleting = exclusao; };
        if (pergunta)
            dialogs->Answer(retorno);
        form->ExcluiRegistro(tabela.get(), pergunta, pergunta ? 0 : retorno);
        QCOMPARE(dialogs->Texts(), pergunta ? QStringList{"Deseja excluir registro?"} : QStringList());
        QCOMPARE(scalar("SELECT count(*) FROM public.fw_item WHERE id = 1").toInt(), deleted ? 0 : 1);
        QCOMPARE(tabela->RecordCount(), deleted ? 1 : 2);
        QCOMPARE(hookDeleting, deleted);
        QVERIFY(!tabela->UpdatesPending());
        QVERIFY(!banco->database()->InTransaction());
    }

    // The record comes back as the current one, the one the user chose, not the one after it.
    void failedDeleteBringsTheRecordBack() {
        upd->DeleteSQL().Assign({"DELETE FROM public.fw_item WHERE id = :OLD_ID AND 1 / 0 = 1"});
        int scrolledTo = 0;
        tabela->AfterScroll = [&](TDataSet* d) { scrolledTo = d->FieldByName("ID")->AsInteger(); };
        QVERIFY(tabela->Locate("ID", 1));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, form->ExcluiRegistro(tabela.get(), false, 6));
        QCOMPARE(tabela->FieldByName("ID")->AsInteger(), 1);
        QCOMPARE(scrolledTo, 1);
        QCOMPARE(tabela->RecordCount(), 2);
        QVERIFY(tabela->Locate("ID", 1));
        QVERIFY(!tabela->UpdatesPending());
        QVERIFY(!banco->database()->InTransaction());
        QCOMPARE(scalar("SELECT count(*) FROM public.fw_item").toInt(), 2);
    }

    // Without change rights every speed button but B_Sair and every menu item but Sair1 is disabled
    // and every data grid read-only; nothing is asked on closing. The next NovoRegistro gives each
    // its own earlier state back, also after the record was opened locked twice.
    void lockWithoutChangeRights() {
        form->btnExtra->SetEnabled(false);
        form->Modifica1->SetEnabled(false);
        form->Grade2->SetReadOnly(true);
        banco->restrict(0, 1, 0);

        const QList<QObject*> lockable{form->B_Novo,    form->B_Grava,   form->btnExtra,
                                       form->Novo1,     form->Grava1,    form->N1,
                                       form->Adiciona1, form->Modifica1, form->Exclui1};
        const auto enabledStates = [&] {
            QList<bool> states;
            for (QObject* o : lockable)
                states << o->property("enabled").toBool();
            return states;
        };
        QList<bool> locked;
        bool gridsReadOnly = false, exitKept = false, ownClassKept = false;
        for (int opening = 0; opening < 2; ++opening) {
            WhileModal modal(form, {[&] {
                                 activate(form);
                                 locked = enabledStates();
                                 gridsReadOnly = form->Grade->ReadOnly() && form->Grade2->ReadOnly();
                                 exitKept = form->B_Sair->Enabled() && form->Sair1->Enabled();
                                 ownClassKept = form->btnProprio->Enabled();
                                 type(form->edtNome, "Sem direito");
                                 press(Qt::Key_Escape);
                             }});
            form->AlteraRegistro(tabela.get());
            QCOMPARE(locked, QList<bool>(lockable.size(), false));
            QVERIFY(gridsReadOnly);
            QVERIFY(exitKept);
            QVERIFY(ownClassKept);
            QCOMPARE(dialogs->Count(), 0);
            QCOMPARE(tabela->State(), dsBrowse);
            QCOMPARE(tabela->FieldByName("NOME")->AsString(), QString("Caneta"));
        }
        QCOMPARE(scalar("SELECT nome FROM public.fw_item WHERE id = 1").toString(), QString("Caneta"));

        banco->restrict(0, 0, 0);
        QList<bool> restored;
        bool gridRestored = false;
        WhileModal modal(form, {[&] {
                             activate(form);
                             restored = enabledStates();
                             gridRestored = !form->Grade->ReadOnly() && form->Grade2->ReadOnly();
                             dialogs->Answer(mrNo);
                             form->B_Sair->Click();
                         }});
        form->NovoRegistro(tabela.get());
        QCOMPARE(restored, QList<bool>({true, true, false, true, true, true, true, false, true}));
        QVERIFY(gridRestored);
    }
};

QTEST_MAIN(TestDetailGrid)
#include "test_framework_detailgrid.moc"
