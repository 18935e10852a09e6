/*
 * Turns a statement text and its named parameters into commands for the database found by alias,
 * and supplies the result that opens the dataset. A change of the text closes the query and
 * rebuilds the parameters. Values are looked up by name when a command is built, and a parameter
 * may draw its value from another query's statement. An open takes known columns first, then a
 * result left by a joint run, and otherwise executes the statement.
 */
#include "TQuery.h"

#include "Exceptions.h"
#include "TDatabase.h"
#include "TSqlDialect.h"

TQuery::TQuery(QObject* owner, const QString& name) : TDataSet(owner, name) {
    m_sql.OnChange = [this] { SqlChanged(); };
}

TQuery::~TQuery() = default;

// The comparison is exact, so an alias that differs only in case also closes the query and
// releases the statement.
void TQuery::SetDatabaseName(const QString& alias) {
    if (alias == m_alias)
        return;
    Close();
    m_statement.Release();
    m_alias = alias;
}

// The text must be set before the rebuild, because the parameter names come from parsing it.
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
    const TParam& param = m_params.ParamByName(name);
    if (!param.Source())
        return param.BoundValue();
    // COALESCE((SELECT column FROM the source's first row), fallback), times the factor.
    const TParamSource& from = *param.Source();
    // The source's own parameters are bound the same way, so a source that itself has a source
    // nests one level deeper. The source query is not opened; its statement becomes part of this
    // one.
    TSqlStatement::ValueOf sourceValue = [q = from.Query](const QString& n) { return q->BoundValueOf(n); };
    TDatabase& db = from.Query->ResolveDatabase();
    // The column goes into the text as a name, not as a value, so it is checked first.
    TSqlDialect::CheckQualifiedName(from.Column);
    TSqlFragment value;
    if (from.Factor.isValid()) {
        value.AppendText(u"(");
        value.AppendValue(from.Factor);
        value.AppendText(u" * ");
    }
    const int fonte = value.AddSource(from.Query->m_statement.Fragment(db, sourceValue));
    // With column TOTAL, factor 2 and fallback 0 the fragment reads (2 * COALESCE((SELECT
    // FONTE.TOTAL FROM source FONTE), 0)). The fallback also covers a source without rows, since
    // the subselect is then null.
    value.AppendText(
        QStringLiteral("COALESCE((SELECT FONTE.%1 FROM %2 FONTE), ").arg(from.Column, TSqlFragment::SourceRef(fonte)));
    value.AppendValue(from.Fallback);
    value.AppendText(from.Factor.isValid() ? u"))" : u")");
    return QVariant::fromValue(value);
}

TDatabase* TQuery::InternalOpen(TResult& result) {
    TDatabase& db = ResolveDatabase();
    if (!m_knownColumns.empty()) {
        result.columns = m_knownColumns;
        result.returnsRows = true;
    } else if (m_fetched) {
        // Run together with other statements (OpenTogether).
        std::optional<TSqlCommand> fetched = std::move(m_fetched);
        // Moving from an optional leaves it engaged. Emptied before the error is thrown, it lets
        // the next open run the statement afresh instead of meeting the same failure.
        m_fetched.reset();
        if (fetched->error)
            throw *fetched->error;
        result = std::move(fetched->result);
    } else {
        result = m_statement.Execute(
            db, [this](const QString& name) { return BoundValueOf(name); }, true);
    }
    if (!result.returnsRows)
        throw EDatabaseError(QStringLiteral("%1: the statement returns no rows").arg(objectName()));
    const TSqlDialect& dialect = db.Dialect();
    for (TResult::Column& column : result.columns)
        column.name = dialect.ColumnName(column.name);
    m_rowsAffected = 0;
    return &db;
}

void TQuery::ExecSQL() {
    Close();
    TDatabase& db = ResolveDatabase();
    m_rowsAffected =
        m_statement.Execute(db, [this](const QString& name) { return BoundValueOf(name); }).rowsAffected;
}

void TQuery::ExecSQLCommitted() {
    Close();
    TDatabase& db = ResolveDatabase();
    db.StartTransaction();
    try {
        db.HoldWritesUntilCommit();
        // The row count comes through a callback, not as a return value.
        db.RunWrite(m_statement.Command(db, [this](const QString& name) { return BoundValueOf(name); }),
                    [this](int rows) { m_rowsAffected = rows; });
        db.Commit(true);
    } catch (...) {
        // What was to be read after it would show a state the statement did not reach.
        db.Rollback();
        db.ForgetReadAhead();
        throw;
    }
}

// Values are taken here, so later changes to the parameters do not alter these commands.
std::vector<TSqlCommand> TQuery::Reads(const QList<TQuery*>& queries, TDatabase& db) {
    std::vector<TSqlCommand> reads;
    for (TQuery* q : queries)
        reads.push_back(q->m_statement.Command(db, [q](const QString& name) { return q->BoundValueOf(name); }));
    return reads;
}

void TQuery::ReadWithNext(const QList<TQuery*>& queries) {
    if (!queries.isEmpty()) {
        TDatabase& db = queries.first()->ResolveDatabase();
        db.ReadWithNext(Reads(queries, db));
    }
}

void TQuery::ReadAfterCommit(const QList<TQuery*>& queries) {
    if (!queries.isEmpty()) {
        TDatabase& db = queries.first()->ResolveDatabase();
        db.ReadAfterCommit(Reads(queries, db));
    }
}

void TQuery::SendAhead(const QList<TQuery*>& queries) {
    if (queries.isEmpty())
        return;
    try {
        TDatabase& db = queries.first()->ResolveDatabase();
        db.SendAhead(Reads(queries, db));
    } catch (const EDatabaseError&) {
        // A read that cannot go now goes when it is opened, and tells why there.
    }
}

void TQuery::OpenTogether(const QList<TQuery*>& queries) {
    if (queries.isEmpty())
        return;
    TDatabase& db = queries.first()->ResolveDatabase();
    std::vector<TSqlCommand> commands;
    commands.reserve(queries.size());
    for (TQuery* q : queries) {
        q->Close();
        // Thrown before anything is run, though the queries up to this one are already closed.
        if (&q->ResolveDatabase() != &db)
            throw EDatabaseError(
                QStringLiteral("%1: opened together with queries of another database").arg(q->objectName()));
        commands.push_back(
            q->m_statement.Command(db, [q](const QString& name) { return q->BoundValueOf(name); }));
        commands.back().reads = true;
    }
    // Pointers are taken only once the vector is full, as growth could move the commands.
    std::vector<TSqlCommand*> run;
    for (TSqlCommand& c : commands)
        run.push_back(&c);
    db.Run(run);
    for (qsizetype i = 0; i < queries.size(); ++i)
        queries[i]->m_fetched = std::move(commands[size_t(i)]);
    try {
        for (TQuery* q : queries)
            q->Open();
    } catch (...) {
        // Results not yet taken are dropped, or a later open would show old rows. Queries already
        // opened stay open.
        for (TQuery* q : queries)
            q->m_fetched.reset();
        throw;
    }
}
