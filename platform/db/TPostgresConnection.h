// The PostgreSQL engine: statements run through the client library on the session of a Qt
// PostgreSQL connection, each one round trip with its values bound by the server, several sent
// together in pipeline mode, rows read straight from the client library's result.
#pragma once

#include "TSqlConnection.h"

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

    // The client library's session of a Qt PostgreSQL connection; nullptr when it is not open.
    static PGconn* SessionOf(const QSqlDatabase& database);

private:
    PGconn* Session() const;
    QString m_connectionName;
    // The session the engine was made on: its client library object and its server process.
    PGconn* m_session = nullptr;
    int m_backend = 0;
    size_t m_sent = 0; // of the commands Send put in the pipeline, until Receive
};
