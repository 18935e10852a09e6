#include "TDatabase.h"

#include "Exceptions.h"
#include "TDBHandle.h"
#include "TDataSet.h"
#include "TOracleDialect.h"
#include "TPostgresDialect.h"
#include "TSqlStatement.h"

#include <QSqlError>
#include <QTimeZone>
#include <algorithm>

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

// What the module's statements rely on in a session: custom plans, so that filters left inactive
// by their parameters cost nothing; dates and times written the ISO way, as the engine reads them.
const QStringList SessionSettings = {QStringLiteral("plan_cache_mode"), QStringLiteral("DateStyle")};
const QStringList SessionValues = {QStringLiteral("force_custom_plan"), QStringLiteral("ISO")};

// The savepoints of the module's work inside the host's transaction: a transaction of the module's,
// and one exchange outside it.
const QString SavepointTransacao = QStringLiteral("morva_ot_transacao");
const QString SavepointTroca = QStringLiteral("morva_ot_troca");

// SELECT pg_catalog.set_config(name, value, false) for each setting, values bound; readFirst reads each
// setting's value before it is set.
QString SetSettingsSelect(int count, bool readFirst) {
    QStringList columns;
    for (int i = 0; i < count; ++i) {
        if (readFirst)
            columns << QStringLiteral("pg_catalog.current_setting($%1)").arg(2 * i + 1);
        columns << QStringLiteral("pg_catalog.set_config($%1, $%2, false)").arg(2 * i + 1).arg(2 * i + 2);
    }
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

// Gives each setting back (name, value as the module made it, value to give back) only where its
// value is still the module's: one the host changed since is the host's own.
QString GiveBackSelect(int count) {
    QStringList columns;
    for (int i = 0; i < count; ++i)
        columns << QStringLiteral("CASE WHEN pg_catalog.current_setting($%1) = $%2 THEN "
                                  "pg_catalog.set_config($%1, $%3, false) END")
                       .arg(3 * i + 1)
                       .arg(3 * i + 2)
                       .arg(3 * i + 3);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

QVariantList NamesAndValues(const QStringList& names, const QStringList& values) {
    QVariantList list;
    for (int i = 0; i < names.size(); ++i)
        list << names[i] << values[i];
    return list;
}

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

namespace {

// A name the handle carries; empty when it carries none.
QString HandleName(const char* name) {
    return QString::fromUtf8(name ? name : "");
}

} // namespace

bool TDatabase::AttachedTo(const TDBHandle* handle) const {
    return m_attached && handle && handle->magic == TDBHandle::Magic &&
           HandleName(handle->sessionName).compare(m_session, Qt::CaseInsensitive) == 0 &&
           HandleName(handle->connectionName) == m_hostConnection && m_engine && m_engine->SameSession();
}

void TDatabase::AttachHandle(const TDBHandle* handle) {
    if (!handle || handle->magic != TDBHandle::Magic)
        throw EDatabaseError(QStringLiteral("Invalid database handle"));
    const QString session = HandleName(handle->sessionName);
    if (session.compare(m_session, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(
            QStringLiteral("The database handle belongs to session '%1', not to session '%2'")
                .arg(session, m_session));
    const QString connection = HandleName(handle->connectionName);
    if (connection.isEmpty() || !QSqlDatabase::contains(connection) ||
        !QSqlDatabase::database(connection, false).isOpen())
        throw EDatabaseError(QStringLiteral("The database handle names no open connection"));

    // The same session handed over again still has the module's settings: they are not given
    // back only to be taken again (a round trip), and what the host had before stays remembered.
    const bool again = AttachedTo(handle) && m_owedSession.empty() &&
                       m_hostSettings.size() == SessionSettings.size() &&
                       m_ourSettings.size() == SessionSettings.size();
    const QStringList host = again ? m_hostSettings : QStringList();
    const QStringList ours = again ? m_ourSettings : QStringList();
    if (m_attached)
        Detach(!again);
    else
        CloseOwnConnection();
    Bind(connection);
    m_attached = true;
    m_hostConnection = connection;
    // The session's settings go with the first statement; the host's own come back at the detach.
    // A setting found as the module left it is the host's as remembered; one the host has set
    // since is the host's now.
    m_owedSession.push_back(
        {SetSettingsSelect(int(SessionSettings.size()), true), NamesAndValues(SessionSettings, SessionValues),
         [this, host, ours](const TSqlResult& r) {
             m_hostSettings.clear();
             m_ourSettings.clear();
             for (qsizetype i = 0; i < SessionSettings.size(); ++i) {
                 const QString found = r.cells.value(2 * i).toString();
                 m_hostSettings << (!ours.isEmpty() && found == ours[i] ? host[i] : found);
                 m_ourSettings << r.cells.value(2 * i + 1).toString();
             }
         }});
}

void TDatabase::Bind(const QString& connectionName) {
    AwaitSent();
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    m_engine = TSqlConnection::ForConnection(connectionName);
    m_dialect = DialectFor(db.driverName());
    m_serial = NextSerial();
    m_owedSession.clear();
    m_owedTransaction.clear();
    m_sessionInTransaction.clear();
}

void TDatabase::Detach(bool giveBackSettings) {
    if (!m_attached)
        return;
    AwaitSent();
    Rollback();
    // The host's settings go back to the session they were taken from; a session the host opened
    // since never had ours.
    if (giveBackSettings && m_owedSession.empty() && m_hostSettings.size() == SessionSettings.size() &&
        m_ourSettings.size() == SessionSettings.size() && m_engine && m_engine->SameSession()) {
        try {
            QVariantList values;
            for (qsizetype i = 0; i < SessionSettings.size(); ++i)
                values << SessionSettings[i] << m_ourSettings.value(i) << m_hostSettings[i];
            RunNow(GiveBackSelect(int(SessionSettings.size())), values);
        } catch (const EDatabaseError&) {
            // A host connection that no longer answers keeps nothing of ours.
        }
        // What the engine kept on the session goes after them, in an exchange of its own: its
        // failure leaves the host's settings given back.
        const QString drop = m_engine->DropKept();
        if (!drop.isEmpty()) {
            try {
                RunNow(drop);
                m_engine->KeptDropped();
            } catch (const EDatabaseError&) {
                // The statements stay with the session until it ends.
            }
        }
    }
    m_hostSettings.clear();
    m_ourSettings.clear();
    m_owedSession.clear();
    m_engine.reset();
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
    Bind(m_ownConnection);
    try {
        // The session reads date-times in the client's zone, and texts the standard way.
        QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        if (zone.isEmpty() || !QTimeZone(zone.toUtf8()).isValid()) {
            const int offset = QDateTime::currentDateTime().offsetFromUtc();
            // POSIX zone names count west of Greenwich as positive.
            zone = QStringLiteral("<%1>%2%3:%4")
                       .arg(QStringLiteral("LOCAL"), offset > 0 ? QStringLiteral("-") : QStringLiteral("+"))
                       .arg(qAbs(offset) / 3600)
                       .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
        }
        const QStringList names = QStringList(SessionSettings)
                                  << QStringLiteral("TimeZone")
                                  << QStringLiteral("standard_conforming_strings");
        const QStringList values = QStringList(SessionValues) << zone << QStringLiteral("on");
        RunNow(SetSettingsSelect(int(names.size()), false), NamesAndValues(names, values));
    } catch (...) {
        m_engine.reset();
        db.close();
        throw;
    }
    if (AfterConnect)
        AfterConnect(this); // a failure propagates; the connection stays open
}

void TDatabase::CloseOwnConnection() {
    if (m_ownConnection.isEmpty() || !QSqlDatabase::contains(m_ownConnection))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_ownConnection, false);
    if (!db.isOpen())
        return;
    AwaitSent();
    Rollback();
    m_engine.reset();
    db.close();
    m_serial = NextSerial();
}

QSqlDatabase TDatabase::Connection() {
    if (m_attached)
        return QSqlDatabase::database(m_hostConnection, false);
    Open();
    return QSqlDatabase::database(m_ownConnection, false);
}

TSqlConnection& TDatabase::Engine() {
    if (!m_attached)
        Open();
    if (!m_engine)
        throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(m_alias), {}, true);
    return *m_engine;
}

void TDatabase::Run(std::vector<TSqlCommand*>& commands) {
    AwaitSent();
    std::vector<TSqlCommand*> send;
    for (TSqlCommand* c : commands) {
        const auto ahead = std::find_if(m_readAhead.begin(), m_readAhead.end(), [c](const TSqlCommand& r) {
            return c->reads && r.sql == c->sql && r.values == c->values;
        });
        if (ahead == m_readAhead.end()) {
            send.push_back(c);
            continue;
        }
        c->result = std::move(ahead->result);
        m_readAhead.erase(ahead);
    }
    if (send.empty())
        return;
    if (!std::all_of(send.begin(), send.end(), [](const TSqlCommand* c) { return c->reads; }))
        m_readAhead.clear();
    std::vector<TSqlCommand> riding = std::move(m_readNext);
    m_readNext.clear();
    const size_t own = send.size();
    for (TSqlCommand& r : riding)
        send.push_back(&r);
    if (m_held.empty())
        Exchange(send);
    else
        RunWithHeld(send);
    for (const TSqlCommand& r : riding)
        if (r.error) {
            // The exchange ran as one: what went before the failed read is undone with it.
            for (size_t i = 0; i < own; ++i)
                if (!send[i]->error)
                    send[i]->error = r.error;
            return;
        }
    for (TSqlCommand& r : riding)
        m_readAhead.push_back(std::move(r));
}

void TDatabase::ForgetReadAhead() {
    AwaitSent();
    m_readNext.clear();
    m_readAhead.clear();
    m_readAfterCommit.clear();
}

void TDatabase::ReadAfterCommit(std::vector<TSqlCommand> reads) {
    for (TSqlCommand& r : reads) {
        r.reads = true;
        m_readAfterCommit.push_back(std::move(r));
    }
}

void TDatabase::SendAhead(std::vector<TSqlCommand> reads) {
    AwaitSent();
    if (reads.empty() || m_inTransaction || !m_held.empty())
        return;
    TSqlConnection* engine = nullptr;
    try {
        engine = &Engine();
    } catch (const EDatabaseError&) {
        // Not connected: the reads go as usual when they are opened, and tell why.
        return;
    }
    // Inside the host's transaction the reads go as usual, guarded like every other exchange.
    if (engine->TransactionState() != TTransactionState::Idle)
        return;
    auto sent = std::make_unique<TSent>();
    sent->session = std::move(m_owedSession);
    m_owedSession.clear();
    for (const TOwed& o : sent->session)
        sent->owed.push_back({o.sql, o.values, {}, {}});
    sent->reads = std::move(reads);
    for (TSqlCommand& o : sent->owed)
        sent->all.push_back(&o);
    for (TSqlCommand& r : sent->reads) {
        r.reads = true;
        sent->all.push_back(&r);
    }
    ++m_exchanges;
    engine->Send(sent->all);
    m_sent = std::move(sent);
}

void TDatabase::AwaitSent() {
    if (!m_sent)
        return;
    const std::unique_ptr<TSent> sent = std::move(m_sent);
    if (!m_engine) {
        m_owedSession = std::move(sent->session);
        return;
    }
    m_engine->Receive(sent->all);
    for (const TSqlCommand* c : sent->all)
        if (c->error) {
            m_owedSession = std::move(sent->session);
            return;
        }
    for (size_t i = 0; i < sent->session.size(); ++i)
        if (sent->session[i].done)
            sent->session[i].done(sent->owed[i].result);
    for (TSqlCommand& r : sent->reads)
        m_readAhead.push_back(std::move(r));
}

void TDatabase::ReadWithNext(std::vector<TSqlCommand> reads) {
    for (TSqlCommand& r : reads) {
        r.reads = true;
        m_readNext.push_back(std::move(r));
    }
}

void TDatabase::RunWithHeld(std::vector<TSqlCommand*>& commands) {
    std::vector<THeld> held = std::move(m_held);
    m_held.clear();
    std::vector<TSqlCommand*> all;
    for (THeld& h : held)
        all.push_back(&h.command);
    all.insert(all.end(), commands.begin(), commands.end());
    Exchange(all);
    for (const THeld& h : held)
        if (h.command.error) {
            if (commands.empty())
                throw *h.command.error;
            for (TSqlCommand* c : commands)
                c->error = h.command.error;
            return;
        }
    for (const THeld& h : held)
        h.check(h.command.result.rowsAffected);
}

void TDatabase::RunWrite(TSqlCommand command, std::function<void(int rowsWritten)> check) {
    if (m_inTransaction && m_holdWrites) {
        m_held.push_back({std::move(command), std::move(check)});
        return;
    }
    std::vector<TSqlCommand*> commands{&command};
    Run(commands);
    if (command.error)
        throw *command.error;
    check(command.result.rowsAffected);
}

void TDatabase::HoldWritesUntilCommit() {
    if (m_inTransaction)
        m_holdWrites = true;
}

void TDatabase::Exchange(std::vector<TSqlCommand*>& commands, bool guard) {
    AwaitSent();
    TSqlConnection& engine = Engine();
    // Outside the module's transaction the host's decides: an aborted one is the host's to undo;
    // inside one in progress, the exchange runs in a savepoint, so that its failure leaves the
    // host's transaction as it was.
    bool guest = false;
    if (guard && !m_inTransaction) {
        const TTransactionState state = engine.TransactionState();
        if (state == TTransactionState::Failed) {
            for (TSqlCommand* c : commands)
                c->error = EDatabaseError(HostTransactionAborted, QStringLiteral("25P02"));
            return;
        }
        guest = state == TTransactionState::InTransaction;
    }
    if (m_inTransaction)
        for (const TSqlCommand* c : commands)
            m_wroteInTransaction = m_wroteInTransaction || !c->reads;
    // What the session owes goes first, in the same exchange. A transaction that holds its writes
    // starts on the server with its first write: reads before it need no transaction.
    const bool reads =
        std::all_of(commands.begin(), commands.end(), [](const TSqlCommand* c) { return c->reads; });
    std::vector<TOwed> session = std::move(m_owedSession), transaction;
    m_owedSession.clear();
    if (!(m_holdWrites && reads)) {
        transaction = std::move(m_owedTransaction);
        m_owedTransaction.clear();
    }
    std::vector<TOwed*> owed;
    if (guest)
        transaction.insert(transaction.begin(), TOwed{QStringLiteral("SAVEPOINT ") + SavepointTroca, {}, {}});
    // The start of the transaction goes first: a failure of anything after it is undone with it.
    for (std::vector<TOwed>* list : {&transaction, &session})
        for (TOwed& o : *list)
            owed.push_back(&o);
    std::vector<TSqlCommand> owedCommands(owed.size());
    std::vector<TSqlCommand*> all;
    all.reserve(owed.size() + commands.size());
    for (size_t i = 0; i < owed.size(); ++i) {
        owedCommands[i].sql = owed[i]->sql;
        owedCommands[i].values = owed[i]->values;
        all.push_back(&owedCommands[i]);
    }
    all.insert(all.end(), commands.begin(), commands.end());
    TSqlCommand release{QStringLiteral("RELEASE SAVEPOINT ") + SavepointTroca, {}, {}, {}};
    if (guest)
        all.push_back(&release);
    ++m_exchanges;
    engine.Run(all);
    bool failed = false;
    for (const TSqlCommand* c : all)
        failed = failed || c->error.has_value();
    if (failed) {
        // A failure undoes the whole exchange, settings included: they are owed again. The
        // commands that did not run tell why.
        m_owedSession = std::move(session);
        for (const TSqlCommand& o : owedCommands)
            if (o.error) {
                for (TSqlCommand* c : commands)
                    c->error = o.error;
                break;
            }
        if (guest)
            RollbackOnServer(SavepointTroca);
        else
            StatementFailed();
        return;
    }
    for (size_t i = 0; i < owed.size(); ++i)
        if (owed[i]->done)
            owed[i]->done(owedCommands[i].result);
    // Settings made inside a transaction last only if it commits.
    if (m_inTransaction && !session.empty())
        m_sessionInTransaction = std::move(session);
}

TSqlResult TDatabase::RunNow(const QString& sql, const QVariantList& values) {
    TSqlCommand command{sql, values, {}, {}};
    std::vector<TSqlCommand*> commands{&command};
    Run(commands);
    if (command.error)
        throw *command.error;
    return std::move(command.result);
}

void TDatabase::ThrowWhenLost() {
    if (Engine().Lost())
        throw EDatabaseError(QString(), {}, true);
}

const QString TDatabase::HostTransactionAborted = QStringLiteral(
    "A transação em andamento nesta conexão foi interrompida por um erro e precisa ser desfeita pelo "
    "sistema antes que se continue.");

TTransactionState TDatabase::CheckedState() {
    AwaitSent();
    const TTransactionState state = Engine().TransactionState();
    if (state == TTransactionState::Lost)
        throw EDatabaseError(QString(), {}, true);
    if (state == TTransactionState::Failed)
        throw EDatabaseError(HostTransactionAborted, QStringLiteral("25P02"));
    return state;
}

bool TDatabase::HostTransaction() {
    if (m_inTransaction || !m_engine)
        return false;
    AwaitSent();
    return m_engine->TransactionState() == TTransactionState::InTransaction;
}

void TDatabase::StartTransaction() {
    if (m_inTransaction)
        throw EDatabaseError(
            QStringLiteral("A transaction is already in progress on database '%1'").arg(m_alias));
    const TTransactionState state = CheckedState();
    m_inTransaction = true;
    m_savepoint = state == TTransactionState::InTransaction;
    m_hostLockTimeout.clear();
    m_wroteInTransaction = false;
    m_holdWrites = false;
    m_held.clear();
    m_readAhead.clear();
    if (m_savepoint) {
        m_owedTransaction.push_back({QStringLiteral("SAVEPOINT ") + SavepointTransacao, {}, {}});
        if (LockTimeout > 0)
            m_owedTransaction.push_back(
                {QStringLiteral("SELECT pg_catalog.current_setting('lock_timeout'), "
                                "pg_catalog.set_config('lock_timeout', $1, true)"),
                 {QStringLiteral("%1ms").arg(LockTimeout)},
                 [this](const TSqlResult& r) { m_hostLockTimeout = r.cells.value(0).toString(); }});
        return;
    }
    m_owedTransaction.push_back({QStringLiteral("BEGIN"), {}, {}});
    if (LockTimeout > 0)
        m_owedTransaction.push_back({QStringLiteral("SELECT pg_catalog.set_config('lock_timeout', $1, true)"),
                                     {QStringLiteral("%1ms").arg(LockTimeout)},
                                     {}});
}

void TDatabase::Commit(bool connectionToo) {
    if (!m_inTransaction)
        return;
    // Held writes whose count must be seen before anything is committed go first.
    if (m_held.size() > 1 || (!m_held.empty() && m_wroteInTransaction)) {
        std::vector<TSqlCommand*> none;
        RunWithHeld(none);
    }
    // Whatever the outcome, the transaction is over: a failed commit is never replayed.
    const bool savepoint = std::exchange(m_savepoint, false);
    m_inTransaction = false;
    m_holdWrites = false;
    m_readAhead.clear();
    std::vector<THeld> held = std::move(m_held);
    m_held.clear();
    std::vector<TOwed> settings = std::move(m_sessionInTransaction);
    m_sessionInTransaction.clear();
    // How the module's work ends: its own transaction commits; its savepoint in the host's
    // transaction is released, the host's lock limit given back, or the host's transaction
    // committed with it.
    std::vector<TSqlCommand> end;
    if (!savepoint)
        end.push_back({QStringLiteral("COMMIT"), {}, {}, {}});
    else if (m_owedTransaction.empty() || !held.empty()) {
        end.push_back({QStringLiteral("RELEASE SAVEPOINT ") + SavepointTransacao, {}, {}, {}});
        if (!connectionToo && !m_hostLockTimeout.isEmpty())
            end.push_back({QStringLiteral("SELECT pg_catalog.set_config('lock_timeout', $1, true)"),
                           {m_hostLockTimeout},
                           {},
                           {}});
    }
    if (savepoint && connectionToo)
        end.push_back({QStringLiteral("COMMIT"), {}, {}, {}});
    if (!m_owedTransaction.empty() && held.empty()) {
        // Nothing ran in it: the server never heard of it.
        m_owedTransaction.clear();
        if (!savepoint || !connectionToo)
            return;
    }
    if (held.size() == 1 && !m_owedTransaction.empty() && !savepoint) {
        // Nothing of the transaction reached the server: its one write goes with the
        // transaction's settings as one exchange the server runs as one transaction.
        m_owedTransaction.erase(m_owedTransaction.begin()); // the BEGIN
        std::vector<TSqlCommand> after = std::move(m_readAfterCommit);
        m_readAfterCommit.clear();
        std::vector<TSqlCommand*> write{&held.front().command};
        for (TSqlCommand& r : after)
            write.push_back(&r);
        Exchange(write, false);
        // The exchange ran as one: a failed read undid the write.
        for (const TSqlCommand* c : write)
            if (c->error)
                throw *c->error;
        held.front().check(held.front().command.result.rowsAffected);
        for (TSqlCommand& r : after)
            m_readAhead.push_back(std::move(r));
        return;
    }
    std::vector<TSqlCommand*> commands;
    for (THeld& h : held)
        commands.push_back(&h.command);
    for (TSqlCommand& e : end)
        commands.push_back(&e);
    // What is read after the commit runs on its own: its failure leaves the commit as it is.
    std::vector<TSqlCommand> after = std::move(m_readAfterCommit);
    m_readAfterCommit.clear();
    const size_t own = commands.size();
    for (TSqlCommand& r : after)
        commands.push_back(&r);
    try {
        Exchange(commands, false);
        commands.resize(own);
        for (const TSqlCommand* c : commands)
            if (c->error) {
                // A write that failed ahead of the commit left the transaction open, refused.
                RollbackOnServer(savepoint ? SavepointTransacao : QString());
                throw *c->error;
            }
        for (const THeld& h : held)
            h.check(h.command.result.rowsAffected);
        for (TSqlCommand& r : after)
            if (!r.error)
                m_readAhead.push_back(std::move(r));
    } catch (const EDatabaseError&) {
        m_owedSession = std::move(settings);
        throw;
    }
}

void TDatabase::Rollback() {
    if (!m_inTransaction)
        return;
    const bool savepoint = std::exchange(m_savepoint, false);
    m_inTransaction = false;
    m_holdWrites = false;
    m_held.clear();
    m_readAhead.clear();
    if (!m_owedTransaction.empty()) {
        m_owedTransaction.clear();
        return;
    }
    if (!m_sessionInTransaction.empty()) {
        m_owedSession = std::move(m_sessionInTransaction);
        m_sessionInTransaction.clear();
    }
    RollbackOnServer(savepoint ? SavepointTransacao : QString());
}

void TDatabase::RollbackOnServer(const QString& savepoint) {
    // A rollback that fails leaves nothing to undo: the server drops the transaction with the
    // connection, and the error that led here is the one to report. A transaction the server
    // already ended (a failed commit) needs none.
    if (!m_engine)
        return;
    AwaitSent();
    const TTransactionState state = m_engine->TransactionState();
    if (state == TTransactionState::Idle || state == TTransactionState::Lost)
        return;
    TSqlCommand rollback{savepoint.isEmpty() ? QStringLiteral("ROLLBACK")
                                             : QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint,
                         {},
                         {},
                         {}};
    TSqlCommand release{QStringLiteral("RELEASE SAVEPOINT ") + savepoint, {}, {}, {}};
    std::vector<TSqlCommand*> commands{&rollback};
    if (!savepoint.isEmpty())
        commands.push_back(&release);
    ++m_exchanges;
    m_engine->Run(commands);
}

void TDatabase::StatementFailed() {
    Rollback();
}

EDatabaseError TDatabase::ErrorOf(const QSqlError& error) {
    return EDatabaseError::FromSqlError(error,
                                        error.nativeErrorCode().isEmpty() && (!m_engine || m_engine->Lost()));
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
