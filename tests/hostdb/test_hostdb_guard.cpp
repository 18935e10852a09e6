// The transfer orders guarded by the host database whatever a client writes to their tables: what
// the module's role and the shipping side may change in each situation, which orders a login
// sees and works on through the tables and through the routines, and routines that give up on an
// order another session holds instead of waiting for it.
#include "HostDbSql.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QtTest>
#include <memory>

using hostdb::exec;
using hostdb::ordersDigest;
using hostdb::tryExec;
using hostdb::userMessage;
using hostdb::value;

namespace {

// The routines take the order id first, bound by the cases below as a double (1.0 for order 1);
// the cancellation's second value is its reason.
const QString kRelease = "SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(?, ?)";
const QString kUndo = "SELECT pkg_ordem_transferencia.desfazer_ordem_transferencia(?)";
const QString kCancel = "SELECT pkg_ordem_transferencia.cancelar_ordem_transferencia(?, ?)";

// A database login of its own, allowed some companies and connected with a role enabled, as the
// module's connections enable morva_user. Dropped again when it goes.
class Login {
public:
    // The role must exist before the connection opens as it, and its companies are written first
    // so that the session has them from its first statement. The name starts with the database's
    // because PostgreSQL roles belong to the whole server, not to one database.
    Login(const TestDatabase& db, const QString& suffix, const QString& role, const QList<int>& companies)
        : m_db(db), m_name(db.name() + "_" + suffix) {
        // Membership in the role is what lets the new login run the SET ROLE at the end.
        db.exec(QString("CREATE ROLE %1 LOGIN IN ROLE %2").arg(m_name, role));
        for (int c : companies)
            db.exec(QString("INSERT INTO morva.usuario_empresa (usuario, codigo_empresa) VALUES ('%1', %2)")
                        .arg(m_name)
                        .arg(c));
        // The Qt connection is registered under the login's own name, so connection() and the
        // destructor find it again without a member for it.
        QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", m_name);
        c.setHostName(TestDatabase::env("MORVA_DB_HOST"));
        c.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
        c.setDatabaseName(db.name());
        c.setUserName(m_name);
        if (!c.open())
            throw std::runtime_error(c.lastError().text().toStdString());
        // SET ROLE changes the session's current_user to the role; session_user remains the login,
        // so two logins with the same role can still be told apart.
        exec(c, "SET ROLE " + role);
    }
    // Closes before it unregisters and drops the role last, through the test database's own
    // connection. Copies of connection() must be gone by now, or removeDatabase finds the
    // connection still in use.
    ~Login() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
        m_db.exec("DROP ROLE " + m_name);
    }
    // A copy would close the same connection and drop the same role a second time.
    Login(const Login&) = delete;
    Login& operator=(const Login&) = delete;

    QString name() const { return m_name; }
    // The false keeps the lookup from reopening a closed connection.
    QSqlDatabase connection() const { return QSqlDatabase::database(m_name, false); }

private:
    // Held by reference and used again in the destructor, so the database must outlive the login.
    // It does in these tests: logins are locals of a test function, and cleanup() resets db only
    // after that function has returned.
    const TestDatabase& m_db;
    // Serves as role name, user name and Qt connection name alike.
    QString m_name;
};

// Runs sql: "rows=N" for a write, the first value for a query, "ok" for a routine that completed,
// else the message the user reads.
QString outcome(const QSqlDatabase& c, const QString& sql, const QVariantList& values = {}) {
    // A refused statement comes back as text, so a case can expect a refusal like any other
    // result. The connection must not be inside a transaction: after an error PostgreSQL would
    // refuse the query that userMessage runs on the same connection.
    QSqlQuery q(c);
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    // Not executed when prepare failed, so the error read next is still the one from prepare.
    ok = ok && q.exec();
    if (!ok)
        return userMessage(c, q.lastError().text());
    // A write that finds no row it may touch is no error: it ends as "rows=0", which the cases
    // tell apart from a refusal with a message.
    if (!q.isSelect())
        return "rows=" + QString::number(q.numRowsAffected());
    // A routine is called by SELECT, so it passes the test above like a query. The package prefix
    // tells it apart, since the table names contain "ordem_transferencia" but not "pkg_". What it
    // returns is dropped; completing is the result.
    if (sql.contains("pkg_ordem_transferencia."))
        return "ok";
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

// Each case acts through the app connection or a Login and is judged through the admin connection,
// which compares the orders before and after. The functions ending in _data run before init(), so
// they cannot use db; whatever depends on the database's name is filled in later by the test
// itself.
class TestHostDbGuard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        // A skip here keeps Qt Test from running the cases at all, so init() never tries to create
        // a database that cannot be had.
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
    }
    // Qt Test calls this before each data row, not only each function, so a row may delete or
    // release order 1 and the next one still finds it pending.
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    // Demo orders: 1 pending with items 1-3 (1 -> 2), 4 released with items 6 and 7 (1 -> 2),
    // 6 shipped, 7 in transit, 10 cancelled. "module" writes with morva_user enabled, "shipping"
    // with morva_expedicao; an expected text starting "rows=" is a write that went through.
    void writesBySituation_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // These beginnings are completed by the rows: an UPDATE by its assignments and WHERE, an
        // INSERT by its values in the column order given here.
        const QString header = "UPDATE morva_pcp.ordem_transferencia SET ";
        const QString item = "UPDATE morva_pcp.ordem_transferencia_item SET ";
        // For example "(100, 1, 3, 'P', 10, 43.5)" is item 100 on order 1: 10 of product 3 at a
        // unit price of 43.5.
        const QString newItem =
            "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
            "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade, "
            "valor_unitario) VALUES ";
        // The last two columns are shipping data: NULL for an ordinary new order, filled in only
        // to see the insert refused.
        const QString newOrder =
            "INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, "
            "codigo_empresa, codigo_empresa_destino, situacao, transf_numero_nota_saida, "
            "transf_romaneio) VALUES ";
        // %1 takes the order's number and %2 its situation in words; chained arg() calls fill the
        // lowest marker first, so the number must come first.
        const QString closed = "ATENÇÃO! A Ordem de Transferência %1 está na situação %2 e não pode mais ser "
                               "alterada. Somente uma Ordem de Transferência Pendente pode ser alterada.";
        // %2 takes the refused columns in upper case, separated by commas, as in
        // "DATA_CANCELAMENTO, MOTIVO_CANCELAMENTO".
        const QString routines =
            "ATENÇÃO! A situação, o pedido, a liberação e o cancelamento da Ordem de "
            "Transferência %1 mudam somente pela liberação, pelo desfazer da liberação e "
            "pelo cancelamento (%2).";
        const QString shipping =
            "ATENÇÃO! Os dados de expedição e recepção da Ordem de Transferência %1 são registrados "
            "pela expedição (%2).";
        // The order is fixed to 4 because the rows that use this text all work on items of that
        // released order.
        const QString itemsClosed =
            "ATENÇÃO! A Ordem de Transferência 4 está na situação Liberado Expedição. "
            "Os itens somente podem ser incluídos, alterados ou excluídos numa Ordem de "
            "Transferência Pendente.";

        // Writing situacao with the value it already has does not count as changing it, so a
        // client may save the whole header.
        QTest::newRow("header saved while pending")
            << "module"
            << header + "observacao_expedicao = 'Nova', data_embarque = current_date, situacao = 'P' "
                        "WHERE id_ordem_transferencia = 1"
            << "rows=1";
        // What counts is whether a value changes, not whether the column is named: order 4 is
        // closed, yet 'L' over 'L' and the same remark go through.
        QTest::newRow("unchanged header of a released order saved again")
            << "module"
            << header + "observacao_expedicao = observacao_expedicao, situacao = 'L' "
                        "WHERE id_ordem_transferencia = 4"
            << "rows=1";
        QTest::newRow("header of a released order changed")
            << "module" << header + "observacao_expedicao = 'Nova' WHERE id_ordem_transferencia = 4"
            << closed.arg(4).arg("Liberado Expedição");
        QTest::newRow("header of a cancelled order changed")
            << "module" << header + "data_embarque = current_date WHERE id_ordem_transferencia = 10"
            << closed.arg(10).arg("Cancelado");
        // Two rules are broken here, a closed order changed and the situation written outside the
        // routines. The expected text fixes that the user reads the one about the closed order.
        QTest::newRow("released order put back to pending")
            << "module" << header + "situacao = 'P' WHERE id_ordem_transferencia = 4"
            << closed.arg(4).arg("Liberado Expedição");
        // The order is still pending, so the closed-order rule does not apply and the message
        // about the routines is the one read.
        QTest::newRow("pending order released directly")
            << "module" << header + "situacao = 'L' WHERE id_ordem_transferencia = 1"
            << routines.arg(1).arg("SITUACAO");
        QTest::newRow("cancellation written directly")
            << "module"
            << header + "data_cancelamento = now(), motivo_cancelamento = 'Sem rotina' "
                        "WHERE id_ordem_transferencia = 1"
            << routines.arg(1).arg("DATA_CANCELAMENTO, MOTIVO_CANCELAMENTO");
        // Although order 4 is closed to the module, the message is the one about shipping data.
        // Its columns do not follow the statement: transf_romaneio is assigned first but listed
        // second.
        QTest::newRow("shipping written by the module")
            << "module"
            << header +
                   "transf_romaneio = 1, transf_placa_veiculo = 'AAA1B23' WHERE id_ordem_transferencia = 4"
            << shipping.arg(4).arg("TRANSF_PLACA_VEICULO, TRANSF_ROMANEIO");
        // The count is of orders only: it stays 1 although order 1 has three items.
        QTest::newRow("pending order deleted") << "module"
                                               << "DELETE FROM morva_pcp.ordem_transferencia "
                                                  "WHERE id_ordem_transferencia = 1"
                                               << "rows=1";
        QTest::newRow("released order deleted")
            << "module"
            << "DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 4"
            << "ATENÇÃO! A Ordem de Transferência 4 está na situação Liberado Expedição. Somente uma Ordem "
               "de "
               "Transferência Pendente pode ser excluída.";
        QTest::newRow("new pending order") << "module" << newOrder + "(50, 1, 2, 'P', NULL, NULL)"
                                           << "rows=1";
        QTest::newRow("new order already released")
            << "module" << newOrder + "(50, 1, 2, 'L', NULL, NULL)"
            << "ATENÇÃO! A Ordem de Transferência 50 deve ser incluída na situação Pendente.";
        // Pending is the right situation for a new order, so it is the 123 and the 9 alone that
        // get this one refused, and the message names both columns.
        QTest::newRow("new order with shipping data")
            << "module" << newOrder + "(50, 1, 2, 'P', 123, 9)"
            << "ATENÇÃO! A Ordem de Transferência 50 não pode ser incluída com dados de liberação, "
               "cancelamento, expedição ou recepção (TRANSF_NUMERO_NOTA_SAIDA, TRANSF_ROMANEIO).";
        QTest::newRow("item saved while pending")
            << "module"
            << item + "quantidade = 600, valor_unitario = 39 WHERE id_ordem_transferencia_item = 1"
            << "rows=1";
        QTest::newRow("item added while pending") << "module" << newItem + "(100, 1, 3, 'P', 10, 43.5)"
                                                  << "rows=1";
        QTest::newRow("item deleted while pending")
            << "module"
            << "DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia_item = 1"
            << "rows=1";
        QTest::newRow("item of a released order changed")
            << "module" << item + "quantidade = 2000 WHERE id_ordem_transferencia_item = 6" << itemsClosed;
        QTest::newRow("item added to a released order")
            << "module" << newItem + "(100, 4, 3, 'P', 10, 43.5)" << itemsClosed;
        QTest::newRow("item deleted from a released order")
            << "module"
            << "DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia_item = 6"
            << itemsClosed;
        // Item 6 lies on a released order, yet the text is the one about the link and not the one
        // about closed items.
        QTest::newRow("item unlinked from its sales item")
            << "module" << item + "sequencial_item_pedido = NULL WHERE id_ordem_transferencia_item = 6"
            << "ATENÇÃO! O item 6 não pode mudar de Ordem de Transferência nem de item do pedido: o pedido "
               "muda somente pela liberação e pelo desfazer da liberação (SEQUENCIAL_ITEM_PEDIDO).";
        // Order 1 is pending and its items may be edited, but not handed to another order.
        QTest::newRow("item moved to another order")
            << "module" << item + "id_ordem_transferencia = 2 WHERE id_ordem_transferencia_item = 1"
            << "ATENÇÃO! O item 1 não pode mudar de Ordem de Transferência nem de item do pedido: o pedido "
               "muda somente pela liberação e pelo desfazer da liberação (ID_ORDEM_TRANSFERENCIA).";
        // As with the header's shipping data, the shipped quantity has its own message even on a
        // released order.
        QTest::newRow("shipped quantity written by the module")
            << "module" << item + "quantidade_expedido = 10 WHERE id_ordem_transferencia_item = 6"
            << "ATENÇÃO! As quantidades expedidas e recebidas do item 6 da Ordem de Transferência 4 são "
               "registradas pela expedição (QUANTIDADE_EXPEDIDO).";

        // The shipping side may move the situation itself, here from released to 'E'; the rows
        // further down show the moves it may not make.
        QTest::newRow("released order shipped")
            << "shipping"
            << header + "situacao = 'E', transf_romaneio = 6001, transf_seq_transportadora = 1, "
                        "transf_placa_veiculo = 'ABC1D23' WHERE id_ordem_transferencia = 4"
            << "rows=1";
        // Filtered by order and not by item, so both items of order 4 are written.
        QTest::newRow("shipped quantities of a released order")
            << "shipping"
            << item + "quantidade_expedido = 20, peso_expedido = 300 WHERE id_ordem_transferencia = 4"
            << "rows=2";
        QTest::newRow("order in transit received")
            << "shipping"
            << header + "situacao = 'R', id_recepcao_produto = 8100, data_recepcao_produto = current_date, "
                        "situacao_recepcao = 'A' WHERE id_ordem_transferencia = 7"
            << "rows=1";
        // Shipping data needs a released order, so even the role that owns these columns is
        // refused on order 1.
        QTest::newRow("pending order shipped")
            << "shipping" << header + "transf_romaneio = 6001 WHERE id_ordem_transferencia = 1"
            << "ATENÇÃO! A Ordem de Transferência 1 está na situação Pendente. Os dados de expedição e "
               "recepção "
               "somente são registrados numa Ordem de Transferência liberada.";
        QTest::newRow("item of a pending order shipped")
            << "shipping" << item + "peso_expedido = 300 WHERE id_ordem_transferencia_item = 1"
            << "ATENÇÃO! A Ordem de Transferência 1 está na situação Pendente. As quantidades expedidas e "
               "recebidas somente são registradas numa Ordem de Transferência liberada.";
        // Unlike 'E' and 'R' in the rows above, 'C' is left to the cancel routine, whichever side
        // writes it.
        QTest::newRow("released order cancelled by shipping")
            << "shipping" << header + "situacao = 'C' WHERE id_ordem_transferencia = 4"
            << routines.arg(4).arg("SITUACAO");
        QTest::newRow("shipped order put back to pending by shipping")
            << "shipping" << header + "situacao = 'P' WHERE id_ordem_transferencia = 6"
            << routines.arg(6).arg("SITUACAO");
        // The text names the table and no order. Shipping may update other columns of this same
        // row, so it is access to the remark that is missing, not the right situation.
        QTest::newRow("header changed by shipping")
            << "shipping" << header + "observacao_expedicao = 'Nova' WHERE id_ordem_transferencia = 4"
            << "Usuário sem permissão de acesso a ordem_transferencia.";
    }
    void writesBySituation() {
        QFETCH(QString, side);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        std::unique_ptr<Login> expedicao;
        // Declared after expedicao so that it is destroyed first; the login's destructor
        // unregisters the connection and no copy may be left by then.
        QSqlDatabase c = db->app();
        if (side == "shipping") {
            // Allowed companies 1 to 5 so that the cases turn on role and situation and not on the
            // company.
            expedicao =
                std::make_unique<Login>(*db, "expedicao", "morva_expedicao", QList<int>{1, 2, 3, 4, 5});
            c = expedicao->connection();
        } else {
            exec(c, "SET ROLE morva_user");
        }
        // Read as admin, which sees the rows of all companies, so a write to an order the login
        // cannot see would show as well.
        const QString before = ordersDigest(db->admin());

        QCOMPARE(outcome(c, sql), expected);
        // Only refusals are compared. A write that went through need not change the digest: saving
        // a header with its own values counts "rows=1" and may leave the data as it was.
        if (!expected.startsWith("rows="))
            QCOMPARE(ordersDigest(db->admin()), before);
    }

    // Writes through the tables need an origin the login may use, before and after: no insert for
    // another company, no order moved to an origin out of reach, no item written on an order the
    // login only receives. Order 1 is pending, 1 -> 2.
    void writesNeedTheOrigin_data() {
        QTest::addColumn<QList<int>>("companies");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        const QString order =
            "INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
            "codigo_empresa_destino, situacao) VALUES ";
        // %1 takes the assignment; the order is always 1, from company 1 to company 2.
        const QString header = "UPDATE morva_pcp.ordem_transferencia SET %1 WHERE id_ordem_transferencia = 1";
        const QString denied = "Usuário sem permissão para gravar este registro na tabela %1.";
        // Being the destination is not enough to write an order: the login of 5 may not create one
        // that starts at 1, but may create one from 5 to 1, as the next row shows.
        QTest::newRow("insert 1 -> 5 by a login of 5")
            << QList<int>{5} << order + "(900, 1, 5, 'P')" << denied.arg("ordem_transferencia");
        QTest::newRow("insert 5 -> 1 by a login of 5") << QList<int>{5} << order + "(900, 5, 1, 'P')"
                                                       << "rows=1";
        QTest::newRow("insert 1 -> 2 by a login of 2")
            << QList<int>{2} << order + "(900, 1, 2, 'P')" << denied.arg("ordem_transferencia");
        // The destination can read order 1 but not write it, so the update finds no row and ends
        // without an error.
        QTest::newRow("origin moved to 5 by a login of 2")
            << QList<int>{2} << header.arg("codigo_empresa = 5") << "rows=0";
        // Here the row is found, since the login has its present origin, and the write is refused
        // for the new one. So the old origin decides between "rows=0" and going on, and the new
        // origin between a message and success.
        QTest::newRow("origin moved to 5 by a login of 1")
            << QList<int>{1} << header.arg("codigo_empresa = 5") << denied.arg("ordem_transferencia");
        QTest::newRow("origin moved to 5 by a login of 1 and 5")
            << QList<int>{1, 5} << header.arg("codigo_empresa = 5") << "rows=1";
        QTest::newRow("remark by a login of the origin only")
            << QList<int>{1} << header.arg("observacao_expedicao = 'x'") << "rows=1";
        QTest::newRow("item price by a login of 2")
            << QList<int>{2}
            << "UPDATE morva_pcp.ordem_transferencia_item SET valor_unitario = 0.01 WHERE "
               "id_ordem_transferencia = 1"
            << "rows=0";
        // Order 1 has items 1 to 3, hence three rows.
        QTest::newRow("item price by a login of 1")
            << QList<int>{1}
            << "UPDATE morva_pcp.ordem_transferencia_item SET valor_unitario = 0.01 WHERE "
               "id_ordem_transferencia = 1"
            << "rows=3";
        // An insert has no existing row to miss, so the same lack of the origin shows as a message
        // and not as "rows=0".
        QTest::newRow("item added by a login of 2")
            << QList<int>{2}
            << "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
               "id_ordem_transferencia, "
               "sequencial_produto, tipo_unidade, quantidade, valor_unitario) VALUES (900, 1, 4, 'U', 1, 1)"
            << denied.arg("ordem_transferencia_item");
        QTest::newRow("item deleted by a login of 2")
            << QList<int>{2}
            << "DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 1"
            << "rows=0";
    }
    void writesNeedTheOrigin() {
        QFETCH(QList<int>, companies);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Login login(*db, "login", "morva_user", companies);
        const QString before = ordersDigest(db->admin());
        QCOMPARE(outcome(login.connection(), sql), expected);
        // The orders must differ exactly when at least one row was written. This holds because
        // each successful row here changes a value; a row that saved the same values again would
        // fail the check.
        QCOMPARE(ordersDigest(db->admin()) != before, expected.startsWith("rows=") && expected != "rows=0");
    }

    // Another company's order 1 (pending, 1 -> 2, three items) and 4 (released, 1 -> 2) for logins
    // allowed its origin, its destination, neither or both; through the tables and the routines.
    // The totals kept per order are seen with the order and written by no login.
    void loginsOnAnOrder_data() {
        // Lays out each login against each operation, one data row for each pair. The expected
        // texts keep "%login" as it is, since the login's name is known only once its database
        // exists; arg() leaves it alone because it is not a numbered marker.
        QTest::addColumn<QList<int>>("companies");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        const QString noCompany = "ATENÇÃO! O usuário %login não tem permissão para as empresas da Ordem de "
                                  "Transferência %1.";
        // %1 is the order and %2 what only the origin may do, such as "liberá-la"; the origin
        // itself is 1 for both orders used.
        const QString originOnly =
            "ATENÇÃO! O usuário %login não tem permissão para a empresa de origem 1 da "
            "Ordem de Transferência %1: somente a origem pode %2.";
        const QString resituate =
            "ATENÇÃO! A situação, o pedido, a liberação e o cancelamento da Ordem de "
            "Transferência 1 mudam somente pela liberação, pelo desfazer da liberação e "
            "pelo cancelamento (SITUACAO).";
        // The link between an expected text and its operation is position alone: a new operation
        // needs one more entry in the same place of each list.
        struct Case {
            const char* login;
            QList<int> companies;
            QStringList expected; // in the order of the operations below
        };
        const QString totalsRefused = "Usuário sem permissão de acesso a ordem_transferencia_total.";
        // The names must match the keys of the statements in loginsOnAnOrder, which looks them up
        // by this text.
        const QStringList operations{"read",    "update", "re-situate", "delete",          "item update",
                                     "release", "undo",   "cancel",     "cancel released", "totals write"};
        // "1/3/1" counts the order, its items and its row of totals as the login sees them. The
        // destination reads as much as the origin and may cancel a pending order, but not release,
        // undo or cancel a released one. With neither company the tables just show nothing, while
        // the routines answer with a message. Having both gives the same as the origin alone.
        const QList<Case> cases{
            {"origin only",
             {1},
             {"1/3/1", "rows=1", resituate, "rows=1", "rows=3", "ok", "ok", "ok", "ok", totalsRefused}},
            {"destination only",
             {2},
             {"1/3/1", "rows=0", "rows=0", "rows=0", "rows=0", originOnly.arg(1).arg("liberá-la"),
              originOnly.arg(4).arg("desfazer a sua liberação"), "ok",
              originOnly.arg(4).arg("cancelar uma Ordem de Transferência liberada"), totalsRefused}},
            {"neither",
             {5},
             {"0/0/0", "rows=0", "rows=0", "rows=0", "rows=0", noCompany.arg(1), noCompany.arg(4),
              noCompany.arg(1), noCompany.arg(4), totalsRefused}},
            {"both",
             {1, 2},
             {"1/3/1", "rows=1", resituate, "rows=1", "rows=3", "ok", "ok", "ok", "ok", totalsRefused}},
        };
        // Four logins by ten operations make forty rows, each with a database of its own, named
        // like "origin only, read".
        for (const Case& c : cases)
            for (int i = 0; i < operations.size(); ++i)
                QTest::addRow("%s, %s", c.login, qPrintable(operations[i]))
                    << c.companies << operations[i] << c.expected[i];
    }
    void loginsOnAnOrder() {
        QFETCH(QList<int>, companies);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        // Each operation's statement with the values to bind; those with an empty list carry their
        // ids in the text. Release and cancel work on order 1, undo and "cancel released" on order
        // 4.
        const QMap<QString, QPair<QString, QVariantList>> statements{
            {"read",
             {"SELECT (SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1) "
              "|| "
              "'/' || (SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia "
              "= 1) || '/' || (SELECT count(*) FROM morva_pcp.ordem_transferencia_total "
              "WHERE id_ordem_transferencia = 1)",
              {}}},
            {"update",
             {"UPDATE morva_pcp.ordem_transferencia SET observacao_expedicao = 'Outra empresa' "
              "WHERE id_ordem_transferencia = 1",
              {}}},
            {"re-situate",
             {"UPDATE morva_pcp.ordem_transferencia SET situacao = 'C' WHERE id_ordem_transferencia = 1",
              {}}},
            {"delete", {"DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1", {}}},
            {"item update",
             {"UPDATE morva_pcp.ordem_transferencia_item SET quantidade = 2000 WHERE id_ordem_transferencia "
              "= 1",
              {}}},
            {"release", {kRelease, {1.0, "T1"}}},
            {"undo", {kUndo, {4.0}}},
            {"cancel", {kCancel, {1.0, "Pedido em duplicidade"}}},
            {"cancel released", {kCancel, {4.0, "Pedido em duplicidade"}}},
            {"totals write",
             {"UPDATE morva_pcp.ordem_transferencia_total SET valor_total = 0 WHERE id_ordem_transferencia = "
              "1",
              {}}},
        };
        Login login(*db, "login", "morva_user", companies);
        const QString before = ordersDigest(db->admin());

        // A name missing from the map would give an empty statement and not an error of the lookup
        // itself.
        const auto [sql, values] = statements.value(operation);
        QCOMPARE(outcome(login.connection(), sql, values), QString(expected).replace("%login", login.name()));
        // A read such as "1/3/1", a "rows=0" and a message all count as nothing written. A routine
        // that ends "ok" must have changed at least one of the tables in the digest.
        const bool wrote = expected == "ok" || (expected.startsWith("rows=") && expected != "rows=0");
        QCOMPARE(ordersDigest(db->admin()) != before, wrote);
        // Whatever a login did, no order is left released without its sales order or linked while pending.
        QCOMPARE(db->scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia o WHERE "
                            "(o.situacao = 'P' AND o.transf_sequencial_pedido IS NOT NULL) OR "
                            "(o.situacao = 'L' AND NOT EXISTS (SELECT 1 FROM morva_ven.pedido p "
                            "WHERE p.id_ordem_transferencia = o.id_ordem_transferencia "
                            "AND p.sequencial_pedido = o.transf_sequencial_pedido))")
                     .toInt(),
                 0);
    }

    // A second session holds the order (its header save still open); the routine, or an item save
    // that needs the order, gives up within its lock timeout with a message, having written nothing.
    void heldOrderIsNotWaitedFor_data() {
        // order is the one the other session holds, so it must be the order that the statement
        // needs.
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("cancel") << 1 << kCancel << QVariantList{1.0, "Cliente desistiu da compra"};
        QTest::newRow("release") << 1 << kRelease << QVariantList{1.0, "T1"};
        // Undo needs a released order, so here the holder takes order 4 and not 1.
        QTest::newRow("undo") << 4 << kUndo << QVariantList{4.0};
        // The holder touches only the order's header and no item, so this save can be held up only
        // by needing the order that item 1 belongs to.
        QTest::newRow("item save") << 1
                                   << "UPDATE morva_pcp.ordem_transferencia_item SET quantidade = 10 WHERE "
                                      "id_ordem_transferencia_item = ?"
                                   << QVariantList{1.0};
    }
    void heldOrderIsNotWaitedFor() {
        QFETCH(int, order);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QSqlDatabase holder = db->openAppConnection(db->connectionName() + "_holder");
        exec(holder, "SET ROLE morva_user");
        // The row lock taken by the update below lasts until this transaction ends, so it must
        // stay open while the other session tries.
        QVERIFY(holder.transaction());
        // Sets the remark to itself: PostgreSQL locks the row for an update even when no value
        // changes, and the digest has nothing to show for it.
        exec(holder,
             "UPDATE morva_pcp.ordem_transferencia SET observacao_expedicao = observacao_expedicao "
             "WHERE id_ordem_transferencia = ?",
             {double(order)});
        // Can be read while the order is held, since a plain SELECT in PostgreSQL does not wait
        // for row locks.
        const QString before = ordersDigest(db->admin());

        QSqlDatabase c = db->app();
        exec(c, "SET ROLE morva_user");
        // Without the routine's own timeout this one would end the wait instead, with another message.
        exec(c, "SET statement_timeout = '30s'");
        // The error is kept as text and not thrown, so the holder is rolled back before anything
        // is compared. A failing comparison returns from the function at once and would otherwise
        // leave the lock in place.
        const QString raw = tryExec(c, sql, values);
        QVERIFY(holder.rollback());

        // The wording proves that the wait was ended for the lock: running into the 30 seconds
        // would have given a different text.
        QCOMPARE(userMessage(c, raw), QString("ATENÇÃO! A Ordem de Transferência %1 está sendo alterada por "
                                              "outro usuário. Tente novamente em instantes.")
                                          .arg(order));
        // With the holder rolled back and the other session turned away, the orders must be just
        // as they were.
        QCOMPARE(ordersDigest(db->admin()), before);
    }
};

// Without a GUI application: the cases use only the database, so they run where there is no
// display.
QTEST_GUILESS_MAIN(TestHostDbGuard)
#include "test_hostdb_guard.moc"
