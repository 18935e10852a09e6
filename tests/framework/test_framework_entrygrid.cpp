// The list window framework on a real table: button states from rights and rows, reordering by a
// column title, the criteria kept between filter dialogs, and the printed listing's choice of grid.
#include "FrameworkTest.h"
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "framework/C_EntryGrid5.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"

#include <memory>

namespace {

// The derived table carries the alias T, which the criterion "WHERE T.valor > 0" in the title
// click rows refers to. The tests append marker and clause lines to this list and compare whole
// statements line by line, so the split into two lines matters as much as the text.
const QStringList Itens = {"SELECT ID, NOME, VALOR FROM", "(SELECT id, nome, valor FROM public.fw_item) T"};

// A list of the test table, as a descendant would write it.
class TF_Lista : public TF_EntryGrid5 {
public:
    // Both grids show the same MainTable through DS_MainTable, but their columns differ: here
    // index 1 is NOME and index 2 is VALOR, while in Visao index 0 is NOME and index 1 is VALOR.
    // The tests pick columns by these positions.
    TDBGrid* Grade;
    TGridView* Visao;

    TF_Lista() : TF_EntryGrid5(nullptr, "F_Lista") {
        // The caption reaches the printed title, expected as "Listagem Itens".
        SetCaption("Itens");
        MainTable->SQL().Assign(Itens);
        Grade = new TDBGrid(this, "Grade");
        Grade->SetDataSource(DS_MainTable);
        for (const char* field : {"ID", "NOME", "VALOR"})
            Grade->AddColumn(field);
        // The base class handlers are wired here by hand, and the tests fire OnTitleClick and
        // OnColumnHeaderClick directly, so a click needs no mouse position.
        Grade->OnTitleClick = [this](TColumn* c) { CliqueTitulo(c); };
        SetAlign(Grade, alClient);
        Visao = new TGridView(this, "Visao");
        Visao->SetDataSource(DS_MainTable);
        for (const char* field : {"NOME", "VALOR"})
            Visao->CreateColumn(QString("Visao") + field)->SetFieldName(field);
        Visao->OnColumnHeaderClick = [this](TGridView* view, TGridColumn* c) { CliqueTituloCxGrid(view, c); };
        SetAlign(Visao, alBottom);
    }

    // Counts the lines that contain the text, not its occurrences: two on one line count as one.
    int Count(const QString& line) const {
        int n = 0;
        for (const QString& l : MainTable->SQL().Lines())
            n += l.contains(line);
        return n;
    }
    // Moves the table's cursor to the first record before reading, so the answer shows which row
    // the current order puts on top.
    QString First(const QString& field) {
        MainTable->First();
        return MainTable->FieldByName(field)->AsString();
    }
};

// The criteria dialog as a test stands it in: it shows how many criteria it was handed, adds one
// as a user would, and answers OK or not as scripted.
class FiltroDeTeste : public TDialogoFiltro {
public:
    // The list destroys each dialog before the test can look at it, so what the dialogs saw is
    // kept in statics. They outlive a test and must be reset by the test that uses them, as
    // criteriaKeptBetweenDialogs does with handed and answers.
    static inline QList<int> handed;
    static inline QList<bool> answers;
    static inline int alive = 0;
    static inline bool knownToTheList = false;

    explicit FiltroDeTeste(TF_EntryGrid5* list) : m_list(list) {
        ++alive;
        PreparaCriterios(&m_criterios, &m_upd);
    }
    ~FiltroDeTeste() override { --alive; }

    // The method is const but hands out a pointer that can be written through, which is why
    // m_criterios is mutable.
    TQuery* Q_Criterio() const override { return &m_criterios; }
    // The count is recorded before the new criterion is appended, so handed holds only what the
    // list passed in. The size of handed then numbers the choice: the first opening writes
    // "escolha 1", the third "escolha 3". Each call uses up one entry of answers, so a test must
    // supply at least as many answers as it opens dialogs.
    void Filtro(TQuery* Tabela) override {
        knownToTheList = m_list->F_FiltroGlobal2 == this && Tabela == m_list->MainTable;
        handed << m_criterios.RecordCount();
        m_criterios.Append();
        m_criterios.FieldByName("CAMPO")->SetAsString("NOME");
        m_criterios.FieldByName("VALOR1")->SetAsString(QString("escolha %1").arg(handed.size()));
        m_criterios.Post();
        m_ok = answers.takeFirst();
    }
    bool OK() const override { return m_ok; }

private:
    TF_EntryGrid5* m_list;
    mutable TQuery m_criterios;
    TUpdateSQL m_upd;
    bool m_ok = false;
};

// Records what the list asks of a listing instead of printing. The results are static because the
// list takes ownership of the object through the factory's unique_ptr.
class ListagemDeTeste : public TListagemGrade {
public:
    static inline QWidget* grade = nullptr;
    static inline QString titulo;
    static inline int previews = 0;
    void CriaRelatorio(QWidget* Grade) override { grade = Grade; }
    void SetTitulo(const QString& Titulo) override { titulo = Titulo; }
    void Preview() override { ++previews; }
};

} // namespace

// Each test function, and each data row of one, gets its own database fixture, dialog script and
// list from init, so rows deleted or statements rewritten by one do not reach the next.
class TestEntryGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // A raw pointer: init creates the form and cleanup releases it with Free.
    TF_Lista* lista = nullptr;

private slots:
    void init() {
        banco = std::make_unique<Banco>();
        banco->db.exec(
            "CREATE TABLE public.fw_item (id integer PRIMARY KEY, nome varchar(40), valor numeric(12,2))");
        banco->db.exec("GRANT ALL ON public.fw_item TO PUBLIC");
        // The rows make each order recognisable by its first name: by id it is Caneta, by name
        // Apontador, by ascending value Borracha (1.00) and by descending value Apontador (3.75).
        banco->db.exec("INSERT INTO public.fw_item VALUES (1, 'Caneta', 2.50), (2, 'Borracha', 1.00), "
                       "(3, 'Apontador', 3.75)");
        dialogs = std::make_unique<ScriptedDialogs>();
        lista = TForm::Create<TF_Lista>();
    }
    // The list is freed first, while the database it reads from still exists. The two factories
    // are static and would carry over into the next test, so they are cleared before the
    // comparison, which returns from the function when it fails. The comparison makes any test
    // fail that left a dialog text in the script.
    void cleanup() {
        lista->Free();
        TF_EntryGrid5::CriaDialogoFiltro = nullptr;
        TF_EntryGrid5::CriaListagem = nullptr;
        QCOMPARE(dialogs->Texts(), QStringList());
        dialogs.reset();
        banco.reset();
    }

    // The list's pop-up, opened with the mouse on the grid, with the filter and print entries
    // hidden as the transfer list hides them: one separator between groups, none drawn as a text.
    void popupMenuByMouse() {
        lista->Filtro1->SetVisible(false);
        lista->Imprime1->SetVisible(false);
        QVERIFY(showActive(lista));
        contextMenuWhereSeen(lista->Grade);
        QTRY_VERIFY(lista->PopupMenu1->isVisible());
        const QStringList entradas = shownEntries(lista->PopupMenu1);
        for (QAction* a : lista->PopupMenu1->actions())
            if (a->isSeparator())
                QCOMPARE(a->text(), QString());
        SaveScreenshot(lista->PopupMenu1, "lista_menu");
        // The entries were read while the menu was open; closing it before the comparison keeps a
        // mismatch there from leaving the pop-up on screen.
        lista->PopupMenu1->close();
        QCOMPARE(entradas, (QStringList{"&Novo\tInsert", "&Altera\tAlt+Enter", "&Exclui\tCtrl+Delete", "-",
                                        "&Sair\tAlt+F4"}));
    }

    void buttonStates_data() {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QList<int>>("restrictions"); // insert, update, delete
        QTest::addColumn<int>("hiddenPrint");         // -1 shown; 0 or 1 hidden with that enabled state
        QTest::addColumn<QList<bool>>("enabled");     // Novo, Altera, Exclui, Print
        using L = QList<int>;
        using E = QList<bool>;
        QTest::newRow("rows") << true << L{0, 0, 0} << -1 << E{true, true, true, true};
        // Inserting needs no current row, so Novo stays enabled on an empty table while the other
        // three go off.
        QTest::newRow("no rows") << false << L{0, 0, 0} << -1 << E{true, false, false, false};
        QTest::newRow("rows, no insert") << true << L{1, 0, 0} << -1 << E{false, true, true, true};
        QTest::newRow("no rows, no insert") << false << L{1, 0, 0} << -1 << E{false, false, false, false};
        QTest::newRow("rows, no delete") << true << L{0, 0, 1} << -1 << E{true, true, false, true};
        // The update restriction is still recorded in NO_Update, which the test checks, but Altera
        // stays enabled.
        QTest::newRow("rows, no update changes nothing")
            << true << L{0, 1, 0} << -1 << E{true, true, true, true};
        QTest::newRow("rows, print hidden disabled") << true << L{0, 0, 0} << 0 << E{true, true, true, false};
        // With the print button hidden, the list leaves its enabled state alone: it stays on here
        // without rows, and stays off in the row above although there are rows.
        QTest::newRow("no rows, print hidden enabled")
            << false << L{0, 0, 0} << 1 << E{true, false, false, true};
    }
    void buttonStates() {
        QFETCH(bool, rows);
        QFETCH(QList<int>, restrictions);
        QFETCH(int, hiddenPrint);
        QFETCH(QList<bool>, enabled);
        // Rights, rows and the hidden button are all set up before the list is shown, because the
        // checks read the states that showing it produces.
        banco->restrict(restrictions[0], restrictions[1], restrictions[2]);
        if (!rows)
            banco->db.exec("DELETE FROM public.fw_item");
        if (hiddenPrint >= 0) {
            lista->B_Print->SetVisible(false);
            lista->B_Print->SetEnabled(hiddenPrint == 1);
        }
        QVERIFY(showActive(lista));

        // Both lists follow the order of the enabled column: Novo, Altera, Exclui, Print. Each
        // menu item must match its button, so Imprime1 has to follow B_Print even where the test
        // sets only the button.
        const QList<TSpeedButton*> buttons{lista->B_Novo, lista->B_Altera, lista->B_Exclui, lista->B_Print};
        const QList<TMenuItem*> items{lista->Novo1, lista->Altera1, lista->Exclui1, lista->Imprime1};
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->Enabled(), enabled[i]);
            QCOMPARE(items[i]->Enabled(), enabled[i]);
        }
        QCOMPARE(lista->NO_Insert, restrictions[0] == 1);
        QCOMPARE(lista->NO_Update, restrictions[1] == 1);
        QCOMPARE(lista->NO_Delete, restrictions[2] == 1);
        QVERIFY(lista->Filtro1->Enabled());
        QVERIFY(lista->Sair1->Enabled());
    }

    // Posting and deleting in the list recompute the states.
    void statesFollowTheRows() {
        // Leaves a single row, so the one Delete below empties the table.
        banco->db.exec("DELETE FROM public.fw_item WHERE id > 1");
        QVERIFY(showActive(lista));
        QVERIFY(lista->B_Altera->Enabled());
        lista->MainTable->Delete();
        QVERIFY(!lista->B_Altera->Enabled());
        QVERIFY(!lista->Exclui1->Enabled());
        lista->MainTable->Append();
        // ID is the primary key and must have a value before Post; the other columns may stay
        // null.
        lista->MainTable->FieldByName("ID")->SetAsInteger(9);
        lista->MainTable->Post();
        QVERIFY(lista->B_Altera->Enabled());
        QVERIFY(lista->Exclui1->Enabled());
    }

    void titleClickOrders_data() {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("after"); // the statement after two clicks
        // The column title is VALOR, but the line holds the name in lower case: a quoted SQL name
        // is matched exactly, and the table's column was created as valor.
        const QStringList ordem{"/* Clausula ORDER BY */", "ORDER BY \"valor\""};
        // Without markers, the click adds both of them, WHERE before ORDER BY, although no
        // criterion is set.
        QTest::newRow("without markers") << Itens << Itens + QStringList{"/* Clausula WHERE */"} + ordem;
        const QStringList criterio{"/* Clausula WHERE */", "WHERE T.valor > 0"};
        // With markers present, the criterion is kept and the line under the ORDER BY marker, here
        // "ORDER BY ID DESC", is replaced.
        QTest::newRow("with both markers")
            << Itens + criterio + QStringList{"/* Clausula ORDER BY */", "ORDER BY ID DESC"}
            << Itens + criterio + ordem;
    }
    void titleClickOrders() {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, after);
        lista->MainTable->SQL().Assign(sql);
        QVERIFY(showActive(lista));
        const QList<TColumn*> columns = lista->Grade->Columns();

        lista->Grade->OnTitleClick(columns[1]);
        QCOMPARE(lista->MainTable->SQL().Lines().constLast(), QString("ORDER BY \"nome\""));
        QCOMPARE(lista->First("NOME"), QString("Apontador"));

        // The second click must replace the first order rather than add to it, so no line with
        // "nome" may remain in the statement. The table has to be open again afterwards with all
        // three rows, since each value is above 0.
        lista->Grade->OnTitleClick(columns[2]);
        QCOMPARE(lista->MainTable->SQL().Lines(), after);
        QVERIFY(lista->MainTable->Active());
        QCOMPARE(lista->First("NOME"), QString("Borracha"));
        QCOMPARE(lista->MainTable->RecordCount(), 3);
    }

    void quoteInFieldNameIsDoubled() {
        // Inside a quoted SQL name a doubled quote stands for one, so this alias is apelido"x. The
        // click has to lower the field name APELIDO"X and double its quote again, or the statement
        // would not open.
        lista->MainTable->SQL().Assign({"SELECT nome AS \"apelido\"\"x\" FROM public.fw_item"});
        QVERIFY(showActive(lista));
        TColumn column(lista->Grade, "APELIDO\"X");
        lista->CliqueTitulo(&column);
        QCOMPARE(lista->MainTable->SQL().Lines().constLast(), QString("ORDER BY \"apelido\"\"x\""));
        QVERIFY(lista->MainTable->Active());
        QCOMPARE(lista->First("APELIDO\"X"), QString("Apontador"));
    }

    // The grid view's header click orders by the focused column, turning its sort mark over; the
    // clicked column is not looked at.
    void viewHeaderClickOrders_data() {
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("first");
        // Only an ascending mark turns into DESC; both unsorted and descending give ASC.
        QTest::newRow("unsorted") << int(soNone) << "ORDER BY \"valor\" ASC"
                                  << "Borracha";
        QTest::newRow("ascending") << int(soAscending) << "ORDER BY \"valor\" DESC"
                                   << "Apontador";
        QTest::newRow("descending") << int(soDescending) << "ORDER BY \"valor\" ASC"
                                    << "Borracha";
    }
    void viewHeaderClickOrders() {
        QFETCH(int, mark);
        QFETCH(QString, line);
        QFETCH(QString, first);
        QVERIFY(showActive(lista));
        TGridColumn* valor = lista->Visao->Column(1);
        // VALOR is focused while the click reports column 0, NOME. Had the handler used the
        // clicked column, the line would name "nome".
        lista->Visao->SetFocusedColumn(valor);
        valor->SetSortOrder(TGridSortOrder(mark));
        lista->Visao->OnColumnHeaderClick(lista->Visao, lista->Visao->Column(0));
        QCOMPARE(lista->MainTable->SQL().Lines().constLast(), line);
        // The ordering also puts in the WHERE marker, and it must be there exactly once.
        QCOMPARE(lista->Count("/* Clausula WHERE */"), 1);
        QCOMPARE(lista->First("NOME"), first);
    }

    // The criteria applied in one dialog are handed to the next; a cancelled dialog leaves them as
    // they were; closing the list forgets them.
    void criteriaKeptBetweenDialogs() {
        TF_EntryGrid5::CriaDialogoFiltro = [](TF_EntryGrid5* list) {
            return std::make_unique<FiltroDeTeste>(list);
        };
        FiltroDeTeste::handed.clear();
        // One answer per opening: OK by button, cancelled by Ctrl+F, OK by menu entry, and OK
        // after the list was closed and shown again.
        FiltroDeTeste::answers = {true, false, true, true};
        QVERIFY(showActive(lista));

        lista->B_Filtro->Click();
        // F_FiltroGlobal2 must already point to the dialog while Filtro runs, and the list must
        // pass its own MainTable.
        QVERIFY(FiltroDeTeste::knownToTheList);
        QCOMPARE(lista->Q_Criterio_Filtro2->RecordCount(), 1);
        QCOMPARE(lista->Q_Criterio_Filtro2->FieldByName("VALOR1")->AsString(), QString("escolha 1"));
        press(Qt::Key_F, Qt::ControlModifier);
        // The cancelled dialog had appended "escolha 2" to its own copy, which is dropped, so one
        // criterion remains.
        QCOMPARE(lista->Q_Criterio_Filtro2->RecordCount(), 1);
        lista->Filtro1->Click();
        QCOMPARE(lista->Q_Criterio_Filtro2->RecordCount(), 2);
        lista->Q_Criterio_Filtro2->Last();
        QCOMPARE(lista->Q_Criterio_Filtro2->FieldByName("VALOR1")->AsString(), QString("escolha 3"));

        // The same form object is hidden and shown again, so the criteria are forgotten by
        // closing, not by destroying the list.
        lista->B_Sair->Click();
        QVERIFY(!lista->isVisible());
        QVERIFY(showActive(lista));
        lista->B_Filtro->Click();
        // The criteria handed over at each opening: none at first, one to the dialog that is
        // cancelled, the same one again to the third, and none after closing. That there are four
        // entries also shows that each of the three ways in opened a dialog.
        QCOMPARE(FiltroDeTeste::handed, QList<int>({0, 1, 1, 0}));
        QCOMPARE(FiltroDeTeste::alive, 0);
        QVERIFY(lista->F_FiltroGlobal2 == nullptr);
    }

    void printListsTheFirstGridSet_data() {
        QTest::addColumn<QString>("grids"); // which of Grid, cxGridTV, cxGridBandTV are set
        QTest::addColumn<QString>("listed");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("plain grid first") << "grid view band"
                                          << "grid";
        QTest::newRow("view before banded") << "view band"
                                            << "view";
        QTest::newRow("banded view") << "band"
                                     << "band";
    }
    void printListsTheFirstGridSet() {
        QFETCH(QString, grids);
        QFETCH(QString, listed);
        TF_EntryGrid5::CriaListagem = [] { return std::make_unique<ListagemDeTeste>(); };
        // The statics keep the values of the previous data row, so they are cleared before each
        // run.
        ListagemDeTeste::grade = nullptr;
        ListagemDeTeste::titulo.clear();
        ListagemDeTeste::previews = 0;
        auto* band = new TGridBandedView(lista, "Banda");
        if (grids.contains("grid"))
            lista->Grid = lista->Grade;
        if (grids.contains("view"))
            lista->cxGridTV = lista->Visao;
        if (grids.contains("band"))
            lista->cxGridBandTV = band;
        QVERIFY(showActive(lista));

        press(Qt::Key_P, Qt::ControlModifier);

        const QHash<QString, QWidget*> expected{
            {"grid", lista->Grade}, {"view", lista->Visao}, {"band", band}};
        // For the "none" row the lookup of an empty key yields a null pointer, which matches a
        // listing that was never asked to build a report.
        QCOMPARE(ListagemDeTeste::grade, expected.value(listed));
        QCOMPARE(ListagemDeTeste::previews, listed.isEmpty() ? 0 : 1);
        QCOMPARE(ListagemDeTeste::titulo, listed.isEmpty() ? QString() : QString("Listagem Itens"));
    }
};

// Supplies the main function that runs the private slots. The class with Q_OBJECT is declared in
// this source file, so its generated moc code has to be included below it.
QTEST_MAIN(TestEntryGrid)
#include "test_framework_entrygrid.moc"
