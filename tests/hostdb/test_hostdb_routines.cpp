// The host database's server routines as the module calls them, on a fresh copy of the demo
// group: session rows and state, rights per login, release, undo and cancel of transfer orders.
#include "HostDbSql.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QtTest>
#include <memory>
#include <thread>

using hostdb::exec;
using hostdb::tryExec;
using hostdb::userMessage;
using hostdb::value;

namespace {

// Calls the server routines as the application's login and then reads the tables to see what they
// left behind. The three statements here drive release, undo and cancel of transfer orders;
// situation, salesOrderOf and count read the results back. Other tests compare a second connection
// with the first to show that session rows, the current company and collected inconsistencies stay
// apart. A refused call is checked twice, as raw text and through userMessage, and must leave the
// order as it was.
const QString kRelease = "SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(?, ?)";
const QString kUndo = "SELECT pkg_ordem_transferencia.desfazer_ordem_transferencia(?)";
// Takes the order and the reason. Blanks at the ends do not count towards the reason's minimum
// length, yet it is stored as given.
const QString kCancel = "SELECT pkg_ordem_transferencia.cancelar_ordem_transferencia(?, ?)";

// Demo orders: 1 pending with three items (1 -> 2), 3 pending without items, 4 released,
// 5 shipped of operation 'A', 6 shipped with an invoice, 10 cancelled.
QString situation(const TestDatabase& db, int order) {
    return db
        .scalar(
            QString("SELECT situacao FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = %1")
                .arg(order))
        .toString();
}

QVariant salesOrderOf(const TestDatabase& db, int order) {
    // Stays a QVariant so that callers can test isNull; as a number, an order without a sales
    // order would read 0.
    return db.scalar(QString("SELECT transf_sequencial_pedido FROM morva_pcp.ordem_transferencia "
                             "WHERE id_ordem_transferencia = %1")
                         .arg(order));
}

int count(const TestDatabase& db, const QString& sql) {
    // The statement has to return a single number, since toInt turns NULL or other text into 0,
    // which would pass a check for zero rows.
    return db.scalar(sql).toInt();
}

} // namespace

// QtTest calls init and cleanup around each data row, not just around each function, so a row
// starts from the demo data whatever a release or cancel did in the one before.
class TestHostDbRoutines : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
    }
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    // Shared by two data functions, which run their test once as the plain login and once with the
    // role switched on.
    void roles() {
        QTest::addColumn<bool>("roleEnabled");
        QTest::newRow("login") << false;
        QTest::newRow("morva_user enabled") << true;
    }
    void enableRole(const QSqlDatabase& other) {
        QFETCH(bool, roleEnabled);
        if (!roleEnabled)
            return;
        // Both connections have to switch, as SET ROLE changes just the session it runs in.
        exec(db->app(), "SET ROLE morva_user");
        exec(other, "SET ROLE morva_user");
        QVERIFY(!value(db->app(), "SELECT morva.inicio_sessao()").isNull());
    }

    // Each connection runs as the login or, as the module's connections do, with morva_user enabled.
    void sessionRowsBelongToTheirConnection_data() { roles(); }
    void sessionRowsBelongToTheirConnection() {
        QSqlDatabase other = db->openAppConnection(db->connectionName() + "_b");
        enableRole(other);
        const QString insert = "INSERT INTO morva.morva_session (name, c_value, n_value) VALUES (?, ?, ?)";
        // The inserts name no pid; the owner of the row has to be filled in by the server.
        exec(db->app(), insert, {"*BDE*LANGUAGE", "2", 2});
        exec(db->app(), insert, {"*BDE*USER NAME", "ana", 1});
        // Same name as in the first session: the two rows must be able to stand side by side.
        exec(other, insert, {"*BDE*LANGUAGE", "3", 1});

        // The n_value order puts the user name (1) before the language (2), the reverse of how
        // they were inserted. The other session's row, also with n_value 1, must not appear.
        QSqlQuery mine =
            exec(db->app(), "select * from morva.morva_session where name like '*BDE*%' order by n_value");
        QStringList seen;
        while (mine.next())
            seen << mine.value("name").toString() + "=" + mine.value("c_value").toString();
        QCOMPARE(seen, QStringList({"*BDE*USER NAME=ana", "*BDE*LANGUAGE=2"}));

        // The pattern fits the rows of both sessions, but just the one of this connection goes,
        // and the first session keeps its two.
        QCOMPARE(exec(other, "delete from morva.morva_session where name like '*BDE*%'").numRowsAffected(),
                 1);
        QCOMPARE(value(db->app(), "SELECT count(*) FROM morva.morva_session").toInt(), 2);

        // A row left by an earlier backend that had this one's id is not this session's.
        const int myPid = value(db->app(), "SELECT pg_backend_pid()").toInt();
        // The pid matches but the start time is a day old, so the pid alone must not decide whose
        // row it is.
        exec(db->admin(),
             "INSERT INTO morva.morva_session (name, c_value, n_value, pid, inicio_sessao) "
             "VALUES ('*BDE*LANGUAGE', '9', 9, ?, now() - interval '1 day')",
             {myPid});
        QCOMPARE(value(db->app(), "SELECT count(*) FROM morva.morva_session").toInt(), 2);

        // A row cannot be written in another connection's name.
        const int otherPid = value(other, "SELECT pg_backend_pid()").toInt();
        QVERIFY(!tryExec(db->app(), "INSERT INTO morva.morva_session (name, pid) VALUES ('*BDE*X', ?)",
                         {otherPid})
                     .isEmpty());
    }

    void currentCompanyIsSessionState() {
        QSqlDatabase other = db->openAppConnection(db->connectionName() + "_b");
        // No company is known until the session sets one; the second connection must still read
        // NULL after the first has chosen 3.
        QVERIFY(value(db->app(), "SELECT pkg_morva.get_empresa()").isNull());
        exec(db->app(), "SELECT pkg_morva.set_empresa(?)", {3.0});
        QCOMPARE(value(db->app(), "SELECT pkg_morva.get_empresa()").toInt(), 3);
        QVERIFY(value(other, "SELECT pkg_morva.get_empresa()").isNull());

        exec(db->app(), "SELECT morva.set_nls_parameters()");
        QCOMPARE(value(db->app(), "SHOW datestyle").toString(), QString("ISO, DMY"));
        // Day first: 02/01/2025 is 2 January. In month-first order the same text would be 1
        // February.
        QCOMPARE(value(db->app(), "SELECT CAST('02/01/2025' AS date)").toDate(), QDate(2025, 1, 2));
    }

    void rightsFollowTheLogin() {
        db->exec(
            "UPDATE morva.usuario_restricao SET no_insert = 1, no_delete = 1 WHERE usuario = 'morva_app'");
        db->exec("DELETE FROM morva.usuario_empresa WHERE usuario = 'morva_app' AND codigo_empresa = 2");
        // Three digits for insert, update and delete forbidden, then three for the rights to
        // companies 1, 2 and 99. The changes above give "101 100": update stays open and company 1
        // is the one left.
        const QString flags = "SELECT pkg_morva.get_no_insert() || '' || pkg_morva.get_no_update() || '' || "
                              "pkg_morva.get_no_delete() || ' ' || morva.permissao_empresa(1) || '' || "
                              "morva.permissao_empresa(2) || '' || morva.permissao_empresa(99)";
        QCOMPARE(value(db->app(), flags).toString(), QString("101 100"));
        // Enabling the role does not change whose rights they are.
        exec(db->app(), "SET ROLE morva_user");
        QCOMPARE(value(db->app(), flags).toString(), QString("101 100"));
        // A login without rows: no company, no restriction.
        QCOMPARE(value(db->admin(), flags).toString(), QString("000 000"));
        // The module's role reads only its own login's rows.
        QCOMPARE(value(db->app(), "SELECT count(DISTINCT usuario) FROM morva.usuario_empresa").toInt(), 1);
    }

    void releaseCreatesOneLinkedSalesOrder() {
        // Order numbers are bound as double throughout; the second value is the terminal's name,
        // checked below in nome_terminal.
        exec(db->app(), kRelease, {1.0, "EXPEDICAO07"});

        QCOMPARE(situation(*db, 1), QString("L"));
        const int pedido = salesOrderOf(*db, 1).toInt();
        QVERIFY(pedido > 0);
        // Company, customer, order, terminal and login in one text. The order number closes the
        // circle: the order points to the sales order and the sales order points back.
        QCOMPARE(
            db->scalar(
                  QString("SELECT codigo_empresa || '/' || codigo_cliente || '/' || id_ordem_transferencia "
                          "|| '/' || nome_terminal || '/' || usuario FROM morva_ven.pedido "
                          "WHERE sequencial_pedido = %1")
                      .arg(pedido))
                .toString(),
            QString("1/102/1/EXPEDICAO07/morva_app"));
        QCOMPARE(
            count(*db,
                  "SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1 "
                  "AND usuario_liberacao_expedicao = 'morva_app' AND data_liberacao_expedicao IS NOT NULL"),
            1);
        // One sales item per order item, each linked back with the same product and quantity.
        QCOMPARE(count(*db, QString("SELECT count(*) FROM morva_ven.item_pedido WHERE sequencial_pedido = %1")
                                .arg(pedido)),
                 3);
        // Joins through the item link, so an order item without a link, or with another product or
        // quantity, lowers the count below 3.
        QCOMPARE(
            count(*db,
                  QString(
                      "SELECT count(*) FROM morva_pcp.ordem_transferencia_item i "
                      "JOIN morva_ven.item_pedido ip ON ip.sequencial_item_pedido = i.sequencial_item_pedido "
                      "WHERE i.id_ordem_transferencia = 1 AND ip.sequencial_pedido = %1 "
                      "AND ip.sequencial_produto = i.sequencial_produto AND ip.quantidade = i.quantidade")
                      .arg(pedido)),
            3);
        // 40 boxes of 18 kg at 24.90 per kilogram.
        QCOMPARE(
            db->scalar("SELECT valor_total FROM morva_ven.item_pedido WHERE id_ordem_transferencia_item = 2")
                .toDouble(),
            17928.0);
    }

    void refusalsReadAsMessages_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("message");
        // arg() fills the lowest numbered marker first, so the first call sets the order number
        // and the second the situation.
        const QString undoPrefix =
            "ATENÇÃO! A Ordem de Transferência %1 está na situação %2. Somente é possível "
            "desfazer a liberação de uma Ordem de Transferência Liberada para Expedição "
            "(ou Expedida, na operação A).";
        const QString notCancelled = "ATENÇÃO! A Ordem de Transferência %1 não pode ser cancelada: %2.";
        const QString reason = "Motivo suficiente";

        QTest::newRow("release of a released order") << "" << kRelease << QVariantList{4.0, "T1"} << 4
                                                     << "ATENÇÃO! A Ordem de Transferência 4 está na "
                                                        "situação Liberado Expedição. Somente uma Ordem de "
                                                        "Transferência Pendente pode ser liberada.";
        QTest::newRow("release without items")
            << "" << kRelease << QVariantList{3.0, "T1"} << 3
            << "ATENÇÃO! A Ordem de Transferência 3 não tem itens. Inclua os produtos antes de liberar.";
        // Item 2 gets NULL and item 3 gets 0. Both count as no price, and one message has to list
        // both products.
        QTest::newRow("release with items without unit price")
            << "UPDATE morva_pcp.ordem_transferencia_item SET valor_unitario = CASE "
               "id_ordem_transferencia_item "
               "WHEN 2 THEN NULL ELSE 0 END WHERE id_ordem_transferencia_item IN (2, 3)"
            << kRelease << QVariantList{1.0, "T1"} << 1
            << "ATENÇÃO! A Ordem de Transferência 1 tem item sem valor unitário: 1002 - Alcatra Bovina "
               "Resfriada Caixa 18kg, 3001 - Linguiça Toscana Pacote 5kg. Informe o valor antes de liberar.";
        QTest::newRow("release of an unknown order") << "" << kRelease << QVariantList{999.0, "T1"} << 999
                                                     << "ATENÇÃO! Ordem de Transferência 999 não encontrada.";
        // A pending order is refused here, but undone when it is still linked to a sales order, as
        // undoRemovesTheSalesOrder_data shows.
        QTest::newRow("undo of a pending order")
            << "" << kUndo << QVariantList{1.0} << 1 << undoPrefix.arg(1).arg("Pendente");
        // Order 6 also has an invoice, but the message is about its situation, so that check comes
        // first.
        QTest::newRow("undo of a shipped order of another operation")
            << "" << kUndo << QVariantList{6.0} << 6 << undoPrefix.arg(6).arg("Expedido");
        QTest::newRow("undo of a shipped order of operation A with an invoice")
            << "INSERT INTO morva_mat.nota_saida (sequencial_nota_saida, nota_saida, codigo_empresa, "
               "sequencial_pedido, data_emissao) SELECT 90, 10777, 1, transf_sequencial_pedido, current_date "
               "FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 5"
            << kUndo << QVariantList{5.0} << 5
            << "ATENÇÃO! A liberação da Ordem de Transferência 5 não pode ser desfeita: já tem a Nota Fiscal "
               "de "
               "saída 10777 emitida. Cancele a nota antes.";
        QTest::newRow("cancel of a cancelled order")
            << "" << kCancel << QVariantList{10.0, reason} << 10
            << "ATENÇÃO! A Ordem de Transferência 10 já está Cancelada.";
        // Twelve characters in all, but five once the blanks and the line break at the ends are
        // off, and ten are needed.
        QTest::newRow("cancel with a short reason")
            << "" << kCancel << QVariantList{1.0, "  curto \r\n  "} << 1
            << "ATENÇÃO! O Motivo Cancelamento deverá conter no mínimo 10 caracteres. Por favor verifique.";
        QTest::newRow("cancel of a shipped order")
            << "" << kCancel << QVariantList{5.0, reason} << 5
            << notCancelled.arg(5).arg("já foi expedida (romaneio 5001)");
        // Without a packing list number the message ends after "expedida" instead of showing empty
        // brackets.
        QTest::newRow("cancel of a shipped order without packing list")
            << "UPDATE morva_pcp.ordem_transferencia SET transf_romaneio = NULL WHERE id_ordem_transferencia "
               "= 5"
            << kCancel << QVariantList{5.0, reason} << 5 << notCancelled.arg(5).arg("já foi expedida");
        // The order's own situation still says released; a shipped weight on its items is enough
        // to count it as shipped.
        QTest::newRow("cancel of a released order with a shipped item")
            << "UPDATE morva_pcp.ordem_transferencia_item SET peso_expedido = 10 WHERE "
               "id_ordem_transferencia = 4"
            << kCancel << QVariantList{4.0, reason} << 4 << notCancelled.arg(4).arg("já foi expedida");
        // Order 6 is shipped as well, yet the invoice is named, since cancelling it is what the
        // user has to do first.
        QTest::newRow("cancel of an invoiced order")
            << "" << kCancel << QVariantList{6.0, reason} << 6
            << notCancelled.arg(6).arg("já tem a Nota Fiscal de saída 10501 emitida. Cancele a nota antes");
        QTest::newRow("cancel of an order in transit")
            << "" << kCancel << QVariantList{7.0, reason} << 7
            << notCancelled.arg(7).arg("já tem a Nota Fiscal de saída 20301 emitida. Cancele a nota antes");
        QTest::newRow("cancel of an order with an incoming invoice")
            << "" << kCancel << QVariantList{8.0, reason} << 8
            << notCancelled.arg(8).arg("já tem a Nota Fiscal de entrada 7001 registrada no destino");
        QTest::newRow("cancel of a received order")
            << "" << kCancel << QVariantList{9.0, reason} << 9
            << notCancelled.arg(9).arg("já foi recepcionada no destino (recepção 8001)");
    }
    void refusalsReadAsMessages() {
        QFETCH(QString, fixture);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(int, order);
        QFETCH(QString, message);
        if (!fixture.isEmpty())
            db->exec(fixture);
        // Read after the fixture, so that the fixture's own changes are not taken for changes made
        // by the refused call.
        const QString before = situation(*db, order);
        const QVariant salesOrder = salesOrderOf(*db, order);
        const int salesOrders = count(*db, "SELECT count(*) FROM morva_ven.pedido");

        const QString raw = tryExec(db->app(), sql, values);
        QVERIFY(!raw.isEmpty());
        // The raw text also carries the server's label and the library's tail, hence contains here
        // and an exact comparison after userMessage.
        QVERIFY2(raw.contains(message), qPrintable(raw));
        QCOMPARE(userMessage(db->app(), raw), message);
        // The module's own prefix line stays a line of its own.
        QCOMPARE(userMessage(db->app(), "Problemas ao Liberar a Ordem de Transferência !\r" + raw),
                 "Problemas ao Liberar a Ordem de Transferência !\n" + message);

        QCOMPARE(situation(*db, order), before);
        QCOMPARE(salesOrderOf(*db, order), salesOrder);
        QCOMPARE(count(*db, "SELECT count(*) FROM morva_ven.pedido"), salesOrders);
    }

    // The cancel reason's check means the same whatever the session's standard_conforming_strings,
    // which some hosts keep off: blanks do not count, thirteen characters are enough.
    void cancelReasonUnderEitherStringSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message"); // empty when the order was cancelled
        const QString tooShort =
            "ATENÇÃO! O Motivo Cancelamento deverá conter no mínimo 10 caracteres. Por favor verifique.";
        for (const char* setting : {"on", "off"}) {
            // Twelve blanks exceed the ten characters in length, so the call is refused only if
            // blanks are left out of the count.
            QTest::addRow("twelve blanks, %s", setting) << QString(setting) << QString(12, ' ') << tooShort;
            QTest::addRow("thirteen characters, %s", setting)
                << QString(setting) << "Cliente saiu!" << QString();
        }
    }
    void cancelReasonUnderEitherStringSetting() {
        QFETCH(QString, setting);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        exec(db->app(), "SET standard_conforming_strings = " + setting);
        const QString raw = tryExec(db->app(), kCancel, {1.0, reason});
        // Reset first: the routine alone is under test here, and the message is then read with the
        // usual setting.
        exec(db->app(), "RESET standard_conforming_strings");
        QCOMPARE(raw.isEmpty() ? QString() : userMessage(db->app(), raw), message);
        // Gives "C|Cliente saiu!" after a cancel and "P|-" after a refusal. Without coalesce a
        // NULL reason would make the whole text NULL.
        QCOMPARE(db->scalar("SELECT situacao || '|' || coalesce(motivo_cancelamento, '-') FROM "
                            "morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1")
                     .toString(),
                 message.isEmpty() ? "C|" + reason : QString("P|-"));
    }

    // An undo leaves a pending order that nothing of its release is left on: no sales order, no
    // links, no release columns, and for a shipped order of operation 'A' no packing list,
    // carrier, plate or shipped quantities either. A pending order still linked to a sales order
    // (left by writes from before the orders were guarded) is undone the same way.
    void undoRemovesTheSalesOrder_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("released by the routine") << 1 << "";
        QTest::newRow("shipped, operation A") << 5 << "";
        // Order 4 comes released with a sales order; setting the situation alone to P leaves that
        // link in place.
        QTest::newRow("pending but still linked")
            << 4
            << "UPDATE morva_pcp.ordem_transferencia SET situacao = 'P' WHERE id_ordem_transferencia = 4";
    }
    void undoRemovesTheSalesOrder() {
        QFETCH(int, order);
        QFETCH(QString, fixture);
        // Order 1 is pending in the demo data, so the routine has to make its sales order first;
        // orders 4 and 5 come with theirs.
        if (order == 1)
            exec(db->app(), kRelease, {1.0, "T1"});
        if (!fixture.isEmpty())
            db->exec(fixture);
        // Kept now, because the undo clears the link and the sales order's number could not be
        // read from the order later.
        const int pedido = salesOrderOf(*db, order).toInt();
        QVERIFY(pedido > 0);

        exec(db->app(), kUndo, {double(order)});

        QCOMPARE(situation(*db, order), QString("P"));
        QVERIFY(salesOrderOf(*db, order).isNull());
        QCOMPARE(
            count(*db,
                  QString("SELECT count(*) FROM morva_ven.pedido WHERE sequencial_pedido = %1").arg(pedido)),
            0);
        QCOMPARE(count(*db, QString("SELECT count(*) FROM morva_ven.item_pedido WHERE sequencial_pedido = %1")
                                .arg(pedido)),
                 0);
        QCOMPARE(count(*db, QString("SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE "
                                    "id_ordem_transferencia = %1 AND (sequencial_item_pedido IS NOT NULL "
                                    "OR quantidade_expedido IS NOT NULL OR peso_expedido IS NOT NULL)")
                                .arg(order)),
                 0);
        // Counts the order itself when its release and shipping columns are all NULL, so the
        // expected number is 1, not 0.
        QCOMPARE(count(*db, QString("SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE "
                                    "id_ordem_transferencia = %1 AND data_liberacao_expedicao IS NULL "
                                    "AND usuario_liberacao_expedicao IS NULL AND transf_romaneio IS NULL "
                                    "AND transf_seq_transportadora IS NULL AND transf_placa_veiculo IS NULL "
                                    "AND transf_numero_nota_saida IS NULL")
                                .arg(order)),
                 1);
        // Released again, it gets a new sales order.
        exec(db->app(), kRelease, {double(order), "T2"});
        // A higher number shows that the sales order is new and not the removed one. The release
        // also shows that the undo left the items ready to be released.
        QVERIFY(salesOrderOf(*db, order).toInt() > pedido);
        QCOMPARE(situation(*db, order), QString("L"));
    }

    void cancelTakesBackAnUninvoicedRelease() {
        const QString reason = "  Destino sem espaço na câmara fria\n";
        exec(db->app(), kCancel, {4.0, reason});

        QCOMPARE(situation(*db, 4), QString("C"));
        QVERIFY(salesOrderOf(*db, 4).isNull());
        QCOMPARE(count(*db, "SELECT count(*) FROM morva_ven.pedido WHERE id_ordem_transferencia = 4"), 0);
        QCOMPARE(count(*db, "SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE "
                            "id_ordem_transferencia = 4 AND sequencial_item_pedido IS NOT NULL"),
                 0);
        QCOMPARE(db->scalar("SELECT motivo_cancelamento FROM morva_pcp.ordem_transferencia WHERE "
                            "id_ordem_transferencia = 4")
                     .toString(),
                 reason);
        QCOMPARE(count(*db,
                       "SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 4 "
                       "AND usuario_cancelamento = 'morva_app' AND data_cancelamento IS NOT NULL"),
                 1);
    }

    void routinesNeedTheLoginsCompanies() {
        // Companies 1 and 2 are the two ends of order 1, so the login is left without a right to
        // either.
        db->exec(
            "DELETE FROM morva.usuario_empresa WHERE usuario = 'morva_app' AND codigo_empresa IN (1, 2)");
        const QString raw = tryExec(db->app(), kRelease, {1.0, "T1"});
        QCOMPARE(userMessage(db->app(), raw), QString("ATENÇÃO! O usuário morva_app não tem permissão para "
                                                      "as empresas da Ordem de Transferência 1."));
        QCOMPARE(situation(*db, 1), QString("P"));
    }

    // A second session releasing the same order waits for the first one's row lock, then sees
    // the order released and is refused: one sales order only.
    void concurrentReleasesCreateOneSalesOrder() {
        // A copy of a QSqlDatabase stands for the same connection, so this transaction holds the
        // order's row lock until the commit below.
        QSqlDatabase first = db->app();
        QVERIFY(first.transaction());
        exec(first, kRelease, {1.0, "T1"});

        // Written by the second thread and read here after the join, so it needs no lock.
        QString secondError;
        // A Qt connection may be used only in the thread that opened it, so the second session
        // opens its own in here.
        std::thread second([&] {
            const QString name = db->connectionName() + "_second";
            {
                // The block ends the life of c before removeDatabase, which must not run while an
                // object still uses the connection.
                QSqlDatabase c = db->openAppConnection(name);
                secondError = tryExec(c, kRelease, {1.0, "T2"});
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        bool waiting = false;
        // Up to 200 rounds of 25 ms, about 5 seconds, for the server to report a session of this
        // database waiting for a lock.
        for (int i = 0; i < 200 && !waiting; ++i) {
            waiting = db->scalar(QString("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' "
                                         "AND wait_event_type = 'Lock'")
                                     .arg(db->name()))
                          .toInt() > 0;
            if (!waiting)
                QThread::msleep(25);
        }
        // Has to come before the join: the second session waits for this lock, so joining first
        // would block for good.
        QVERIFY(first.commit());
        second.join();

        // If no wait was seen, the second call may have started after the commit, and its refusal
        // would say nothing about the lock. Tested after the join, because a failed QVERIFY
        // returns and a std::thread destroyed unjoined ends the program.
        QVERIFY(waiting);
        QCOMPARE(userMessage(db->app(), secondError),
                 QString("ATENÇÃO! A Ordem de Transferência 1 está na situação Liberado Expedição. Somente "
                         "uma Ordem de "
                         "Transferência Pendente pode ser liberada."));
        QCOMPARE(count(*db, "SELECT count(*) FROM morva_ven.pedido WHERE id_ordem_transferencia = 1"), 1);
    }

    void inconsistenciesStayWithTheirSession_data() { roles(); }
    void inconsistenciesStayWithTheirSession() {
        QSqlDatabase other = db->openAppConnection(db->connectionName() + "_b");
        enableRole(other);
        // Adding just collects in the session; the table gets the rows when grava_inconsistencia
        // runs.
        const QString add = "SELECT pkg_inconsistencia_contabil.adiciona_inconsistencia(?, ?, ?, ?, ?, ?)";
        exec(db->app(), add,
             {1.0, QDate(2025, 3, 4), 77.0, "NF Saída", "10501", "Conta contábil não informada"});
        exec(other, add, {2.0, QDate(2025, 3, 4), 78.0, "NF Saída", "20301", "Centro de custo inativo"});

        exec(db->app(), "SELECT pkg_inconsistencia_contabil.grava_inconsistencia()");
        QCOMPARE(value(db->app(), "select substr(i.descricao_erro, 1, 250) descricao "
                                  "from morva_fis.inconsistencia_contabilizacao i")
                     .toString(),
                 QString("Conta contábil não informada"));
        // The other session has added an entry but not saved it, and must not see the one saved by
        // the first.
        QCOMPARE(value(other, "SELECT count(*) FROM morva_fis.inconsistencia_contabilizacao").toInt(), 0);

        exec(db->app(), "SELECT pkg_inconsistencia_contabil.zera_inconsistencia()");
        exec(db->app(), "DELETE FROM morva_fis.inconsistencia_contabilizacao");
        // With the list emptied and the saved row deleted, saving again must write nothing; a row
        // here would be left over from the list.
        exec(db->app(), "SELECT pkg_inconsistencia_contabil.grava_inconsistencia()");
        QCOMPARE(value(db->app(), "SELECT count(*) FROM morva_fis.inconsistencia_contabilizacao").toInt(), 0);
        // The first session's zera_inconsistencia must not have touched this list, so its one
        // entry is still there to save.
        exec(other, "SELECT pkg_inconsistencia_contabil.grava_inconsistencia()");
        QCOMPARE(value(other, "SELECT count(*) FROM morva_fis.inconsistencia_contabilizacao").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHostDbRoutines)
#include "test_hostdb_routines.moc"
