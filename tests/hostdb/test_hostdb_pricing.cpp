// pkg_tabela_preco.ppl_tabela_preco on the demo group's price tables, called the way the item
// validation calls it (twelve bound values, one row back).
#include "HostDbSql.h"
#include "TestDatabase.h"

#include <QtTest>
#include <memory>

// Feeds one set of inputs per row to the price function and compares nine result columns, joined
// with '|', as one text. Seven of the twelve bound values come from the row; the other five are
// fixed. The rows make no changes of their own, so a single TestDatabase made in initTestCase
// serves the whole table.
class TestHostDbPricing : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        db = std::make_unique<TestDatabase>();
    }
    void cleanupTestCase() { db.reset(); }

    // Demo data: table 2 (number 200) has base table 1 (number 100); table 3 has none. Customer
    // 102 is the southern branch, 103 the northern one; agent 1 sells for the matrix, 2 for the
    // branches. Payment condition 2 is "28 dias".
    void priceRow_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("customer");
        QTest::addColumn<int>("condition");
        QTest::addColumn<int>("agent");
        // An offset from the server's current date, so that 30 or 90 days lead out of a period
        // that includes today.
        QTest::addColumn<int>("daysFromToday");
        // base table | product in base | base number | base | minimum | liberated | promotion | list |
        // maximum
        QTest::addColumn<QString>("row");

        // Condition 2 has its own liberated price 38.5, which is returned although the general
        // one, 37.9 in the next row, is lower.
        QTest::newRow("liberated for the exact condition wins over a lower general one")
            << 2 << 1 << 1 << 102 << 2 << 1 << 0 << "1|1|100|36|37|38.5|0|39.9|42";
        QTest::newRow("general liberation for another condition")
            << 2 << 1 << 1 << 102 << 1 << 1 << 0 << "1|1|100|36|37|37.9|0|39.9|42";
        QTest::newRow("liberation out of its period")
            << 2 << 1 << 1 << 102 << 2 << 1 << 90 << "1|1|100|36|37|0|0|39.9|42";
        QTest::newRow("liberation for another agent")
            << 2 << 1 << 1 << 102 << 2 << 2 << 0 << "1|1|100|36|37|0|0|39.9|42";
        // The liberated price 25 lies above the list price 24.9 and is returned as it is.
        QTest::newRow("network liberation reaches the group's customers")
            << 2 << 2 << 1 << 103 << 2 << 1 << 0 << "1|2|100|23.5|23.5|25|0|24.9|26.5";
        // The base table's number 100 still comes back, with NULL for the product and 0 as base
        // price. The promotion 27.9 is the list price 31 less 10 percent.
        QTest::newRow("line promotion, product missing from the base table")
            << 2 << 6 << 1 << 102 << 2 << 1 << 0 << "1|-|100|0|29|0|27.9|31|33";
        QTest::newRow("line promotion after its period")
            << 2 << 6 << 1 << 102 << 2 << 1 << 30 << "1|-|100|0|29|0|0|31|33";
        QTest::newRow("product promotion in percent")
            << 2 << 4 << 1 << 103 << 2 << 1 << 0 << "1|4|100|17|17|0|17.1|18|19";
        QTest::newRow("product promotion of another agent")
            << 2 << 4 << 1 << 103 << 2 << 2 << 0 << "1|4|100|17|17|0|0|18|19";
        // The promotion 10.75 is 2 below the list price 12.75 and also below the minimum 11.8,
        // which does not hold it back.
        QTest::newRow("product promotion as an amount, liberated at 0")
            << 2 << 5 << 1 << 102 << 2 << 1 << 0 << "1|5|100|11.8|11.8|0|10.75|12.75|13.5";
        QTest::newRow("product promotion with percent and amount")
            << 2 << 9 << 1 << 102 << 2 << 1 << 0 << "1|9|100|44|44|0|0|46|48";
        // 13.68 is the list price 15.2 less 10 percent, the same cut as in the line promotion of
        // product 6.
        QTest::newRow("line promotion before product promotion")
            << 2 << 7 << 1 << 102 << 2 << 1 << 0 << "1|7|100|14|14|0|13.68|15.2|16";
        QTest::newRow("no base table") << 3 << 1 << 2 << 101 << 1 << 2 << 0 << "0|-|-|0|36|0|0|38.5|41";
        QTest::newRow("no limits: no minimum, list price as maximum")
            << 3 << 8 << 2 << 101 << 1 << 2 << 0 << "0|-|-|0|0|0|0|9.5|9.5";
        // A missing product still yields one row, with zeros, so a caller cannot tell it by an
        // empty result.
        QTest::newRow("product not in the table") << 3 << 3 << 2 << 101 << 1 << 2 << 0 << "0|-|-|0|0|0|0|0|0";
    }
    void priceRow() {
        QFETCH(int, table);
        QFETCH(int, product);
        QFETCH(int, company);
        QFETCH(int, customer);
        QFETCH(int, condition);
        QFETCH(int, agent);
        QFETCH(int, daysFromToday);
        QFETCH(QString, row);

        // Taken from the server, whose date can differ from the client's around midnight or in
        // another time zone.
        const QDate date = db->scalar("SELECT current_date").toDate().addDays(daysFromToday);
        QSqlQuery q = hostdb::exec(
            db->app(),
            "SELECT PPL.* FROM pkg_tabela_preco.ppl_tabela_preco(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) PPL",
            {double(table), double(product), double(company), double(customer), double(condition), date, 0.0,
             1.0, double(agent), 3.0, 0.0, 100.0});
        QVERIFY(q.next());
        QStringList got;
        for (const char* column :
             {"TABELA_PRECO_BASE", "SEQUENCIAL_PRODUTO_BASE", "NUMERO_TABELA_BASE", "PRECO_BASE",
              "PRECO_MINIMO", "PRECO_LIBERADO", "PRECO_PROMOCAO", "PRECO_TABELA", "PRECO_MAXIMO"}) {
            const QVariant v = q.value(QString(column).toLower());
            got << (v.isNull() ? QString("-") : QString::number(v.toDouble()));
        }
        QCOMPARE(got.join('|'), row);
        QVERIFY(!q.next());
    }
};

QTEST_GUILESS_MAIN(TestHostDbPricing)
#include "test_hostdb_pricing.moc"
