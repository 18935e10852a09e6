// Statements of the host database tests: run with values bound in order, read one value, and
// ask the server for the user's message of an error.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace hostdb {

// Runs sql with the values bound in order; returns the raw error text, empty on success.
QString tryExec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Runs sql and returns the positioned-before-first query; throws with the server's message.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// First column of the first row (null when no row); throws on error.
QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The message the user reads for a raw error text (pkg_erro.mensagem_erro).
QString userMessage(const QSqlDatabase& db, const QString& raw);

// A digest of every transfer order, item, sales order and sales item, read through db (a
// connection that sees all rows): equal digests, nothing written.
QString ordersDigest(const QSqlDatabase& db);

} // namespace hostdb
