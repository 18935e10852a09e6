// The statements that write a dataset's cached changes: :X is the record's new value of field X,
// :OLD_X its old value. A statement that is empty or only a comment writes nothing.
#pragma once

#include "TDataSet.h"
#include "TParams.h"
#include "TSqlStatement.h"
#include "TStrings.h"

#include <QObject>
#include <functional>

class TUpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSQL(QObject* owner = nullptr, const QString& name = {});

    TStrings& ModifySQL() { return m_sql[ukModify]; }
    TStrings& InsertSQL() { return m_sql[ukInsert]; }
    TStrings& DeleteSQL() { return m_sql[ukDelete]; }
    TStrings& SQL(TUpdateKind kind) { return m_sql[kind]; }
    const TStrings& SQL(TUpdateKind kind) const { return m_sql[kind]; }

    // The alias to run on; empty means the database of the dataset being applied.
    QString DatabaseName;

    // Field names the statements read as old values (the :OLD_X parameters), in order.
    QStringList OldValueFields() const;

    // Whether the statement of that kind writes anything (is more than a comment).
    bool Writes(TUpdateKind kind) const { return !IsCommentOnlySql(m_sql[kind].Text()); }

    // The statement of one kind (one that Writes) as a command of the database's engine.
    // valueOf(field, old) gives a field's new or old value.
    using ValueOf = std::function<QVariant(const QString& field, bool old)>;
    TSqlCommand Command(TUpdateKind kind, TDatabase& database, const ValueOf& valueOf);

private:
    TStrings m_sql[3];
    TSqlStatement m_statement[3];
};
