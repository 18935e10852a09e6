// The PostgreSQL engine: statements run through the client library on the session of a Qt
// PostgreSQL connection, each one round trip with its values bound by the server, several sent
// together in pipeline mode, rows read straight from the client library's result.
#pragma once

#include "TSqlConnection.h"

#include <QByteArray>
#include <QByteArrayList>
#include <vector>

typedef struct pg_conn PGconn;

class TPostgresConnection : public TSqlConnection {
public:
    explicit TPostgresConnection(const QString& connectionName);

    void Run(std::vector<TSqlCommand*>& commands) override;
    void Send(std::vector<TSqlCommand*>& commands) override;
    void Receive(std::vector<TSqlCommand*>& commands) override;
    QString Placeholder(int index) const override;
    bool Lost() const override;
    bool SameSession() const override;
    TTransactionState TransactionState() const override;
    QString DropKept() const override;
    void KeptDropped() override;

    // The client library's session of a Qt PostgreSQL connection; nullptr when it is not open.
    static PGconn* SessionOf(const QSqlDatabase& database);

    // How a command goes to the server: unnamed, or by the name of a statement the session keeps
    // prepared.
    struct Way {
        QByteArray name;      // empty: unnamed
        bool prepare = false; // prepared first, in the same exchange
    };

private:
    PGconn* Session() const;
    // One exchange: the commands (with, first, the drop of statements made room for), their texts
    // and ways, how many went out, and what refused them before they went.
    struct TExchange {
        std::vector<TSqlCommand*> commands;
        std::vector<QByteArray> sqls;
        std::vector<Way> ways;
        std::vector<bool> preparedOk;
        TSqlCommand drop;
        QByteArrayList dropping;
        size_t sent = 0;
        bool pipeline = false, synced = false;
        std::optional<EDatabaseError> error;
    };
    // Sends the commands, their texts and ways given, as one exchange: enters pipeline mode,
    // sends what the client library takes and syncs.
    void SendAs(PGconn* session, std::vector<TSqlCommand*>& commands, std::vector<QByteArray> sqls,
                std::vector<Way> ways);
    // Reads the exchange's answers, always to its sync, and leaves pipeline mode; a session that
    // cannot leave it is lost.
    void ReceiveAs(PGconn* session);
    void Broken(PGconn* session);
    QString m_connectionName;
    // The session the engine was made on: its client library object and its server process.
    PGconn* m_session = nullptr;
    int m_backend = 0;
    TExchange m_exchange; // from Send to Receive
    bool m_broken = false;
};
