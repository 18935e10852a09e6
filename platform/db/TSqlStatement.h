// One statement run on a database: its text with named parameters, sent to the database's engine
// with one value bound by the server for each placeholder, errors turned into EDatabaseError.
#pragma once

#include "TParams.h"
#include "TSqlConnection.h"

#include <QString>
#include <functional>

class TDatabase;


// The refusal of a text value holding a NUL character, naming its field or parameter.
QString NulRefused(const QString& field);

class TSqlStatement {
public:
    TSqlStatement() = default;
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    // The text with :NAME parameters.
    void SetText(const QString& text);
    const TParsedSql& Parsed() const { return m_parsed; }

    // The statement as a command of the database's engine, binding each placeholder with the value
    // valueOf gives for its name. Throws EDatabaseError for a text holding more than one statement
    // or a NUL, and for a text value holding a NUL.
    using ValueOf = std::function<QVariant(const QString& name)>;
    TSqlCommand Command(TDatabase& database, const ValueOf& valueOf);
    // The statement as a fragment, the fragments bound to its parameters written in.
    TSqlFragment Fragment(TDatabase& database, const ValueOf& valueOf);
    // Runs the statement on the database; a failure throws after the database handled it. A
    // statement run for its rows is taken as one that writes nothing.
    TSqlResult Execute(TDatabase& database, const ValueOf& valueOf, bool reads = false);
    // Forgets the text written for the engine; the next run writes it again.
    void Release() { m_engineSql.clear(); }

private:
    void CheckText(TDatabase& database) const;
    QVariant ValueFor(const ValueOf& valueOf, const QString& name) const;

    TParsedSql m_parsed;
    QString m_engineSql; // the text with the engine's placeholders
};
