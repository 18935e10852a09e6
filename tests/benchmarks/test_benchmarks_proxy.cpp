// The branch-office proxy of the benchmarks between the engine and the real server: round trips
// counted as the client waits for them (a pipeline is one), the statements each carried, the delay
// held in each direction, and a large answer delivered whole and in order through the delay.
#include "DelayProxy.h"
#include "TestDatabase.h"
#include "platform/db/TSqlConnection.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <filesystem>
#include <memory>

using Viagens = std::vector<std::vector<std::string>>;

class TestBenchmarksProxy : public QObject {
    Q_OBJECT
    std::unique_ptr<DelayProxy> m_proxy;
    std::unique_ptr<TSqlConnection> m_engine;

    // Runs each exchange (its statements sent together) in turn; returns the last result's first value.
    QVariant corre(const QList<QStringList>& trocas) {
        QVariant ultimo;
        for (const QStringList& troca : trocas) {
            std::vector<TSqlCommand> comandos(size_t(troca.size()));
            std::vector<TSqlCommand*> ponteiros;
            for (int i = 0; i < troca.size(); ++i) {
                comandos[size_t(i)].sql = troca[i];
                ponteiros.push_back(&comandos[size_t(i)]);
            }
            m_engine->Run(ponteiros);
            for (const TSqlCommand& c : comandos)
                if (c.error)
                    throw std::runtime_error((c.sql + ": " + c.error->Message()).toStdString());
            ultimo = comandos.back().result.cells.value(0);
        }
        return ultimo;
    }

    // A connection through the proxy. Read-only statements only: the cluster's own database serves.
    QSqlDatabase pelaFilial(const QString& nome) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", nome);
        db.setHostName("127.0.0.1");
        db.setPort(m_proxy->Port());
        db.setDatabaseName("postgres");
        db.setUserName(TestDatabase::env("MORVA_DB_ADMIN_USER", "postgres"));
        return db;
    }

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        m_proxy = std::make_unique<DelayProxy>(
            QString("%1/.s.PGSQL.%2")
                .arg(TestDatabase::env("MORVA_DB_HOST"), TestDatabase::env("MORVA_DB_PORT", "5432"))
                .toStdString());
        QSqlDatabase db = pelaFilial("proxy");
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        m_engine = TSqlConnection::ForConnection("proxy");
    }
    void cleanupTestCase() {
        m_engine.reset();
        QSqlDatabase::database("proxy", false).close();
        m_proxy.reset();
    }
    void init() { m_proxy->SetRoundTrip(std::chrono::milliseconds(0)); }

    void roundTrips_data() {
        QTest::addColumn<QList<QStringList>>("trocas");
        QTest::newRow("one statement") << QList<QStringList>{{"SELECT 1"}};
        QTest::newRow("three sent together") << QList<QStringList>{{"SELECT 1", "SELECT 2", "SELECT 3"}};
        QTest::newRow("two in turn") << QList<QStringList>{{"SELECT 1"}, {"SELECT 2"}};
        QTest::newRow("together, then one") << QList<QStringList>{{"SELECT 1", "SELECT 2"}, {"SELECT 3"}};
    }
    // Each exchange is one round trip that carries its statements, however fast the server answers.
    void roundTrips() {
        QFETCH(QList<QStringList>, trocas);
        for (const int rtt : {0, 10}) {
            m_proxy->SetRoundTrip(std::chrono::milliseconds(rtt));
            m_proxy->Reset();
            corre(trocas);
            Viagens esperadas;
            for (const QStringList& troca : trocas) {
                esperadas.emplace_back();
                for (const QString& sql : troca)
                    esperadas.back().push_back(sql.toStdString());
            }
            QCOMPARE(m_proxy->RoundTrips(), int(trocas.size()));
            QCOMPARE(m_proxy->Trips(), esperadas);
        }
    }

    // The answer comes no sooner than the round-trip time; without the delay it is not held.
    void delayEachWay() {
        corre({{"SELECT 1"}}); // the session is warm
        m_proxy->SetRoundTrip(std::chrono::milliseconds(80));
        QElapsedTimer t;
        t.start();
        corre({{"SELECT 1"}});
        QVERIFY2(t.elapsed() >= 80, qPrintable(QString::number(t.elapsed())));
        m_proxy->SetRoundTrip(std::chrono::milliseconds(0));
        m_proxy->Reset();
        QCOMPARE(corre({{"SELECT 2"}}).toInt(), 2);
        QCOMPARE(m_proxy->RoundTrips(), 1);
    }

    // An answer of megabytes crosses in many reads and partial writes, whole and in order.
    void largeAnswerWhole() {
        m_proxy->SetRoundTrip(std::chrono::milliseconds(10));
        QStringList numeros;
        for (int i = 1; i <= 300000; ++i)
            numeros << QString::number(i);
        QCOMPARE(corre({{"SELECT string_agg(i::text, ',' ORDER BY i) FROM generate_series(1, 300000) i"}})
                     .toString(),
                 numeros.join(','));
    }

    // A cut line ends the sessions passing, also one inside a transaction: the client's next
    // statement is told a lost connection, the commit fails, and a new connection passes again.
    // Runs last: it ends the fixture's session.
    void cutEndsTheSessionsPassing() {
        corre({{"SELECT 1"}});
        QSqlDatabase outra = pelaFilial("proxy2");
        QVERIFY2(outra.open(), qPrintable(outra.lastError().text()));
        QSqlQuery q(outra);
        QVERIFY(q.exec("BEGIN"));
        QVERIFY(q.exec("SELECT 1"));

        // A program started meanwhile (a server restarted) holds none of the proxy's connections,
        // which would otherwise stay open after the cut and leave their clients waiting.
        QProcess programa;
        programa.start("sleep", {"30"});
        QVERIFY(programa.waitForStarted());
        const std::filesystem::path fds =
            QStringLiteral("/proc/%1/fd").arg(programa.processId()).toStdString();
        int vistos = 0;
        for (const auto& fd : std::filesystem::directory_iterator(fds)) {
            const std::string alvo = std::filesystem::read_symlink(fd.path()).string();
            QVERIFY2(alvo.rfind("socket:", 0) != 0, alvo.c_str());
            ++vistos;
        }
        QVERIFY(vistos >= 3); // its standard channels
        programa.kill();
        programa.waitForFinished();

        QCOMPARE(m_proxy->Cut(), 2);
        std::vector<TSqlCommand> comando(1);
        comando[0].sql = QStringLiteral("SELECT 1");
        std::vector<TSqlCommand*> ponteiros{&comando[0]};
        m_engine->Run(ponteiros);
        QVERIFY(comando[0].error);
        QVERIFY2(comando[0].error->IsConnectionLost(), qPrintable(comando[0].error->Message()));
        QVERIFY(!q.exec("COMMIT"));
        q.finish();
        outra.close();

        QVERIFY2(outra.open(), qPrintable(outra.lastError().text()));
        QVERIFY(q.exec("SELECT 1"));
        QCOMPARE(m_proxy->Cut(), 1);
        q = QSqlQuery();
        outra.close();
        outra = QSqlDatabase();
        QSqlDatabase::removeDatabase("proxy2");
    }
};

QTEST_GUILESS_MAIN(TestBenchmarksProxy)
#include "test_benchmarks_proxy.moc"
