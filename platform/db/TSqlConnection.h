// The engine side of a database: one session on the server that runs statements with their values
// bound by the server and hands back their rows, sending statements that do not wait for each
// other's answers together. Each engine (PostgreSQL through its client library) implements it.
#pragma once

#include "Exceptions.h"
#include "TFieldType.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;

// What a statement gave back: its columns, its rows (row-major, each value in its field type's Qt
// type) and the rows it wrote.
struct TSqlResult {
    struct Column {
        QString name; // as the engine reports it
        TFieldType type = ftUnknown;
        int size = 0;
        int scale = -1; // decimals a numeric column keeps; -1 when not declared
    };
    std::vector<Column> columns;
    QList<QVariant> cells; // a QList grows by moving its block, not each value
    bool returnsRows = false;
    int rowsAffected = 0;
};

// One statement to run: its text with positional placeholders and one value per placeholder
// (a null QVariant binds NULL); after the run, its result or its error.
struct TSqlCommand {
    QString sql;
    QVariantList values;
    TSqlResult result;
    std::optional<EDatabaseError> error;
    bool reads = false; // opened for its rows: taken as writing nothing
};

// Where the session stands with transactions, as the engine's client knows it without asking the
// server: none in progress, one in progress (someone's: the host's or the module's), one that a
// failed statement aborted, or no usable session.
enum class TTransactionState { Idle, InTransaction, Failed, Lost };

class TSqlConnection {
public:
    virtual ~TSqlConnection() = default;

    // Runs the commands in order in one exchange with the server (as few round trips as the
    // engine allows). Outside a transaction the commands of one exchange run as one: after a
    // failure the later ones do not run and the earlier ones are undone, so only commands that
    // read, or that run inside a transaction, go together. Every command that did not succeed
    // gets an error; Run itself throws nothing for a failed statement.
    virtual void Run(std::vector<TSqlCommand*>& commands) = 0;
    // Run in two halves: Send puts the commands on their way as one exchange and returns at once;
    // Receive, given the same commands, waits for their answers. Nothing else may run on the
    // session in between.
    virtual void Send(std::vector<TSqlCommand*>& commands) = 0;
    virtual void Receive(std::vector<TSqlCommand*>& commands) = 0;
    // The statement text for placeholder n (0-based) of the engine (e.g. "$1").
    virtual QString Placeholder(int index) const = 0;
    // Whether the session is gone for good (nothing more can run on it).
    virtual bool Lost() const = 0;
    // Whether the connection still runs on the session the engine was made on: a connection
    // closed and opened again under the same name has a session of its own.
    virtual bool SameSession() const = 0;
    virtual TTransactionState TransactionState() const = 0;
    // The statement that drops what the engine keeps on the session for its own use (statements
    // kept prepared), and nothing else; empty when there is nothing. The engine forgets them only
    // when told the statement ran (KeptDropped). Run before the session goes back to the host.
    virtual QString DropKept() const { return {}; }
    virtual void KeptDropped() {}

    // The engine of the Qt connection's driver, running on that connection's own session (named
    // by its Qt connection name, looked up at each run, so that a connection the host closed is
    // told as lost). Throws EDatabaseError for a driver without an engine.
    static std::unique_ptr<TSqlConnection> ForConnection(const QString& connectionName);
};
