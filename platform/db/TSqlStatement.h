// One statement run on a database: parameters bound by position from named values, prepared once
// and reused while the text and the connection stay the same, errors turned into EDatabaseError.
#pragma once

#include "TParams.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>

class TDatabase;

// The refusal of a text value holding a NUL character, naming its field or parameter.
QString NulRefused(const QString& field);

class TSqlStatement {
public:
    TSqlStatement() = default;
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;
    ~TSqlStatement();

    // The text with :NAME parameters.
    void SetText(const QString& text);
    const TParsedSql& Parsed() const { return m_parsed; }

    // Runs the statement on the database, binding each placeholder with the value valueOf gives
    // for its name. Returns the executed query (forward only) positioned before its first row.
    using ValueOf = std::function<QVariant(const QString& name)>;
    QSqlQuery& Execute(TDatabase& database, const ValueOf& valueOf);
    // Releases the prepared statement.
    void Release();

private:
    void CheckText(TDatabase& database) const;
    [[noreturn]] void Fail(TDatabase& database, const QSqlError& error);
    TParsedSql m_parsed;
    std::unique_ptr<QSqlQuery> m_query;
    TDatabase* m_database = nullptr; // the database the query was made on
    quint64 m_serial = 0;            // and its connection then
    bool m_prepared = false;
};
