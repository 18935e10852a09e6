/*
 * Holds one statement text for each kind of change and parses it again whenever its lines change,
 * so Command works from the current text. The OLD_ prefix of a parameter decides whether the
 * caller is asked for the old or the new value.
 */
#include "TUpdateSQL.h"


TUpdateSQL::TUpdateSQL(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
    // The kinds index both arrays, so their values must stay 0 to 2.
    for (int kind = ukModify; kind <= ukDelete; ++kind)
        m_sql[kind].OnChange = [this, kind] { m_statement[kind].SetText(m_sql[kind].Text()); };
}

// Names are matched without regard to case across the three statements, and the first spelling met
// is kept.
QStringList TUpdateSQL::OldValueFields() const {
    QStringList fields;
    for (const TSqlStatement& statement : m_statement)
        for (const QString& name : statement.Parsed().names)
            if (name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive) &&
                !fields.contains(name.mid(4), Qt::CaseInsensitive))
                fields.append(name.mid(4));
    return fields;
}

TSqlCommand TUpdateSQL::Command(TUpdateKind kind, TDatabase& database, const ValueOf& valueOf) {
    return m_statement[kind].Command(database, [&](const QString& name) {
        // :OLD_CODIGO asks for CODIGO with old true, :CODIGO for the same field with old false.
        if (name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive))
            return valueOf(name.mid(4), true);
        return valueOf(name, false);
    });
}
