// Counts what a Qt PostgreSQL connection sends while it is traced: its exchanges with the server
// (a simple query, or the extended protocol's messages up to their sync) and the statements among
// them: each simple query and each statement bound for execution, named by its text (leaving out the
// PREPARE and DEALLOCATE of a driver that prepares each statement by name).
#pragma once

#include <QByteArray>
#include <QHash>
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
        QString unnamed; // the text of the unnamed statement, as last parsed
        for (const QString& line : lines) {
            const QStringList parts = line.split('\t');
            if (parts.size() < 3 || parts[0] != "F")
                continue;
            if (parts[2] == "Sync" || parts[2] == "Query")
                ++count.exchanges;
            if (parts.size() < 4)
                continue;
            const QString rest = parts[3].trimmed();
            if (parts[2] == "Query") {
                const QString text = rest.mid(1);
                if (!text.startsWith("PREPARE") && !text.startsWith("DEALLOCATE"))
                    count.statements << text.left(60);
            } else if (parts[2] == "Parse") {
                // A Parse names its statement first ("" for the unnamed one), then its text.
                const QString name = Quoted(rest, 0);
                const QString text = rest.mid(rest.indexOf("\" \"") + 3);
                if (name.isEmpty())
                    unnamed = text;
                else
                    Prepared()[name] = text;
            } else if (parts[2] == "Bind") {
                // A Bind names its portal, then the statement it runs: each is one statement run.
                const QString name = Quoted(rest, 1);
                const QString text = name.isEmpty() ? unnamed : Prepared().value(name, "prepared " + name);
                count.statements << text.left(60);
            }
        }
        return count;
    }

private:
    // The n-th (0-based) double-quoted string of a traced message.
    static QString Quoted(const QString& rest, int n) {
        qsizetype at = -1;
        for (int i = 0; i <= n; ++i) {
            at = rest.indexOf('"', at + 1);
            const qsizetype end = at < 0 ? -1 : rest.indexOf('"', at + 1);
            if (end < 0)
                return {};
            if (i == n)
                return rest.mid(at + 1, end - at - 1);
            at = end;
        }
        return {};
    }
    // The texts of the statements prepared by name while a trace ran, by name.
    static QHash<QString, QString>& Prepared() {
        static QHash<QString, QString> names;
        return names;
    }

    PGconn* m_conn = nullptr;
    FILE* m_file = nullptr;
    char* m_buf = nullptr;
    size_t m_len = 0;
};
