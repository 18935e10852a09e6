// A database connection known by its alias: attached to a connection the host hands over, or
// connected by itself from its parameter list. Every dataset on the alias runs on it.
#pragma once

#include "TSqlDialect.h"
#include "Exceptions.h"
#include "TStrings.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

struct TDBHandle;
class TDataSet;
class TSqlStatement;
class QSqlError;

class TDatabase : public QObject {
    Q_OBJECT
public:
    explicit TDatabase(QObject* owner = nullptr, const QString& name = {});
    ~TDatabase() override;

    // The alias datasets name (e.g. "Data_Base"); matched without regard to case.
    QString DatabaseName() const { return m_alias; }
    void SetDatabaseName(const QString& alias);
    QString SessionName() const { return m_session; }
    void SetSessionName(const QString& session);

    // NAME=value lines. Used when the database connects by itself: SERVER NAME
    // ("host:port/dbname", host may be a socket directory, port optional), USER NAME, PASSWORD.
    TStrings& Params() { return m_params; }
    const TStrings& Params() const { return m_params; }
    QString ParamValue(const QString& name) const { return m_params.Values(name); }

    // Runs after the database connected by itself (never after an attach).
    std::function<void(TDatabase*)> AfterConnect;

    bool Connected() const;
    void SetConnected(bool connected);
    // Connects by itself unless attached or already connected.
    void Open();
    // Closes every dataset, then detaches or closes its own connection.
    void Close();

    // Runs every statement on the host's connection named by the handle; refuses a handle that is
    // not live or belongs to another session. Never closes the host's connection.
    void AttachHandle(const TDBHandle* handle);
    void Detach();
    bool Attached() const { return m_attached; }

    bool InTransaction() const { return m_inTransaction; }
    // Starts the module's write transaction. Inside it a statement waits at most LockTimeout
    // milliseconds for a row another session holds, then fails with SQLSTATE 55P03 (0: no limit).
    void StartTransaction();
    int LockTimeout = 5000;
    void Commit();
    void Rollback();

    // The datasets open on this database.
    const QList<TDataSet*>& DataSets() const { return m_dataSets; }
    int DataSetCount() const { return int(m_dataSets.size()); }
    void CloseDataSets();

    const TSqlDialect& Dialect() const;

    // The Qt connection statements run on; connects by itself first when needed.
    QSqlDatabase Connection();

    // After a statement failed: inside a transaction, the transaction is rolled back (the engine
    // refuses every further statement until then).
    void StatementFailed();
    // The driver's error as an EDatabaseError; an error without SQLSTATE is checked against the
    // connection, so that a connection the driver lost is told as lost.
    EDatabaseError ErrorOf(const QSqlError& error);
    // Changes whenever the database connects, attaches or detaches: prepared statements of an
    // earlier connection are not reused.
    quint64 ConnectionSerial() const { return m_serial; }

    // The database of that alias in that session, without regard to case; nullptr when none.
    static TDatabase* FindDatabase(const QString& alias, const QString& session = QStringLiteral("Default"));

private:
    friend class TDataSet;
    friend class TSqlStatement;
    void ReleaseStatements();
    void RegisterDataSet(TDataSet* dataSet);
    void UnregisterDataSet(TDataSet* dataSet);
    void ConnectBySelf();
    void PrepareSession(QSqlDatabase& db);
    void CloseOwnConnection();
    bool ConnectionAnswers();
    QSqlDatabase CurrentConnection() const;

    QString m_alias;
    QString m_session = QStringLiteral("Default");
    TStrings m_params;
    bool m_attached = false;
    bool m_inTransaction = false;
    QString m_hostConnection;
    QString m_hostPlanCacheMode; // the host session's setting as found at the attach
    QString m_ownConnection;
    QList<TDataSet*> m_dataSets;
    QList<TSqlStatement*> m_statements; // prepared on the current connection
    quint64 m_serial = 0;
    std::unique_ptr<TSqlDialect> m_dialect;
};
