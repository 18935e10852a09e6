#include "TQuery.h"

#include "Exceptions.h"
#include "TDatabase.h"
#include "TSqlDialect.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

// Field types from the engine's column types (PostgreSQL type ids), else from the Qt type.
TFieldType FieldTypeOf(const QSqlField& field) {
    switch (field.typeID()) {
    case 16:
        return ftBoolean;
    case 17:
        return ftBlob;
    case 18:
    case 1042:
        return ftFixedChar;
    case 20:
        return ftLargeint;
    case 21:
        return ftSmallint;
    case 23:
    case 26:
        return ftInteger;
    case 25:
        return ftMemo;
    case 700:
    case 701:
    case 1700:
        return ftFloat;
    case 790:
        return ftCurrency;
    case 1082:
        return ftDate;
    case 1083:
        return ftTime;
    case 1114:
    case 1184:
        return ftDateTime;
    default:
        break;
    }
    const TFieldType type = FieldTypeOf(field.metaType());
    return type == ftUnknown ? ftString : type;
}

} // namespace

TQuery::TQuery(QObject* owner, const QString& name) : TDataSet(owner, name) {
    m_sql.OnChange = [this] { SqlChanged(); };
}

TQuery::~TQuery() = default;

void TQuery::SetDatabaseName(const QString& alias) {
    if (alias == m_alias)
        return;
    Close();
    m_statement.Release();
    m_alias = alias;
}

void TQuery::SqlChanged() {
    Close();
    m_statement.SetText(m_sql.Text());
    m_params.Rebuild(m_statement.Parsed().names);
}

void TQuery::UnPrepare() {
    m_statement.Release();
}

TDatabase& TQuery::ResolveDatabase() const {
    if (TDatabase* db = TDatabase::FindDatabase(m_alias))
        return *db;
    throw EDatabaseError(QStringLiteral("%1: Database '%2' not found").arg(objectName(), m_alias));
}

QVariant TQuery::BoundValueOf(const QString& name) const {
    return m_params.ParamByName(name).BoundValue();
}

TDatabase* TQuery::InternalOpen(TResult& result) {
    TDatabase& db = ResolveDatabase();
    QSqlQuery& q = m_statement.Execute(db, [this](const QString& name) { return BoundValueOf(name); });
    if (!q.isSelect()) {
        q.finish();
        throw EDatabaseError(QStringLiteral("%1: the statement returns no rows").arg(objectName()));
    }
    const QSqlRecord record = q.record();
    const int columns = record.count();
    result.columns.resize(columns);
    const TSqlDialect& dialect = db.Dialect();
    for (int i = 0; i < columns; ++i) {
        const QSqlField f = record.field(i);
        result.columns[i] = {dialect.ColumnName(f.name()), FieldTypeOf(f), f.length() > 0 ? f.length() : 0};
    }
    QList<QVariant>& cells = result.cells;
    while (q.next())
        for (int i = 0; i < columns; ++i)
            cells.push_back(q.value(i));
    q.finish();
    m_rowsAffected = 0;
    return &db;
}

void TQuery::ExecSQL() {
    Close();
    TDatabase& db = ResolveDatabase();
    QSqlQuery& q = m_statement.Execute(db, [this](const QString& name) { return BoundValueOf(name); });
    m_rowsAffected = q.numRowsAffected();
    q.finish();
}
