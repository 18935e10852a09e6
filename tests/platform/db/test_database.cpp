// The connection: attaching to the host's handle, connecting by itself from its parameters,
// the alias registry, the datasets open on it and transactions.
#include "DbFixture.h"
#include "WireTrace.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QSqlError>
#include <QSqlQuery>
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

    // The server ends the host's session: the next statement says so by its SQLSTATE, the one
    // after by the driver finding no connection; both are told as a lost connection with a text.
    void lostConnectionIsToldOnTheError() {
        QCOMPARE(one("SELECT 1").toInt(), 1);
        f->db.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(hostBackend()));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                one("SELECT 1");
                QFAIL("a statement ran on an ended session");
            } catch (const EDatabaseError& e) {
                QVERIFY2(e.IsConnectionLost(), qPrintable(e.NativeErrorCode() + " " + e.Message()));
                QVERIFY(!e.Message().isEmpty());
                if (attempt == 0)
                    QCOMPARE(e.NativeErrorCode(), QStringLiteral("57P01"));
            }
        }
        try {
            f->database.StartTransaction();
            QFAIL("a transaction started on an ended session");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.IsConnectionLost());
            QVERIFY(!e.Message().isEmpty());
        }
        QVERIFY(!f->database.InTransaction());
    }

    // The host closed its connection: whatever the module tries fails with a text.
    void closedHostConnectionGivesATextedError() {
        f->db.app().close();
        try {
            f->database.StartTransaction();
            QFAIL("a transaction started on a closed connection");
        } catch (const EDatabaseError& e) {
            QVERIFY(!e.Message().trimmed().isEmpty());
            QVERIFY(e.IsConnectionLost());
        }
        try {
            one("SELECT 1");
            QFAIL("a statement ran on a closed connection");
        } catch (const EDatabaseError& e) {
            QVERIFY(!e.Message().trimmed().isEmpty());
        }
    }

    // The host's session keeps its own plan setting once the module detached.
    void detachGivesTheHostItsPlanSettingBack_data() {
        QTest::addColumn<QString>("hostSetting");
        QTest::newRow("auto") << "auto";
        QTest::newRow("generic plans") << "force_generic_plan";
    }
    void detachGivesTheHostItsPlanSettingBack() {
        QFETCH(QString, hostSetting);
        f->database.Detach();
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("SET plan_cache_mode = " + hostSetting));
        f->database.AttachHandle(&f->handle);
        QCOMPARE(one("SELECT current_setting('plan_cache_mode')").toString(),
                 QStringLiteral("force_custom_plan"));
        f->database.Detach();
        QVERIFY(host.exec("SELECT current_setting('plan_cache_mode')") && host.next());
        QCOMPARE(host.value(0).toString(), hostSetting);
        // Closing (as LibExit does) detaches the same way.
        f->database.AttachHandle(&f->handle);
        f->database.Close();
        QVERIFY(host.exec("SELECT current_setting('plan_cache_mode')") && host.next());
        QCOMPARE(host.value(0).toString(), hostSetting);
    }

    // The same session handed over again (the host's next opening of the module) costs no round
    // trip to give the host's settings back and take them again; the detach still gives back the
    // host's own, or what the host set in between.
    void sameSessionHandedOverAgain_data() {
        QTest::addColumn<QString>("between"); // what the host sets between the hand-overs
        QTest::addColumn<QString>("expected");
        QTest::newRow("untouched") << QString() << "auto";
        QTest::newRow("set by the host") << "force_generic_plan"
                                         << "force_generic_plan";
    }
    void sameSessionHandedOverAgain() {
        QFETCH(QString, between);
        QFETCH(QString, expected);
        f->database.Detach();
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("SET plan_cache_mode = auto"));
        f->database.AttachHandle(&f->handle);
        QCOMPARE(one("SELECT current_setting('plan_cache_mode')").toString(),
                 QStringLiteral("force_custom_plan"));
        if (!between.isEmpty())
            QVERIFY(host.exec("SET plan_cache_mode = " + between));
        const quint64 exchanges = f->database.Exchanges();
        f->database.AttachHandle(&f->handle);
        QCOMPARE(f->database.Exchanges(), exchanges);
        QCOMPARE(one("SELECT current_setting('plan_cache_mode')").toString(),
                 QStringLiteral("force_custom_plan"));
        QCOMPARE(f->database.Exchanges(), exchanges + 1);
        f->database.Detach();
        QVERIFY(host.exec("SELECT current_setting('plan_cache_mode')") && host.next());
        QCOMPARE(host.value(0).toString(), expected);
    }

    // The host closed its connection and opened it again under the same name: the new session
    // never had the module's settings, so the attach to it leaves the host's own as they are.
    void reopenedHostConnectionKeepsItsOwnSettings() {
        QCOMPARE(one("SELECT current_setting('plan_cache_mode')").toString(),
                 QStringLiteral("force_custom_plan"));
        f->db.app().close();
        QVERIFY(f->db.app().open());
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("SET plan_cache_mode = force_generic_plan"));
        f->database.AttachHandle(&f->handle);
        QVERIFY(host.exec("SELECT current_setting('plan_cache_mode')") && host.next());
        QCOMPARE(host.value(0).toString(), QStringLiteral("force_generic_plan"));
        QCOMPARE(one("SELECT current_setting('plan_cache_mode')").toString(),
                 QStringLiteral("force_custom_plan"));
        f->database.Detach();
        QVERIFY(host.exec("SELECT current_setting('plan_cache_mode')") && host.next());
        QCOMPARE(host.value(0).toString(), QStringLiteral("force_generic_plan"));
    }

    // Only one statement reaches the server: a text holding a second one is refused before it
    // is sent, with or without parameters; a NUL in a bound text is refused naming the parameter.
    void statementTextsReachTheServerAsOneStatement_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("without parameters") << "SELECT 1 AS X; DROP TABLE public.t";
        QTest::newRow("with a parameter") << "SELECT :A AS X; DROP TABLE public.t";
        QTest::newRow("after a comment") << "SELECT 1 AS X /* ; */; -- x\n DELETE FROM public.t";
    }
    void statementTextsReachTheServerAsOneStatement() {
        QFETCH(QString, sql);
        f->db.exec("CREATE TABLE public.t (x int)");
        f->db.exec("INSERT INTO public.t VALUES (1)");
        f->db.exec("GRANT ALL ON public.t TO PUBLIC");
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add(sql);
        if (q.ParamCount())
            q.ParamByName("A").SetAsInteger(1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.ExecSQL());
        QCOMPARE(f->scalar("SELECT count(*) FROM public.t").toInt(), 1);
    }
    void nulInABoundTextIsRefused() {
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT CAST(:NOME AS text) AS X");
        q.ParamByName("NOME").SetAsString(QStringLiteral("ab") + QChar(0) + QStringLiteral("c"));
        try {
            q.Open();
            QFAIL("a NUL reached the server");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains("NOME") && e.NativeErrorCode().isEmpty(), qPrintable(e.Message()));
        }
        q.ParamByName("NOME").SetAsString("abc");
        q.Open();
        QCOMPARE(q.FieldByName("X")->AsString(), QStringLiteral("abc"));
    }

    // The first statement after the attach fails: the session settings it carried are undone with
    // it, and the next statement sends them again.
    void settingsAreSentAgainAfterAFailedFirstStatement() {
        f->database.Detach();
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("SET plan_cache_mode = auto"));
        f->database.AttachHandle(&f->handle);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, one("SELECT * FROM public.nao_existe"));
        QCOMPARE(one("SELECT current_setting('plan_cache_mode')").toString(),
                 QStringLiteral("force_custom_plan"));
        f->database.Detach();
        QVERIFY(host.exec("SELECT current_setting('plan_cache_mode')") && host.next());
        QCOMPARE(host.value(0).toString(), QStringLiteral("auto"));
    }

    // Values are bound by the server: on a session whose host turned standard conforming strings
    // off after the attach, a typed text never becomes part of the statement, in a read or a write.
    void typedTextStaysAValueWithoutStandardConformingStrings_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("or") << QStringLiteral("x\\' OR 1=1 --");
        QTest::newRow("second statement") << QStringLiteral("x\\'; UPDATE public.produto SET nome = 'y' --");
        QTest::newRow("quote") << QStringLiteral("D'Ávila \\ \"");
    }
    void typedTextStaysAValueWithoutStandardConformingStrings() {
        QFETCH(QString, typed);
        f->createProducts();
        QCOMPARE(one("SELECT 1").toInt(), 1);
        const int backend = hostBackend();
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("SET standard_conforming_strings = off"));
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT id FROM public.produto WHERE nome = :NOME OR obs = :NOME");
        q.ParamByName("NOME").SetAsString(typed);
        q.Open();
        QVERIFY(q.IsEmpty());
        // What reached the server is the statement with its placeholders alone.
        const QString sent =
            f->scalar(QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = %1").arg(backend))
                .toString();
        QVERIFY2(sent.contains("$1") && !sent.contains("OR 1=1") && !sent.contains("x\\"), qPrintable(sent));
        TQuery w(nullptr, "W");
        w.SetDatabaseName("Data_Base");
        w.SQL().Add("UPDATE public.produto SET obs = :OBS WHERE id = 2");
        w.ParamByName("OBS").SetAsString(typed);
        w.ExecSQL();
        QCOMPARE(w.RowsAffected(), 1);
        QCOMPARE(f->scalar("SELECT obs FROM public.produto WHERE id = 2").toString(), typed);
        QCOMPARE(f->scalar("SELECT string_agg(nome, ',' ORDER BY id) FROM public.produto").toString(),
                 QStringLiteral("Arroz,Feijão,arroz integral"));
    }

    // A parameter the server computes stands in the statement as its expression, wherever it
    // occurs; the bound values around it keep their places, and a value set later replaces it.
    void serverExpressionAmongBoundValues() {
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT :A || '' a, :B + 0 b, :C || '' c, :B * 2 d");
        q.ParamByName("A").SetAsString("x");
        q.ParamByName("B").SetServerExpression("40 + 1");
        q.ParamByName("C").SetAsString("y");
        q.Open();
        QCOMPARE(q.FieldByName("A")->AsString(), QString("x"));
        QCOMPARE(q.FieldByName("B")->AsInteger(), 41);
        QCOMPARE(q.FieldByName("C")->AsString(), QString("y"));
        QCOMPARE(q.FieldByName("D")->AsInteger(), 82);
        q.Close();
        q.ParamByName("B").SetAsInteger(3);
        q.Open();
        QCOMPARE(q.FieldByName("B")->AsInteger(), 3);
        QCOMPARE(q.FieldByName("D")->AsInteger(), 6);
    }

    // A query the host's driver left unread on the shared session (a forward-only query not read to
    // its end) does not make the module's next statement fail; the host's next query runs too.
    void hostQueryLeftUnreadDoesNotBlockTheModule() {
        f->createProducts();
        QCOMPARE(one("SELECT 1").toInt(), 1);
        QSqlQuery host(f->db.app());
        host.setForwardOnly(true);
        QVERIFY(host.exec("SELECT id FROM public.produto ORDER BY id"));
        QVERIFY(host.next());
        QCOMPARE(one("SELECT count(*) FROM public.produto").toInt(), 3);
        QSqlQuery after(f->db.app());
        QVERIFY(after.exec("SELECT 2") && after.next());
        QCOMPARE(after.value(0).toInt(), 2);
    }

    // The host's driver reads its forward-only queries row by row; the module's statements after
    // one still read all their rows, whether run alone (by name once they ran before) or together.
    void rowsWholeAfterAHostQueryReadRowByRow() {
        f->createProducts();
        const auto hostReadsRowByRow = [this] {
            QSqlQuery host(f->db.app());
            host.setForwardOnly(true);
            QVERIFY(host.exec("SELECT id FROM public.produto ORDER BY id"));
            int rows = 0;
            while (host.next())
                ++rows;
            QCOMPARE(rows, 3);
        };
        TQuery names(nullptr, "Names"), count(nullptr, "Count");
        for (TQuery* q : {&names, &count})
            q->SetDatabaseName("Data_Base");
        names.SQL().Add(
            "SELECT nome, CASE WHEN id = 2 THEN NULL ELSE id END AS ID FROM public.produto ORDER BY produto.id");
        count.SQL().Add("SELECT count(*) AS N FROM public.produto");
        const auto read = [](TQuery& q) {
            QStringList rows;
            for (q.First(); !q.Eof(); q.Next())
                rows << q.FieldByName("NOME")->AsString() + "/" +
                            (q.FieldByName("ID")->IsNull() ? "null" : q.FieldByName("ID")->AsString());
            return rows.join(',');
        };
        const QString all = QStringLiteral("Arroz/1,Feijão/null,arroz integral/3");
        for (int run = 0; run < 4; ++run) {
            hostReadsRowByRow();
            names.Close();
            names.Open();
            QCOMPARE(read(names), all);
        }
        hostReadsRowByRow();
        names.Close();
        TQuery::OpenTogether({&names, &count});
        QCOMPARE(read(names), all);
        QCOMPARE(count.FieldByName("N")->AsInteger(), 3);
        // Rows that stop short with an error: the statement fails with it.
        hostReadsRowByRow();
        names.Close();
        count.Close();
        names.SQL().SetText("SELECT nome, 1 / (3 - id) AS ID FROM public.produto ORDER BY produto.id");
        try {
            TQuery::OpenTogether({&names, &count});
            QFAIL("a division by zero passed");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.NativeErrorCode(), QStringLiteral("22012"));
        }
        QVERIFY(!names.Active());
    }

    // Queries opened together: one exchange, each opens in turn; the first failure throws and
    // leaves the ones after it closed, and they open on their own afterwards.
    void queriesOpenTogether() {
        f->createProducts();
        TQuery a(nullptr, "A"), b(nullptr, "B"), c(nullptr, "C");
        for (TQuery* q : {&a, &b, &c})
            q->SetDatabaseName("Data_Base");
        a.SQL().Add("SELECT nome FROM public.produto WHERE id = :ID");
        b.SQL().Add("SELECT count(*) AS N FROM public.produto WHERE preco > :PRECO");
        c.SQL().Add("SELECT CAST(:X AS integer) * 2 AS DOBRO");
        a.ParamByName("ID").SetAsInteger(2);
        b.ParamByName("PRECO").SetAsFloat(5);
        c.ParamByName("X").SetAsInteger(21);
        TQuery::OpenTogether({&a, &b, &c});
        QCOMPARE(a.FieldByName("NOME")->AsString(), QStringLiteral("Feijão"));
        QCOMPARE(b.FieldByName("N")->AsInteger(), 2);
        QCOMPARE(c.FieldByName("DOBRO")->AsInteger(), 42);

        b.SQL().SetText("SELECT 1 / CAST(:ZERO AS integer) AS X");
        b.ParamByName("ZERO").SetAsInteger(0);
        try {
            TQuery::OpenTogether({&a, &b, &c});
            QFAIL("a division by zero passed");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.NativeErrorCode(), QStringLiteral("22012"));
        }
        QVERIFY(a.Active());
        QVERIFY(!b.Active());
        QVERIFY(!c.Active());
        c.Open();
        QCOMPARE(c.FieldByName("DOBRO")->AsInteger(), 42);
    }

    // A parameter whose value the server takes from another query's first row: the value, or
    // the fallback for no row or a null, times the factor; sources nest; one exchange in all.
    void parameterTakenFromAnotherQuery_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("factor");
        QTest::addColumn<double>("expected");
        QTest::newRow("found") << "Arroz" << QVariant() << 10.5;
        QTest::newRow("found, times the factor") << "Arroz" << QVariant(2.5) << 26.25;
        QTest::newRow("no row") << "Sal" << QVariant() << -1.0;
        QTest::newRow("no row, times the factor") << "Sal" << QVariant(2.0) << -2.0;
        QTest::newRow("null value") << "Feijão" << QVariant() << -1.0;
        QTest::newRow("typed quote stays a value") << "x' OR 1=1 --" << QVariant() << -1.0;
    }
    void parameterTakenFromAnotherQuery() {
        QFETCH(QString, nome);
        QFETCH(QVariant, factor);
        QFETCH(double, expected);
        f->createProducts();
        TQuery produto(nullptr, "PRODUTO"), preco(nullptr, "PRECO"), dobro(nullptr, "DOBRO");
        for (TQuery* q : {&produto, &preco, &dobro})
            q->SetDatabaseName("Data_Base");
        produto.SQL().Add("SELECT id, CASE WHEN id = 2 THEN NULL ELSE preco END AS PRECO FROM public.produto "
                          "WHERE nome = :NOME");
        produto.ParamByName("NOME").SetAsString(nome);
        preco.SQL().Add("SELECT CAST(:VALOR AS numeric) AS VALOR, CAST(:ID AS integer) AS ID");
        preco.ParamByName("VALOR").SetFromQuery(&produto, "PRECO", -1.0, factor);
        preco.ParamByName("ID").SetAsInteger(7);
        // A source of its own sources: twice the value above.
        dobro.SQL().Add("SELECT 2 * CAST(:V AS numeric) AS V");
        dobro.ParamByName("V").SetFromQuery(&preco, "VALOR", 0.0);
        QCOMPARE(one("SELECT 1").toInt(), 1);
        WireTrace trace(f->db.app());
        TQuery::OpenTogether({&produto, &preco, &dobro});
        QCOMPARE(trace.Stop().exchanges, 1);
        QCOMPARE(preco.FieldByName("VALOR")->AsFloat(), expected);
        QCOMPARE(preco.FieldByName("ID")->AsInteger(), 7);
        QCOMPARE(dobro.FieldByName("V")->AsFloat(), 2 * expected);
        // A value set afterwards takes the place of the source.
        preco.ParamByName("VALOR").SetAsFloat(3);
        preco.Close();
        preco.Open();
        QCOMPARE(preco.FieldByName("VALOR")->AsFloat(), 3.0);
    }

    // A source that several values and a nested source name runs once per statement, so every
    // value comes from the same row; a statement with named subqueries of its own keeps them.
    void sourceNamedTwiceRunsOnce_data() {
        QTest::addColumn<QString>("prefixo");
        QTest::newRow("plain") << "";
        QTest::newRow("own WITH") << "WITH UM AS (SELECT 1 AS U) ";
        QTest::newRow("own WITH RECURSIVE") << "with recursive UM(U) AS (SELECT 1) ";
    }
    void sourceNamedTwiceRunsOnce() {
        QFETCH(QString, prefixo);
        f->db.exec("CREATE SEQUENCE public.conta");
        f->db.exec("GRANT ALL ON SEQUENCE public.conta TO PUBLIC");
        TQuery fonte(nullptr, "FONTE"), meio(nullptr, "MEIO"), alvo(nullptr, "ALVO");
        for (TQuery* q : {&fonte, &meio, &alvo})
            q->SetDatabaseName("Data_Base");
        fonte.SQL().Add("SELECT nextval('public.conta') AS N");
        meio.SQL().Add("SELECT 10 * CAST(:N AS integer) AS DEZ");
        meio.ParamByName("N").SetFromQuery(&fonte, "N", 0);
        const QString um = prefixo.isEmpty() ? "1" : "(SELECT U FROM UM)";
        alvo.SQL().Add(
            prefixo +
            "SELECT CAST(:A AS integer) AS A, CAST(:B AS integer) AS B, CAST(:C AS integer) AS C, " + um +
            " AS U");
        alvo.ParamByName("A").SetFromQuery(&fonte, "N", 0);
        alvo.ParamByName("B").SetFromQuery(&fonte, "N", 0);
        alvo.ParamByName("C").SetFromQuery(&meio, "DEZ", 0);
        alvo.Open();
        QCOMPARE(alvo.FieldByName("A")->AsInteger(), 1);
        QCOMPARE(alvo.FieldByName("B")->AsInteger(), 1);
        QCOMPARE(alvo.FieldByName("C")->AsInteger(), 10);
        QCOMPARE(alvo.FieldByName("U")->AsInteger(), 1);
        QCOMPARE(f->scalar("SELECT last_value FROM public.conta").toInt(), 1);
    }

    // Reads sent with a write, after it: the same statement with the same values opened next
    // takes what they read, without going to the server; a failed one undoes the write; a later
    // write, or the caller, forgets them.
    void readsGoWithTheNextExchange() {
        f->createProducts();
        QCOMPARE(one("SELECT 1").toInt(), 1);
        TQuery escrita(nullptr, "ESCRITA"), leitura(nullptr, "LEITURA");
        for (TQuery* q : {&escrita, &leitura})
            q->SetDatabaseName("Data_Base");
        escrita.SQL().Add("UPDATE public.produto SET nome = :NOME WHERE id = 2");
        leitura.SQL().Add("SELECT nome FROM public.produto WHERE id = :ID");
        leitura.ParamByName("ID").SetAsInteger(2);
        const auto nome = [&] {
            leitura.Close();
            leitura.Open();
            return leitura.FieldByName("NOME")->AsString();
        };

        WireTrace trace(f->db.app());
        TQuery::ReadWithNext({&leitura});
        escrita.ParamByName("NOME").SetAsString("Feijão preto");
        escrita.ExecSQL();
        QCOMPARE(nome(), QStringLiteral("Feijão preto"));
        QCOMPARE(trace.Stop().exchanges, 1);

        // Read once only: the next open goes to the server.
        f->db.exec("UPDATE public.produto SET nome = 'Feijão carioca' WHERE id = 2");
        QCOMPARE(nome(), QStringLiteral("Feijão carioca"));

        // A read that fails undoes the write it went with.
        TQuery falha(nullptr, "FALHA");
        falha.SetDatabaseName("Data_Base");
        falha.SQL().Add("SELECT 1 / CAST(:ZERO AS integer) AS X");
        falha.ParamByName("ZERO").SetAsInteger(0);
        TQuery::ReadWithNext({&falha});
        escrita.ParamByName("NOME").SetAsString("Lentilha");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, escrita.ExecSQL());
        QCOMPARE(f->scalar("SELECT nome FROM public.produto WHERE id = 2").toString(),
                 QStringLiteral("Feijão carioca"));

        // A later write forgets what was read ahead, and so does the caller.
        TQuery::ReadWithNext({&leitura});
        escrita.ParamByName("NOME").SetAsString("Grão-de-bico");
        escrita.ExecSQL();
        escrita.ParamByName("NOME").SetAsString("Ervilha");
        escrita.ExecSQL();
        QCOMPARE(nome(), QStringLiteral("Ervilha"));
        TQuery::ReadWithNext({&leitura});
        one("SELECT 2");
        f->db.exec("UPDATE public.produto SET nome = 'Soja' WHERE id = 2");
        f->database.ForgetReadAhead();
        QCOMPARE(nome(), QStringLiteral("Soja"));
    }

    // Reads sent ahead: the server answers while the client goes on; the identical open takes the
    // answer without a statement of its own, another statement first takes the answers, and a
    // failed read meets its error at its own open; the host's session is free once awaited.
    void readsSentAheadAreTakenByTheirOpen() {
        f->createProducts();
        TQuery leitura(nullptr, "LEITURA"), outra(nullptr, "OUTRA"), falha(nullptr, "FALHA");
        for (TQuery* q : {&leitura, &outra, &falha})
            q->SetDatabaseName("Data_Base");
        leitura.SQL().Add("SELECT nome FROM public.produto WHERE id = :ID");
        leitura.ParamByName("ID").SetAsInteger(2);
        outra.SQL().Add("SELECT count(*) AS N FROM public.produto");
        falha.SQL().Add("SELECT 1 / CAST(:ZERO AS integer) AS X");
        falha.ParamByName("ZERO").SetAsInteger(0);

        // The attach's settings go with what is sent ahead.
        TQuery::SendAhead({&leitura});
        {
            WireTrace trace(f->db.app());
            leitura.Open();
            QCOMPARE(trace.Stop().exchanges, 0);
        }
        QCOMPARE(leitura.FieldByName("NOME")->AsString(), QStringLiteral("Feijão"));
        QCOMPARE(one("SELECT current_setting('plan_cache_mode')").toString(),
                 QStringLiteral("force_custom_plan"));

        TQuery::SendAhead({&leitura});
        outra.Open(); // takes the answers first, then runs on the free session
        QVERIFY(outra.FieldByName("N")->AsInteger() > 0);
        {
            WireTrace trace(f->db.app());
            leitura.Close();
            leitura.Open();
            QCOMPARE(trace.Stop().exchanges, 0);
        }

        TQuery::SendAhead({&falha, &leitura});
        f->database.AwaitSent();
        QSqlQuery host(f->db.app());
        QVERIFY2(host.exec("SELECT 41 + 1") && host.next(), qPrintable(host.lastError().text()));
        QCOMPARE(host.value(0).toInt(), 42);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, falha.Open());
        leitura.Close();
        leitura.Open();
        QCOMPARE(leitura.FieldByName("NOME")->AsString(), QStringLiteral("Feijão"));
    }

    // A transaction starts on the server with its first statement: one that runs nothing costs
    // nothing, and a write inside one is undone by the rollback with the lock limit in force.
    void transactionStartsWithItsFirstStatement() {
        f->database.StartTransaction();
        f->database.Commit();
        QVERIFY(!f->database.InTransaction());
        f->database.LockTimeout = 1234;
        f->database.StartTransaction();
        QCOMPARE(one("SELECT current_setting('lock_timeout')").toString(), QStringLiteral("1234ms"));
        QCOMPARE(one("SELECT CAST(now() = statement_timestamp() AS integer)").toInt(), 0);
        f->database.Rollback();
        QCOMPARE(one("SELECT current_setting('lock_timeout')").toString(), QStringLiteral("0"));
    }

    // The module's statements the host's session holds prepared, as the host sees them.
    QStringList preparedOnTheSession() const {
        QSqlQuery host(f->db.app());
        host.exec("SELECT statement FROM pg_prepared_statements WHERE name LIKE 'morva\\_ot\\_%' ORDER BY 1");
        QStringList texts;
        while (host.next())
            texts << host.value(0).toString().trimmed();
        return texts;
    }
    static QString nameOf(TQuery& q, int id) {
        q.Close();
        q.ParamByName("ID").SetAsInteger(id);
        q.Open();
        return q.FieldByName("NOME")->AsString();
    }

    // The product named by its id, read twice: kept prepared on the session from then on.
    std::unique_ptr<TQuery> keptProductRead() {
        auto q = std::make_unique<TQuery>(nullptr, "Q");
        q->SetDatabaseName("Data_Base");
        q->SQL().Add("SELECT nome FROM public.produto WHERE id = :ID");
        nameOf(*q, 1);
        nameOf(*q, 2);
        q->Close();
        return q;
    }

    // A read that runs again is prepared on the session with its second run and from then on
    // runs by name, its text no longer sent; each run reads with its own values.
    void readRunAgainIsPreparedOnce() {
        f->createProducts();
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT nome FROM public.produto WHERE id = :ID");
        QCOMPARE(nameOf(q, 1), QStringLiteral("Arroz"));
        QVERIFY(preparedOnTheSession().isEmpty());
        QCOMPARE(nameOf(q, 2), QStringLiteral("Feijão"));
        QCOMPARE(preparedOnTheSession(), QStringList{"SELECT nome FROM public.produto WHERE id = $1"});
        WireTrace trace(f->db.app());
        QCOMPARE(nameOf(q, 3), QStringLiteral("arroz integral"));
        const WireTrace::Count count = trace.Stop();
        QCOMPARE(count.exchanges, 1);
        QCOMPARE(count.statements.size(), 1);
        // Run by a name parsed before the trace: its text did not travel.
        QVERIFY2(count.statements[0].startsWith("prepared morva_ot_"), qPrintable(count.statements[0]));
        QCOMPARE(preparedOnTheSession().size(), 1);
    }

    // The same text twice in one exchange is prepared once, by its first run.
    void sameTextTwiceInOneExchange() {
        f->createProducts();
        TQuery a(nullptr, "A"), b(nullptr, "B");
        for (TQuery* q : {&a, &b}) {
            q->SetDatabaseName("Data_Base");
            q->SQL().Add("SELECT nome FROM public.produto WHERE id = :ID");
        }
        for (int round = 0; round < 3; ++round) {
            a.Close();
            b.Close();
            a.ParamByName("ID").SetAsInteger(1 + round % 2);
            b.ParamByName("ID").SetAsInteger(3);
            TQuery::OpenTogether({&a, &b});
            QCOMPARE(a.FieldByName("NOME")->AsString(),
                     round % 2 ? QStringLiteral("Feijão") : QStringLiteral("Arroz"));
            QCOMPARE(b.FieldByName("NOME")->AsString(), QStringLiteral("arroz integral"));
        }
        QCOMPARE(preparedOnTheSession().size(), 1);
    }

    // Texts that run once (each a search of its own) never crowd out one that runs again, and the
    // session keeps at most 256 statements.
    void keptStatementsAreBounded() {
        for (int i = 0; i < 1100; ++i)
            one(QStringLiteral("SELECT %1 AS X").arg(i));
        for (int run = 0; run < 2; ++run)
            QCOMPARE(one("SELECT 'de novo' AS X").toString(), QStringLiteral("de novo"));
        QCOMPARE(preparedOnTheSession(), QStringList{"SELECT 'de novo' AS X"});
        for (int i = 0; i < 300; ++i)
            for (int run = 0; run < 2; ++run)
                QCOMPARE(one(QStringLiteral("SELECT %1 AS Y").arg(i)).toInt(), i);
        QCOMPARE(preparedOnTheSession().size(), 256);
    }

    // The host drops the session's prepared statements, or a table changes the columns a kept
    // statement reads: the next run, alone or opened with others, still reads what is there now,
    // and the statement is prepared again afterwards.
    void readsRunAgainWhenTheSessionLostTheirStatement_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("together");
        for (bool together : {false, true}) {
            const char* how = together ? ", opened together" : ", alone";
            QTest::addRow("host deallocates all%s", how) << "DEALLOCATE ALL" << together;
            QTest::addRow("column added%s", how)
                << "ALTER TABLE public.produto ADD COLUMN nova int DEFAULT 7" << together;
        }
    }
    void readsRunAgainWhenTheSessionLostTheirStatement() {
        QFETCH(QString, change);
        QFETCH(bool, together);
        f->createProducts();
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT * FROM public.produto WHERE id = :ID");
        TQuery other(nullptr, "Q2");
        other.SetDatabaseName("Data_Base");
        other.SQL().Add("SELECT count(*) N FROM public.produto");
        const auto run = [&](int id) {
            q.Close();
            other.Close();
            q.ParamByName("ID").SetAsInteger(id);
            if (together)
                TQuery::OpenTogether({&q, &other});
            else
                q.Open();
            return q.FieldByName("NOME")->AsString();
        };
        run(1);
        run(2);
        QCOMPARE(preparedOnTheSession().size(), together ? 2 : 1);
        if (change.startsWith("ALTER"))
            f->db.exec(change);
        else
            QVERIFY(QSqlQuery(f->db.app()).exec(change));
        QCOMPARE(run(3), QStringLiteral("arroz integral"));
        if (change.startsWith("ALTER"))
            QCOMPARE(q.FieldByName("NOVA")->AsInteger(), 7);
        if (together)
            QCOMPARE(other.FieldByName("N")->AsInteger(), 3);
        run(1);
        QCOMPARE(run(2), QStringLiteral("Feijão"));
        QVERIFY(preparedOnTheSession().contains("SELECT * FROM public.produto WHERE id = $1"));
    }

    // Inside a transaction statements run unnamed: a statement the session lost cannot fail the
    // transaction, which could not run it again.
    void transactionRunsNoKeptStatement() {
        f->createProducts();
        const std::unique_ptr<TQuery> q = keptProductRead();
        QCOMPARE(preparedOnTheSession().size(), 1);
        f->database.StartTransaction();
        TQuery w(nullptr, "W");
        w.SetDatabaseName("Data_Base");
        w.SQL().Add("UPDATE public.produto SET obs = 'x' WHERE id = 1");
        w.ExecSQL();
        QVERIFY(QSqlQuery(f->db.app()).exec("DEALLOCATE ALL"));
        QCOMPARE(nameOf(*q, 3), QStringLiteral("arroz integral"));
        f->database.Commit();
        QCOMPARE(f->scalar("SELECT obs FROM public.produto WHERE id = 1").toString(), QStringLiteral("x"));
    }

    // Given back to the host, the session keeps none of the module's statements, and the host's
    // own stay; handed over again at once, it keeps them.
    void detachDropsTheKeptStatements() {
        f->createProducts();
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("PREPARE do_host AS SELECT 1"));
        const std::unique_ptr<TQuery> q = keptProductRead();
        f->database.AttachHandle(&f->handle);
        QCOMPARE(preparedOnTheSession().size(), 1);
        QCOMPARE(nameOf(*q, 3), QStringLiteral("arroz integral"));
        q->Close();
        f->database.Detach();
        QVERIFY(preparedOnTheSession().isEmpty());
        QVERIFY(host.exec("EXECUTE do_host") && host.next());
        QCOMPARE(host.value(0).toInt(), 1);
    }

    // The drop of the kept statements fails (the login may not run a block of the server's
    // language): the host has its settings back all the same.
    void detachGivesTheSettingsBackWhenTheDropFails() {
        f->createProducts();
        f->db.exec("REVOKE USAGE ON LANGUAGE plpgsql FROM PUBLIC");
        f->database.Detach();
        QSqlQuery host(f->db.app());
        QVERIFY(host.exec("SET plan_cache_mode = force_generic_plan"));
        f->database.AttachHandle(&f->handle);
        const std::unique_ptr<TQuery> q = keptProductRead();
        QCOMPARE(preparedOnTheSession().size(), 1);
        f->database.Detach();
        QVERIFY(host.exec("SELECT current_setting('plan_cache_mode')") && host.next());
        QCOMPARE(host.value(0).toString(), QStringLiteral("force_generic_plan"));
    }

    // A write transaction waits a bounded time for a row another session holds, then fails
    // with the lock SQLSTATE, rolled back.
    void writeTransactionWaitsABoundedTimeForALock() {
        f->createProducts();
        QSqlDatabase other = f->db.openAppConnection("other_session");
        QSqlQuery holder(other);
        QVERIFY(holder.exec("BEGIN"));
        QVERIFY(holder.exec("SELECT * FROM public.produto WHERE id = 2 FOR UPDATE"));
        f->database.LockTimeout = 200;
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("UPDATE public.produto SET nome = 'x' WHERE id = :ID");
        f->database.StartTransaction();
        q.ParamByName("ID").SetAsInteger(1);
        q.ExecSQL();
        q.ParamByName("ID").SetAsInteger(2);
        try {
            q.ExecSQL();
            QFAIL("the held row was written");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.IsLockTimeout());
        }
        QVERIFY(!f->database.InTransaction());
        QVERIFY(holder.exec("ROLLBACK"));
        QCOMPARE(f->scalar("SELECT string_agg(nome, ',' ORDER BY id) FROM public.produto").toString(),
                 QStringLiteral("Arroz,Feijão,arroz integral"));
        // The limit is the transaction's own: outside it the session waits as the host set it.
        QCOMPARE(one("SELECT current_setting('lock_timeout')").toString(), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseConnection)
#include "test_database.moc"
