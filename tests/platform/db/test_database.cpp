// The connection: attaching to the host's handle, connecting by itself from its parameters,
// the alias registry, the datasets open on it and transactions.
#include "DbFixture.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QTimeZone>

class TestDatabaseConnection : public QObject {
    Q_OBJECT
    std::unique_ptr<DbFixture> f;

    static QVariant one(const QString& sql, const QString& alias = "Data_Base") {
        TQuery q(nullptr, "Q");
        q.SetDatabaseName(alias);
        q.SQL().Add(sql);
        q.Open();
        return q.Fields()[0]->Value();
    }
    int hostBackend() const {
        QSqlQuery host(f->db.app());
        host.exec("SELECT pg_backend_pid()");
        host.next();
        return host.value(0).toInt();
    }
    void setSelfConnectParams(TDatabase& db) const {
        db.Params().Add("SERVER NAME=" + TestDatabase::env("MORVA_DB_HOST") + ":" +
                        TestDatabase::env("MORVA_DB_PORT", "5432") + "/" + f->db.name());
        db.Params().Add("USER NAME=" + TestDatabase::env("MORVA_DB_USER", "morva_app"));
        db.Params().Add("PASSWORD=" + TestDatabase::env("MORVA_DB_PASSWORD"));
    }

private slots:
    void init() {
        REQUIRE_DATABASE();
        f = std::make_unique<DbFixture>();
    }
    void cleanup() { f.reset(); }

    void attachRunsOnTheHostsConnectionAndNeverClosesIt() {
        int afterConnect = 0;
        f->database.AfterConnect = [&](TDatabase*) { ++afterConnect; };
        QVERIFY(f->database.Connected());
        QVERIFY(f->database.Attached());
        // The host's session: a temporary table it made is visible to the module.
        QSqlQuery(f->db.app()).exec("CREATE TEMP TABLE sessao_do_host (x int)");
        QCOMPARE(one("SELECT count(*) FROM sessao_do_host").toInt(), 0);
        QCOMPARE(one("SELECT pg_backend_pid()").toInt(), hostBackend());

        TQuery open(nullptr, "Q_Aberta");
        open.SetDatabaseName("Data_Base");
        open.SQL().Add("SELECT 1 AS UM");
        open.Open();
        QCOMPARE(f->database.DataSets(), (QList<TDataSet*>{&open}));
        f->database.Close();
        QVERIFY(!open.Active());
        QVERIFY(f->database.DataSets().isEmpty());
        QVERIFY(!f->database.Connected());
        QVERIFY(f->db.app().isOpen());
        QSqlQuery still(f->db.app());
        QVERIFY(still.exec("SELECT count(*) FROM sessao_do_host"));

        f->database.AttachHandle(&f->handle);
        f->database.Detach();
        QVERIFY(f->db.app().isOpen());
        QCOMPARE(afterConnect, 0);
    }

    void attachRefusesAForeignOrDeadHandle_data() {
        QTest::addColumn<quint32>("magic");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QByteArray>("connection");
        QTest::newRow("another session") << TDBHandle::Magic << QByteArray("Sessao2") << QByteArray("app");
        QTest::newRow("not a handle") << quint32(0xDEADBEEF) << QByteArray("Default") << QByteArray("app");
        QTest::newRow("no such connection")
            << TDBHandle::Magic << QByteArray("Default") << QByteArray("nenhuma");
    }
    void attachRefusesAForeignOrDeadHandle() {
        QFETCH(quint32, magic);
        QFETCH(QByteArray, session);
        QFETCH(QByteArray, connection);
        if (connection == "app")
            connection = f->connection;
        const TDBHandle handle{magic, session.constData(), connection.constData()};
        TDatabase other(nullptr, "Database2");
        other.SetDatabaseName("Outra");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.AttachHandle(&handle));
        QVERIFY(!other.Connected());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.AttachHandle(nullptr));
        QVERIFY(f->db.app().isOpen());
    }

    void aliasIsFoundWithoutRegardToCase() {
        QCOMPARE(TDatabase::FindDatabase("DATA_BASE"), &f->database);
        QCOMPARE(TDatabase::FindDatabase("data_base", "default"), &f->database);
        QVERIFY(!TDatabase::FindDatabase("Data_Base", "Outra"));
        QVERIFY(!TDatabase::FindDatabase("Outro"));
        {
            TDatabase gone(nullptr, "X");
            gone.SetDatabaseName("Efemera");
            QCOMPARE(TDatabase::FindDatabase("efemera"), &gone);
        }
        QVERIFY(!TDatabase::FindDatabase("Efemera"));
    }

    void connectsByItselfFromItsParameters() {
        f->database.Detach();
        setSelfConnectParams(f->database);
        QStringList steps;
        f->database.AfterConnect = [&](TDatabase* db) {
            steps << db->objectName();
            TQuery role(nullptr, "Q");
            role.SetDatabaseName("Data_Base");
            role.SQL() = db->Dialect().RoutineCallStatement("MORVA.SET_NLS_PARAMETERS");
            QCOMPARE(role.SQL().Text(), QStringLiteral("SELECT morva.set_nls_parameters()\r\n"));
        };
        // The first dataset on the alias connects.
        QVERIFY(!f->database.Connected());
        const int backend = one("SELECT pg_backend_pid()").toInt();
        QVERIFY(f->database.Connected());
        QCOMPARE(steps, QStringList{"Database1"});
        QVERIFY(backend != hostBackend());
        QCOMPARE(one("SHOW standard_conforming_strings").toString(), QStringLiteral("on"));
        QCOMPARE(one("SHOW TimeZone").toString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));

        // Date-times keep the client's wall clock both ways.
        f->db.exec("CREATE TABLE public.momento (quando timestamp(0))");
        f->db.exec("GRANT ALL ON public.momento TO PUBLIC");
        const QDateTime local(QDate(2024, 7, 1), QTime(23, 30, 5));
        TQuery write(nullptr, "Q");
        write.SetDatabaseName("Data_Base");
        write.SQL().Add("INSERT INTO public.momento VALUES (:QUANDO)");
        write.ParamByName("QUANDO").SetAsDateTime(local);
        write.ExecSQL();
        QCOMPARE(f->scalar("SELECT to_char(quando, 'YYYY-MM-DD HH24:MI:SS') FROM public.momento").toString(),
                 QStringLiteral("2024-07-01 23:30:05"));
        QCOMPARE(one("SELECT quando FROM public.momento").toDateTime(), local);
        const QDateTime server = one(f->database.Dialect().ServerClockSelect("Data")).toDateTime();
        QVERIFY2(qAbs(server.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(server.toString()));

        f->database.Close();
        QVERIFY(!f->database.Connected());
        f->database.Open();
        QCOMPARE(steps.size(), 2);
    }

    void afterConnectFailureKeepsTheConnection() {
        f->database.Detach();
        setSelfConnectParams(f->database);
        f->database.AfterConnect = [](TDatabase*) {
            throw EDatabaseError("role \"morva_user\" does not exist");
        };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f->database.Open());
        QVERIFY(f->database.Connected());
    }

    void badConnectParametersAreRefused() {
        f->database.Detach();
        f->database.Params().Add("SERVER NAME=sem-barra");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f->database.Open());
        f->database.Params().Clear();
        f->database.Params().Add("SERVER NAME=" + TestDatabase::env("MORVA_DB_HOST") + ":" +
                                 TestDatabase::env("MORVA_DB_PORT", "5432") + "/banco_que_nao_existe");
        f->database.Params().Add("USER NAME=" + TestDatabase::env("MORVA_DB_USER", "morva_app"));
        try {
            f->database.Open();
            QFAIL("connected to a database that does not exist");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains("banco_que_nao_existe"), qPrintable(e.Message()));
        }
        QVERIFY(!f->database.Connected());
    }

    void transactions() {
        f->db.exec("CREATE TABLE public.t (x int)");
        f->db.exec("GRANT ALL ON public.t TO PUBLIC");
        TQuery ins(nullptr, "Q");
        ins.SetDatabaseName("Data_Base");
        ins.SQL().Add("INSERT INTO public.t VALUES (:X)");
        f->database.StartTransaction();
        QVERIFY(f->database.InTransaction());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f->database.StartTransaction());
        ins.ParamByName("X").SetAsInteger(1);
        ins.ExecSQL();
        f->database.Rollback();
        QVERIFY(!f->database.InTransaction());
        f->database.StartTransaction();
        ins.ParamByName("X").SetAsInteger(2);
        ins.ExecSQL();
        f->database.Commit();
        QCOMPARE(f->scalar("SELECT string_agg(x::text, ',') FROM public.t").toString(), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseConnection)
#include "test_database.moc"
