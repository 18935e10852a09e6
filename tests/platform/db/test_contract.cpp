// What the module owes the host whose session it shares: its actions decided by the server's
// transaction state, every exchange ended cleanly whatever failed, its kept statements and its
// settings never in the host's way. Each case arranges the host's side of the session, runs one
// action of the module's and checks both sides.
#include "DbFixture.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TPostgresConnection.h"
#include "platform/db/TQuery.h"

#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {

enum class Host { Idle, Open, Aborted };
enum class Action { SaveOne, SaveTwo, SaveRefused, Call, CallRefused, Read };

} // namespace

Q_DECLARE_METATYPE(Host)
Q_DECLARE_METATYPE(Action)

class TestEngineContract : public QObject {
    Q_OBJECT
    std::unique_ptr<DbFixture> f;

    QSqlQuery host() const { return QSqlQuery(f->db.app()); }
    PGTransactionStatusType hostStatus() const {
        return PQtransactionStatus(TPostgresConnection::SessionOf(f->db.app()));
    }
    bool hostRuns(const QString& sql) const {
        QSqlQuery q = host();
        return q.exec(sql);
    }
    QString hostValue(const QString& sql) const {
        QSqlQuery q = host();
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<%1>").arg(q.lastError().text());
        return q.value(0).toString();
    }
    QStringList names() const {
        return f->scalar("SELECT string_agg(nome, ',' ORDER BY id) FROM public.produto")
            .toString()
            .split(',');
    }
    std::unique_ptr<TQuery> query(const QString& sql) const {
        auto q = std::make_unique<TQuery>(nullptr, "Q");
        q->SetDatabaseName("Data_Base");
        q->SQL().Add(sql);
        return q;
    }
    // One write of the module's save, held until its commit as the record window's save holds it.
    void heldInsert(int id, const QString& nome) {
        f->database.RunWrite(
            {QStringLiteral("INSERT INTO public.produto (id, nome) VALUES ($1, $2)"), {id, nome}, {}, {}},
            [](int rows) {
                if (rows != 1)
                    throw EUpdateConflict(rows);
            });
    }
    // The record window's save: its own transaction, or a savepoint in the host's, and the
    // connection's transaction committed.
    void save(const QList<QPair<int, QString>>& rows) {
        f->database.StartTransaction();
        f->database.HoldWritesUntilCommit();
        try {
            for (const auto& r : rows)
                heldInsert(r.first, r.second);
            f->database.Commit(true);
        } catch (...) {
            f->database.Rollback();
            throw;
        }
    }
    void run(Action action) {
        switch (action) {
        case Action::SaveOne:
            save({{10, "modulo"}});
            break;
        case Action::SaveTwo:
            save({{10, "modulo"}, {11, "modulo2"}});
            break;
        case Action::SaveRefused:
            save({{10, "modulo"}, {1, "repetido"}});
            break;
        case Action::Call:
            query("INSERT INTO public.produto (id, nome) VALUES (10, 'modulo')")->ExecSQL();
            break;
        case Action::CallRefused:
            query("INSERT INTO public.produto (id, nome) VALUES (1, 'repetido')")->ExecSQL();
            break;
        case Action::Read: {
            const auto q = query("SELECT nome FROM public.produto WHERE id = 2");
            q->Open();
            QCOMPARE(q->Fields()[0]->AsString(), QStringLiteral("Feijão"));
            break;
        }
        }
    }

private slots:
    void init() {
        REQUIRE_DATABASE();
        f = std::make_unique<DbFixture>();
        f->createProducts();
    }
    void cleanup() { f.reset(); }

    // The host's transaction idle, in progress (with a row of its own) or aborted, at each kind
    // of action. In progress: a save commits it with the module's rows (the record window commits
    // the connection's transaction); a call joins it and stands until the host ends it; a refused
    // action undoes the module's work alone and leaves the host's transaction usable. Aborted:
    // nothing is sent, the clerk is told why, and the host's transaction is left to the host.
    void hostTransactionAtEachAction_data() {
        QTest::addColumn<Host>("state");
        QTest::addColumn<Action>("action");
        const QList<QPair<const char*, Host>> states{
            {"idle", Host::Idle}, {"in progress", Host::Open}, {"aborted", Host::Aborted}};
        const QList<QPair<const char*, Action>> actions{
            {"save of one write", Action::SaveOne},        {"save of two writes", Action::SaveTwo},
            {"refused save", Action::SaveRefused},         {"routine call", Action::Call},
            {"refused routine call", Action::CallRefused}, {"read", Action::Read}};
        for (const auto& s : states)
            for (const auto& a : actions)
                QTest::addRow("%s, %s", s.first, a.first) << s.second << a.second;
    }
    void hostTransactionAtEachAction() {
        QFETCH(Host, state);
        QFETCH(Action, action);
        if (state != Host::Idle) {
            QVERIFY(f->db.app().transaction());
            QVERIFY(hostRuns("INSERT INTO public.produto (id, nome) VALUES (20, 'host')"));
        }
        if (state == Host::Aborted)
            QVERIFY(!hostRuns("SELECT 1/0"));
        const bool refused = action == Action::SaveRefused || action == Action::CallRefused;
        try {
            run(action);
            QVERIFY2(state != Host::Aborted && !refused, "the action was told done");
        } catch (const EDatabaseError& e) {
            QVERIFY2(state == Host::Aborted || refused, qPrintable(e.Message()));
            if (state == Host::Aborted) {
                QCOMPARE(e.NativeErrorCode(), QStringLiteral("25P02"));
                QCOMPARE(e.Message(), TDatabase::HostTransactionAborted);
            }
        }
        QVERIFY(!f->database.InTransaction());
        const bool saved = (action == Action::SaveOne || action == Action::SaveTwo) && state != Host::Aborted;
        const bool called = action == Action::Call && state != Host::Aborted;
        if (state == Host::Aborted) {
            // The host's to undo: its transaction is as it left it.
            QVERIFY(!hostRuns("SELECT 1"));
            QVERIFY(f->db.app().rollback());
            QCOMPARE(names(), (QStringList{"Arroz", "Feijão", "arroz integral"}));
            return;
        }
        if (state == Host::Open) {
            // A save committed the host's transaction with the module's rows; otherwise it is
            // still the host's, usable, and its commit keeps its own row and what the module's
            // call put into it.
            QCOMPARE(hostStatus(), saved ? PQTRANS_IDLE : PQTRANS_INTRANS);
            QCOMPARE(hostValue("SELECT count(*) FROM public.produto WHERE id = 20"), QStringLiteral("1"));
            if (!saved)
                QVERIFY2(f->db.app().commit(), qPrintable(f->db.app().lastError().text()));
            QVERIFY(hostRuns("SELECT 1"));
        }
        QStringList expected{"Arroz", "Feijão", "arroz integral"};
        if (saved || called)
            expected << "modulo";
        if (action == Action::SaveTwo && saved)
            expected << "modulo2";
        if (state == Host::Open)
            expected << "host";
        QCOMPARE(names(), expected);
        // The host's own lock limit stays as it was.
        QCOMPARE(hostValue("SELECT current_setting('lock_timeout')"), QStringLiteral("0"));
    }

    // A command the client library refuses before sending it (more values than a statement can
    // carry), alone or after others in one exchange: nothing of the exchange runs, the error says
    // why, and the session is back out of pipeline mode for the host and the module.
    void commandRefusedBeforeSending_data() {
        QTest::addColumn<int>("before");
        QTest::newRow("alone") << 0;
        QTest::newRow("after a write") << 1;
    }
    void commandRefusedBeforeSending() {
        QFETCH(int, before);
        TSqlCommand write{
            QStringLiteral("INSERT INTO public.produto (id, nome) VALUES (30, 'antes')"), {}, {}, {}};
        QVariantList many;
        for (int i = 0; i < 65536; ++i)
            many << i;
        TSqlCommand huge{QStringLiteral("SELECT $1::int"), many, {}, {}};
        huge.reads = true;
        std::vector<TSqlCommand*> commands;
        if (before)
            commands.push_back(&write);
        commands.push_back(&huge);
        f->database.Run(commands);
        QVERIFY(huge.error.has_value());
        QVERIFY(huge.error->Message().contains("65535"));
        QCOMPARE(f->scalar("SELECT count(*) FROM public.produto WHERE id = 30").toInt(), 0);
        QCOMPARE(hostValue("SELECT 7"), QStringLiteral("7"));
        const auto q = query("SELECT nome FROM public.produto WHERE id = 1");
        q->Open();
        QCOMPARE(q->Fields()[0]->AsString(), QStringLiteral("Arroz"));
    }

    // The server ends the session in the middle of a pipeline (its first statement ends its own
    // session): every statement of it fails as a lost connection, at once, and so does the next.
    void backendKilledMidPipeline() {
        auto a = query("SELECT pg_terminate_backend(pg_backend_pid()) AS A");
        auto b = query("SELECT 2 AS B");
        bool lost = false;
        try {
            TQuery::OpenTogether({a.get(), b.get()});
        } catch (const EDatabaseError& e) {
            lost = e.IsConnectionLost();
        }
        QVERIFY(lost);
        try {
            query("SELECT 1")->Open();
            QFAIL("a statement ran on a lost session");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.IsConnectionLost());
        }
    }

    // The host changes a setting while the module is attached: what the module reads and writes
    // means the same, and at the detach the host keeps what it set.
    void hostChangesASettingWhileAttached_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::newRow("DateStyle SQL") << "DateStyle"
                                       << "SQL, DMY";
        QTest::newRow("DateStyle German") << "DateStyle"
                                          << "German, DMY";
        QTest::newRow("DateStyle Postgres") << "DateStyle"
                                            << "Postgres, MDY";
        QTest::newRow("IntervalStyle") << "IntervalStyle"
                                       << "sql_standard";
        QTest::newRow("extra_float_digits") << "extra_float_digits"
                                            << "0";
        QTest::newRow("search_path") << "search_path"
                                     << "sombra, pg_catalog";
        QTest::newRow("standard_conforming_strings") << "standard_conforming_strings"
                                                     << "off";
        QTest::newRow("client_encoding") << "client_encoding"
                                         << "LATIN1";
    }
    void hostChangesASettingWhileAttached() {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        // A schema of the host's whose routines are named like the server's own.
        f->db.exec("CREATE SCHEMA sombra");
        f->db.exec("CREATE FUNCTION sombra.set_config(text, text, boolean) RETURNS text LANGUAGE sql "
                   "AS $$SELECT 'sombra'::text$$");
        f->db.exec("CREATE FUNCTION sombra.current_setting(text) RETURNS text LANGUAGE sql "
                   "AS $$SELECT 'sombra'::text$$");
        f->db.exec("GRANT USAGE ON SCHEMA sombra TO PUBLIC");
        auto read = query("SELECT nome, quando, criado FROM public.produto WHERE id = :ID");
        read->ParamByName("ID").SetAsInteger(1);
        read->Open(); // the module's settings are in place
        read->Close();
        QVERIFY(
            hostRuns(QStringLiteral("SELECT pg_catalog.set_config('%1', '%2', false)").arg(setting, value)));
        const QString hosts =
            hostValue(QStringLiteral("SELECT pg_catalog.current_setting('%1')").arg(setting));
        read->ParamByName("ID").SetAsInteger(2);
        read->Open();
        QCOMPARE(read->FieldByName("nome")->AsString(), QStringLiteral("Feijão"));
        read->Close();
        read->ParamByName("ID").SetAsInteger(1);
        read->Open();
        QCOMPARE(read->FieldByName("quando")->AsDateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(read->FieldByName("criado")->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        read->Close();
        auto write = query("UPDATE public.produto SET quando = :QUANDO, obs = :OBS WHERE id = 3");
        write->ParamByName("QUANDO").SetAsDateTime(QDateTime(QDate(2024, 12, 1), QTime()));
        write->ParamByName("OBS").SetAsString("ação");
        write->ExecSQL();
        QCOMPARE(f->scalar("SELECT quando::text || obs FROM public.produto WHERE id = 3").toString(),
                 QStringLiteral("2024-12-01ação"));
        f->database.Detach();
        QCOMPARE(hostValue(QStringLiteral("SELECT pg_catalog.current_setting('%1')").arg(setting)), hosts);
        QCOMPARE(hostValue("SELECT pg_catalog.current_setting('plan_cache_mode')"), QStringLiteral("auto"));
    }

    // The drop of the kept statements fails at a detach (the login may not run a block of the
    // server's language): handed over again, the session runs the same statements without
    // meeting the names it still holds.
    void failedDropThenSecondAttach() {
        f->db.exec("REVOKE USAGE ON LANGUAGE plpgsql FROM PUBLIC");
        for (int i = 0; i < 2; ++i)
            query("SELECT nome FROM public.produto WHERE id = 1")->Open();
        f->database.Detach();
        QVERIFY(hostValue("SELECT count(*) FROM pg_prepared_statements").toInt() > 0);
        f->database.AttachHandle(&f->handle);
        for (int i = 0; i < 3; ++i) {
            const auto q = query(i == 2 ? "SELECT nome FROM public.produto WHERE id = 1" : "SELECT 1 AS X");
            q->Open();
            QVERIFY(!q->Fields()[0]->AsString().isEmpty());
        }
        for (int i = 0; i < 2; ++i)
            query("SELECT nome FROM public.produto WHERE id = 2")->Open();
    }

    // The host keeps a statement of its own named like the module's: the module runs beside it
    // and leaves it at the detach, dropping exactly its own.
    void hostStatementNamedLikeTheModules() {
        QSqlQuery h = host();
        QVERIFY(h.exec("PREPARE morva_ot_1 AS SELECT 41"));
        for (int i = 0; i < 2; ++i)
            query("SELECT nome FROM public.produto WHERE id = 1")->Open();
        QCOMPARE(hostValue("SELECT count(*) FROM pg_prepared_statements").toInt(), 2);
        f->database.Detach();
        QCOMPARE(hostValue("SELECT string_agg(name, ',') FROM pg_prepared_statements"),
                 QStringLiteral("morva_ot_1"));
    }

    // More texts run again than the session keeps: the least recently run one makes room, dropped
    // on the server, and the newest runs by name.
    void keptStatementsMakeRoom() {
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i <= 256; ++i)
                query(QStringLiteral("SELECT %1 AS N").arg(i))->Open();
        const auto names = [this](const QString& text) {
            return hostValue(
                QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%1%'")
                    .arg(text));
        };
        query("SELECT 256 AS N")->Open(); // the drop of the oldest goes with it
        QCOMPARE(hostValue("SELECT count(*) FROM pg_prepared_statements").toInt(), 256);
        QCOMPARE(names("SELECT 256 AS N"), QStringLiteral("1"));
        QCOMPARE(names("SELECT 0 AS N"), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestEngineContract)
#include "test_contract.moc"
