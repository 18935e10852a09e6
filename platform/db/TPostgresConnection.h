// The PostgreSQL engine: statements run through the client library on the session of a Qt
// PostgreSQL connection, each one round trip with its values bound by the server, several sent
// together in pipeline mode, rows read straight from the client library's result.
#pragma once

#include "TSqlConnection.h"

#include <QByteArray>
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
    QString DropKept() override;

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
    // Sends the commands, their texts and ways given, as one exchange.
    void SendAs(PGconn* session, std::vector<TSqlCommand*>& commands, std::vector<QByteArray> sqls,
                std::vector<Way> ways);
    QString m_connectionName;
    // The session the engine was made on: its client library object and its server process.
    PGconn* m_session = nullptr;
    int m_backend = 0;
    // Of the commands Send put in the pipeline, until Receive: how many went, their texts and ways.
    size_t m_sent = 0;
    std::vector<QByteArray> m_sqls;
    std::vector<Way> m_ways;
};
