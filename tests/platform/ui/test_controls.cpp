// The data-aware controls and the plain data grid on a real dataset: showing the current record,
// following scrolls and state changes, typing with the dataset put into edit, writing on leaving
// (by the user or by code) and before a post, lookups, date input and the grid's cursor.
#include "TestDatabase.h"
#include "UiTestSupport.h"

#include "ScriptedDialogs.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/TDBCheckBox.h"
#include "platform/ui/TDBDateEdit.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/TDBText.h"
#include "platform/ui/TDataSetTableModel.h"
#include "platform/ui/TFieldDataLink.h"

#include <QHeaderView>
#include <QRadioButton>

namespace {

// Items with a group each, on the module's alias attached to the test connection; a form with an
// edit on the name and one on the kind.
struct Fixture {
    // Members are built in this order and destroyed in reverse, so the order carries meaning:
    // connection takes its name from db, handle reads the bytes of connection, and the queries and
    // sources exist before the form whose controls point at them. Keeping connection as a member,
    // ahead of handle, also keeps the bytes behind constData() alive as long as handle.
    TestDatabase db;
    QByteArray connection = db.connectionName().toUtf8();
    TDBHandle handle{TDBHandle::Magic, "Default", connection.constData()};
    TDatabase database{nullptr, QStringLiteral("Database1")};
    TQuery items{nullptr, QStringLiteral("Q_Item")};
    TDataSource source{nullptr, QStringLiteral("DS_Item")};
    TQuery groups{nullptr, QStringLiteral("Q_Grupo")};
    TDataSource groupSource{nullptr, QStringLiteral("DS_Grupo")};
    TForm* form = TForm::Create<TForm>(nullptr, QStringLiteral("F_Item"));
    TDBEdit* edtNome = new TDBEdit(form, QStringLiteral("edtNome"));
    TDBEdit* edtTipo = new TDBEdit(form, QStringLiteral("edtTipo"));

    // Only the tables and the wiring are made here. Both queries stay closed, so a test can add
    // its own controls and handlers first and then watch what opening does to them.
    Fixture() {
        // The plain CREATE TABLE fails when the table is already there, so each Fixture needs a
        // database that doesn't hold these two tables yet.
        db.exec("CREATE TABLE public.grupo (codigo integer PRIMARY KEY, descricao varchar(30))");
        db.exec("INSERT INTO public.grupo VALUES (1, 'Grãos'), (2, 'Carnes'), (3, 'Bebidas')");
        db.exec("CREATE TABLE public.item (id integer PRIMARY KEY, nome varchar(30), quando date, obs text, "
                "tipo char(1), grupo integer, ativo char(1))");
        // The tests lean on these values: row 2 has no date and no memo text, row 3 has a memo of
        // two lines (the E'' literal turns \n into a line break), and id, group code and record
        // number are the same in each row. Changing a row means changing the expected values
        // below.
        db.exec("INSERT INTO public.item VALUES (1, 'Arroz', '2024-03-05', 'tipo 1', 'U', 1, 'S'), "
                "(2, 'Picanha', NULL, NULL, 'P', 2, 'N'), (3, 'Suco', '2024-01-31', E'linha 1\\nlinha 2', "
                "'U', 3, 'S')");
        db.exec("GRANT ALL ON public.item, public.grupo TO PUBLIC");
        // The queries get no pointer to the database. They carry the same name, "Data_Base", and
        // that is what ties them to it, so the three calls must agree.
        database.SetDatabaseName(QStringLiteral("Data_Base"));
        database.AttachHandle(&handle);
        items.SetDatabaseName(QStringLiteral("Data_Base"));
        // ORDER BY fixes the positions the tests compare: Arroz is record 1, Picanha 2 and Suco 3.
        // The seven columns are counted by the grid test.
        items.SQL().Add(
            QStringLiteral("SELECT id, nome, quando, obs, tipo, grupo, ativo FROM public.item ORDER BY id"));
        // The tests check values in the dataset's fields and don't read the table back, so an edit
        // counts here as soon as the field holds it.
        items.CachedUpdates = true;
        source.SetDataSet(&items);
        groups.SetDatabaseName(QStringLiteral("Data_Base"));
        groups.SQL().Add(QStringLiteral("SELECT codigo, descricao FROM public.grupo ORDER BY codigo"));
        groupSource.SetDataSet(&groups);
        form->SetClientSize(400, 300);
        edtNome->setGeometry(10, 10, 150, 22);
        edtNome->SetDataSource(&source);
        // The query names its columns in lower case and the controls ask for them in upper case,
        // so the tests also rely on field names being matched without regard to case.
        edtNome->SetDataField(QStringLiteral("NOME"));
        edtTipo->setGeometry(10, 40, 50, 22);
        edtTipo->SetDataSource(&source);
        edtTipo->SetDataField(QStringLiteral("TIPO"));
    }
    // The destructor body runs before the members are destroyed, so the form is freed while the
    // sources, queries and database its controls use still exist.
    ~Fixture() { form->Free(); }

    // The counting-mode group on the kind, "Unidade" and "Quilos" side by side.
    TDBRadioGroup* tipoUnidade() {
        auto* rg = new TDBRadioGroup(form, QStringLiteral("rgTipoUnidadeMedida"));
        rg->setGeometry(10, 130, 200, 50);
        rg->SetColumns(2);
        // The two lists run in parallel: item 0 shows "Unidade" and stands for the stored U, item
        // 1 shows "Quilos" and stands for P.
        rg->SetItems({QStringLiteral("Unidade"), QStringLiteral("Quilos")},
                     {QStringLiteral("U"), QStringLiteral("P")});
        rg->SetDataSource(&source);
        rg->SetDataField(QStringLiteral("TIPO"));
        return rg;
    }
};

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, and a skip here keeps the
    // test body from running. The unbound date test is skipped too, although it uses no table.
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
    }
    // Runs after a failed test as well, so an exception hook set by one test doesn't reach the
    // next.
    void cleanup() { Application()->ClearOnException(); }

    void controlsFollowScrollsAndStates();
    void typingThenLeavingWritesField_data();
    void typingThenLeavingWritesField();
    void clearingActiveControlWritesFieldThenRunsExit();
    void abortInExitStopsTheCallerWithFieldWritten();
    void detachedExitHandlerRunsOnceByHand();
    void postAsksFocusedControlForItsText();
    void dateEditBoundRefusesInvalidDate();
    void dateEditUnbound_data();
    void dateEditUnbound();
    void lookupComboBoxBoundAndUnbound();
    void gridKeepsCursorAndSelection();
    void radioGroupAndCheckBoxWriteOnClick();
    void radioGroupChoosesByArrowKeys();
};

void TestControls::controlsFollowScrollsAndStates() {
    Fixture f;
    auto* txt = new TDBText(f.form, QStringLiteral("txtNome"));
    txt->SetDataSource(&f.source);
    txt->SetDataField(QStringLiteral("nome"));
    auto* memo = new TDBMemo(f.form, QStringLiteral("edtObs"));
    memo->SetDataSource(&f.source);
    memo->SetDataField(QStringLiteral("OBS"));
    // With the dataset closed the controls have nothing to show, which is the state they return to
    // after Close at the end.
    QCOMPARE(f.edtNome->Text(), QString());
    f.items.Open();
    QCOMPARE(f.edtNome->Text(), QStringLiteral("Arroz"));
    QCOMPARE(txt->text(), QStringLiteral("Arroz"));
    QCOMPARE(memo->Text(), QStringLiteral("tipo 1"));
    f.items.Next();
    QCOMPARE(f.edtNome->Text(), QStringLiteral("Picanha"));
    // Picanha's obs is NULL. The memo has to go empty rather than keep "tipo 1" from the row
    // before.
    QCOMPARE(memo->Text(), QString());
    f.items.Last();
    QCOMPARE(memo->Text(), QStringLiteral("linha 1\nlinha 2"));
    // The new row blanks the edits, and Cancel must bring back Suco, the record that was current
    // before the insert.
    f.items.Insert();
    QCOMPARE(f.edtNome->Text(), QString());
    QCOMPARE(f.edtTipo->Text(), QString());
    f.items.Cancel();
    QCOMPARE(f.edtNome->Text(), QStringLiteral("Suco"));
    f.items.Edit();
    // A value set by code reaches the label and the edit at once, without a Post or a scroll.
    f.items.FieldByName("nome")->SetAsString("Suco de uva");
    QCOMPARE(txt->text(), QStringLiteral("Suco de uva"));
    QCOMPARE(f.edtNome->Text(), QStringLiteral("Suco de uva"));
    f.items.Close();
    QCOMPARE(f.edtNome->Text(), QString());
    QCOMPARE(txt->text(), QString());
    // className() gives the nearest class that has Q_OBJECT, so this fails if TDBEdit loses the
    // macro and reports its base instead.
    QCOMPARE(QString(f.edtNome->metaObject()->className()), QStringLiteral("TDBEdit"));
}

void TestControls::typingThenLeavingWritesField_data() {
    // stored is used twice: as the text the edit shows after the typing and as the field's value
    // after leaving. With auto edit off both stay "Arroz".
    QTest::addColumn<bool>("autoEdit");
    QTest::addColumn<QString>("stored");
    QTest::newRow("dataset put into edit") << true << "Lentilha";
    QTest::newRow("auto edit off refuses typing") << false << "Arroz";
}

void TestControls::typingThenLeavingWritesField() {
    QFETCH(bool, autoEdit);
    QFETCH(QString, stored);
    Fixture f;
    SetAutoEdit(&f.source, autoEdit);
    f.items.Open();
    QString seenInExit;
    int exits = 0;
    f.edtNome->OnExit = [&](QObject*) {
        ++exits;
        seenInExit = f.items.FieldByName("NOME")->AsString();
    };
    // The window isn't shown yet, so Qt remembers this widget and gives it the focus when the
    // window becomes active.
    f.edtNome->setFocus();
    QVERIFY(showActive(f.form));
    f.edtNome->selectAll();
    QTest::keyClicks(f.edtNome, "Lentilha");
    QCOMPARE(f.items.State(), autoEdit ? dsEdit : dsBrowse);
    QCOMPARE(f.edtNome->Text(), stored);
    // Typing changes only the control's text and the dataset's state. The field still holds
    // "Arroz" until the control is left.
    QCOMPARE(f.items.FieldByName("NOME")->AsString(), QStringLiteral("Arroz"));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.edtTipo);
    QCOMPARE(f.items.FieldByName("NOME")->AsString(), stored);
    QCOMPARE(exits, 1);
    // The handler read the field while it ran, so this proves the order: the text is written first
    // and OnExit runs after it.
    QCOMPARE(seenInExit, stored);
}

void TestControls::clearingActiveControlWritesFieldThenRunsExit() {
    Fixture f;
    f.items.Open();
    QString seenInExit;
    int exits = 0;
    f.edtNome->OnExit = [&](QObject*) {
        ++exits;
        seenInExit = f.items.FieldByName("NOME")->AsString();
    };
    f.edtNome->setFocus();
    QVERIFY(showActive(f.form));
    f.edtNome->selectAll();
    QTest::keyClicks(f.edtNome, "Lentilha");
    // Clearing the active control does the whole leaving before it returns: "Lentilha" is in the
    // field and the handler has run once by the next line.
    f.form->SetActiveControl(nullptr);
    QCOMPARE(exits, 1);
    QCOMPARE(seenInExit, QStringLiteral("Lentilha"));
    QCOMPARE(f.form->ActiveControl(), nullptr);
    // Lets any focus events still queued be delivered. A second run of OnExit would show up here,
    // as exits going from 1 to 2.
    QCoreApplication::processEvents();
    QCOMPARE(exits, 1);
}

void TestControls::abortInExitStopsTheCallerWithFieldWritten() {
    HookRecorder hook;
    Fixture f;
    f.items.Open();
    int exits = 0;
    f.edtNome->OnExit = [&](QObject*) {
        ++exits;
        // Abort() throws EAbort out of the handler and through SetActiveControl, so the assignment
        // to saved is never reached. A save that clears the control first can be stopped this way.
        Abort();
    };
    f.edtNome->setFocus();
    QVERIFY(showActive(f.form));
    f.edtNome->selectAll();
    QTest::keyClicks(f.edtNome, "Milho");
    bool saved = false;
    try {
        f.form->SetActiveControl(nullptr);
        saved = true;
    } catch (const EAbort&) {
    }
    QVERIFY(!saved);
    QCOMPARE(exits, 1);
    // The field was written before the handler threw and isn't rolled back, while the edit remains
    // the active control. The hook stays empty because the exception is caught right here.
    QCOMPARE(f.items.FieldByName("NOME")->AsString(), QStringLiteral("Milho"));
    QCOMPARE(f.form->ActiveControl(), f.edtNome);
    QVERIFY(hook.messages.isEmpty());
}

// The detail form's way before a save: detach the handler, clear the focused control, run the
// handler once by hand, attach it again and give the focus back.
void TestControls::detachedExitHandlerRunsOnceByHand() {
    Fixture f;
    f.items.Open();
    int exits = 0;
    f.edtNome->OnExit = [&](QObject*) { ++exits; };
    f.edtNome->setFocus();
    QVERIFY(showActive(f.form));
    f.edtNome->selectAll();
    QTest::keyClicks(f.edtNome, "Aveia");
    QWidget* focused = f.form->ActiveControl();
    // ActiveControl() is held as a plain QWidget, which has no OnExit, so the cast is needed to
    // reach the handler.
    auto* edit = dynamic_cast<TDBEdit*>(focused);
    QVERIFY(edit);
    // Takes the handler and leaves OnExit empty in one step. Without this, clearing the control
    // would run it once and the call by hand a second time, making exits 2.
    const TNotifyEvent handler = std::exchange(edit->OnExit, nullptr);
    f.form->SetActiveControl(nullptr);
    QCOMPARE(f.items.FieldByName("NOME")->AsString(), QStringLiteral("Aveia"));
    handler(edit);
    edit->OnExit = handler;
    focused->setFocus();
    QCOMPARE(exits, 1);
    QCOMPARE(QApplication::focusWidget(), f.edtNome);
}

void TestControls::postAsksFocusedControlForItsText() {
    Fixture f;
    f.items.Open();
    f.edtTipo->setFocus();
    QVERIFY(showActive(f.form));
    f.edtTipo->selectAll();
    QTest::keyClicks(f.edtTipo, "P");
    QCOMPARE(f.items.State(), dsEdit);
    // The focus never leaves edtTipo, so no exit writes the "P". Post itself has to fetch the
    // pending text from the control, otherwise the field would keep "U".
    f.items.Post();
    QCOMPARE(f.items.FieldByName("TIPO")->AsString(), QStringLiteral("P"));
    QCOMPARE(f.items.State(), dsBrowse);
    QCOMPARE(f.edtTipo->Text(), QStringLiteral("P"));
    QCOMPARE(QApplication::focusWidget(), f.edtTipo);
}

void TestControls::dateEditBoundRefusesInvalidDate() {
    ScriptedDialogs dialogs;
    HookRecorder hook;
    Fixture f;
    auto* edtData = new TDBDateEdit(f.form, QStringLiteral("edtData"));
    edtData->setGeometry(10, 70, 100, 22);
    edtData->SetDataSource(&f.source);
    edtData->SetDataField(QStringLiteral("QUANDO"));
    // Gives Tab somewhere to go from the date, so that staying on edtData later means the leaving
    // was refused.
    QWidget::setTabOrder(edtData, f.edtNome);
    f.items.Open();
    QCOMPARE(edtData->Text(), QStringLiteral("05/03/2024"));
    QCOMPARE(edtData->Date(), QDate(2024, 3, 5));
    int exits = 0;
    edtData->OnExit = [&](QObject*) { ++exits; };
    edtData->setFocus();
    QVERIFY(showActive(f.form));
    edtData->selectAll();
    // Only digits are typed; the control supplies the separators, as the message with '31/02/2024'
    // shows. The date is complete but doesn't exist, so leaving fails: the error reaches the hook,
    // the focus stays, OnExit doesn't run and the field keeps 5 March.
    QTest::keyClicks(edtData, "31022024");
    press(Qt::Key_Tab);
    QCOMPARE(hook.messages, QStringList{"'31/02/2024' não é uma data válida"});
    QCOMPARE(QApplication::focusWidget(), edtData);
    QCOMPARE(exits, 0);
    QCOMPARE(f.items.FieldByName("QUANDO")->AsDateTime().date(), QDate(2024, 3, 5));

    edtData->selectAll();
    QTest::keyClicks(edtData, "01022024");
    press(Qt::Key_Tab);
    QCOMPARE(f.items.FieldByName("QUANDO")->AsDateTime().date(), QDate(2024, 2, 1));
    QCOMPARE(exits, 1);

    edtData->setFocus();
    edtData->selectAll();
    // An emptied date is accepted, unlike an invalid one: the field becomes NULL and OnExit runs
    // for the second time.
    press(Qt::Key_Delete);
    f.form->SetActiveControl(nullptr);
    QVERIFY(f.items.FieldByName("QUANDO")->IsNull());
    QCOMPARE(exits, 2);
}

void TestControls::dateEditUnbound_data() {
    // An invalid QDate() is expected for empty, incomplete and impossible input alike, so a caller
    // of Date() can't tell the three apart.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("date") << "28022025" << QDate(2025, 2, 28);
    QTest::newRow("incomplete") << "2802" << QDate();
    QTest::newRow("no such day") << "30022025" << QDate();
}

void TestControls::dateEditUnbound() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    auto* form = TForm::Create<TForm>();
    auto* edtDataInicial = new TDBDateEdit(form, QStringLiteral("edtDataInicial"));
    // Starts from a real date so that the "empty" row proves Delete clears the control, and the
    // other rows are typed into an empty one.
    edtDataInicial->SetDate(QDate(2024, 12, 1));
    QCOMPARE(edtDataInicial->Text(), QStringLiteral("01/12/2024"));
    edtDataInicial->setFocus();
    QVERIFY(showActive(form));
    edtDataInicial->selectAll();
    press(Qt::Key_Delete);
    QTest::keyClicks(edtDataInicial, typed);
    QCOMPARE(edtDataInicial->Date(), date);
    edtDataInicial->Clear();
    QCOMPARE(edtDataInicial->Date(), QDate());
    form->Free();
}

void TestControls::lookupComboBoxBoundAndUnbound() {
    Fixture f;
    auto* cmbGrupo = new TDBLookupComboBox(f.form, QStringLiteral("cmbGrupo"));
    cmbGrupo->setGeometry(10, 100, 150, 22);
    cmbGrupo->SetListSource(&f.groupSource);
    cmbGrupo->SetKeyField(QStringLiteral("CODIGO"));
    cmbGrupo->SetListField(QStringLiteral("DESCRICAO"));
    cmbGrupo->SetDataSource(&f.source);
    cmbGrupo->SetDataField(QStringLiteral("GRUPO"));
    int clicks = 0;
    cmbGrupo->OnClick = [&](QObject*) {
        ++clicks;
        // Checked inside the handler to show that the field already holds the new key when OnClick
        // runs. A failing QCOMPARE returns from the lambda only; the test is marked failed but its
        // body goes on.
        QCOMPARE(f.items.FieldByName("GRUPO")->AsInteger(), 3);
    };
    f.items.Open();
    // The item's group is known, but its description comes from the list dataset, which is still
    // closed. The text appears when groups opens.
    QCOMPARE(cmbGrupo->Text(), QString());
    f.groups.Open();
    QCOMPARE(cmbGrupo->Text(), QStringLiteral("Grãos"));
    f.items.Next();
    QCOMPARE(cmbGrupo->Text(), QStringLiteral("Carnes"));
    QCOMPARE(cmbGrupo->KeyValue().toInt(), 2);

    cmbGrupo->setFocus();
    QVERIFY(showActive(f.form));
    // One key press does it all: from Carnes (2) to Bebidas (3), the items go into edit, the field
    // gets 3, the list dataset moves to record 3 and OnClick runs once.
    press(Qt::Key_Down);
    QCOMPARE(cmbGrupo->Text(), QStringLiteral("Bebidas"));
    QCOMPARE(f.items.State(), dsEdit);
    QCOMPARE(f.items.FieldByName("GRUPO")->AsInteger(), 3);
    QCOMPARE(f.groups.RecNo(), 3);
    QCOMPARE(clicks, 1);

    // This one has no data source, so its key is set by code. It shares groupSource with cmbGrupo,
    // and looking up key 2 moves that dataset to record 2.
    auto* cmbEmpresa = new TDBLookupComboBox(f.form, QStringLiteral("cmbEmpresa"));
    cmbEmpresa->SetListSource(&f.groupSource);
    cmbEmpresa->SetKeyField(QStringLiteral("CODIGO"));
    cmbEmpresa->SetListField(QStringLiteral("DESCRICAO"));
    cmbEmpresa->SetKeyValue(2);
    QCOMPARE(cmbEmpresa->Text(), QStringLiteral("Carnes"));
    QCOMPARE(cmbEmpresa->KeyValue().toInt(), 2);
    QCOMPARE(f.groups.RecNo(), 2);
    // No group has this code, so the text goes empty instead of keeping "Carnes".
    cmbEmpresa->SetKeyValue(99);
    QCOMPARE(cmbEmpresa->Text(), QString());
    f.groups.Close();
    f.groups.Open();
    // cmbGrupo takes its text from its own field, still 3, and not from wherever the other combo
    // or the reopening left the list dataset.
    QCOMPARE(cmbGrupo->Text(), QStringLiteral("Bebidas"));
}

void TestControls::gridKeepsCursorAndSelection() {
    Fixture f;
    auto* grid = new TDBGrid(f.form, QStringLiteral("DBGrid1"));
    grid->setGeometry(10, 130, 300, 150);
    grid->SetDataSource(&f.source);
    grid->AddColumn(QStringLiteral("ID"));
    grid->AddColumn(QStringLiteral("NOME"), 120);
    QStringList titles;
    grid->OnTitleClick = [&](TColumn* column) {
        QCOMPARE(column->Grid(), grid);
        titles << column->FieldName();
    };
    f.items.Open();
    QVERIFY(showActive(f.form));
    QCOMPARE(QString(grid->metaObject()->className()), QStringLiteral("TDBGrid"));
    QCOMPARE(grid->ColumnCount(), 2);
    QCOMPARE(grid->columnWidth(1), 120);
    QCOMPARE(grid->currentIndex().row(), 0);
    f.items.Next();
    QCOMPARE(grid->currentIndex().row(), 1);
    // The other direction: moving the grid's cursor scrolls the dataset. Grid rows count from 0
    // and RecNo from 1, so row 2 is record 3.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    QCOMPARE(f.items.RecNo(), 3);
    QCOMPARE(f.items.FieldByName("NOME")->AsString(), QStringLiteral("Suco"));
    grid->SetSelectedIndex(1);
    QCOMPARE(grid->currentIndex(), grid->model()->index(2, 1));
    QCOMPARE(grid->SelectedField()->FieldName(), QStringLiteral("NOME"));
    f.items.First();
    // SetSelectedIndex changed the column and kept the row; First changes the row and keeps column
    // 1.
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
    // Emits the header's own signal instead of clicking with the mouse, so the test doesn't depend
    // on where the section is drawn.
    emit grid->horizontalHeader()->sectionClicked(1);
    QCOMPARE(titles, QStringList{"NOME"});
    QVERIFY(grid->editTriggers() != QAbstractItemView::NoEditTriggers);
    grid->SetReadOnly(true);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Without columns of its own a grid shows every field.
    auto* all = new TDBGrid(f.form, QStringLiteral("DBGrid2"));
    all->SetDataSource(&f.source);
    // One column for each of the seven fields in the query. They come from the open dataset, so
    // Close takes the count to 0 and reopening builds them again.
    QCOMPARE(all->ColumnCount(), 7);
    f.items.Close();
    QCOMPARE(all->ColumnCount(), 0);
    f.items.Open();
    QCOMPARE(all->Columns()[1]->FieldName().toUpper(), QStringLiteral("NOME"));
    QCOMPARE(all->model()->columnCount(), 7);
}

void TestControls::radioGroupAndCheckBoxWriteOnClick() {
    Fixture f;
    TDBRadioGroup* rg = f.tipoUnidade();
    auto* chk = new TDBCheckBox(f.form, QStringLiteral("chkAtivo"));
    chk->setGeometry(10, 190, 100, 22);
    chk->SetCaption(QStringLiteral("Ativo"));
    chk->ValueChecked = QStringLiteral("S");
    chk->ValueUnchecked = QStringLiteral("N");
    chk->SetDataSource(&f.source);
    chk->SetDataField(QStringLiteral("ATIVO"));
    int clicks = 0;
    rg->OnClick = [&](QObject*) { ++clicks; };
    f.items.Open();
    QCOMPARE(rg->ItemIndex(), 0);
    QVERIFY(chk->isChecked());
    f.items.Next();
    QCOMPARE(rg->Value(), QStringLiteral("P"));
    QVERIFY(!chk->isChecked());
    // Scrolling changed the chosen item from U to P without running OnClick, which answers only to
    // the user's choice.
    QCOMPARE(clicks, 0);
    QVERIFY(showActive(f.form));
    QTest::mouseClick(rg->Button(0), Qt::LeftButton);
    QCOMPARE(f.items.State(), dsEdit);
    QCOMPARE(f.items.FieldByName("TIPO")->AsString(), QStringLiteral("U"));
    QCOMPARE(clicks, 1);
    // The point is near the left edge and halfway down the 22 high control, so the click lands on
    // the box itself.
    QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(8, 11));
    QCOMPARE(f.items.FieldByName("ATIVO")->AsString(), QStringLiteral("S"));
    // Both clicks changed only the row being edited, so Cancel puts the controls back to the
    // stored P and N.
    f.items.Cancel();
    QCOMPARE(rg->Value(), QStringLiteral("P"));
    QVERIFY(!chk->isChecked());
}

// The keyboard in the group as the user types it: Tab enters it, an arrow key moves to the next or
// previous item and chooses it (writing the field and running OnClick), also on a new row where
// nothing was chosen yet.
void TestControls::radioGroupChoosesByArrowKeys() {
    Fixture f;
    TDBRadioGroup* rg = f.tipoUnidade();
    // The group is entered through its first button, so that button is what follows edtTipo in the
    // tab order.
    QWidget::setTabOrder(f.edtTipo, rg->Button(0));
    int clicks = 0;
    rg->OnClick = [&](QObject*) { ++clicks; };
    f.items.Open();
    f.items.Append();
    // The appended row has no kind yet, which the group shows as no item chosen, index -1.
    QCOMPARE(rg->ItemIndex(), -1);
    QVERIFY(showActive(f.form));
    f.edtTipo->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rg->Button(0));
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), rg->Button(1));
    QCOMPARE(rg->ItemIndex(), 1);
    QCOMPARE(f.items.FieldByName("TIPO")->AsString(), QStringLiteral("P"));
    press(Qt::Key_Up);
    QCOMPARE(rg->ItemIndex(), 0);
    QCOMPARE(f.items.FieldByName("TIPO")->AsString(), QStringLiteral("U"));
    // Two arrow keys, two clicks: entering the group with Tab moved the focus but chose nothing.
    QCOMPARE(clicks, 2);
    f.items.Cancel();
}

// Makes the main function with a QApplication and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
