#include "TSqlStatement.h"

#include "Exceptions.h"
#include "TDatabase.h"

void TSqlStatement::SetText(const QString& text) {
    m_parsed = ParseSqlParams(text);
    m_engineSql.clear();
}

QString TSqlStatement::EngineText(const std::function<QString(int placeholder)>& textAt) const {
    QString sql;
    sql.reserve(m_parsed.sql.size() + 2 * m_parsed.placeholderAt.size());
    qsizetype from = 0;
    for (int i = 0; i < m_parsed.placeholderAt.size(); ++i) {
        sql += QStringView(m_parsed.sql).sliced(from, m_parsed.placeholderAt[i] - from);
        sql += textAt(i);
        from = m_parsed.placeholderAt[i] + 1;
    }
    sql += QStringView(m_parsed.sql).sliced(from);
    return sql;
}

TSqlCommand TSqlStatement::Command(TDatabase& database, const ValueOf& valueOf) {
    TSqlConnection& engine = database.Engine();
    if (m_engineSql.isEmpty()) {
        // The engine runs every statement a text holds; a NUL would cut the text short.
        if (m_parsed.sql.contains(QChar(0)))
            throw EDatabaseError(QStringLiteral("The statement text holds a NUL character"));
        if (!database.Dialect().IsOneStatement(m_parsed.sql))
            throw EDatabaseError(QStringLiteral("The statement text holds more than one statement"));
        m_engineSql = EngineText([&engine](int i) { return engine.Placeholder(i); });
    }
    TSqlCommand command;
    command.values.reserve(m_parsed.occurrences.size());
    QStringList expressions; // per placeholder; empty while every value is bound
    for (int i = 0; i < m_parsed.occurrences.size(); ++i) {
        const QString& name = m_parsed.occurrences[i];
        QVariant value = valueOf(name);
        if (const TServerExpression* expression = ServerExpressionOf(value)) {
            expressions.resize(m_parsed.occurrences.size());
            expressions[i] = QLatin1Char('(') + expression->sql + QLatin1Char(')');
            continue;
        }
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
            throw EDatabaseError(NulRefused(name));
        command.values.append(std::move(value));
    }
    if (expressions.isEmpty()) {
        command.sql = m_engineSql;
        return command;
    }
    // The bound values keep their order; the placeholders are numbered over them alone.
    int bound = 0;
    command.sql = EngineText(
        [&](int i) { return expressions[i].isEmpty() ? engine.Placeholder(bound++) : expressions[i]; });
    return command;
}

TSqlResult TSqlStatement::Execute(TDatabase& database, const ValueOf& valueOf) {
    TSqlCommand command = Command(database, valueOf);
    std::vector<TSqlCommand*> commands{&command};
    database.Run(commands);
    if (command.error)
        throw *command.error;
    return std::move(command.result);
}

QString NulRefused(const QString& field) {
    return QStringLiteral("O campo %1 contém um caractere nulo, que não pode ser gravado.").arg(field);
}
