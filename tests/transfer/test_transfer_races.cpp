// Two users on one transfer order at the same moment, each on a connection of its own with
// morva_user enabled as the module's: the second user's statement waits for the first one's
// transaction and then meets what the first left. For each pair the order ends with one sales
// order or none, a situation that release, undo or cancel can still act on, and the second user
// reads why he lost. Stale saves and deletes send the module's header statements with the values
// of a list row read before the first user's change.
#include "TestDatabase.h"
#include "platform/db/TPostgresDialect.h"
#include "tests/hostdb/HostDbSql.h"
#include "transfer/U_OrdemTransferenciaSQL.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using hostdb::exec;
using hostdb::userMessage;

namespace {

const QString kRelease =
    "SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(:ID_ORDEM_TRANSFERENCIA, 'T1')";
const QString kUndo = "SELECT pkg_ordem_transferencia.desfazer_ordem_transferencia(:ID_ORDEM_TRANSFERENCIA)";
const QString kCancel =
    "SELECT pkg_ordem_transferencia.cancelar_ordem_transferencia(:ID_ORDEM_TRANSFERENCIA, 'Pedido em "
    "duplicidade')";
const QString kStaleRemark = "Alterado por outro usuário";

// The header save as the module sent it before it stopped writing SITUACAO, and as it sends it
// once SITUACAO leaves the SET and its old value is named in the WHERE.
const QStringList kSaveWritingSituacao{
    "UPDATE MORVA_PCP.ORDEM_TRANSFERENCIA",
    "   SET CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA_DESTINO,",
    "       DATA_EMBARQUE = :DATA_EMBARQUE, OBSERVACAO_EXPEDICAO = :OBSERVACAO_EXPEDICAO,",
    "       SITUACAO = :SITUACAO,",
    "       PREVISAO_CHEGADA = :PREVISAO_CHEGADA, DATA_ABATE = :DATA_ABATE, OPERACAO = :OPERACAO",
    " WHERE ID_ORDEM_TRANSFERENCIA = :OLD_ID_ORDEM_TRANSFERENCIA",
};
const QStringList kSaveNamingSituacao{
    "UPDATE MORVA_PCP.ORDEM_TRANSFERENCIA",
    "   SET CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA_DESTINO,",
    "       DATA_EMBARQUE = :DATA_EMBARQUE, OBSERVACAO_EXPEDICAO = :OBSERVACAO_EXPEDICAO,",
    "       PREVISAO_CHEGADA = :PREVISAO_CHEGADA, DATA_ABATE = :DATA_ABATE, OPERACAO = :OPERACAO",
    " WHERE ID_ORDEM_TRANSFERENCIA = :OLD_ID_ORDEM_TRANSFERENCIA",
    "   AND SITUACAO = :OLD_SITUACAO",
};

QString statement(const QString& operation) {
    if (operation == "release")
        return kRelease;
    if (operation == "undo")
        return kUndo;
    if (operation == "cancel")
        return kCancel;
    if (operation == "save writing SITUACAO")
        return kSaveWritingSituacao.join('\n');
    if (operation == "save naming SITUACAO")
        return kSaveNamingSituacao.join('\n');
    if (operation == "module's save")
        return OrdemTransferenciaSQL::AlteraCabecalho(TPostgresDialect()).join('\n');
    if (operation == "module's delete")
        return OrdemTransferenciaSQL::ExcluiCabecalho(TPostgresDialect()).join('\n');
    return {};
}

// The list row of an order as read by a user (column names in upper case), with his change to
// the remark (the remark as read stays under OLD_OBSERVACAO_EXPEDICAO).
QVariantMap staleRow(const QSqlDatabase& admin, int order) {
    QSqlQuery q = exec(
        admin,
        QString("SELECT * FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = %1").arg(order));
    QVariantMap row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row[q.record().fieldName(i).toUpper()] = q.value(i);
    row["OLD_OBSERVACAO_EXPEDICAO"] = row["OBSERVACAO_EXPEDICAO"];
    row["OBSERVACAO_EXPEDICAO"] = kStaleRemark;
    return row;
}

// Runs an operation with its parameters taken from the row (OLD_NAME: the value as read, the
// row's own OLD_NAME where it has one): empty
// when a routine completed, "rows=N" when a statement went through, else the user's message.
QString run(const QSqlDatabase& c, const QString& sql, const QVariantMap& row) {
    QSqlQuery q(c);
    bool ok = q.prepare(sql);
    QRegularExpressionMatchIterator names = QRegularExpression(":([A-Z_]+)").globalMatch(sql);
    while (names.hasNext()) {
        const QString name = names.next().captured(1);
        q.bindValue(":" + name, row.contains(name) ? row.value(name)
                                                   : row.value(name.mid(name.startsWith("OLD_") ? 4 : 0)));
    }
    ok = ok && q.exec();
    if (!ok)
        return userMessage(c, q.lastError().text());
    return q.isSelect() ? QString() : "rows=" + QString::number(q.numRowsAffected());
}

} // namespace

class TestTransferRaces : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

    int scalar(const QString& sql, int order) { return db->scalar(sql.arg(order)).toInt(); }

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
    }
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    // Demo orders: 1 pending with three items (1 -> 2), 4 released with two items. "loser" lists
    // what the second user may read: empty when his operation completed too, "rows=0" when his
    // statement found the row no more as he read it (the module reports that itself).
    void secondUserMeetsTheFirstOnesResult_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("salesOrders");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("loser");
        const QString notPending =
            "ATENÇÃO! A Ordem de Transferência 1 está na situação %1. Somente uma Ordem de "
            "Transferência Pendente pode ser liberada.";
        const QString notReleased =
            "ATENÇÃO! A Ordem de Transferência 4 está na situação %1. Somente é possível "
            "desfazer a liberação de uma Ordem de Transferência Liberada para Expedição "
            "(ou Expedida, na operação A).";
        const QString closed = "ATENÇÃO! A Ordem de Transferência 1 está na situação %1 e não pode mais ser "
                               "alterada. Somente uma Ordem de Transferência Pendente pode ser alterada.";
        const QString notDeleted =
            "ATENÇÃO! A Ordem de Transferência 1 está na situação Cancelado. Somente uma "
            "Ordem de Transferência Pendente pode ser excluída.";
        const QString cancelled = "Cancelado", released = "Liberado Expedição";

        QTest::newRow("release/release") << 1 << "release"
                                         << "release" << 1 << "L" << QStringList{notPending.arg(released)};
        QTest::newRow("release/cancel") << 1 << "release"
                                        << "cancel" << 0 << "C" << QStringList{""};
        QTest::newRow("cancel/release") << 1 << "cancel"
                                        << "release" << 0 << "C" << QStringList{notPending.arg(cancelled)};
        QTest::newRow("undo/cancel") << 4 << "undo"
                                     << "cancel" << 0 << "C" << QStringList{""};
        QTest::newRow("cancel/undo") << 4 << "cancel"
                                     << "undo" << 0 << "C" << QStringList{notReleased.arg(cancelled)};
        QTest::newRow("undo/undo") << 4 << "undo"
                                   << "undo" << 0 << "P" << QStringList{notReleased.arg("Pendente")};
        QTest::newRow("undo/release") << 4 << "undo"
                                      << "release" << 1 << "L" << QStringList{""};
        QTest::newRow("cancel/stale save writing SITUACAO")
            << 1 << "cancel"
            << "save writing SITUACAO" << 0 << "C" << QStringList{closed.arg(cancelled)};
        QTest::newRow("cancel/stale save naming SITUACAO")
            << 1 << "cancel"
            << "save naming SITUACAO" << 0 << "C" << QStringList{"rows=0"};
        QTest::newRow("cancel/stale module's save")
            << 1 << "cancel"
            << "module's save" << 0 << "C" << QStringList{closed.arg(cancelled), "rows=0"};
        QTest::newRow("release/stale save writing SITUACAO")
            << 1 << "release"
            << "save writing SITUACAO" << 1 << "L" << QStringList{closed.arg(released)};
        QTest::newRow("release/stale save naming SITUACAO")
            << 1 << "release"
            << "save naming SITUACAO" << 1 << "L" << QStringList{"rows=0"};
        QTest::newRow("release/stale module's save")
            << 1 << "release"
            << "module's save" << 1 << "L" << QStringList{closed.arg(released), "rows=0"};
        QTest::newRow("cancel/stale module's delete")
            << 1 << "cancel"
            << "module's delete" << 0 << "C" << QStringList{notDeleted, "rows=0"};
    }
    void secondUserMeetsTheFirstOnesResult() {
        QFETCH(int, order);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, salesOrders);
        QFETCH(QString, situation);
        QFETCH(QStringList, loser);
        const QVariantMap row = staleRow(db->admin(), order);
        const int items = scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia_item "
                                 "WHERE id_ordem_transferencia = %1",
                                 order);

        QSqlDatabase one = db->app();
        exec(one, "SET ROLE morva_user");
        QVERIFY(one.transaction());
        QCOMPARE(run(one, statement(first), row), QString());

        std::atomic<int> secondPid{0};
        QString secondOutcome;
        std::thread other([&] {
            const QString name = db->connectionName() + "_second";
            {
                QSqlDatabase two = db->openAppConnection(name);
                exec(two, "SET ROLE morva_user");
                secondPid = hostdb::value(two, "SELECT pg_backend_pid()").toInt();
                secondOutcome = run(two, statement(second), row);
                two.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        bool waited = false;
        for (int i = 0; i < 400 && !waited; ++i) {
            waited =
                secondPid != 0 && db->scalar(QString("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 "
                                                     "AND wait_event_type = 'Lock'")
                                                 .arg(secondPid.load()))
                                          .toInt() > 0;
            if (!waited)
                QThread::msleep(25);
        }
        QVERIFY(one.commit());
        other.join();

        QVERIFY2(waited, "the second user did not wait for the first one");
        QVERIFY2(loser.contains(secondOutcome), qPrintable(secondOutcome));
        QCOMPARE(scalar("SELECT count(*) FROM morva_ven.pedido WHERE id_ordem_transferencia = %1", order),
                 salesOrders);
        QCOMPARE(db->scalar(QString("SELECT situacao FROM morva_pcp.ordem_transferencia "
                                    "WHERE id_ordem_transferencia = %1")
                                .arg(order))
                     .toString(),
                 situation);
        // The link and the item links follow the situation: linked exactly while released, so
        // the undo leaves a released order and the release a pending one; a cancelled one is done.
        QCOMPARE(scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia o "
                        "LEFT JOIN morva_ven.pedido p ON p.sequencial_pedido = o.transf_sequencial_pedido "
                        "AND p.id_ordem_transferencia = o.id_ordem_transferencia "
                        "WHERE o.id_ordem_transferencia = %1 AND (o.situacao = 'L') = (p.sequencial_pedido "
                        "IS NOT NULL)",
                        order),
                 1);
        QCOMPARE(scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia_item i "
                        "JOIN morva_pcp.ordem_transferencia o USING (id_ordem_transferencia) "
                        "WHERE i.id_ordem_transferencia = %1 "
                        "AND (o.situacao = 'L') = (i.sequencial_item_pedido IS NOT NULL)",
                        order),
                 items);
        // The stale remark never reached the order.
        QCOMPARE(
            scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = %1 "
                   "AND observacao_expedicao = '" +
                       kStaleRemark + "'",
                   order),
            0);
    }

    // An item change of a pending order while the order is being released: the release waits for
    // the item, or the item for the release, never both for each other. Here the release holds what
    // it took and waits for the destination's customer row, which a third session holds, when the
    // change of item 1 comes; once the customer is free the release completes and the change meets
    // a released order.
    void itemChangeDuringReleaseWaitsItsTurn() {
        QSqlDatabase holder = db->admin();
        QVERIFY(holder.transaction());
        exec(holder, "SELECT 1 FROM morva_fin.cliente WHERE codigo_cliente = 102 FOR UPDATE");
        QSqlDatabase watcher = db->openAppConnection(db->connectionName() + "_watcher");

        // Runs sql on a session of its own, as the module's role; its outcome as the user reads it.
        const auto session = [this](const QString& name, const QString& sql, std::atomic<int>& pid,
                                    QString& outcome) {
            return std::thread([this, name, sql, &pid, &outcome] {
                {
                    QSqlDatabase c = db->openAppConnection(name);
                    exec(c, "SET ROLE morva_user");
                    pid = hostdb::value(c, "SELECT pg_backend_pid()").toInt();
                    outcome = run(c, sql, {{"ID_ORDEM_TRANSFERENCIA", 1}});
                    c.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        };
        const auto waits = [&watcher](const std::atomic<int>& pid) {
            for (int i = 0; i < 400; ++i) {
                if (pid != 0 && hostdb::value(watcher,
                                              "SELECT count(*) FROM pg_stat_activity WHERE pid = ? "
                                              "AND wait_event_type = 'Lock'",
                                              {pid.load()})
                                        .toInt() > 0)
                    return true;
                QThread::msleep(25);
            }
            return false;
        };
        std::atomic<int> releasePid{0}, changePid{0};
        QString releaseOutcome, changeOutcome;
        std::thread release =
            session(db->connectionName() + "_release", kRelease, releasePid, releaseOutcome);
        const bool releaseWaited = waits(releasePid);
        std::thread change = session(db->connectionName() + "_change",
                                     "UPDATE morva_pcp.ordem_transferencia_item SET quantidade = 7 "
                                     "WHERE id_ordem_transferencia_item = 1",
                                     changePid, changeOutcome);
        const bool changeWaited = waits(changePid);
        QVERIFY(holder.commit());
        release.join();
        change.join();

        QVERIFY(releaseWaited && changeWaited);
        QCOMPARE(releaseOutcome, QString());
        QCOMPARE(changeOutcome,
                 QString("ATENÇÃO! A Ordem de Transferência 1 está na situação Liberado Expedição. Os "
                         "itens somente podem ser incluídos, alterados ou excluídos numa Ordem de "
                         "Transferência Pendente."));
        QCOMPARE(scalar("SELECT count(*) FROM morva_ven.item_pedido ip JOIN morva_ven.pedido p "
                        "USING (sequencial_pedido) JOIN morva_pcp.ordem_transferencia_item i "
                        "ON i.id_ordem_transferencia_item = ip.id_ordem_transferencia_item "
                        "WHERE p.id_ordem_transferencia = %1 AND ip.quantidade = i.quantidade",
                        1),
                 3);
    }
};

QTEST_GUILESS_MAIN(TestTransferRaces)
#include "test_transfer_races.moc"
