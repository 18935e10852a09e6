// A database connection known by its alias: attached to a connection the host hands over, or
// connected by itself from its parameter list. Every dataset on the alias runs on it.
#pragma once

#include "Exceptions.h"
#include "TSqlConnection.h"
#include "TSqlDialect.h"
#include "TStrings.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

struct TDBHandle;
class TDataSet;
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
    // Whether the database is attached to the session the handle names, as it was then.
    bool AttachedTo(const TDBHandle* handle) const;
    // Gives the host's session back, with its own settings unless the same session is handed
    // over again at once.
    void Detach(bool giveBackSettings = true);
    bool Attached() const { return m_attached; }

    bool InTransaction() const { return m_inTransaction; }
    // Starts the module's write transaction, as the server's state of the session decides: with
    // no transaction in progress, a transaction of its own; inside the host's transaction, a
    // savepoint, so that a failure undoes the module's work alone and leaves the host's
    // transaction usable; a host transaction that an error aborted is refused (SQLSTATE 25P02,
    // HostTransactionAborted). Inside it a statement waits at most LockTimeout milliseconds for a
    // row another session holds, then fails with SQLSTATE 55P03 (0: no limit). The start goes to
    // the server together with the transaction's first statement.
    void StartTransaction();
    int LockTimeout = 5000;
    // Ends the module's transaction with its work kept. With connectionToo, the host's transaction
    // it ran inside of is committed as well, in the same exchange: the connection then has no
    // transaction in progress.
    void Commit(bool connectionToo = false);
    void Rollback();
    // Whether the host holds a transaction open (outside the module's own): what the module wrote
    // since went into it and stands until the host commits it.
    bool HostTransaction();
    static const QString HostTransactionAborted;

    // The datasets open on this database.
    const QList<TDataSet*>& DataSets() const { return m_dataSets; }
    int DataSetCount() const { return int(m_dataSets.size()); }
    void CloseDataSets();

    const TSqlDialect& Dialect() const;

    // The Qt connection whose session statements run on; connects by itself first when needed.
    QSqlDatabase Connection();
    // The engine statements run through; connects by itself first when needed.
    TSqlConnection& Engine();
    // Runs the commands in one exchange with the server (see TSqlConnection::Run), together with
    // what the session still owes the server (its settings after an attach, the start of a
    // transaction). Each failed command holds its error; after a failure StatementFailed ran.
    void Run(std::vector<TSqlCommand*>& commands);

    // Runs a write that names one row by its key; check gets the rows it wrote and throws to
    // refuse them. It runs at once, unless the transaction holds its writes.
    void RunWrite(TSqlCommand command, std::function<void(int rowsWritten)> check);
    // From now to its end, the transaction in progress holds its writes back and starts on the
    // server with its first write (reads before it run on their own): the writes go to the
    // server with its next statement, or with its commit when there is one write and nothing else
    // was written (a write of one row by its key that found no row wrote nothing, so its count
    // may be refused after the commit): a transaction of one write is then one exchange. A
    // failure of a held write, or a refused count, surfaces at that statement or at the commit.
    // Several held writes go together and are checked before the commit.
    void HoldWritesUntilCommit();

    // Reads that go to the server with the next exchange, after its commands (so that they see
    // what those wrote), and whose results an identical read (same text, same values) opened
    // afterwards takes instead of going to the server. A failure of one of them fails the whole
    // exchange; a later write, a commit or a rollback forgets what they read, and so does the
    // caller once the action that wanted them is over (ForgetReadAhead).
    void ReadWithNext(std::vector<TSqlCommand> reads);
    // The same with the next commit, after the transaction's writes: what a save reads again
    // once written goes with it. They wait through rollbacks, for the commit of a retry.
    void ReadAfterCommit(std::vector<TSqlCommand> reads);
    void ForgetReadAhead();
    // Whether reads answered ahead wait for their identical opens.
    bool ReadAheadWaiting() const { return !m_readAhead.empty(); }
    // Reads put on their way to the server now, outside a transaction, without waiting for their
    // answers, so that the client's own work overlaps the server's; the next exchange, or
    // AwaitSent, takes their answers first, and they are then read ahead as above (a failure
    // drops them all: the identical read runs again and meets its own error). Nothing else may
    // use the session until then, so the caller awaits them before it lets the host run.
    void SendAhead(std::vector<TSqlCommand> reads);
    void AwaitSent();

    // After a statement failed: inside a transaction, the transaction is rolled back (the engine
    // refuses every further statement until then).
    void StatementFailed();
    // The driver's error as an EDatabaseError; an error without SQLSTATE is told as a lost
    // connection when the engine lost its session.
    EDatabaseError ErrorOf(const QSqlError& error);
    // Changes whenever the database connects, attaches or detaches.
    quint64 ConnectionSerial() const { return m_serial; }
    // How many exchanges with the server (one round trip each) the database has made: what an
    // action costs on a distant link.
    quint64 Exchanges() const { return m_exchanges; }

    // The database of that alias in that session, without regard to case; nullptr when none.
    static TDatabase* FindDatabase(const QString& alias, const QString& session = QStringLiteral("Default"));

private:
    friend class TDataSet;
    // A statement the session owes the server, sent ahead of the next commands; done reads its
    // result.
    struct TOwed {
        QString sql;
        QVariantList values;
        std::function<void(const TSqlResult&)> done;
    };
    // A write held back until the transaction's next exchange.
    struct THeld {
        TSqlCommand command;
        std::function<void(int)> check;
    };
    void RegisterDataSet(TDataSet* dataSet);
    // Runs the commands in one exchange, after what the session owes.
    // guard: outside the module's transaction, the exchange is kept from harming the host's.
    void Exchange(std::vector<TSqlCommand*>& commands, bool guard = true);
    // Sends the held writes ahead of the commands; a failed write is every command's error, a
    // refused count throws after the rollback.
    void RunWithHeld(std::vector<TSqlCommand*>& commands);
    // Ends the server's transaction block (or the module's savepoint) after a failure the server
    // did not end it for.
    void RollbackOnServer(const QString& savepoint);
    // The state of the session's transaction; refuses a session the host left in an aborted one.
    TTransactionState CheckedState();
    void UnregisterDataSet(TDataSet* dataSet);
    void ConnectBySelf();
    void CloseOwnConnection();
    void Bind(const QString& connectionName);
    // Runs one statement now, together with what is owed; throws its error.
    TSqlResult RunNow(const QString& sql, const QVariantList& values = {});
    void ThrowWhenLost();

    QString m_alias;
    QString m_session = QStringLiteral("Default");
    TStrings m_params;
    bool m_attached = false;
    bool m_inTransaction = false;
    bool m_savepoint = false;          // the module's transaction is a savepoint in the host's
    QString m_hostLockTimeout;         // the host transaction's lock limit, given back at the release
    bool m_wroteInTransaction = false; // a write of the transaction went to the server
    bool m_holdWrites = false;
    std::vector<THeld> m_held;
    std::vector<TSqlCommand> m_readNext;  // reads to send with the next exchange
    std::vector<TSqlCommand> m_readAhead; // their results, until taken or forgotten
    std::vector<TSqlCommand> m_readAfterCommit;
    // Reads sent ahead and not yet answered, behind what the session owed then.
    struct TSent {
        std::vector<TOwed> session;
        std::vector<TSqlCommand> owed, reads;
        std::vector<TSqlCommand*> all;
    };
    std::unique_ptr<TSent> m_sent;
    QString m_hostConnection;
    QStringList m_hostSettings; // the host session's settings as found at the attach
    QStringList m_ourSettings;  // the same settings as the module's made them
    QString m_ownConnection;
    QList<TDataSet*> m_dataSets;
    std::unique_ptr<TSqlConnection> m_engine;
    std::vector<TOwed> m_owedSession;          // session settings not yet sent
    std::vector<TOwed> m_owedTransaction;      // the start of the transaction, not yet sent
    std::vector<TOwed> m_sessionInTransaction; // settings sent inside the open transaction
    quint64 m_serial = 0;
    quint64 m_exchanges = 0;
    std::unique_ptr<TSqlDialect> m_dialect;
};
