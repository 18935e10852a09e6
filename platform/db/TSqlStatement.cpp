#include "TSqlStatement.h"

#include "Exceptions.h"
#include "TDatabase.h"

#include <QSqlError>

TSqlStatement::~TSqlStatement() {
    Release();
}

void TSqlStatement::SetText(const QString& text) {
    Release();
    m_parsed = ParseSqlParams(text);
}

void TSqlStatement::Release() {
    if (m_database)
        m_database->m_statements.removeAll(this);
    m_database = nullptr;
    m_query.reset();
    m_prepared = false;
}

QSqlQuery& TSqlStatement::Execute(TDatabase& database, const ValueOf& valueOf) {
    QSqlDatabase connection = database.Connection();
    if (m_query && (m_database != &database || m_serial != database.ConnectionSerial()))
        Release();
    if (!m_query) {
        CheckText(database);
        m_query = std::make_unique<QSqlQuery>(connection);
        m_query->setForwardOnly(true);
        m_query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        m_database = &database;
        m_serial = database.ConnectionSerial();
        database.m_statements.append(this);
    }
    if (m_parsed.occurrences.isEmpty()) {
        // Without parameters the statement goes as it is: the engine cannot prepare every kind
        // of statement (SET, DO...).
        if (!m_query->exec(m_parsed.sql))
            Fail(database, m_query->lastError());
        return *m_query;
    }
    if (!m_prepared) {
        if (!m_query->prepare(m_parsed.sql))
            Fail(database, m_query->lastError());
        m_prepared = true;
    }
    for (int i = 0; i < m_parsed.occurrences.size(); ++i) {
        const QVariant value = valueOf(m_parsed.occurrences[i]);
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
            throw EDatabaseError(NulRefused(m_parsed.occurrences[i]));
        m_query->bindValue(i, value);
    }
    if (!m_query->exec())
        Fail(database, m_query->lastError());
    return *m_query;
}

void TSqlStatement::CheckText(TDatabase& database) const {
    // The driver sends a text without parameters as it is, and the engine runs every statement
    // it holds; a NUL would cut the text short.
    if (m_parsed.sql.contains(QChar(0)))
        throw EDatabaseError(QStringLiteral("The statement text holds a NUL character"));
    if (!database.Dialect().IsOneStatement(m_parsed.sql))
        throw EDatabaseError(QStringLiteral("The statement text holds more than one statement"));
}

QString NulRefused(const QString& field) {
    return QStringLiteral("O campo %1 contém um caractere nulo, que não pode ser gravado.").arg(field);
}

void TSqlStatement::Fail(TDatabase& database, const QSqlError& error) {
    // Roll back first: until then the engine refuses even the release of a prepared statement.
    database.StatementFailed();
    const EDatabaseError e = database.ErrorOf(error);
    Release();
    throw e;
}
