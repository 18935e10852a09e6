// The criteria filter on a real table: the criteria section each operator writes and the rows it
// keeps, the ordering section kept last, a section replaced and removed, the refusals that leave
// the list untouched, the row-editing aids, the criteria a list keeps between dialogs, and a fuzz
// of values, field names and operators whose statements the server must parse unchanged.
#include "FrameworkTest.h"
#include "Screenshot.h"
#include "framework/C_FiltroGlobal2.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "ScriptedDialogs.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TSpeedButton.h"

#include <QRandomGenerator>
#include <QStyleOptionComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace {

// The outer select reads a derived table T, so a criteria section placed after these two lines
// filters T's columns and leaves the inner :MAXIMO condition alone. The split into two lines
// matters: SQL is compared line by line, Base[1] is reused as the FROM source in one test, and the
// fuzz takes the first two lines of a statement as its body. APELIDO is only an output name, which
// WHERE cannot resolve.
const QStringList Base = {"SELECT T.ID, T.NOME, T.VALOR, T.DATA, T.NOME AS APELIDO FROM",
                          "(SELECT id, nome, valor, data FROM public.fw_filtro WHERE id <= :MAXIMO) T"};
// The marker line and its clause come after any criteria, so expected statements are built as
// Base, then the criteria section, then Ordem.
const QStringList Ordem = {"/* Clausula ORDER BY */", "ORDER BY ID"};
// Shown for values that do not fit a non-date field, for statements the server rejects, and for a
// list that fails while reading its rows; date values have their own message below.
const QString ErroCriterio = "Erro no Critério de Seleção!";
const QString ErroData = "Data Inválida!\nFormato válido : DD/MM/AAAA";
// A pattern names its escape character, the backslash, in a literal that means the same whatever
// the session's standard_conforming_strings.
const QString Escape = " ESCAPE E'\\\\'";

using Linha = QStringList; // connector, field, operator, value, second value

// Walks the whole query from the first row, so the cursor ends past the last row. Any check of the
// current row, such as RecNo or FieldByName, has to come before this call.
QList<int> Ids(TQuery* q) {
    QList<int> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName("ID")->AsInteger();
    return ids;
}

// Appends to whatever rows the criteria query already holds; nothing is cleared. This lets a test
// add a criterion to those a list has handed over. Each row is posted before the next is appended.
void Adiciona(TQuery* criterios, const QList<Linha>& linhas) {
    if (!criterios->Active())
        criterios->Open();
    for (const Linha& l : linhas) {
        criterios->Append();
        const char* campos[] = {"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"};
        // QStringList::value answers an empty string past the end, so a row of four entries leaves
        // VALOR2 empty instead of failing.
        for (int i = 0; i < 5; ++i)
            criterios->FieldByName(campos[i])->SetAsString(l.value(i));
        criterios->Post();
    }
}

// The list window of the test table.
class TF_Lista : public TF_EntryGrid5 {
public:
    // The list starts with the unfiltered statement. The text is assigned before MAXIMO gets its
    // value because the text is what names that parameter; a test that assigns another statement
    // sets the value again.
    TF_Lista() : TF_EntryGrid5(nullptr, "F_Lista") {
        SetCaption("Itens");
        MainTable->SQL().Assign(Base + Ordem);
        MainTable->ParamByName("MAXIMO").SetAsInteger(100);
        auto* grade = new TDBGrid(this, "Grade");
        grade->SetDataSource(DS_MainTable);
        SetAlign(grade, alClient);
    }
};

// Answers the filter dialog only while it is the active modal window and has no result yet. A
// dialog whose button has already given it a result counts as gone, so a waiting step does not act
// on it a second time.
TF_FiltroGlobal2* DialogoAberto() {
    auto* d = qobject_cast<TF_FiltroGlobal2*>(QApplication::activeModalWidget());
    return d && d->ModalResult() == mrNone ? d : nullptr;
}

} // namespace

// Qt Test runs init and cleanup around each test function and again for each data row, so every
// case starts from the same five rows and an unfiltered list. A slot ending in _data supplies the
// rows of the slot with the same name.
class TestFiltro : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TQuery> tabela;

    // One filter dialog on the test table with these rows, ended with OK or Cancel.
    bool filtra(const QList<Linha>& linhas, bool ok = true) {
        // The rows go in before Filtro is called, and the click is prepared beforehand because it
        // has to happen while Filtro is running the dialog. The answer is the dialog's OK: false
        // after Cancel and also after refused criteria.
        const std::unique_ptr<TF_FiltroGlobal2> f(TForm::Create<TF_FiltroGlobal2>());
        Adiciona(f->Q_Criterio(), linhas);
        WhileModal run(f.get(), {[&] { (ok ? f->B_OK : f->B_Cancela)->Click(); }});
        f->Filtro(tabela.get());
        return f->OK();
    }

private slots:
    // The order matters: the table must exist before tabela opens on it, and the connection must
    // exist before either. tabela is left open so that a refused or cancelled filter can be
    // checked against a live row set.
    void init() {
        banco = std::make_unique<Banco>();
        banco->db.exec("CREATE TABLE public.fw_filtro (id integer PRIMARY KEY, nome varchar(40), "
                       "valor numeric(12,2), data date)");
        banco->db.exec("GRANT ALL ON public.fw_filtro TO PUBLIC");
        // The rows are chosen for their edges: item 3 holds a quote in its name, item 4 has no
        // name and item 5 no date. Item 3's value of exactly 12.00 also makes 10 / (VALOR - 12)
        // impossible to compute in the failed-open test.
        banco->db.exec("INSERT INTO public.fw_filtro VALUES (1, 'Caneta', 2.50, '2024-02-01'), "
                       "(2, 'Borracha', 10.00, '2024-02-29'), (3, 'D''Ávila', 12.00, '2024-03-01'), "
                       "(4, NULL, 15.00, '2024-01-15'), (5, 'abc', 5.00, NULL)");
        dialogs = std::make_unique<ScriptedDialogs>();
        tabela = std::make_unique<TQuery>();
        tabela->SetDatabaseName("Data_Base");
        tabela->SQL().Assign(Base + Ordem);
        tabela->ParamByName("MAXIMO").SetAsInteger(100);
        tabela->Open();
    }
    // The query is released before the database it reads from. CriaDialogoFiltro is static and
    // outlives a test, so it is reset here even when a test stops early on a failed check.
    void cleanup() {
        tabela.reset();
        TF_EntryGrid5::CriaDialogoFiltro = nullptr;
        dialogs.reset();
        banco.reset();
    }

    // Each row becomes one line under "/* Clausula WHERE */" and "WHERE "; the ordering section
    // stays last; the list is reopened with the rows that match, its parameter kept.
    void criteria_data() {
        // condicao holds only the lines between "WHERE " and the ordering section; ids are the
        // rows expected in ID order.
        QTest::addColumn<QList<Linha>>("linhas");
        QTest::addColumn<QStringList>("condicao");
        QTest::addColumn<QList<int>>("ids");
        using L = QList<Linha>;
        using I = QList<int>;
        QTest::newRow("contendo") << L{{"E", "NOME", "CONTENDO", "abc"}}
                                  << QStringList{"  \"nome\" LIKE '%abc%'" + Escape} << I{5};
        // Item 5 matches by name; items 3 (12.00) and 4 (15.00) by value. Item 2, at exactly
        // 10.00, stays out because MAIOR is strict.
        QTest::newRow("second row OU MAIOR on a number")
            << L{{"E", "NOME", "CONTENDO", "abc"}, {"OU", "VALOR", "MAIOR", "10"}}
            << QStringList{"  \"nome\" LIKE '%abc%'" + Escape, "OR  \"valor\" > 10"} << I{3, 4, 5};
        // The blanks around the typed value are dropped and the inner quote is doubled, so the
        // literal reads back as D'Ávila and matches item 3.
        QTest::newRow("quote doubled") << L{{"E", "NOME", "IGUAL", " D'Ávila "}}
                                       << QStringList{"  \"nome\" = 'D''Ávila'"} << I{3};
        // Short dates are padded to two digits, and BETWEEN includes both ends: item 1 on 1
        // February and item 2 on 29 February match. Item 5 has no date, so the comparison is never
        // true for it.
        QTest::newRow("entre dates") << L{{"E", "DATA", "ENTRE", "1/2/2024", "29/2/2024"}}
                                     << QStringList{"  \"data\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND "
                                                    "TO_DATE('29/02/2024', 'DD-MM-YYYY')"}
                                     << I{1, 2};
        QTest::newRow("dentro") << L{{"E", "ID", "DENTRO", "1, 2,3"}} << QStringList{"  \"id\" IN (1,2,3)"}
                                << I{1, 2, 3};
        QTest::newRow("nulo") << L{{"E", "NOME", "NULO", ""}} << QStringList{"  \"nome\" IS NULL"} << I{4};
        // With nothing before it, the first row's OU has no effect. The second row's E becomes
        // AND, leaving items 1 (2.50, equal to the limit) and 2.
        QTest::newRow("first connector ignored")
            << L{{"OU", "ID", "MENOR", "3"}, {"E", "VALOR", "MAIOR IGUAL", "2.5"}}
            << QStringList{"  \"id\" < 3", "AND  \"valor\" >= 2.5"} << I{1, 2};
        // AND binds tighter than OR, so the condition reads: starts with Bo, or ends in ta with an
        // id other than 1, or value at most -1. Caneta ends in ta but is item 1, and no value is
        // negative, which leaves Borracha, item 2.
        QTest::newRow("iniciado, finalizado, diferente, menor igual")
            << L{{"E", "NOME", "INICIADO", "Bo"},
                 {"OU", "NOME", "FINALIZADO", "ta"},
                 {"E", "ID", "DIFERENTE", "1"},
                 {"OU", "VALOR", "MENOR IGUAL", "-1"}}
            << QStringList{"  \"nome\" LIKE 'Bo%'" + Escape, "OR  \"nome\" LIKE '%ta'" + Escape,
                           "AND  \"id\" <> 1", "OR  \"valor\" <= -1"}
            << I{2};
    }
    void criteria() {
        QFETCH(QList<Linha>, linhas);
        QFETCH(QStringList, condicao);
        QFETCH(QList<int>, ids);
        QVERIFY(filtra(linhas));
        // The comparison is exact, including the trailing blank in "WHERE " and the two blanks
        // before each field.
        const QStringList esperado = Base + QStringList{"/* Clausula WHERE */", "WHERE "} + condicao + Ordem;
        QCOMPARE(tabela->SQL().Lines(), esperado);
        QVERIFY(tabela->Active());
        QCOMPARE(tabela->ParamByName("MAXIMO").AsInteger(), 100);
        QCOMPARE(Ids(tabela.get()), ids);
    }

    // A second filter replaces the criteria section; OK with no rows removes it.
    void sectionReplacedThenRemoved() {
        // The two conditions exclude each other. Had the second section been added to the first
        // instead of replacing it, id > 3 AND id < 3 would leave no rows, not items 1 and 2.
        QVERIFY(filtra({{"E", "ID", "MAIOR", "3"}}));
        QCOMPARE(Ids(tabela.get()), (QList<int>{4, 5}));
        QVERIFY(filtra({{"E", "ID", "MENOR", "3"}}));
        const QStringList esperado = Base + QStringList{"/* Clausula WHERE */", "WHERE ", "  \"id\" < 3"} + Ordem;
        QCOMPARE(tabela->SQL().Lines(), esperado);
        QCOMPARE(Ids(tabela.get()), (QList<int>{1, 2}));
        QVERIFY(filtra({}));
        QCOMPARE(tabela->SQL().Lines(), Base + Ordem);
        QCOMPARE(Ids(tabela.get()), (QList<int>{1, 2, 3, 4, 5}));
    }

    void parametersKeepTheirValues() {
        // Every item has a value above zero, so the criterion itself removes nothing. Only a
        // MAXIMO still at 2 after the statement is rewritten can hold the result to items 1 and 2.
        tabela->ParamByName("MAXIMO").SetAsInteger(2);
        tabela->Open();
        QVERIFY(filtra({{"E", "VALOR", "MAIOR", "0"}}));
        QCOMPARE(Ids(tabela.get()), (QList<int>{1, 2}));
    }

    // Refused criteria: the message, and the list as it was (statement, state, rows).
    void refused_data() {
        QTest::addColumn<QList<Linha>>("linhas");
        QTest::addColumn<QString>("mensagem");
        using L = QList<Linha>;
        // The field type decides the message. A date field answers with the format hint for an
        // impossible day, for a partial date under INICIADO and for a bad second value of ENTRE;
        // the other cases give the general message.
        QTest::newRow("no such day") << L{{"E", "DATA", "IGUAL", "31/02/2024"}} << ErroData;
        QTest::newRow("iniciado on a date") << L{{"E", "DATA", "INICIADO", "01/02"}} << ErroData;
        QTest::newRow("second date of entre") << L{{"E", "DATA", "ENTRE", "1/2/2024", "ontem"}} << ErroData;
        // Neither a thousands point nor a decimal comma makes a number here; the accepted form is
        // the one used in the criteria cases, such as 2.5.
        QTest::newRow("not a number") << L{{"E", "VALOR", "IGUAL", "1.500,25"}} << ErroCriterio;
        QTest::newRow("contendo on a number") << L{{"E", "VALOR", "CONTENDO", "5"}} << ErroCriterio;
        // The field exists in the open query, so it can be chosen, but PostgreSQL does not see
        // output names in WHERE. This refusal therefore comes from the server and not from
        // checking the value.
        QTest::newRow("statement cannot resolve the alias") << L{{"E", "APELIDO", "IGUAL", "abc"}} << ErroCriterio;
        QTest::newRow("a later row refused") << L{{"E", "ID", "IGUAL", "1"}, {"OU", "ID", "IGUAL", "x"}}
                                             << ErroCriterio;
    }
    void refused() {
        QFETCH(QList<Linha>, linhas);
        QFETCH(QString, mensagem);
        // An earlier filter leaves items 2 to 5, so a refusal that dropped the criteria section
        // would show up as item 1 coming back.
        QVERIFY(filtra({{"E", "ID", "MAIOR", "1"}}));
        const QStringList antes = tabela->SQL().Lines();
        tabela->Last();
        QVERIFY(!filtra(linhas));
        QCOMPARE(dialogs->Texts(), QStringList{mensagem});
        QCOMPARE(dialogs->Boxes().first().kind, Dialogs::Kind::Error);
        dialogs->Clear();
        QCOMPARE(tabela->SQL().Lines(), antes);
        QVERIFY(tabela->Active());
        // Last put the cursor on the fourth of four rows. This is checked before Ids, which moves
        // the cursor.
        QCOMPARE(tabela->RecNo(), 4);
        QCOMPARE(Ids(tabela.get()), (QList<int>{2, 3, 4, 5}));
    }

    // A backslash typed into a value is a plain character under CONTENDO, INICIADO and FINALIZADO,
    // and a quote after it ends nothing, whatever the session's standard_conforming_strings (some
    // hosts keep it off): the rows are those the server finds with plain text functions.
    void backslashIsPlainText_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("referencia");
        // With the setting off, PostgreSQL reads a backslash in a plain literal as an escape, so
        // each case runs under both settings. The reference conditions build the character with
        // chr(92) and contain no backslash themselves, so they mean the same under either.
        for (const char* setting : {"on", "off"}) {
            const auto linha = [setting](const char* nome, const char* operador, const QString& valor,
                                         const char* referencia) {
                QTest::addRow("%s, standard_conforming_strings %s", nome, setting)
                    << QString(setting) << QString(operador) << valor << QString(referencia);
            };
            linha("contendo a backslash", "CONTENDO", "\\", "strpos(nome, chr(92)) > 0");
            linha("iniciado by a backslash", "INICIADO", "\\", "left(nome, 1) = chr(92)");
            linha("finalizado by a backslash", "FINALIZADO", "\\", "right(nome, 1) = chr(92)");
            linha("contendo a path", "CONTENDO", "a\\b", "strpos(nome, 'a' || chr(92) || 'b') > 0");
            // If the quote were merely doubled with the setting off, 'x\'' would end right after
            // the second quote and OR 1=1 would become part of the condition, returning every row.
            // Only item 9 holds this exact text.
            linha("igual, a quote after a backslash", "IGUAL", "x\\' OR 1=1 --",
                  "nome = 'x' || chr(92) || ''' OR 1=1 --'");
            linha("contendo, a quote after a backslash", "CONTENDO", "x\\' OR 1=1 --",
                  "strpos(nome, 'x' || chr(92) || ''' OR 1=1 --') > 0");
        }
    }
    void backslashIsPlainText() {
        QFETCH(QString, setting);
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QString, referencia);
        // Item 6 has the backslash in the middle, 7 at the start, 8 at the end and 9 before a
        // quote. CONTENDO with one backslash should find all four, INICIADO only item 7 and
        // FINALIZADO only item 8.
        banco->db.exec(
            "INSERT INTO public.fw_filtro (id, nome) VALUES (6, 'a' || chr(92) || 'b'), "
            "(7, chr(92) || 'inicio'), (8, 'fim' || chr(92)), (9, 'x' || chr(92) || ''' OR 1=1 --')");
        QList<int> esperados;
        QSqlQuery r =
            banco->db.admin().exec("SELECT id FROM public.fw_filtro WHERE " + referencia + " ORDER BY id");
        while (r.next())
            esperados << r.value(0).toInt();
        // An empty reference would agree with a filter that finds nothing, so the case must have
        // at least one row to find.
        QVERIFY(!esperados.isEmpty());
        banco->exec("SET standard_conforming_strings = " + setting);
        const bool aplicado = filtra({{"E", "NOME", operador, valor}});
        // The setting is restored before the result is verified, because a failing QVERIFY returns
        // at once and would leave the session changed.
        banco->exec("RESET standard_conforming_strings");
        QVERIFY(aplicado);
        QCOMPARE(Ids(tabela.get()), esperados);
        QCOMPARE(dialogs->Count(), 0);
    }

    // The test statement holds the criteria as one group before its own condition, so that no
    // connector of theirs lets it read rows.
    void testStatementGroupsTheCriteria() {
        // TestaCriterio rewrites the query's text in place, which is why the SQL is compared
        // afterwards. Without the parentheses, id = 1 OR id = 2 AND 1 = 0 would read as id = 1 OR
        // false and fetch item 1; grouped, the condition is false for every row.
        const std::unique_ptr<TF_FiltroGlobal2> f(TForm::Create<TF_FiltroGlobal2>());
        Adiciona(f->Q_Criterio(), {{"E", "ID", "IGUAL", "1"}, {"OU", "ID", "IGUAL", "2"}});
        f->QryTeste->SQL().Assign(
            Base + QStringList{"/* Clausula WHERE */", "WHERE ", "  \"id\" = 1", "OR  \"id\" = 2"});
        f->QryTeste->ParamByName("MAXIMO").SetAsInteger(100);
        QVERIFY(f->TestaCriterio(f->QryTeste));
        const QStringList esperado =
            Base + QStringList{"/* Clausula WHERE */", "WHERE (", "  \"id\" = 1", "OR  \"id\" = 2", ")", "AND 1 = 0"};
        QCOMPARE(f->QryTeste->SQL().Lines(), esperado);
    }

    // Criteria that pass the test statement and fail only when the list reads its rows (a column
    // that cannot be computed for item 3) leave the list as it was: its statement, its rows, its
    // buttons, its current row and the criteria it hands to the next dialog, with the error in
    // the user's words.
    void failedOpenLeavesTheListAsItWas() {
        TF_EntryGrid5::CriaDialogoFiltro = TF_FiltroGlobal2::Cria;
        TF_Lista* lista = TForm::Create<TF_Lista>();
        // The starting criteria id < 3 keep item 3 out, so the list opens. The new criterion id >
        // 2 takes it in, and 10 / (12.00 - 12) divides by zero. The test statement does not catch
        // this because its AND 1 = 0 leaves no row to compute.
        lista->MainTable->SQL().Assign(QStringList{"SELECT T.ID, T.NOME, 10 / (T.VALOR - 12) AS Q FROM",
                                                   Base[1], "/* Clausula WHERE */", "WHERE ",
                                                   "  \"id\" < 3"} +
                                       Ordem);
        lista->MainTable->ParamByName("MAXIMO").SetAsInteger(100);
        QVERIFY(showActive(lista));
        const QStringList antes = lista->MainTable->SQL().Lines();
        const QList<bool> botoes{lista->B_Altera->Enabled(), lista->B_Exclui->Enabled(),
                                 lista->B_Print->Enabled()};
        QCOMPARE(Ids(lista->MainTable), (QList<int>{1, 2}));
        // Ids has just run the cursor off the end, so the current row is set again before the
        // dialog is opened.
        QVERIFY(lista->MainTable->Locate("ID", 2));
        // The step is registered before the click on B_Filtro, since it has to run while that
        // click has the dialog open.
        Quando q([] { return DialogoAberto() != nullptr; },
                 [] {
                     TF_FiltroGlobal2* d = DialogoAberto();
                     Adiciona(d->Q_Criterio(), {{"E", "ID", "MAIOR", "2"}});
                     d->B_OK->Click();
                 });
        lista->B_Filtro->Click();
        QVERIFY(q.Ran());
        QCOMPARE(dialogs->Texts(), QStringList{ErroCriterio});
        QCOMPARE(lista->MainTable->SQL().Lines(), antes);
        QVERIFY(lista->MainTable->Active());
        // The current row is checked before Ids moves the cursor.
        QCOMPARE(lista->MainTable->FieldByName("ID")->AsInteger(), 2);
        QCOMPARE(Ids(lista->MainTable), (QList<int>{1, 2}));
        QCOMPARE(
            (QList<bool>{lista->B_Altera->Enabled(), lista->B_Exclui->Enabled(), lista->B_Print->Enabled()}),
            botoes);
        // OK was clicked, but the criteria failed on opening, so the list keeps its own empty set
        // and the next dialog would not start with them.
        QCOMPARE(lista->Q_Criterio_Filtro2->RecordCount(), 0);
        lista->Free();
    }

    // A NUL never reaches a criterion: the row's value field refuses it, naming the field.
    void nulRefusedInTheRow() {
        const std::unique_ptr<TF_FiltroGlobal2> f(TForm::Create<TF_FiltroGlobal2>());
        try {
            // The exception is expected inside Adiciona, before any dialog is run; reaching QFAIL
            // means the row accepted the character.
            Adiciona(f->Q_Criterio(), {{"E", "NOME", "IGUAL", QString("a") + QChar(0) + "b"}});
            QFAIL("a NUL was taken into the criteria row");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains("VALOR1"), qPrintable(e.Message()));
        }
    }

    // The criterion would keep only item 1, so still having five rows proves that Cancel applied
    // nothing.
    void cancelLeavesTheListUntouched() {
        const QStringList antes = tabela->SQL().Lines();
        QVERIFY(!filtra({{"E", "ID", "IGUAL", "1"}}, false));
        QCOMPARE(tabela->SQL().Lines(), antes);
        QCOMPARE(Ids(tabela.get()).size(), 5);
    }

    // A new row gets E, IGUAL and the first field; NULO clears both values and locks the first,
    // only ENTRE opens the second; the navigator deletes without asking.
    void rowEditingAids() {
        const std::unique_ptr<TF_FiltroGlobal2> f(TForm::Create<TF_FiltroGlobal2>());
        TQuery* q = f->Q_Criterio();
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user, so the signal is emitted by hand to reach whatever reacts to an operator being
        // picked.
        const auto pick = [](TDBComboBox* combo, const QString& text) {
            const int i = combo->findText(text);
            QVERIFY(i >= 0);
            combo->setCurrentIndex(i);
            emit combo->activated(i);
        };
        const auto valor = [q](const char* campo) { return q->FieldByName(campo)->AsString(); };
        WhileModal run(f.get(),
                       {[&] {
                            activate(f.get());
                            f->DBNavigator1Insert->Click();
                            QCOMPARE(q->State(), dsInsert);
                            QCOMPARE(valor("CONECTOR"), QString("E"));
                            QCOMPARE(valor("OPERADOR"), QString("IGUAL"));
                            QCOMPARE(valor("CAMPO"), QString("ID"));
                            QCOMPARE(f->DBComboBox1->currentText(), QString("ID"));
                            q->FieldByName("VALOR1")->SetAsString("1");
                            q->FieldByName("VALOR2")->SetAsString("2");
                            pick(f->DBComboBox2, "ENTRE");
                            QCOMPARE(valor("VALOR2"), QString("2"));
                            // Whether a value box is locked is checked after a click into it, as a
                            // user would enter it; the cursor shape has to agree with the lock.
                            QTest::mouseClick(f->DBEdit2, Qt::LeftButton);
                            QVERIFY(!f->DBEdit2->ReadOnly());
                            QCOMPARE(f->DBEdit2->cursor().shape(), Qt::IBeamCursor);
                            // Leaving ENTRE empties the second value and keeps the first, so no
                            // unused upper limit stays in the row.
                            pick(f->DBComboBox2, "MAIOR");
                            QCOMPARE(valor("VALOR1"), QString("1"));
                            QVERIFY(q->FieldByName("VALOR2")->IsNull());
                            QTest::mouseClick(f->DBEdit2, Qt::LeftButton);
                            QVERIFY(f->DBEdit2->ReadOnly());
                            QCOMPARE(f->DBEdit2->cursor().shape(), Qt::ForbiddenCursor);
                            QTest::mouseClick(f->DBEdit1, Qt::LeftButton);
                            QVERIFY(!f->DBEdit1->ReadOnly());
                            pick(f->DBComboBox2, "NULO");
                            QVERIFY(q->FieldByName("VALOR1")->IsNull());
                            QTest::mouseClick(f->DBEdit1, Qt::LeftButton);
                            QVERIFY(f->DBEdit1->ReadOnly());
                            QCOMPARE(f->DBEdit1->cursor().shape(), Qt::ForbiddenCursor);
                            q->Post();
                            // The second row is posted with its defaults only and then deleted as
                            // the current one, which leaves the NULO row as the sole criterion.
                            f->DBNavigator1Insert->Click();
                            q->Post();
                            QCOMPARE(q->RecordCount(), 2);
                            f->DBNavigator1Delete->Click();
                            QCOMPARE(q->RecordCount(), 1);
                            SaveScreenshot(f.get(), "filtro");
                            f->B_OK->Click();
                        }});
        f->Filtro(tabela.get());
        // A failed check inside the lambda only leaves the lambda. The run count confirms that the
        // step was executed, and the empty message list that the deletion asked nothing.
        QVERIFY(run.Ran() == 1);
        QVERIFY(dialogs->Texts().isEmpty());
        // The remaining criterion is ID with NULO. ID is the primary key and is never null, so no
        // row can match.
        QCOMPARE(Ids(tabela.get()), QList<int>{});
    }

    // The navigator as the user meets it: its buttons inside the dialog and uncovered, so a click
    // on the "+" seen adds a criterion and one on the delete seen removes the current one; the field
    // box shows the longest field name of the transfer list whole.
    void navigatorByMouse() {
        const std::unique_ptr<TF_FiltroGlobal2> f(TForm::Create<TF_FiltroGlobal2>());
        TQuery* q = f->Q_Criterio();
        QList<int> linhas;
        WhileModal run(
            f.get(), {[&] {
                activate(f.get());
                for (QWidget* b : {(QWidget*)f->DBNavigator1Insert, (QWidget*)f->DBNavigator1Delete})
                    QVERIFY2(insideItsWindow(b), qPrintable(b->objectName()));
                clickWhereSeen(f->DBNavigator1Insert);
                q->FieldByName("CAMPO")->SetAsString("NOME");
                q->FieldByName("OPERADOR")->SetAsString("CONTENDO");
                q->FieldByName("VALOR1")->SetAsString("a");
                // The first criterion is still being edited when the second insert is clicked. The
                // count of 2 below shows that this click posts the pending row instead of
                // discarding it.
                clickWhereSeen(f->DBNavigator1Insert);
                q->FieldByName("CONECTOR")->SetAsString("OU");
                q->FieldByName("OPERADOR")->SetAsString("MAIOR");
                q->FieldByName("VALOR1")->SetAsString("3");
                q->Post();
                linhas << q->RecordCount();
                SaveScreenshot(f.get(), "filtro_dois_criterios");
                clickWhereSeen(f->DBNavigator1Delete);
                linhas << q->RecordCount();
                // The test table has only short field names, so a long one is put in the box to
                // measure it. The style gives the width left for text beside the arrow, which must
                // hold the whole name in the box's font.
                f->DBComboBox1->SetItems({"TRANSF_SEQUENCIAL_PEDIDO"});
                f->DBComboBox1->setCurrentIndex(0);
                QStyleOptionComboBox option;
                option.initFrom(f->DBComboBox1);
                option.currentText = f->DBComboBox1->currentText();
                const QRect texto = f->DBComboBox1->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, f->DBComboBox1);
                QVERIFY2(texto.width() >= f->DBComboBox1->fontMetrics().horizontalAdvance(option.currentText),
                         qPrintable(QString::number(texto.width())));
                clickWhereSeen(f->B_Cancela);
            }});
        f->Filtro(tabela.get());
        QCOMPARE(linhas, (QList<int>{2, 1}));
        // The surviving row is the first one, so the delete button removed the current criterion,
        // the MAIOR one.
        QCOMPARE(q->FieldByName("OPERADOR")->AsString(), QString("CONTENDO"));
    }

    // The list hands its criteria to each dialog and takes them back only when OK applied them;
    // closing the list forgets them.
    void listKeepsItsCriteria() {
        TF_EntryGrid5::CriaDialogoFiltro = TF_FiltroGlobal2::Cria;
        TF_Lista* lista = TForm::Create<TF_Lista>();
        QVERIFY(showActive(lista));
        // Collects how many criteria each dialog already holds on opening, which shows what the
        // list handed over.
        QList<int> entregues;
        // Opens the dialog from the list's own button and runs passo in it. The wait is set up
        // before the click, and Ran confirms that the dialog really appeared.
        const auto dialogo = [&](std::function<void(TF_FiltroGlobal2*)> passo) {
            Quando q([] { return DialogoAberto() != nullptr; },
                     [&] {
                         TF_FiltroGlobal2* d = DialogoAberto();
                         entregues << d->Q_Criterio()->RecordCount();
                         passo(d);
                     });
            lista->B_Filtro->Click();
            QVERIFY(q.Ran());
        };
        dialogo([](TF_FiltroGlobal2* d) {
            Adiciona(d->Q_Criterio(), {{"E", "NOME", "CONTENDO", "a"}});
            d->B_OK->Click();
        });
        QCOMPARE(lista->Q_Criterio_Filtro2->RecordCount(), 1);
        // Items 1, 2, 3 and 5 contain a lower-case a; D'Ávila matches through its last letter.
        // Item 4 has no name, so LIKE is not true for it.
        QCOMPARE(Ids(lista->MainTable), (QList<int>{1, 2, 3, 5}));
        dialogo([](TF_FiltroGlobal2* d) {
            // This row joins the one handed over, so the dialog holds two when it is refused. The
            // list must still hold one afterwards.
            Adiciona(d->Q_Criterio(), {{"E", "DATA", "IGUAL", "amanhã"}});
            d->B_OK->Click();
        });
        QCOMPARE(dialogs->Texts(), QStringList{ErroData});
        dialogs->Clear();
        QCOMPARE(lista->Q_Criterio_Filtro2->RecordCount(), 1);
        dialogo([](TF_FiltroGlobal2* d) {
            Adiciona(d->Q_Criterio(), {{"E", "ID", "IGUAL", "1"}});
            d->B_Cancela->Click();
        });
        QCOMPARE(lista->Q_Criterio_Filtro2->RecordCount(), 1);
        QCOMPARE(Ids(lista->MainTable), (QList<int>{1, 2, 3, 5}));
        dialogo([](TF_FiltroGlobal2* d) { d->B_Cancela->Click(); });
        // The first dialog starts empty. The later three each get the single applied criterion,
        // whether the dialog before them was refused or cancelled.
        QCOMPARE(entregues, (QList<int>{0, 1, 1, 1}));
        QVERIFY(lista->F_FiltroGlobal2 == nullptr);
        QVERIFY(lista->findChildren<TF_FiltroGlobal2*>().isEmpty());

        // Closing and showing the same list object again must start without criteria, so the next
        // dialog opens with none.
        lista->Close();
        QVERIFY(showActive(lista));
        dialogo([](TF_FiltroGlobal2* d) { d->B_Cancela->Click(); });
        QCOMPARE(entregues.last(), 0);
        lista->Free();
    }

    // No value, field name or operator typed into a row changes the statement's structure: what
    // the dialog does not refuse, the server parses as the one condition it was meant to be, and
    // every text value comes back from the server exactly as typed.
    void fuzz() {
        // The fixed seed gives the same sequence in each run, so a failing case can be repeated.
        // Adding or reordering a random draw changes every case after it.
        QRandomGenerator random(20261215);
        // Mixes quotes, comment and parameter signs, LIKE wildcards, line breaks, accented letters
        // and digits. The NUL is appended separately because a C string literal would end at it.
        const QString alfabeto = QString("'\"\\;-/*$%_()[]{}:?\n\t aAzZé€ção0123456789,.+eE") + QChar(0);
        const auto texto = [&](int maximo) {
            QString s;
            const int n = int(random.bounded(maximo + 1));
            for (int i = 0; i < n; ++i)
                s += alfabeto[int(random.bounded(alfabeto.size()))];
            return s;
        };
        QSqlDatabase app = banco->db.app();
        int aceitos = 0, recusados = 0;
        // A later row follows a first one.
        const auto prepara = [&](TQuery* q, const QString& linha, bool primeira) {
            // A row that is not the first begins with its connector, so a neutral 1 = 1 is put
            // before it to give the connector something to join.
            QStringList condicao{"/* Clausula WHERE */", "WHERE "};
            if (!primeira)
                condicao << "  1 = 1";
            // Takes the two body lines of the query and drops its ordering. The parameter is
            // replaced by a number because this text goes to the server directly, without TQuery
            // filling it in.
            const QString sql = (q->SQL().Lines().mid(0, 2) + condicao + QStringList{linha})
                                    .join('\n')
                                    .replace(":MAXIMO", "100");
            QSqlQuery s(app);
            // PREPARE makes the server parse the statement and resolve its columns without reading
            // rows. The name is freed straight after, since preparing fz a second time in the same
            // session would fail.
            QVERIFY2(s.exec("PREPARE fz AS " + sql), qPrintable(sql + "\n" + s.lastError().text()));
            QVERIFY(s.exec("DEALLOCATE fz"));
        };
        // Values, operators and connectors on the test table's fields.
        const QStringList campos{"ID", "NOME", "VALOR", "DATA"};
        // Near misses of real operators: wrong case, trailing text, plain SQL and nothing at all.
        const QStringList outros{"", "LIKE", "igual", "IGUAL;", "IS NULL", "=", "NULO --"};
        for (int i = 0; i < 600; ++i) {
            const QString campo = campos[int(random.bounded(4))];
            const QString operador = random.bounded(5) ? TF_FiltroGlobal2::Operadores[int(random.bounded(12))]
                                                       : outros[int(random.bounded(outros.size()))];
            // Two in three values are random text of 0 to 12 characters; the others are whole
            // numbers from -50 to 49, so that numeric fields also get values they can accept.
            const QString valor = random.bounded(3) ? texto(12) : QString::number(random.bounded(-50, 50));
            const bool primeira = random.bounded(2);
            try {
                const QString linha = TF_FiltroGlobal2::LinhaCriterio(tabela.get(), primeira, "OU", campo, operador,
                                                                      valor, texto(6));
                ++aceitos;
                prepara(tabela.get(), linha, primeira);
            } catch (const EDataInvalida&) {
                // Only the two refusal exceptions are counted; any other exception escapes the
                // loop and fails the test.
                ++recusados;
            } catch (const ECriterioInvalido&) {
                ++recusados;
            }
            // A failed QVERIFY inside prepara returns only from that lambda, so the loop has to
            // ask for the failure and stop by itself.
            if (QTest::currentTestFailed())
                return;
            // A text literal reads back as exactly the value typed.
            if (valor.contains(QChar(0)))
                continue;
            QSqlQuery s(app);
            QVERIFY(s.exec("SELECT " + TF_FiltroGlobal2::Literal(tabela->FieldByName("NOME"), valor)));
            QVERIFY(s.next());
            QCOMPARE(s.value(0).toString(), valor);
        }
        // Both floors keep the loop meaningful: refusing everything or accepting everything would
        // otherwise pass unnoticed.
        QVERIFY(aceitos > 100);
        QVERIFY(recusados > 100);

        // Field names: a list whose columns carry any name is filtered by that name.
        for (int i = 0; i < 150; ++i) {
            // The closing q keeps the name from being empty or ending in a blank. Ten characters
            // of at most three bytes plus the q make 31 bytes, within PostgreSQL's default limit
            // of 63, so the name is not cut.
            QString alias = texto(10).remove(QChar(0)).trimmed() + "q";
            TQuery q;
            q.SetDatabaseName("Data_Base");
            q.SQL().Assign({"SELECT * FROM", "(SELECT nome AS \"" + QString(alias).replace("\"", "\"\"") +
                                                 "\" FROM public.fw_filtro WHERE id <= :MAXIMO) T"});
            q.ParamByName("MAXIMO").SetAsInteger(100);
            q.Open();
            // The name is read back from the opened query, so the criterion uses the field name as
            // the list reports it and not the alias as it was generated.
            const QString campo = q.Field(0)->FieldName();
            try {
                prepara(&q, TF_FiltroGlobal2::LinhaCriterio(&q, true, "", campo, "IGUAL", texto(8).remove(QChar(0)), ""), true);
            } catch (const ECriterioInvalido&) {
                // A refusal is accepted only for a name containing a blank, a tab or a line break;
                // any other name must produce a line the server can parse.
                QVERIFY2(campo.contains(' ') || campo.contains('\t') || campo.contains('\n'), qPrintable(campo));
            }
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestFiltro)
#include "test_framework_filtro.moc"
