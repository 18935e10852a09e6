/*
 * Runs a statement on an open connection and reports failure either as returned text or as a
 * thrown std::runtime_error. Both forms share one runner; value() reads through the throwing one,
 * and the user's message and the digest of the orders are read through value() in turn.
 */
#include "HostDbSql.h"

#include <QSqlError>
#include <stdexcept>

namespace hostdb {

namespace {

// Statements without values run unprepared, since SET, DO and EXPLAIN cannot be prepared.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    q.setForwardOnly(true);
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

QString tryExec(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    return run(q, sql, values) ? QString() : q.lastError().text();
}

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    if (!run(q, sql, values))
        throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    return q;
}

QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = exec(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

QString userMessage(const QSqlDatabase& db, const QString& raw) {
    // Bound as a value, so quotes inside an error text cannot break the statement.
    return value(db, "SELECT pkg_erro.mensagem_erro(?)", {raw}).toString();
}

QString ordersDigest(const QSqlDatabase& db) {
    // string_agg over an empty table gives null and concat_ws skips nulls, so the digest still has
    // a value. Ordering by key keeps it independent of the order in which the server returns the
    // rows.
    return value(db,
                 "SELECT md5(concat_ws('#', "
                 "(SELECT string_agg(t::text, '|' ORDER BY t.id_ordem_transferencia) "
                 "FROM morva_pcp.ordem_transferencia t), "
                 "(SELECT string_agg(t::text, '|' ORDER BY t.id_ordem_transferencia_item) "
                 "FROM morva_pcp.ordem_transferencia_item t), "
                 "(SELECT string_agg(t::text, '|' ORDER BY t.sequencial_pedido) FROM morva_ven.pedido t), "
                 "(SELECT string_agg(t::text, '|' ORDER BY t.sequencial_item_pedido) "
                 "FROM morva_ven.item_pedido t)))")
        .toString();
}

} // namespace hostdb
