// Counts what a Qt PostgreSQL connection sends while it is traced: its exchanges with the server
// (a simple query, or the extended protocol's messages up to their sync) and the statements among
// them (leaving out the PREPARE and DEALLOCATE of a driver that prepares each statement by name).
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <stdexcept>

class WireTrace {
public:
    struct Count {
        int exchanges = 0;
        QStringList statements; // the start of each text
    };

    explicit WireTrace(const QSqlDatabase& db) {
        const QVariant h = db.driver()->handle();
        // The driver hands out its libpq connection (named pg_conn* or PGconn* by the Qt version).
        if (!h.isValid() || !QByteArray(h.typeName()).contains("conn"))
            throw std::runtime_error("not a PostgreSQL connection");
        m_conn = *static_cast<PGconn* const*>(h.data());
        m_file = open_memstream(&m_buf, &m_len);
        PQtrace(m_conn, m_file);
        PQsetTraceFlags(m_conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~WireTrace() {
        if (m_file)
            Stop();
    }
    WireTrace(const WireTrace&) = delete;
    WireTrace& operator=(const WireTrace&) = delete;

    Count Stop() {
        PQuntrace(m_conn);
        std::fclose(m_file);
        m_file = nullptr;
        const QStringList lines = QString::fromUtf8(m_buf, qsizetype(m_len)).split('\n');
        std::free(m_buf);
        m_buf = nullptr;
        Count count;
        for (const QString& line : lines) {
            const QStringList parts = line.split('\t');
            if (parts.size() < 3 || parts[0] != "F")
                continue;
            if (parts[2] == "Sync" || parts[2] == "Query")
                ++count.exchanges;
            if (parts.size() < 4 || (parts[2] != "Query" && parts[2] != "Parse"))
                continue;
            // A Parse names its statement first ("" for the unnamed one), then its text.
            QString text = parts[3].trimmed();
            if (parts[2] == "Parse")
                text = text.mid(text.indexOf("\" \"") + 2);
            text = text.mid(1);
            if (text.startsWith("PREPARE") || text.startsWith("DEALLOCATE"))
                continue;
            count.statements << text.left(60);
        }
        return count;
    }

private:
    PGconn* m_conn = nullptr;
    FILE* m_file = nullptr;
    char* m_buf = nullptr;
    size_t m_len = 0;
};
