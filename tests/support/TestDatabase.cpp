/*
 * Clones a template database under a random name and registers two named Qt connections to the
 * clone, one for the administrator and one for the application login. The object keeps only the
 * names, and statements look their connection up again by name. Destruction closes the connections
 * registered for the clone first, then drops it from a connection to postgres, because PostgreSQL
 * cannot drop the database a session is using.
 */
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

namespace {

QSqlDatabase openConnection(const QString& connection, const QString& db, const QString& user) {
    QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", connection);
    c.setHostName(TestDatabase::env("MORVA_DB_HOST"));
    c.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
    c.setDatabaseName(db);
    c.setUserName(user);
    if (!c.open())
        throw std::runtime_error(("cannot connect to " + db + ": " + c.lastError().text()).toStdString());
    return c;
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    return q;
}

} // namespace

QString TestDatabase::env(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

bool TestDatabase::available() { return !env("MORVA_DB_HOST").isEmpty(); }

TestDatabase::TestDatabase() {
    // Id128 gives bare hex digits, so the names need no quoting in SQL. With the default template
    // the name has 14 + 2 + 12 = 28 characters, well under PostgreSQL's limit of 63 bytes.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString templ = env("MORVA_DB_TEMPLATE", "morva_template");
    const QString adminUser = env("MORVA_DB_ADMIN_USER", "postgres");
    m_name = templ + "_t" + tag;
    m_admin = "test_admin_" + tag;
    m_app = "test_app_" + tag;
    {
        const QString setup = "test_setup_" + tag;
        {
            // The inner scope destroys this handle before removeDatabase, which warns of a
            // connection still in use while a copy lives.
            QSqlDatabase c = openConnection(setup, "postgres", adminUser);
            run(c, QString("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templ));
            c.close();
        }
        QSqlDatabase::removeDatabase(setup);
    }
    openConnection(m_admin, m_name, adminUser);
    openConnection(m_app, m_name, env("MORVA_DB_USER", "morva_app"));
}

TestDatabase::~TestDatabase() {
    for (const QString& c : QSqlDatabase::connectionNames()) {
        // Passing false keeps the lookup from reopening a closed connection just to read its
        // database name.
        if (QSqlDatabase::database(c, false).databaseName() == m_name) {
            QSqlDatabase::database(c, false).close();
            QSqlDatabase::removeDatabase(c);
        }
    }
    const QString drop = m_admin + "_drop";
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", drop);
        c.setHostName(env("MORVA_DB_HOST"));
        c.setPort(env("MORVA_DB_PORT", "5432").toInt());
        c.setDatabaseName("postgres");
        c.setUserName(env("MORVA_DB_ADMIN_USER", "postgres"));
        if (c.open()) {
            QSqlQuery q(c);
            // Executed directly, since run() throws on an error and this is a destructor.
            q.exec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(drop);
}

void TestDatabase::exec(const QString& sql) const { run(admin(), sql); }

QVariant TestDatabase::scalar(const QString& sql) const {
    QSqlQuery q = run(admin(), sql);
    return q.next() ? q.value(0) : QVariant();
}

QSqlDatabase TestDatabase::openAppConnection(const QString& connectionName) const {
    return openConnection(connectionName, m_name, env("MORVA_DB_USER", "morva_app"));
}
