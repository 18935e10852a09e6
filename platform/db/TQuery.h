// A dataset read by a statement with named parameters, on the database of its alias.
#pragma once

#include "TDataSet.h"
#include "TParams.h"
#include "TSqlStatement.h"
#include "TStrings.h"

#include <optional>

class TQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject* owner = nullptr, const QString& name = {});
    ~TQuery() override;

    // The alias of the database, matched without regard to case (e.g. "Data_Base").
    QString DatabaseName() const { return m_alias; }
    void SetDatabaseName(const QString& alias);

    // The statement's lines; a change closes the query and re-reads the parameters, keeping the
    // value of every name still present.
    TStrings& SQL() { return m_sql; }
    const TStrings& SQL() const { return m_sql; }

    TParams& Params() { return m_params; }
    TParam& ParamByName(const QString& name) { return m_params.ParamByName(name); }
    int ParamCount() const { return m_params.Count(); }

    // Runs a statement that returns no rows.
    void ExecSQL();
    // Runs a statement that writes as a transaction of its own that is committed when it returns,
    // so that a caller that tells the user "done" tells the truth: with no transaction on the
    // connection, alone (one exchange); inside one the host holds open, in a savepoint, and the
    // host's transaction committed with it (TDatabase::Commit(true)); a failure undoes the
    // statement alone and leaves the host's transaction usable. The reads put on their way with
    // TQuery::ReadAfterCommit go with it.
    void ExecSQLCommitted();
    int RowsAffected() const { return m_rowsAffected; }
    // Prepares nothing ahead: statements are prepared on first use and kept while the text stays.
    void Prepare() {}
    void UnPrepare();

    // Columns known ahead, for a list whose rows live only in the cache: the query then opens with
    // these columns and no row, and nothing goes to the server. None: the statement runs.
    void SetKnownColumns(std::vector<TSqlResult::Column> columns) { m_knownColumns = std::move(columns); }

    // The database of the alias (registered TDatabase); throws EDatabaseError when there is none.
    TDatabase& ResolveDatabase() const;

    // Opens the queries (of one database) in the order given, their statements sent to the
    // server together in one exchange: for queries that read and whose parameters do not depend
    // on each other's rows. Each opens as Open does, except that BeforeOpen runs after the
    // statements ran; the first one that fails throws, and the ones after it stay closed.
    static void OpenTogether(const QList<TQuery*>& queries);
    // The queries' statements, bound as they are now, go to the server with the next exchange on
    // their database (TDatabase::ReadWithNext): an open of the same statement with the same
    // values afterwards takes that result. The queries themselves stay as they are.
    static void ReadWithNext(const QList<TQuery*>& queries);
    // The same with the next commit on their database (TDatabase::ReadAfterCommit).
    static void ReadAfterCommit(const QList<TQuery*>& queries);
    // The reads of the queries put on their way now, without waiting (TDatabase::SendAhead): an
    // open of the same statement with the same values takes what they read.
    static void SendAhead(const QList<TQuery*>& queries);

protected:
    TDatabase* InternalOpen(TResult& result) override;

private:
    void SqlChanged();
    // The queries' statements as bound now.
    static std::vector<TSqlCommand> Reads(const QList<TQuery*>& queries, TDatabase& db);
    QVariant BoundValueOf(const QString& name) const;

    QString m_alias;
    TStrings m_sql;
    TParams m_params;
    TSqlStatement m_statement;
    std::vector<TSqlResult::Column> m_knownColumns;
    std::optional<TSqlCommand> m_fetched; // the result of a run together, taken by the next open
    int m_rowsAffected = 0;
};
