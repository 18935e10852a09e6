// A fresh copy of the host database template for one test, dropped again when the fixture goes.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TestDatabase {
public:
    // Creates database <template>_t<n> from the template that ./test loaded and opens two
    // connections to it: one as the application's login (connectionName()) and one as the
    // cluster's superuser (adminConnectionName()) for arranging fixtures.
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString name() const { return m_name; }
    QString connectionName() const { return m_app; }
    QString adminConnectionName() const { return m_admin; }
    QSqlDatabase app() const { return QSqlDatabase::database(m_app, false); }
    QSqlDatabase admin() const { return QSqlDatabase::database(m_admin, false); }

    // Runs a statement as superuser; fails the test (throws) on error.
    void exec(const QString& sql) const;
    // First column of the first row of a query run as superuser; null when no row.
    QVariant scalar(const QString& sql) const;

    // Opens a further connection to this database (name given) as the application's login.
    QSqlDatabase openAppConnection(const QString& connectionName) const;

    static QString env(const char* name, const QString& fallback = {});
    static bool available(); // true when ./test's cluster is reachable

private:
    QString m_name, m_app, m_admin;
};
