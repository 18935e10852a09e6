// The transfer order statements on the real server: the list's filters, totals and texts, the
// company list, the header's write statements, the parameter look-ups and the cancellation call.
#include "ListaReferencia.h"
#include "TransferDb.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaSQL.h"

#include "platform/db/TSqlDialect.h"
#include <QRegularExpression>
#include <QSqlQuery>
#include <memory>

namespace {

// Orders are dated relative to this fixed day, so expected results never depend on the day of the
// run. Some expectations spell it out, such as 2030-03-10 in the header test, and must change with
// it.
const QDate D(2030, 3, 10);
// One letter per situation the list can filter by. Letters are looked up with contains(), so their
// order has no meaning. The situation "D" used by some orders is deliberately absent here: no flag
// asks for it.
const QString Todas = QStringLiteral("PLETFCR");

struct Row {
    int id;
    QString descricao;
};

} // namespace

// Runs the statements of OrdemTransferenciaSQL against a live database and checks the rows they
// return or the rows they leave behind. init() prepares the database before each test row, lista()
// and abre() open the list for one search, and ids(), rows() and ordem() turn the opened query
// into something comparable. The rows of one data-driven test share a database, so a test that
// writes per row must first clear what the previous row left.
class TestTransferListSql : public QObject {
    Q_OBJECT

    std::unique_ptr<TransferDbConnection> f;
    // Name of the test function that the current connection and its orders were made for. init()
    // compares it with the running function to decide whether to rebuild.
    QString fixtureOf;

    // The list opened with a company, a period (null dates: no period) and the situations whose
    // letters are given, in the order of the seven check boxes' parameters.
    std::unique_ptr<TQuery> lista(int company, const QDate& from = {}, const QDate& to = {},
                                  const QString& situations = Todas) {
        // Runs the current statement through abre(), the same path the reference statement takes,
        // so both receive identical parameters and can be compared row by row.
        return abre(OrdemTransferenciaSQL::Lista(f->database.Dialect()), company, from, to, situations);
    }

    // A statement with the list's parameters, opened for one search.
    std::unique_ptr<TQuery> abre(const QStringList& sql, int company, const QDate& from, const QDate& to,
                                 const QString& situations) {
        auto q = std::make_unique<TQuery>(nullptr, "MainTable");
        q->SetDatabaseName("Data_Base");
        q->SQL().Assign(sql);
        // Company 0 stands for no particular company: the list then shows the orders of the
        // companies the login may work with.
        q->ParamByName("CODIGO_EMPRESA").SetAsFloat(company);
        // The flag, not the dates, switches the period on, and it looks at the first date alone.
        // With a null first date the two date parameters are still set, but the search counts as
        // having no period.
        q->ParamByName("PERIODO").SetAsInteger(from.isValid() ? 1 : 0);
        q->ParamByName("DATA_INICIAL").SetAsDate(from);
        q->ParamByName("DATA_FINAL").SetAsDate(to);
        const QList<QPair<QString, QChar>> flags{
            {"PENDENTE", 'P'}, {"LIBERADO_EXPEDICAO", 'L'}, {"EXPEDIDO", 'E'},    {"EM_TRANSITO", 'T'},
            {"FECHADO", 'F'},  {"CANCELADO", 'C'},          {"RECEPCIONADO", 'R'}};
        // Each of the seven flags gets an explicit 0 or 1, so none stays unset. "PC" gives 1 to
        // PENDENTE and CANCELADO and 0 to the other five; an empty text gives seven zeros, for
        // which the list must be empty.
        for (const auto& [param, letter] : flags)
            q->ParamByName(param).SetAsInteger(situations.contains(letter) ? 1 : 0);
        q->Open();
        return q;
    }

    // Keeps the query's own order and its repeated rows, so comparing the result checks sorting
    // and duplicates as well as membership. The query is left at its end; a caller that reads on
    // must call First() again.
    static QList<int> ids(TQuery& q) {
        QList<int> result;
        for (q.First(); !q.Eof(); q.Next())
            result << q.FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger();
        return result;
    }

    // The first row of one order in a list of every situation and period of its origin.
    std::unique_ptr<TQuery> ordem(int id) {
        // The origin is read from the table itself, so the list can then be opened for a company
        // that certainly takes part in the order.
        const int origin = f->db
                               .scalar(QString("SELECT codigo_empresa FROM morva_pcp.ordem_transferencia "
                                               "WHERE id_ordem_transferencia = %1")
                                           .arg(id))
                               .toInt();
        auto q = lista(origin);
        // Locate leaves the query standing on the order's row, so the caller can read fields at
        // once. The result is null when the list does not show the order.
        if (!q->Locate("ID_ORDEM_TRANSFERENCIA", id))
            return nullptr;
        return q;
    }

    // Every row of a query, its values by column in the order of the columns' names, sorted: an
    // order listed once per invoice comes in no fixed order among its own rows.
    static QStringList rows(TQuery& q) {
        QStringList result;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            // The column's name goes in with the value, so a column renamed or moved in one of two
            // statements shows up as a difference, even where the values agree.
            for (TField* field : q.Fields())
                values << field->FieldName() + "=" + field->AsString();
            result << values.join('|');
        }
        // Sorting drops the row order but keeps repeated rows: a row listed twice on one side and
        // once on the other still makes the two lists unequal.
        result.sort();
        return result;
    }

    // The list against its former statement for searches of each company, a period and a few
    // situations: the first search whose rows differ, with both; empty when none does.
    QString differenceFromFormerList() {
        // Two kinds of period are needed: one ending today, for orders dated around the day of the
        // run, and one ending on D, for the orders the tests enter themselves.
        const QDate today = QDate::currentDate();
        const QList<std::tuple<int, QDate, QDate, QString>> searches{
            {0, {}, {}, Todas},
            {1, {}, {}, Todas},
            {2, {}, {}, Todas},
            {3, {}, {}, Todas},
            {4, {}, {}, Todas},
            {5, {}, {}, Todas},
            {0, today.addDays(-30), today, Todas},
            {0, D.addDays(-10), D, Todas},
            {0, {}, {}, "PC"},
        };
        for (const auto& [company, from, to, situations] : searches) {
            // Both statements are read with the same company, dates and situations against the
            // same data, so a difference can come only from the statements.
            const QStringList now = rows(*lista(company, from, to, situations));
            const QStringList before =
                rows(*abre(ListaReferencia(f->database.Dialect()), company, from, to, situations));
            // The five texts are passed in a single arg() call, which replaces its placeholders in
            // one pass. Chained calls would take a percent sign followed by a digit inside a row's
            // text for another placeholder.
            if (now != before)
                return QString("company %1, %2 to %3, %4:\n%5\nformerly:\n%6")
                    .arg(company)
                    .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate), situations, now.join('\n'),
                         before.join('\n'));
        }
        return {};
    }

    // Orders between companies 1 to 5 in every situation; 4 and 5 are not permitted to the login.
    void filterFixture() {
        // Orders 105 and 109 run between the two forbidden companies and must stay hidden from
        // this login. Orders 106 and 107 have company 4 on one side and company 1 on the other, so
        // they are listed.
        f->ordens.forbid({4, 5});
        f->ordens.addOrder(101, 1, 2, D, "P");
        f->ordens.addOrder(102, 2, 1, D.addDays(-5), "L");
        f->ordens.addOrder(103, 1, 3, D.addDays(-40), "E");
        f->ordens.addOrder(104, 3, 2, D, "T");
        f->ordens.addOrder(105, 4, 5, D, "F");
        f->ordens.addOrder(106, 1, 4, D, "R");
        f->ordens.addOrder(107, 4, 1, D, "C");
        // Situation "D" has no flag of its own, so this order must be missing even from a search
        // with all seven situations on.
        f->ordens.addOrder(108, 1, 2, D, "D");
        f->ordens.addOrder(109, 5, 4, D, "P");
        // A second closed order, because 105 is hidden. Its date is exactly the first day of a
        // 30-day period ending on D, so it also tests that the lower bound is included.
        f->ordens.addOrder(110, 1, 2, D.addDays(-30), "F");
    }

    // A crowded window: companies 2 and 3 trade every day of the last 30; company 1 has two orders.
    void crowdedFixture() {
        const QDate hoje = QDate::currentDate();
        // An even g gives an order from 2 to 3, an odd g one from 3 to 2: 1000 is 2 to 3, 1001 is
        // 3 to 2. The remainder by 30 spreads the 8001 orders over today and the 29 days before
        // it, none of them touching company 1.
        f->db.exec(
            QString("INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
                    "codigo_empresa_destino, data_embarque, situacao) "
                    "SELECT g, 2 + g % 2, 3 - g % 2, DATE '%1' - g % 30, 'P' "
                    "FROM generate_series(1000, 9000) g")
                .arg(hoje.toString(Qt::ISODate)));
        // Company 1 is the origin of order 1 and the destination of order 2, so a search that
        // follows just one of the two columns loses an order.
        f->ordens.addOrder(1, 1, 2, hoje, "P");
        f->ordens.addOrder(2, 3, 1, hoje.addDays(-2), "P");
        // Refreshes the planner's statistics after the bulk insert. Without it the chosen plan
        // would depend on whether the server had already noticed the new rows by itself.
        f->db.exec("ANALYZE morva_pcp.ordem_transferencia");
    }

private slots:
    // Qt Test calls this before each data row, not once per function. The early return keeps the
    // database for further rows of the same function; a new function gets a new connection and its
    // own fixture.
    void init() {
        REQUIRE_DATABASE();
        // One fresh database per test function, shared by the rows of its table.
        if (f && fixtureOf == QTest::currentTestFunction())
            return;
        // Released before the new one is made: a plain assignment would construct the second
        // connection while the first still existed.
        f.reset();
        f = std::make_unique<TransferDbConnection>();
        fixtureOf = QTest::currentTestFunction();
        // This test reads the orders the database comes with, so it must leave before they are
        // cleared.
        if (fixtureOf == "demoOrdersAsTheFormerListReadThem")
            return;
        // The remaining tests start without orders but with the products 901 to 904 that their
        // items refer to.
        f->ordens.clearOrders();
        f->ordens.addProducts();
        if (fixtureOf == "filters")
            filterFixture();
        else if (fixtureOf == "companyIsAnIndexCondition")
            crowdedFixture();
    }
    void cleanupTestCase() { f.reset(); }

    // The expected ids come from filterFixture() and are in ascending order, which ids() checks
    // too. For company 1, orders 101, 103, 106 and 110 match by origin and 102 and 107 by
    // destination; 108 drops out because of its situation.
    void filters_data() {
        QTest::addColumn<int>("company");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("situations");
        QTest::addColumn<QList<int>>("expected");

        const QDate none;
        QTest::newRow("origin or destination")
            << 1 << none << none << Todas << QList<int>{101, 102, 103, 106, 107, 110};
        QTest::newRow("another company") << 2 << none << none << Todas << QList<int>{101, 102, 104, 110};
        QTest::newRow("0: every permitted company")
            << 0 << none << none << Todas << QList<int>{101, 102, 103, 104, 106, 107, 110};
        // The database shows a login only orders with a company it may work with.
        QTest::newRow("a company named lists only the orders the login may see")
            << 4 << none << none << Todas << QList<int>{106, 107};
        // Order 103, 40 days back, falls out, while 110 on the first day of the period stays in.
        QTest::newRow("last 30 days")
            << 1 << D.addDays(-30) << D << Todas << QList<int>{101, 102, 106, 107, 110};
        QTest::newRow("one day") << 1 << D.addDays(-5) << D.addDays(-5) << Todas << QList<int>{102};
        // Orders 103 and 110 lie exactly on the first and the last day, so making either bound
        // exclusive would lose one of them.
        QTest::newRow("both ends included")
            << 1 << D.addDays(-40) << D.addDays(-30) << Todas << QList<int>{103, 110};
        QTest::newRow("no situation") << 0 << none << none << "" << QList<int>{};
        // Order 109 is pending too, but runs between two forbidden companies, so 101 alone
        // remains. The closed orders work the same way: 105 is hidden and 110 is left.
        QTest::newRow("pending") << 0 << none << none << "P" << QList<int>{101};
        QTest::newRow("released") << 0 << none << none << "L" << QList<int>{102};
        QTest::newRow("shipped") << 0 << none << none << "E" << QList<int>{103};
        QTest::newRow("in transit") << 0 << none << none << "T" << QList<int>{104};
        QTest::newRow("closed") << 0 << none << none << "F" << QList<int>{110};
        QTest::newRow("cancelled") << 0 << none << none << "C" << QList<int>{107};
        QTest::newRow("received") << 0 << none << none << "R" << QList<int>{106};
        QTest::newRow("two situations") << 1 << none << none << "PC" << QList<int>{101, 107};
    }
    void filters() {
        QFETCH(int, company);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, situations);
        QFETCH(QList<int>, expected);
        auto q = lista(company, from, to, situations);
        QCOMPARE(ids(*q), expected);
    }

    // The opening's first search takes its 30 days from the server's date: the bounds stay fixed
    // while the statement runs, so the server finds the window through the shipping date's index
    // instead of reading every order of the history.
    void firstSearchFindsItsDaysThroughTheDateIndex() {
        const TSqlDialect& dialeto = f->database.Dialect();
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        // With EXPLAIN in front, the server returns the plan as text rows in place of the orders.
        // The statement after it is unchanged, so the plan is the one for the real list.
        q.SQL().Assign(QStringList{"EXPLAIN"} + OrdemTransferenciaSQL::Lista(dialeto));
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(1);
        q.ParamByName("PERIODO").SetAsInteger(1);
        // Both bounds are given as expressions for the server to evaluate, not as dates from this
        // machine, which is how the first search of the opening sets its period.
        q.ParamByName("DATA_INICIAL").SetServerExpression(dialeto.ServerDateExpression(-30));
        q.ParamByName("DATA_FINAL").SetServerExpression(dialeto.ServerDateExpression());
        for (const char* situacao : {"PENDENTE", "LIBERADO_EXPEDICAO", "EXPEDIDO", "EM_TRANSITO", "FECHADO",
                                     "CANCELADO", "RECEPCIONADO"})
            q.ParamByName(situacao).SetAsInteger(1);
        // Reading every order is made as dear as the server allows: only a bound it can use in an
        // index stands in the way.
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("SET enable_seqscan = off"));
        q.Open();
        QStringList plano;
        for (q.First(); !q.Eof(); q.Next())
            plano << q.Fields()[0]->AsString();
        // Put back before the plan is checked, because a failing QVERIFY2 leaves the function at
        // once and would skip a reset placed after it.
        QVERIFY(host.exec("RESET enable_seqscan"));
        const QString texto = plano.join('\n');
        // A dot does not match a line break here, so the column must stand on the same plan line
        // as "Index Cond:". A plan that merely filters by the date on a separate "Filter:" line
        // does not pass.
        QVERIFY2(texto.contains(QRegularExpression("Index Cond: .*data_embarque >=")), qPrintable(texto));
    }

    // A group's companies share the table: the window holds many orders of other companies. The
    // search names its company to the planner as an index condition, both the window's search and
    // the opening's first one (the session's company presumed, the days the server's), so that the
    // other companies' orders are never read.
    void companyIsAnIndexCondition_data() {
        QTest::addColumn<bool>("opening");
        QTest::newRow("search") << false;
        QTest::newRow("opening") << true;
    }
    // Both data rows read the orders of crowdedFixture(). They differ in who fills in the company
    // and the period: the test itself, or the form's own preparation of its first search.
    void companyIsAnIndexCondition() {
        QFETCH(bool, opening);
        const QDate hoje = QDate::currentDate();
        TQuery q(nullptr, "Q"), abertura(nullptr, "Abertura");
        for (TQuery* query : {&q, &abertura})
            query->SetDatabaseName("Data_Base");
        q.SQL().Assign(QStringList{"EXPLAIN"} + OrdemTransferenciaSQL::Lista(f->database.Dialect()));
        for (const char* situacao : {"PENDENTE", "LIBERADO_EXPEDICAO", "EXPEDIDO", "EM_TRANSITO", "FECHADO",
                                     "CANCELADO", "RECEPCIONADO"})
            q.ParamByName(situacao).SetAsInteger(1);
        if (opening) {
            // Here the test has set just the seven situations; company and period are left to this
            // call, so the plan that gets checked is the one the form's opening would have.
            TF_OrdemTransferencia::PreparaPrimeiraPesquisa(abertura, q, 1);
        } else {
            q.ParamByName("CODIGO_EMPRESA").SetAsFloat(1);
            q.ParamByName("PERIODO").SetAsInteger(1);
            q.ParamByName("DATA_INICIAL").SetAsDate(hoje.addDays(-30));
            q.ParamByName("DATA_FINAL").SetAsDate(hoje);
        }
        q.Open();
        QStringList plano;
        for (q.First(); !q.Eof(); q.Next())
            plano << q.Fields()[0]->AsString();
        const QString texto = plano.join('\n');
        // Origin and destination each found through their own index, by the company.
        for (const char* coluna : {"codigo_empresa", "codigo_empresa_destino"})
            QVERIFY2(texto.contains(QRegularExpression(
                         QString("Index Cond: .*\\b%1 = '1'::numeric").arg(QLatin1String(coluna)))),
                     qPrintable(texto));

        // And the rows are the company's.
        q.SQL().Assign(OrdemTransferenciaSQL::Lista(f->database.Dialect()));
        q.Open();
        QCOMPARE(ids(q), (QList<int>{1, 2}));
    }

    // Order 1 must be missing both without a period and with one that covers its date, so neither
    // branch of the period condition may let an unlisted situation through.
    void situationNeverListedIsPendingNorAnyOther() {
        f->ordens.addOrder(1, 1, 2, D, "D");
        f->ordens.addOrder(2, 1, 2, D, "P");
        QCOMPARE(ids(*lista(0)), QList<int>{2});
        QCOMPARE(ids(*lista(1, D, D)), QList<int>{2});
    }

    void descriptions_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("description");
        QTest::newRow("P") << "P"
                           << "Pendente";
        QTest::newRow("L") << "L"
                           << "Liberado Expedição";
        QTest::newRow("E") << "E"
                           << "Expedido";
        QTest::newRow("T") << "T"
                           << "Em Trânsito";
        QTest::newRow("F") << "F"
                           << "Fechado";
        QTest::newRow("C") << "C"
                           << "Cancelado";
        QTest::newRow("R") << "R"
                           << "Recepcionado";
    }
    void descriptions() {
        QFETCH(QString, situation);
        QFETCH(QString, description);
        // The rows share one database, so the previous situation's order has to go before id 1 is
        // used again.
        f->ordens.clearOrders();
        f->ordens.addOrder(1, 1, 2, D, situation);
        auto q = lista(1);
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(q->FieldByName("SITUACAO")->AsString(), situation);
        QCOMPARE(q->FieldByName("DESCRICAO_SITUACAO")->AsString(), description);
    }

    void orderWithTwoInvoicesIsListedTwice() {
        f->ordens.addOrder(1, 1, 2, D, "E");
        f->ordens.addOrder(2, 1, 2, D, "L");
        f->ordens.addOrder(3, 1, 2, D, "P");
        f->ordens.addInvoices(1, 9001, {5551, 5552});
        // Order 2 gets an empty set of invoices, while order 3 gets no such call at all. Both must
        // still be listed once, with an empty invoice number.
        f->ordens.addInvoices(2, 9002, {});
        f->ordens.addItem(1, 1, 901, "U", 10, 3);
        auto q = lista(1);
        QCOMPARE(ids(*q), (QList<int>{1, 1, 2, 3}));
        QList<int> notas;
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger() == 1) {
                notas << q->FieldByName("NOTA_SAIDA")->AsInteger();
                // Each of the order's two rows must show the full 10 boxes. Summing items after
                // joining the invoices would count the single item twice and give 20.
                QCOMPARE(q->FieldByName("QTDE_CAIXAS")->AsFloat(), 10.0);
            } else {
                QVERIFY(q->FieldByName("NOTA_SAIDA")->IsNull());
            }
        }
        // The two rows of one order come in no fixed order, so their invoice numbers are sorted
        // before the comparison.
        std::sort(notas.begin(), notas.end());
        QCOMPARE(notas, (QList<int>{5551, 5552}));
    }

    // Product 901 weighs 2.5 net and 904 weighs 1.333, while 902 has weight 0 and 903 none. For
    // kind "U" the quantity is in units, so 10 of 901 weigh 25; for kind "P" it is a weight and
    // the boxes are derived by dividing by the net weight.
    void totals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("product");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<QVariant>("boxesShipped");
        QTest::addColumn<QVariant>("weightShipped");
        QTest::addColumn<double>("boxes");
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("value");

        const QVariant none;
        QTest::newRow("units ordered") << "U" << 901 << 10.0 << 3.0 << none << none << 10.0 << 25.0 << 30.0;
        // A shipped figure of 0 counts like a missing one: the totals fall back to what was
        // ordered.
        QTest::newRow("units, both shipped figures 0")
            << "U" << 901 << 10.0 << 3.0 << QVariant(0) << QVariant(0) << 10.0 << 25.0 << 30.0;
        // 24.7 / 2.5 = 9.88, rounded to 9.9 and then cut to 9. In the next case 24.9 / 2.5 = 9.96
        // rounds to 10.0 first and so stays 10. Cutting without rounding first would give 9 for
        // both.
        QTest::newRow("kilograms ordered: 9.88 boxes round to 9.9, truncated to 9")
            << "P" << 901 << 24.7 << 2.0 << none << none << 9.0 << 24.7 << 49.4;
        QTest::newRow("kilograms ordered: 9.96 boxes round to 10")
            << "P" << 901 << 24.9 << 1.0 << none << none << 10.0 << 24.9 << 24.9;
        QTest::newRow("kilograms, net weight 0 counts as 1")
            << "P" << 902 << 7.5 << 2.0 << none << none << 7.0 << 7.5 << 15.0;
        QTest::newRow("units, net weight 0 counts as 1")
            << "U" << 902 << 4.0 << 5.0 << none << none << 4.0 << 4.0 << 20.0;
        QTest::newRow("units, no net weight counts as 1")
            << "U" << 903 << 4.0 << 5.0 << none << none << 4.0 << 4.0 << 20.0;
        // 2.5 * 1.333 = 3.3325, which becomes 3.333. The 2.5 boxes are kept as entered: cutting to
        // whole boxes applies to items ordered by weight, not to units.
        QTest::newRow("units, weight rounded to 3 decimals")
            << "U" << 904 << 2.5 << 2.0 << none << none << 2.5 << 3.333 << 5.0;
        QTest::newRow("units shipped")
            << "U" << 901 << 10.0 << 3.0 << QVariant(8) << QVariant(19.5) << 8.0 << 19.5 << 24.0;
        QTest::newRow("kilograms shipped")
            << "P" << 901 << 100.0 << 2.0 << QVariant(40) << QVariant(98.765) << 40.0 << 98.765 << 197.53;
        // The two shipped figures fall back separately. Boxes and value use the 6 shipped, 6 * 3 =
        // 18, while the missing weight is taken from the 10 ordered, 10 * 2.5 = 25, and not from
        // the 6 shipped.
        QTest::newRow("units: boxes shipped, no weight yet")
            << "U" << 901 << 10.0 << 3.0 << QVariant(6) << QVariant(0) << 6.0 << 25.0 << 18.0;
        // The shipped weight of 48.2 is shown, but with 0 boxes shipped both the boxes and the
        // value come from the order: 50 / 2.5 = 20 and 50 * 2 = 100, where the shipped weight
        // would have given 96.4.
        QTest::newRow("kilograms: weight shipped, no boxes")
            << "P" << 901 << 50.0 << 2.0 << QVariant(0) << QVariant(48.2) << 20.0 << 48.2 << 100.0;
        // 3 * 1.2345 = 3.7035, rounded to 3.70 for the item before any summing.
        QTest::newRow("value of each item to cents, as the order's detail shows it")
            << "U" << 901 << 3.0 << 1.2345 << none << none << 3.0 << 7.5 << 3.70;
    }
    void totals() {
        QFETCH(QString, kind);
        QFETCH(int, product);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(QVariant, boxesShipped);
        QFETCH(QVariant, weightShipped);
        QFETCH(double, boxes);
        QFETCH(double, weight);
        QFETCH(double, value);
        f->ordens.clearOrders();
        f->ordens.addOrder(1, 1, 2, D, "E");
        f->ordens.addItem(1, 1, product, kind, quantity, price, boxesShipped, weightShipped);
        auto q = ordem(1);
        // ordem() returns null when the list does not show the order, so this must hold before the
        // fields are read.
        QVERIFY(q);
        // QCOMPARE compares doubles with a tiny relative tolerance: binary representation of
        // decimals does no harm, but a total off by a cent or a gram still fails.
        QCOMPARE(q->FieldByName("QTDE_CAIXAS")->AsFloat(), boxes);
        QCOMPARE(q->FieldByName("PESO")->AsFloat(), weight);
        QCOMPARE(q->FieldByName("VALOR_TOTAL")->AsFloat(), value);
    }

    void totalsSumItemsAndAnOrderWithoutItemsHasValue0() {
        f->ordens.addOrder(1, 1, 2, D, "P");
        f->ordens.addOrder(2, 1, 2, D, "P");
        f->ordens.addItem(1, 1, 901, "U", 10, 3);
        f->ordens.addItem(2, 1, 902, "P", 7.5, 2);
        // Ordered 1 but shipped 2 with a weight of 4.5, so this item adds 2 boxes, 4.5 of weight
        // and a value of 2 * 1. The sum therefore mixes ordered and shipped figures item by item.
        f->ordens.addItem(3, 1, 904, "U", 1, 1, 2, 4.5);
        auto q = ordem(1);
        QCOMPARE(q->FieldByName("QTDE_CAIXAS")->AsFloat(), 10.0 + 7 + 2);
        QCOMPARE(q->FieldByName("PESO")->AsFloat(), 25.0 + 7.5 + 4.5);
        QCOMPARE(q->FieldByName("VALOR_TOTAL")->AsFloat(), 30.0 + 15 + 2);
        q = ordem(2);
        // Without items, boxes and weight stay null, whereas the value is a real 0. Code that
        // reads the list can rely on a value being there, but not on the other two.
        QVERIFY(q->FieldByName("QTDE_CAIXAS")->IsNull());
        QVERIFY(q->FieldByName("PESO")->IsNull());
        QVERIFY(!q->FieldByName("VALOR_TOTAL")->IsNull());
        QCOMPARE(q->FieldByName("VALOR_TOTAL")->AsFloat(), 0.0);
    }

    // The demo group's orders as the installer's totals and the demo's releases left them.
    void demoOrdersAsTheFormerListReadThem() {
        // Without any items the two statements could agree on totals that were never put to the
        // test, so their presence is checked first.
        QVERIFY(f->db.scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia_item").toInt() > 0);
        const QString difference = differenceFromFormerList();
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Orders without items, by units and by weight, shipped, cancelled, with two invoices, of
    // companies the login may not see; then one change of what their totals are summed from.
    void totalsFollowEveryChangeAsTheFormerListReadThem_data() {
        QTest::addColumn<QString>("change");
        // Two templates: the first changes one item by its own id, the second all items of an
        // order. %1 takes the assignments and %2 the id.
        const QString item =
            "UPDATE morva_pcp.ordem_transferencia_item SET %1 WHERE id_ordem_transferencia_item = %2";
        const QString order =
            "UPDATE morva_pcp.ordem_transferencia_item SET %1 WHERE id_ordem_transferencia = %2";
        QTest::newRow("as entered") << "";
        QTest::newRow("quantity changed") << item.arg("quantidade = 12.345").arg(21);
        QTest::newRow("price cleared") << item.arg("valor_unitario = NULL").arg(22);
        QTest::newRow("counted by weight instead of units") << item.arg("tipo_unidade = 'P'").arg(21);
        // Item 23 leaves order 2 for order 1, which had no items, so the totals of both orders
        // must change through a single update.
        QTest::newRow("item moved to another order") << item.arg("id_ordem_transferencia = 1").arg(23);
        QTest::newRow("shipped figures recorded")
            << order.arg("quantidade_expedido = 4, peso_expedido = 9.5").arg(2);
        QTest::newRow("shipped figures cleared")
            << order.arg("quantidade_expedido = NULL, peso_expedido = NULL").arg(3);
        QTest::newRow("item deleted")
            << "DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia_item = 22";
        // Order 6 has item 65 alone, so afterwards it must read like an order that never had
        // items.
        QTest::newRow("last item deleted")
            << "DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 6";
        // One statement adds to order 1, which was empty, and to order 6, which already had an
        // item; handling just one order per statement would miss one of them.
        QTest::newRow("items of two orders in one statement")
            << "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
               "id_ordem_transferencia, "
               "sequencial_produto, tipo_unidade, quantidade, valor_unitario) VALUES (81, 1, 901, 'U', 3, "
               "2), "
               "(82, 6, 902, 'P', 9, 1)";
        // No item row is touched here. The totals of the orders that contain product 901 must
        // follow the product's weight nevertheless.
        QTest::newRow("net weight changed")
            << "UPDATE morva_ven.produto SET peso_liquido = 4 WHERE sequencial_produto = 901";
        QTest::newRow("net weight cleared")
            << "UPDATE morva_ven.produto SET peso_liquido = NULL WHERE sequencial_produto = 904";
        // Order 7 runs from 5 to 4, both forbidden, and is hidden until this change. Once visible,
        // it must show the right totals for an item entered while the login could not see it.
        QTest::newRow("order moved to a company the login sees")
            << "UPDATE morva_pcp.ordem_transferencia SET codigo_empresa_destino = 2 WHERE "
               "id_ordem_transferencia = 7";
        QTest::newRow("order deleted with its items")
            << "DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 2";
    }
    void totalsFollowEveryChangeAsTheFormerListReadThem() {
        QFETCH(QString, change);
        f->ordens.clearOrders();
        // Restores the weights, because earlier rows of this test change them in the same
        // database. The CASE has no ELSE, so product 903, inside the range but not named, gets
        // NULL.
        f->db.exec("UPDATE morva_ven.produto SET peso_liquido = CASE sequencial_produto WHEN 901 THEN 2.5 "
                   "WHEN 902 THEN 0 WHEN 904 THEN 1.333 END WHERE sequencial_produto BETWEEN 901 AND 904");
        f->ordens.forbid({4, 5});
        f->ordens.addOrder(1, 1, 2, D, "P");
        f->ordens.addOrder(2, 1, 2, D, "P");
        f->ordens.addItem(21, 2, 901, "U", 10, 3);
        f->ordens.addItem(22, 2, 902, "P", 7.5, 2);
        f->ordens.addItem(23, 2, 904, "U", 2.5, 2);
        f->ordens.addItem(24, 2, 903, "P", 4, 1.5);
        f->ordens.addOrder(3, 1, 3, D.addDays(-5), "E");
        f->ordens.addItem(31, 3, 901, "U", 10, 3, 8, 19.5);
        f->ordens.addItem(32, 3, 904, "P", 100, 2, 40, 98.765);
        f->ordens.addItem(33, 3, 902, "U", 6, 1, 6, 0);
        f->ordens.addOrder(4, 2, 1, D, "C");
        f->ordens.addItem(41, 4, 901, "P", 24.7, 2);
        f->ordens.addOrder(5, 1, 2, D, "E");
        // Two invoices make order 5 appear twice, so the comparison also covers repeated rows with
        // totals.
        f->ordens.addInvoices(5, 9005, {5551, 5552});
        f->ordens.addItem(51, 5, 904, "U", 3, 1.2345);
        f->ordens.addOrder(6, 3, 4, D.addDays(-20), "L");
        f->ordens.addItem(65, 6, 901, "P", 50, 2, 0, 48.2);
        f->ordens.addOrder(7, 5, 4, D, "P");
        f->ordens.addItem(71, 7, 901, "U", 2, 1);
        // Applied after all orders and items are in place, so totals that were right at entry must
        // also be right after a later change. The empty text of the first case leaves the data as
        // entered.
        if (!change.isEmpty())
            f->db.exec(change);
        const QString difference = differenceFromFormerList();
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Invoice and reception are given as SQL literals in triples, so that NULL can be written
    // unquoted. Dates go in as 2030-03-01 and must come out as 01/03/2030.
    void receptionTexts_data() {
        QTest::addColumn<QString>("invoice");   // number, entry date, state (SQL literals)
        QTest::addColumn<QString>("reception"); // id, date, state
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("recepcao");
        const QString waiting = QStringLiteral("AGUARDANDO RECEPÇÃO");
        QTest::newRow("nothing yet") << "NULL, NULL, NULL"
                                     << "NULL, NULL, NULL" << waiting << waiting;
        QTest::newRow("open") << "7001, '2030-03-01', 'A'"
                              << "8001, '2030-03-02', 'A'"
                              << "ID: 7001 ENTRADA: 01/03/2030 SITUAÇÃO: ABERTA"
                              << "ID: 8001 DATA: 02/03/2030 SITUAÇÃO: ABERTA";
        QTest::newRow("cancelled, closed") << "7002, '2030-03-01', 'C'"
                                           << "8002, '2030-12-31', 'E'"
                                           << "ID: 7002 ENTRADA: 01/03/2030 SITUAÇÃO: CANCELADA"
                                           << "ID: 8002 DATA: 31/12/2030 SITUAÇÃO: ENCERRADA";
        // The two texts are independent: an invoice that has already been entered does not stop
        // the reception from still reading as awaited.
        QTest::newRow("denied") << "7003, '2030-03-01', 'R'"
                                << "NULL, NULL, NULL"
                                << "ID: 7003 ENTRADA: 01/03/2030 SITUAÇÃO: DENEGADA" << waiting;
        QTest::newRow("divergences") << "7004, '2030-03-01', 'D'"
                                     << "NULL, NULL, NULL"
                                     << "ID: 7004 ENTRADA: 01/03/2030 SITUAÇÃO: DIVERGÊNCIAS" << waiting;
        QTest::newRow("warnings") << "7005, '2030-03-01', 'V'"
                                  << "NULL, NULL, NULL"
                                  << "ID: 7005 ENTRADA: 01/03/2030 SITUAÇÃO: ADVERTÊNCIAS" << waiting;
        // States without a text of their own fall to a default, FECHADA for the invoice and
        // ENCERRADA for the reception. A reception in the unknown state "X" therefore reads the
        // same as one in "E"; the next case expects these defaults for a missing state too.
        QTest::newRow("any other state") << "7006, '2030-03-01', 'F'"
                                         << "8006, '2030-03-05', 'X'"
                                         << "ID: 7006 ENTRADA: 01/03/2030 SITUAÇÃO: FECHADA"
                                         << "ID: 8006 DATA: 05/03/2030 SITUAÇÃO: ENCERRADA";
        QTest::newRow("no state") << "7007, '2030-03-01', NULL"
                                  << "8007, '2030-03-05', NULL"
                                  << "ID: 7007 ENTRADA: 01/03/2030 SITUAÇÃO: FECHADA"
                                  << "ID: 8007 DATA: 05/03/2030 SITUAÇÃO: ENCERRADA";
    }
    void receptionTexts() {
        QFETCH(QString, invoice);
        QFETCH(QString, reception);
        QFETCH(QString, entrada);
        QFETCH(QString, recepcao);
        f->ordens.clearOrders();
        f->ordens.addOrder(1, 1, 2, D, "R");
        // The columns are listed in the order of the two triples, invoice first, then reception.
        // There is no WHERE clause because the order just added is the only one in the table.
        f->db.exec(
            "UPDATE morva_pcp.ordem_transferencia SET (sequencial_nota_entrada, data_entrada_nota, "
            "situacao_nota_entrada, id_recepcao_produto, data_recepcao_produto, situacao_recepcao) = (" +
            invoice + ", " + reception + ")");
        auto q = ordem(1);
        QCOMPARE(q->FieldByName("SITUACAO_ENTRADA")->AsString(), entrada);
        QCOMPARE(q->FieldByName("SITUACAO_RECEPCAO")->AsString(), recepcao);
    }

    void carrierAndOrderColumns() {
        f->ordens.addOrder(1, 1, 2, D, "E");
        f->ordens.addOrder(2, 1, 2, D, "P");
        f->db.exec(
            "UPDATE morva_pcp.ordem_transferencia SET transf_seq_transportadora = 1, transf_romaneio = 4321, "
            "transf_placa_veiculo = 'ABC1D23', previsao_chegada = '2030-03-13', operacao = 'N' "
            "WHERE id_ordem_transferencia = 1");
        auto q = ordem(1);
        // The carrier's code is put in front of its name, with " - " between them.
        QCOMPARE(q->FieldByName("RAZAO_TRANSPORTADORA")->AsString(),
                 QString("1 - Transportadora Rápido Sul Ltda"));
        QCOMPARE(q->FieldByName("TRANSF_ROMANEIO")->AsInteger(), 4321);
        QCOMPARE(q->FieldByName("TRANSF_PLACA_VEICULO")->AsString(), QString("ABC1D23"));
        QCOMPARE(q->FieldByName("PREVISAO_CHEGADA")->AsDateTime().date(), QDate(2030, 3, 13));
        QCOMPARE(q->FieldByName("OPERACAO")->AsString(), QString("N"));
        QCOMPARE(q->FieldByName("DATA_EMBARQUE")->AsDateTime().date(), D);
        // Order 2 has no carrier but must still be in the list, with a null text and not a lone
        // separator.
        QVERIFY(ordem(2)->FieldByName("RAZAO_TRANSPORTADORA")->IsNull());
    }

    void companiesArePermittedOnesByDisplayName() {
        f->ordens.forbid({3});
        f->db.exec("INSERT INTO morva_fis.empresa (codigo_empresa, razao_social, cgc) VALUES "
                   "(7, 'Alfa Armazéns', '1'), (12, 'Zeta Logística', '2')");
        // Companies 7 and 12 are new, so they need an entry for this login before they can appear
        // among its permitted companies.
        f->db.exec("INSERT INTO morva.usuario_empresa VALUES ('morva_app', 7), ('morva_app', 12)");
        TQuery q(nullptr, "Q_Empresa");
        q.SetDatabaseName("Data_Base");
        q.SQL().Assign(OrdemTransferenciaSQL::Empresas(f->database.Dialect()));
        QCOMPARE(q.SQL()[0], QString("/*PRG# 0000*/"));
        q.Open();
        QStringList names;
        QList<int> codes;
        for (q.First(); !q.Eof(); q.Next()) {
            codes << q.FieldByName("CODIGO_EMPRESA")->AsInteger();
            names << q.FieldByName("RAZAO_SOCIAL")->AsString();
        }
        // The display name starts with the code, padded to two digits, so sorting by name gives 7
        // before 12. Unpadded, "( 12)" would sort ahead of "( 7)". Company 3 is missing because it
        // was forbidden above.
        QCOMPARE(codes, (QList<int>{1, 2, 4, 5, 7, 12}));
        QCOMPARE(names.first(), QString("( 01) Morva Alimentos S.A."));
        QCOMPARE(names.at(4), QString("( 07) Alfa Armazéns"));
        QCOMPARE(names.last(), QString("( 12) Zeta Logística"));

        // The destinations of an origin: the same list without the origin.
        TQuery destinos;
        destinos.SetDatabaseName("Data_Base");
        // With true the statement takes a CODIGO_EMPRESA parameter and leaves that company out.
        // Here 7 disappears and the rest of the list stays as it was.
        destinos.SQL().Assign(OrdemTransferenciaSQL::Empresas(f->database.Dialect(), true));
        destinos.ParamByName("CODIGO_EMPRESA").SetAsFloat(7);
        destinos.Open();
        codes.clear();
        for (destinos.First(); !destinos.Eof(); destinos.Next())
            codes << destinos.FieldByName("CODIGO_EMPRESA")->AsInteger();
        QCOMPARE(codes, (QList<int>{1, 2, 4, 5, 12}));
    }

    void headerIsInsertedChangedAndDeleted() {
        // Declared before the query that keeps a pointer to it, so at the end of the function the
        // query is destroyed first.
        TUpdateSQL upd(nullptr, "UPD_MainTable");
        upd.InsertSQL().Assign(OrdemTransferenciaSQL::InsereCabecalho());
        upd.ModifySQL().Assign(OrdemTransferenciaSQL::AlteraCabecalho(f->database.Dialect()));
        upd.DeleteSQL().Assign(OrdemTransferenciaSQL::ExcluiCabecalho(f->database.Dialect()));
        auto q = lista(1);
        // With cached updates, Post and Delete change just the local copy. The three statements of
        // the update object reach the server when ApplyUpdates runs in save().
        q->CachedUpdates = true;
        q->UpdateObject = &upd;
        const auto save = [&] {
            f->database.StartTransaction();
            q->ApplyUpdates();
            f->database.Commit();
            // Empties the cache of changes, and comes after the database commit: had the commit
            // failed, the changes would still be pending and could be applied again.
            q->CommitUpdates();
        };
        // Reads without a WHERE clause, which works because the table holds a single order during
        // this test.
        const auto row = [&](const QString& columns) {
            return f->db.scalar("SELECT " + columns + " FROM morva_pcp.ordem_transferencia").toString();
        };

        q->Insert();
        q->FieldByName("ID_ORDEM_TRANSFERENCIA")->SetAsInteger(41);
        q->FieldByName("CODIGO_EMPRESA")->SetAsInteger(1);
        q->FieldByName("CODIGO_EMPRESA_DESTINO")->SetAsInteger(4);
        // A valid date with an empty time becomes midnight of that day.
        q->FieldByName("DATA_EMBARQUE")->SetAsDateTime(QDateTime(D, {}));
        q->FieldByName("PREVISAO_CHEGADA")->SetAsDateTime(QDateTime(D.addDays(1), {}));
        q->FieldByName("DATA_ABATE")->SetAsDateTime(QDateTime(D.addDays(-1), {}));
        q->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Carregar cedo");
        q->FieldByName("SITUACAO")->SetAsString("P");
        q->FieldByName("OPERACAO")->SetAsString("A");
        q->Post();
        save();
        QCOMPARE(row("concat_ws('|', id_ordem_transferencia, codigo_empresa, codigo_empresa_destino, "
                     "data_embarque, "
                     "previsao_chegada, data_abate, observacao_expedicao, situacao, operacao)"),
                 QString("41|1|4|2030-03-10|2030-03-11|2030-03-09|Carregar cedo|P|A"));

        // The query still stands on the record it inserted, so the change applies to order 41
        // without another search.
        q->Edit();
        q->FieldByName("CODIGO_EMPRESA_DESTINO")->SetAsInteger(2);
        q->FieldByName("DATA_ABATE")->Clear();
        q->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("");
        q->FieldByName("OPERACAO")->SetAsString("N");
        q->Post();
        save();
        // concat_ws skips nulls but keeps empty strings. "41|2|N" therefore proves that the
        // cleared date and the empty remark were both stored as NULL; an empty remark would have
        // given "41|2||N".
        QCOMPARE(row("concat_ws('|', id_ordem_transferencia, codigo_empresa_destino, data_abate, "
                     "observacao_expedicao, operacao)"),
                 QString("41|2|N"));

        // The order gets an item first, so the deletion is tried on an order that is not empty.
        f->ordens.addItem(1, 41, 901, "U", 1, 1);
        q->Delete();
        save();
        QCOMPARE(f->db.scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia").toInt(), 0);
    }

    void parameterLookUps_data() {
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("originConfigured");
        QTest::addColumn<bool>("pairConfigured");
        QTest::newRow("configured pair") << 1 << 2 << true << true;
        QTest::newRow("another configured pair") << 2 << 3 << true << true;
        // Both 3 as an origin and 2 as a destination are configured, but not together. A look-up
        // that ignored the origin would wrongly find this pair.
        QTest::newRow("destination of another origin") << 3 << 2 << true << false;
        QTest::newRow("origin without parameters") << 5 << 1 << false << false;
    }
    void parameterLookUps() {
        QFETCH(int, origin);
        QFETCH(int, destination);
        QFETCH(bool, originConfigured);
        QFETCH(bool, pairConfigured);
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().Assign(OrdemTransferenciaSQL::ParametrosOrigem());
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(origin);
        q.Open();
        QCOMPARE(!q.IsEmpty(), originConfigured);
        // Closed before the statement is exchanged. The second look-up then sets its own
        // parameters, including the origin again.
        q.Close();
        q.SQL().Assign(OrdemTransferenciaSQL::ParametrosDestino());
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(origin);
        q.ParamByName("CODIGO_EMPRESA_DESTINO").SetAsFloat(destination);
        q.Open();
        QCOMPARE(!q.IsEmpty(), pairConfigured);
    }

    void cancellationSendsTheReasonAsTyped() {
        f->ordens.addOrder(1, 1, 2, D, "L");
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().Assign(OrdemTransferenciaSQL::CancelaOrdem(f->database.Dialect()));
        q.ParamByName("ID_ORDEM_TRANSFERENCIA").SetAsFloat(1);
        // Leading blanks and the line break at the end are part of the test: the reason must be
        // stored character by character, without trimming.
        q.ParamByName("MOTIVO_CANCELAMENTO").SetAsString("  Cliente desistiu\r\n");
        q.ExecSQL();
        // Joining with || gives NULL as soon as one side is NULL, so a reason that was not stored
        // fails this comparison as well.
        QCOMPARE(
            f->db.scalar("SELECT situacao || '|' || motivo_cancelamento FROM morva_pcp.ordem_transferencia")
                .toString(),
            QString("C|  Cliente desistiu\r\n"));
        // The server refuses a second cancellation with its own message.
        try {
            // The same call with the same parameters, now on an order that is already in situation
            // "C". It has to throw; otherwise QFAIL records the failure and returns.
            q.ExecSQL();
            QFAIL("cancelled twice");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains("já está Cancelada"), qPrintable(e.Message()));
        }
    }
};

// Runs with a QCoreApplication, so no display is needed, although one test calls a static function
// of the form's class.
QTEST_GUILESS_MAIN(TestTransferListSql)
#include "test_transfer_list_sql.moc"
