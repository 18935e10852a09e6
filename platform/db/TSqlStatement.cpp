/*
 * Turns a text with named parameters into a command the database's engine can run. SetText parses
 * it once; Command asks the caller for one value per placeholder and, when it has no engine text
 * kept, writes one through Fragment; Execute runs that command alone and throws its error. The
 * engine text is kept between runs unless a parameter's value is itself a fragment, since the text
 * then depends on the values.
 */
#include "TSqlStatement.h"

#include "Exceptions.h"
#include "TDatabase.h"

void TSqlStatement::SetText(const QString& text) {
    m_parsed = ParseSqlParams(text);
    // The kept engine text belongs to the old parse, and Command would go on sending it.
    m_engineSql.clear();
}

void TSqlStatement::CheckText(TDatabase& database) const {
    // The engine runs every statement a text holds; a NUL would cut the text short.
    if (m_parsed.sql.contains(QChar(0)))
        throw EDatabaseError(QStringLiteral("The statement text holds a NUL character"));
    if (!database.Dialect().IsOneStatement(m_parsed.sql))
        throw EDatabaseError(QStringLiteral("The statement text holds more than one statement"));
}

QVariant TSqlStatement::ValueFor(const ValueOf& valueOf, const QString& name) const {
    QVariant value = valueOf(name);
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw EDatabaseError(NulRefused(name));
    return value;
}

TSqlFragment TSqlStatement::Fragment(TDatabase& database, const ValueOf& valueOf) {
    CheckText(database);
    TSqlFragment fragment;
    qsizetype from = 0;
    for (int i = 0; i < m_parsed.placeholderAt.size(); ++i) {
        fragment.AppendText(QStringView(m_parsed.sql).sliced(from, m_parsed.placeholderAt[i] - from));
        const QVariant value = ValueFor(valueOf, m_parsed.occurrences[i]);
        if (value.metaType() == QMetaType::fromType<TSqlFragment>())
            fragment.Append(value.value<TSqlFragment>());
        else
            fragment.AppendValue(value);
        // A placeholder takes one character of the parsed text, so the next stretch starts one
        // past it.
        from = m_parsed.placeholderAt[i] + 1;
    }
    fragment.AppendText(QStringView(m_parsed.sql).sliced(from));
    return fragment;
}

// On a run that writes the text, valueOf is asked twice for each occurrence, here and in Fragment,
// so it must answer the same both times.
TSqlCommand TSqlStatement::Command(TDatabase& database, const ValueOf& valueOf) {
    TSqlConnection& engine = database.Engine();
    TSqlCommand command;
    command.values.reserve(m_parsed.occurrences.size());
    bool computed = false;
    for (const QString& name : m_parsed.occurrences) {
        command.values.append(ValueFor(valueOf, name));
        computed = computed || command.values.last().metaType() == QMetaType::fromType<TSqlFragment>();
    }
    // The kept text was checked when Fragment wrote it, so only the values are checked on this
    // path. It is not tied to a database: call Release before running on an engine that writes its
    // placeholders differently.
    if (!computed && !m_engineSql.isEmpty()) {
        command.sql = m_engineSql;
        return command;
    }
    // A text whose computed values read other statements is written for this run only.
    const TSqlFragment fragment = Fragment(database, valueOf).Resolved(database.Dialect().FirstRowOnly());
    // There is one more piece than there are values: "A = ", " AND B = " and an empty last piece
    // become "A = $1 AND B = $2" where the engine writes $n.
    command.sql = fragment.Pieces.first();
    for (qsizetype i = 0; i < fragment.Values.size(); ++i)
        command.sql += engine.Placeholder(int(i)) + fragment.Pieces[i + 1];
    // These replace the values gathered above, because a fragment bound to a parameter brings its
    // own values, not one for its placeholder.
    command.values = fragment.Values;
    if (!computed)
        m_engineSql = command.sql;
    return command;
}

TSqlResult TSqlStatement::Execute(TDatabase& database, const ValueOf& valueOf, bool reads) {
    TSqlCommand command = Command(database, valueOf);
    command.reads = reads;
    std::vector<TSqlCommand*> commands{&command};
    database.Run(commands);
    if (command.error)
        throw *command.error;
    return std::move(command.result);
}

QString NulRefused(const QString& field) {
    return QStringLiteral("O campo %1 contém um caractere nulo, que não pode ser gravado.").arg(field);
}
