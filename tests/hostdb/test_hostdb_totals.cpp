// The totals the host database keeps per transfer order while two sessions write what they are
// summed from at the same moment: the second session's statement waits for the first one's
// transaction, and the kept totals end as a recomputation from the items gives them.
#include "HostDbSql.h"
#include "TestDatabase.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using hostdb::exec;
using hostdb::tryExec;
using hostdb::userMessage;

namespace {

QString insertItem(int id, int product, const QString& kind, double quantity, double price) {
    return QString("INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                   "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade, valor_unitario) "
                   "VALUES (%1, 1, %2, '%3', %4, %5)")
        .arg(id)
        .arg(product)
        .arg(kind)
        .arg(quantity)
        .arg(price);
}

QString changeItem(int id, double quantity) {
    return QString("UPDATE morva_pcp.ordem_transferencia_item SET quantidade = %1 "
                   "WHERE id_ordem_transferencia_item = %2")
        .arg(quantity)
        .arg(id);
}

QString deleteItem(int id) {
    return QString("DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia_item = %1")
        .arg(id);
}

} // namespace

class TestHostDbTotals : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

    // Order 1's kept totals as text.
    QString kept() const {
        return db
            ->scalar("SELECT concat_ws('|', qtde_caixas, peso, valor_total) FROM "
                     "morva_pcp.ordem_transferencia_total WHERE id_ordem_transferencia = 1")
            .toString();
    }

    // Order 1's totals written anew from its items; the database is left as it was.
    QString recomputed() const {
        QSqlDatabase admin = db->admin();
        if (!admin.transaction())
            throw std::runtime_error("no transaction");
        exec(admin, "SELECT pkg_ordem_transferencia.grava_totais(ARRAY[1::numeric])");
        const QString totals = kept();
        admin.rollback();
        return totals;
    }

    // Runs first on its session inside a transaction, then second on a session of the module's role;
    // commits the first once the second waits for a lock. Returns whether it waited, and the
    // message the second session's user reads (empty when its statement went through).
    QPair<bool, QString> secondWaitsForFirst(QSqlDatabase first, const QString& firstSql,
                                             const QString& secondSql) {
        if (!first.transaction())
            return {false, "no transaction"};
        const QString firstError = tryExec(first, firstSql);
        if (!firstError.isEmpty()) {
            first.rollback();
            return {false, firstError};
        }
        std::atomic<int> pid{0};
        QString outcome;
        std::thread second([&] {
            const QString name = db->connectionName() + "_second";
            {
                QSqlDatabase c = db->openAppConnection(name);
                exec(c, "SET ROLE morva_user");
                pid = hostdb::value(c, "SELECT pg_backend_pid()").toInt();
                const QString raw = tryExec(c, secondSql);
                outcome = raw.isEmpty() ? QString() : userMessage(c, raw);
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        bool waited = false;
        for (int i = 0; i < 400 && !waited; ++i) {
            waited = pid != 0 && db->scalar(QString("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 "
                                                    "AND wait_event_type = 'Lock'")
                                                .arg(pid.load()))
                                         .toInt() > 0;
            if (!waited)
                QThread::msleep(25);
        }
        first.commit();
        second.join();
        return {waited, outcome};
    }

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
    }
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    // Two clerks on pending order 1 (items 1 to 3 of products 1, 2 and 6) at once.
    void clerksOnOneOrderAtOnce_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("items");
        QTest::newRow("two items added")
            << insertItem(9001, 3, "P", 100, 10) << insertItem(9002, 4, "U", 7, 18) << 5;
        QTest::newRow("an item added, another changed")
            << insertItem(9001, 5, "P", 12.5, 9) << changeItem(2, 55) << 4;
        QTest::newRow("an item changed, another deleted") << changeItem(1, 600) << deleteItem(3) << 2;
        QTest::newRow("an item deleted, one added") << deleteItem(2) << insertItem(9002, 7, "U", 3, 2) << 3;
        QTest::newRow("one item changed twice") << changeItem(1, 600) << changeItem(1, 700) << 3;
    }
    void clerksOnOneOrderAtOnce() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, items);
        const QString before = kept();
        QSqlDatabase clerk = db->openAppConnection(db->connectionName() + "_first");
        exec(clerk, "SET ROLE morva_user");

        const auto [waited, outcome] = secondWaitsForFirst(clerk, first, second);
        QCOMPARE(outcome, QString());
        QVERIFY2(waited, "the second clerk did not wait for the first one");
        QCOMPARE(db->scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia_item "
                            "WHERE id_ordem_transferencia = 1")
                     .toInt(),
                 items);
        QVERIFY(kept() != before);
        QCOMPARE(kept(), recomputed());
    }

    // The host changes a product's net weight while a clerk adds that product to an order: the
    // item waits for the change and is counted with the new weight.
    void netWeightChangedWhileAnItemIsAdded() {
        const auto [waited, outcome] = secondWaitsForFirst(
            db->admin(), "UPDATE morva_ven.produto SET peso_liquido = 12.5 WHERE sequencial_produto = 7",
            insertItem(9001, 7, "P", 100, 2));
        QCOMPARE(outcome, QString());
        QVERIFY2(waited, "the item did not wait for the product");
        QCOMPARE(kept(), recomputed());
        // Boxes of order 1: 500 kg of product 1 (1 kg net), 40 and 100 units, and 100 kg of product 7
        // at 12.5 kg a box: 8, not the 100 its former weight (none, counting as 1) gives.
        QCOMPARE(db->scalar("SELECT qtde_caixas FROM morva_pcp.ordem_transferencia_total "
                            "WHERE id_ordem_transferencia = 1")
                     .toDouble(),
                 648.0);
    }
};

QTEST_GUILESS_MAIN(TestHostDbTotals)
#include "test_hostdb_totals.moc"
