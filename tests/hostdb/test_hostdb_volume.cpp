// The volume generator that benchmarks rely on, and the list's filters using their indexes.
#include "HostDbSql.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QtTest>
#include <memory>

// Runs the volume script against a fresh database for each test and checks through SQL what it
// left there. One test counts the orders, items, dates and invoices of two generator runs and
// tries the id sequences from the application's session. The other fills the order table and reads
// the query plan of the list's filter, looking for index names in its text. Both reach the script
// through generate, which puts the test database's name in front of the arguments.
class TestHostDbVolume : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

    // The script finds the server through libpq's PGHOST, PGPORT and PGUSER, added to a copy of
    // this process's environment, so that anything else set there reaches it too. It may run for
    // two minutes; a crash or a non-zero exit code fails the test with the script's error output
    // as the message.
    void generate(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGHOST", TestDatabase::env("MORVA_DB_HOST"));
        env.insert("PGPORT", TestDatabase::env("MORVA_DB_PORT", "5432"));
        env.insert("PGUSER", TestDatabase::env("MORVA_DB_ADMIN_USER", "postgres"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HOSTDB_DIR "/volume.sh"), QStringList{db->name()} + args);
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAllStandardError().constData());
    }

    // An order counts when the company is its origin or its destination, and only once when it is
    // both. BETWEEN includes both dates.
    int listed(int company, const QString& from, const QString& to) {
        return db
            ->scalar(
                QString("SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE (codigo_empresa = %1 OR "
                        "codigo_empresa_destino = %1) AND data_embarque BETWEEN '%2' AND '%3'")
                    .arg(company)
                    .arg(from, to))
            .toInt();
    }

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
    }
    void init() { db = std::make_unique<TestDatabase>(); }
    void cleanup() { db.reset(); }

    void historyThenAWindowForOneCompany() {
        const int orders = db->scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia").toInt();
        // Read before anything is generated, so that the invoice check below looks at generated
        // orders only.
        const int lastId =
            db->scalar("SELECT max(id_ordem_transferencia) FROM morva_pcp.ordem_transferencia").toInt();
        // 300 orders of 5 items over 2020 with no company named, then 40 orders of 12 items in
        // March 2021 for company 5. The counts below depend on these numbers: 300 + 40 = 340 new
        // orders, and 40 * 12 = 480 items.
        generate({"300", "5", "2020-01-01", "2020-12-31"});
        generate({"40", "12", "2021-03-01", "2021-03-30", "5"});

        QCOMPARE(db->scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia").toInt(), orders + 340);
        QCOMPARE(listed(5, "2021-03-01", "2021-03-30"), 40);
        // The run without a company must leave company 5 out, as origin and as destination;
        // otherwise the window's counts would mix with the history.
        QCOMPARE(listed(5, "2020-01-01", "2020-12-31"), 0);
        QCOMPARE(listed(1, "2021-03-31", "2021-12-31"), 0);
        QCOMPARE(
            db->scalar(
                  "SELECT count(*) FROM morva_pcp.ordem_transferencia_item i JOIN "
                  "morva_pcp.ordem_transferencia o USING (id_ordem_transferencia) WHERE o.codigo_empresa = 5")
                .toInt(),
            40 * 12);
        // Shipped and later orders carry their sales order and invoice, as the list joins them.
        QCOMPARE(db->scalar(QString("SELECT count(*) FROM morva_pcp.ordem_transferencia o "
                                    "WHERE o.id_ordem_transferencia > %1 AND o.situacao IN ('E','T','F','R') "
                                    "AND NOT EXISTS (SELECT 1 FROM morva_mat.nota_saida n "
                                    "WHERE n.sequencial_pedido = o.transf_sequencial_pedido)")
                                .arg(lastId))
                     .toInt(),
                 0);
        // The module's next ids follow the generated ones.
        const QString next = "SELECT nextval('%1') > (SELECT max(%2) FROM %3)";
        // nextval takes a value from the sequence for good, and on the application's connection it
        // also shows that this session may use it. A sequence left behind the generated rows would
        // give an id not above the maximum, and the comparison would be false.
        QVERIFY(hostdb::value(db->app(), next.arg("morva_pcp.sq_ordem_transferencia",
                                                  "id_ordem_transferencia", "morva_pcp.ordem_transferencia"))
                    .toBool());
        QVERIFY(hostdb::value(db->app(),
                              next.arg("morva_pcp.sq_ordem_transferencia_item", "id_ordem_transferencia_item",
                                       "morva_pcp.ordem_transferencia_item"))
                    .toBool());
    }

    // The list's company and period filter, prepared with untyped parameters as the client
    // library prepares it, can use the origin and destination indexes.
    void listFilterUsesTheIndexes() {
        generate({"2000", "1", "2020-01-01", "2021-12-31"});
        generate({"20", "1", "2020-01-01", "2021-12-31", "5"});
        QSqlDatabase app = db->app();
        // The settings and the prepared statement belong to one session, so all of it runs on the
        // same connection. With sequential scans discouraged the test asks whether the indexes can
        // serve the filter, not whether the planner finds them cheaper at this table size.
        hostdb::exec(app, "SET enable_seqscan = off");
        // A custom plan is made for the values passed to EXECUTE, so EXPLAIN shows the plan for
        // company 5 and these dates and not a generic one.
        hostdb::exec(app, "SET plan_cache_mode = force_custom_plan");
        hostdb::exec(app, "PREPARE lista AS SELECT count(*) FROM morva_pcp.ordem_transferencia OT "
                          "WHERE (OT.CODIGO_EMPRESA = $1 OR OT.CODIGO_EMPRESA_DESTINO = $2) "
                          "AND OT.DATA_EMBARQUE BETWEEN $3 AND $4");
        QSqlQuery plan = hostdb::exec(app, "EXPLAIN EXECUTE lista(5, 5, '2020-01-01', '2021-12-31')");
        QString text;
        while (plan.next())
            text += plan.value(0).toString() + '\n';
        // The OR spans two columns, so each side needs its own index; finding just one of the
        // names is not enough. The whole plan is the failure message.
        QVERIFY2(text.contains("ix_ordem_transferencia_origem") &&
                     text.contains("ix_ordem_transferencia_destino"),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestHostDbVolume)
#include "test_hostdb_volume.moc"
