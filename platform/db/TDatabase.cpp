#include "TDatabase.h"

#include "Exceptions.h"
#include "TDBHandle.h"
#include "TDataSet.h"
#include "TOracleDialect.h"
#include "TPostgresDialect.h"
#include "TSqlStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

namespace {

QList<TDatabase*>& Registry() {
    static QList<TDatabase*> databases;
    return databases;
}

quint64 NextSerial() {
    static quint64 serial = 0;
    return ++serial;
}

std::unique_ptr<TSqlDialect> DialectFor(const QString& driver) {
    if (driver == QLatin1String("QOCI"))
        return std::make_unique<TOracleDialect>();
    return std::make_unique<TPostgresDialect>();
}

// Runs a session setting with its value bound, so that no value can change the statement.
void SetSessionValue(QSqlDatabase& db, const QString& name, const QString& value) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT set_config(?, ?, false)"));
    q.addBindValue(name);
    q.addBindValue(value);
    if (!q.exec())
        throw EDatabaseError::FromSqlError(q.lastError());
}

QString SessionValue(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT current_setting(?)"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        throw EDatabaseError::FromSqlError(q.lastError());
    return q.value(0).toString();
}

const QString PlanCacheMode = QStringLiteral("plan_cache_mode");

} // namespace

TDatabase::TDatabase(QObject* owner, const QString& name) : QObject(owner), m_dialect(DialectFor({})) {
    setObjectName(name);
    Registry().append(this);
}

TDatabase::~TDatabase() {
    Close();
    Registry().removeAll(this);
    if (!m_ownConnection.isEmpty())
        QSqlDatabase::removeDatabase(m_ownConnection);
}

void TDatabase::SetDatabaseName(const QString& alias) {
    m_alias = alias;
}

void TDatabase::SetSessionName(const QString& session) {
    m_session = session;
}

TDatabase* TDatabase::FindDatabase(const QString& alias, const QString& session) {
    for (TDatabase* db : Registry())
        if (db->m_alias.compare(alias, Qt::CaseInsensitive) == 0 &&
            db->m_session.compare(session, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

bool TDatabase::Connected() const {
    if (m_attached)
        return true;
    return !m_ownConnection.isEmpty() && QSqlDatabase::database(m_ownConnection, false).isOpen();
}

void TDatabase::SetConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

void TDatabase::Open() {
    if (!Connected())
        ConnectBySelf();
}

void TDatabase::Close() {
    CloseDataSets();
    if (m_attached)
        Detach();
    else
        CloseOwnConnection();
}

void TDatabase::CloseDataSets() {
    const QList<TDataSet*> open = m_dataSets;
    for (TDataSet* d : open)
        d->Close();
}

void TDatabase::AttachHandle(const TDBHandle* handle) {
    if (!handle || handle->magic != TDBHandle::Magic)
        throw EDatabaseError(QStringLiteral("Invalid database handle"));
    const QString session = QString::fromUtf8(handle->sessionName ? handle->sessionName : "");
    if (session.compare(m_session, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(
            QStringLiteral("The database handle belongs to session '%1', not to session '%2'")
                .arg(session, m_session));
    const QString connection = QString::fromUtf8(handle->connectionName ? handle->connectionName : "");
    if (connection.isEmpty() || !QSqlDatabase::contains(connection) ||
        !QSqlDatabase::database(connection, false).isOpen())
        throw EDatabaseError(QStringLiteral("The database handle names no open connection"));

    if (m_attached)
        Detach();
    else
        CloseOwnConnection();
    m_attached = true;
    m_hostConnection = connection;
    m_serial = NextSerial();
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    m_dialect = DialectFor(db.driverName());
    // Statements stay prepared while the text does not change; plan each execution for its values
    // so that filters left inactive by their parameters cost nothing. The host's own setting comes
    // back at the detach.
    if (db.driverName() == QLatin1String("QPSQL")) {
        m_hostPlanCacheMode = SessionValue(db, PlanCacheMode);
        SetSessionValue(db, PlanCacheMode, QStringLiteral("force_custom_plan"));
    }
}

void TDatabase::Detach() {
    if (!m_attached)
        return;
    Rollback();
    ReleaseStatements();
    if (!m_hostPlanCacheMode.isEmpty()) {
        QSqlDatabase db = CurrentConnection();
        try {
            if (db.isOpen())
                SetSessionValue(db, PlanCacheMode, m_hostPlanCacheMode);
        } catch (const EDatabaseError&) {
            // A host connection that no longer answers keeps nothing of ours.
        }
        m_hostPlanCacheMode.clear();
    }
    m_attached = false;
    m_hostConnection.clear();
    m_serial = NextSerial();
}

void TDatabase::ConnectBySelf() {
    // SERVER NAME is "host:port/dbname"; the host may be a socket directory.
    const QString server = ParamValue(QStringLiteral("SERVER NAME")).trimmed();
    const qsizetype slash = server.lastIndexOf(QLatin1Char('/'));
    if (server.isEmpty() || slash <= 0 || slash == server.size() - 1)
        throw EDatabaseError(
            QStringLiteral("Database '%1': SERVER NAME must be host:port/database").arg(m_alias));
    QString host = server.left(slash);
    const QString dbName = server.mid(slash + 1);
    int port = -1;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host.truncate(colon);
        }
    }

    if (m_ownConnection.isEmpty())
        m_ownConnection = QStringLiteral("TDatabase_%1_%2").arg(m_alias).arg(quintptr(this), 0, 16);
    QSqlDatabase db = QSqlDatabase::contains(m_ownConnection)
                          ? QSqlDatabase::database(m_ownConnection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_ownConnection);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(dbName);
    db.setUserName(ParamValue(QStringLiteral("USER NAME")));
    db.setPassword(ParamValue(QStringLiteral("PASSWORD")));
    if (!db.open()) {
        const EDatabaseError error = EDatabaseError::FromSqlError(db.lastError());
        db.setPassword(QString());
        throw error;
    }
    db.setPassword(QString()); // not kept in memory longer than the connect needs
    m_dialect = DialectFor(db.driverName());
    m_serial = NextSerial();
    try {
        PrepareSession(db);
    } catch (...) {
        db.close();
        throw;
    }
    if (AfterConnect)
        AfterConnect(this); // a failure propagates; the connection stays open
}

void TDatabase::PrepareSession(QSqlDatabase& db) {
    // The driver sends date-times in UTC: the session must read them in the client's zone. Bound
    // texts rely on standard conforming strings.
    QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (zone.isEmpty() || !QTimeZone(zone.toUtf8()).isValid()) {
        const int offset = QDateTime::currentDateTime().offsetFromUtc();
        // POSIX zone names count west of Greenwich as positive.
        zone = QStringLiteral("<%1>%2%3:%4")
                   .arg(QStringLiteral("LOCAL"), offset > 0 ? QStringLiteral("-") : QStringLiteral("+"))
                   .arg(qAbs(offset) / 3600)
                   .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    }
    SetSessionValue(db, QStringLiteral("TimeZone"), zone);
    SetSessionValue(db, QStringLiteral("standard_conforming_strings"), QStringLiteral("on"));
    SetSessionValue(db, QStringLiteral("plan_cache_mode"), QStringLiteral("force_custom_plan"));
}

void TDatabase::CloseOwnConnection() {
    if (m_ownConnection.isEmpty() || !QSqlDatabase::contains(m_ownConnection))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_ownConnection, false);
    if (!db.isOpen())
        return;
    Rollback();
    ReleaseStatements();
    db.close();
    m_serial = NextSerial();
}

void TDatabase::ReleaseStatements() {
    const QList<TSqlStatement*> statements = m_statements;
    for (TSqlStatement* s : statements)
        s->Release();
    m_statements.clear();
}

QSqlDatabase TDatabase::CurrentConnection() const {
    const QString name = m_attached ? m_hostConnection : m_ownConnection;
    return name.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(name, false);
}

QSqlDatabase TDatabase::Connection() {
    if (m_attached)
        return QSqlDatabase::database(m_hostConnection, false);
    Open();
    return QSqlDatabase::database(m_ownConnection, false);
}

void TDatabase::StartTransaction() {
    if (m_inTransaction)
        throw EDatabaseError(
            QStringLiteral("A transaction is already in progress on database '%1'").arg(m_alias));
    QSqlDatabase db = Connection();
    if (!db.transaction())
        throw ErrorOf(db.lastError());
    m_inTransaction = true;
    if (LockTimeout > 0 && db.driverName() == QLatin1String("QPSQL")) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"));
        q.addBindValue(QStringLiteral("%1ms").arg(LockTimeout));
        if (!q.exec()) {
            const EDatabaseError error = ErrorOf(q.lastError());
            Rollback();
            throw error;
        }
    }
}

void TDatabase::Commit() {
    if (!m_inTransaction)
        return;
    // Whatever the outcome, the transaction is over: a failed commit is never replayed.
    m_inTransaction = false;
    QSqlDatabase db = Connection();
    if (!db.commit())
        throw ErrorOf(db.lastError());
}

void TDatabase::Rollback() {
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // A rollback that fails leaves nothing to undo: the server drops the transaction with the
    // connection, and the error that led here is the one to report.
    if (m_attached || Connected())
        Connection().rollback();
}

void TDatabase::StatementFailed() {
    Rollback();
}

EDatabaseError TDatabase::ErrorOf(const QSqlError& error) {
    return EDatabaseError::FromSqlError(error, error.nativeErrorCode().isEmpty() && !ConnectionAnswers());
}

bool TDatabase::ConnectionAnswers() {
    QSqlDatabase db = CurrentConnection();
    if (!db.isOpen())
        return false;
    // A statement the server refuses (an aborted transaction) still proves the session is there.
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT 1")) || !probe.lastError().nativeErrorCode().isEmpty();
}

const TSqlDialect& TDatabase::Dialect() const {
    return *m_dialect;
}

void TDatabase::RegisterDataSet(TDataSet* dataSet) {
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void TDatabase::UnregisterDataSet(TDataSet* dataSet) {
    m_dataSets.removeAll(dataSet);
}
