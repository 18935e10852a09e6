// The query helpers against the host database: company name and logo, field look-up,
// configuration, sequences, server clock, record changes, workstation name, Iif.
#include "ModuleFixture.h"
#include "data/U_Funcoes.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>
#include <memory>

// QtTest runs init() and cleanup() around each test function and each of its data rows, so they
// all start with a new fixture and company 1. The helpers under test are free functions that take
// no connection; the tests use f->db beside them to prepare rows and to check what the server
// holds afterwards.
class TestDataHelpers : public QObject {
    Q_OBJECT
    std::unique_ptr<ModuleFixture> f;

    // A writable table of our own: id, nome, obs (memo).
    void criaTabela() {
        // The first record has a null obs. registroModificado() depends on it: it edits that
        // record and writes an empty text over the null.
        f->db.exec("CREATE TABLE public.registro (id integer PRIMARY KEY, nome varchar(30), obs text)");
        // Lets a role other than the table's creator read and write it, since the queries under
        // test reach it through Data_Base and not through f->db.
        f->db.exec("GRANT ALL ON public.registro TO PUBLIC");
        f->db.exec("INSERT INTO public.registro VALUES (1, 'um', NULL), (2, 'dois', 'x'), (3, 'tres', NULL)");
    }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f = std::make_unique<ModuleFixture>();
        // LogotipoEmpresa() and EmpresaAtual() take no company argument and work on the one set
        // here, so a test that needs another must set it first.
        DataModule_Library->SetEmpresa(1);
    }
    void cleanup() { f.reset(); }

    void nomeEmpresa_data() {
        QTest::addColumn<double>("codigo");
        QTest::addColumn<QString>("nome");
        // Zero and negative codes stand for all companies and give a label, while a positive code
        // without a row gives an empty name.
        QTest::newRow("zero") << 0.0 << "<Todas>";
        QTest::newRow("negativo") << -1.0 << "<Todas>";
        QTest::newRow("desconhecida") << 99.0 << "";
        // Only a to z become capitals: accented letters stay as they are.
        QTest::newRow("acentos") << 3.0 << "MORVA CENTRO DE DISTRIBUIçãO NORTE LTDA";
    }
    void nomeEmpresa() {
        QFETCH(double, codigo);
        QFETCH(QString, nome);
        QCOMPARE(NomeEmpresa(codigo), nome);
    }

    void buscaCampo_data() {
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QVariant>("chave");
        QTest::addColumn<QVariant>("esperado");
        QTest::newRow("sem condição") << "" << QVariant(2) << QVariant("11222333000262");
        QTest::newRow("condição satisfeita") << "UF = 'RS'" << QVariant(2) << QVariant("11222333000262");
        // Key 2 is found in the two rows above, so the null expected here can come only from the
        // condition.
        QTest::newRow("condição recusa") << "UF = 'SC'" << QVariant(2) << QVariant();
        QTest::newRow("chave nula") << "" << QVariant() << QVariant();
        QTest::newRow("chave desconhecida") << "" << QVariant(77) << QVariant();
    }
    void buscaCampo() {
        QFETCH(QString, condicao);
        QFETCH(QVariant, chave);
        QFETCH(QVariant, esperado);
        const QVariant valor = BuscaCampo("MORVA_FIS.EMPRESA", "CGC", "CODIGO_EMPRESA", condicao, chave);
        // Nullness is compared first: toString() turns a null into an empty string, which would
        // hide the difference between nothing found and an empty value.
        QCOMPARE(valor.isNull(), esperado.isNull());
        if (!esperado.isNull())
            QCOMPARE(valor.toString(), esperado.toString());
    }

    void buscaCampoVariasLinhas() {
        f->db.exec("CREATE TABLE public.repetida (k text, v text)");
        f->db.exec("GRANT ALL ON public.repetida TO PUBLIC");
        // Both rows match the key and differ in v, so the result shows that duplicates raise no
        // error and that the first value is the one returned.
        f->db.exec("INSERT INTO public.repetida VALUES ('a', 'primeira'), ('a', 'segunda')");
        QCOMPARE(BuscaCampo("public.repetida", "v", "k", "", "a").toString(), QString("primeira"));
    }

    // Names pasted into the statement must be plain names: anything that could change the
    // statement is refused before it reaches the server.
    void nomesQueMudariamAConsultaSaoRecusados_data() {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("chave");
        QTest::newRow("tabela com comando") << "MORVA_FIS.EMPRESA; DELETE FROM MORVA_FIS.EMPRESA --" << "CGC"
                                            << "CODIGO_EMPRESA";
        QTest::newRow("campo com subconsulta") << "MORVA_FIS.EMPRESA" << "(SELECT 1)" << "CODIGO_EMPRESA";
        QTest::newRow("chave com condição") << "MORVA_FIS.EMPRESA" << "CGC" << "1=1 OR CODIGO_EMPRESA";
        // An empty name is refused as well, not passed on to make a malformed statement.
        QTest::newRow("nome vazio") << "MORVA_FIS.EMPRESA" << "" << "CODIGO_EMPRESA";
    }
    void nomesQueMudariamAConsultaSaoRecusados() {
        QFETCH(QString, tabela);
        QFETCH(QString, campo);
        QFETCH(QString, chave);
        // Counted before and after the call, because an exception alone would not prove that the
        // DELETE in the first row's table name never ran.
        const int empresas = f->db.scalar("SELECT count(*) FROM morva_fis.empresa").toInt();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, BuscaCampo(tabela, campo, chave, "", 1));
        QCOMPARE(f->db.scalar("SELECT count(*) FROM morva_fis.empresa").toInt(), empresas);
    }
    void leConfiguracaoRecusaOQueNaoEhNome() {
        QVERIFY_THROWS_EXCEPTION(
            EDatabaseError,
            LeConfiguracao("CALCULO_FATURAMENTO FROM MORVA.CONFIG_MORVA; DELETE FROM MORVA.CONFIG_MORVA --"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, LeConfiguracao("(SELECT 1)"));
        // The table holds a single configuration row; a DELETE that got through would leave 0.
        QCOMPARE(f->db.scalar("SELECT count(*) FROM morva.config_morva").toInt(), 1);
    }

    void leConfiguracao() {
        f->db.exec("UPDATE morva.config_morva SET calculo_faturamento = 'PESO'");
        QCOMPARE(LeConfiguracao("CALCULO_FATURAMENTO").toString(), QString("PESO"));
        // Without a configuration row the helper answers null and raises nothing.
        f->db.exec("DELETE FROM morva.config_morva");
        QVERIFY(LeConfiguracao("CALCULO_FATURAMENTO").isNull());
    }

    void empresaAtual() {
        DataModule_Library->SetEmpresa(3);
        QCOMPARE(EmpresaAtual().toInt(), 3);
    }

    void proximoSequencial() {
        // The blanks around the name must be trimmed: both calls draw from the same sequence, so
        // if this one returns 41 the next returns 42.
        const double primeiro = ProximoSequencial("  MORVA_PCP.SQ_ORDEM_TRANSFERENCIA  ");
        QVERIFY(primeiro > 0);
        QCOMPARE(ProximoSequencial("MORVA_PCP.SQ_ORDEM_TRANSFERENCIA"), primeiro + 1);
        try {
            // The name is passed with blanks again, and the message expected below quotes it
            // without them.
            ProximoSequencial("  MORVA_PCP.SQ_NAO_EXISTE ");
            QFAIL("a missing sequence must fail");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Message(), QString("Sequence MORVA_PCP.SQ_NAO_EXISTE não existe!"));
        }
    }

    // The session ended by the server: the failure is told as a lost connection, not as a
    // sequence that does not exist.
    void proximoSequencialSemConexao() {
        // The process id has to be asked on this very session, as it is the one
        // ProximoSequencial() will use and the one to be ended.
        QSqlQuery sessao(f->db.app()); // the host's session, the module's too
        QVERIFY(sessao.exec("SELECT pg_backend_pid()") && sessao.next());
        // The second argument makes the server wait up to 5000 milliseconds for the session to
        // end, so the call below does not run on one that is still closing.
        f->db.exec(QString("SELECT pg_terminate_backend(%1, 5000)").arg(sessao.value(0).toInt()));
        sessao.finish();
        try {
            ProximoSequencial("MORVA_PCP.SQ_ORDEM_TRANSFERENCIA");
            QFAIL("a sequence was read on an ended session");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.IsConnectionLost(), qPrintable(e.NativeErrorCode() + " " + e.Message()));
            QVERIFY(!e.Message().contains("não existe"));
        }
    }

    void dataHoraServidor() {
        const QDateTime servidor = DataHoraServidor();
        QVERIFY(servidor.isValid());
        // The server's clock may be ahead or behind by less than a minute. A time told in the
        // wrong zone would fail: one hour off is already 3600 seconds.
        QVERIFY(qAbs(servidor.secsTo(QDateTime::currentDateTime())) < 60);
    }

    // The server's instant does not depend on the session's time zone.
    void instanteServidor_data() {
        QTest::addColumn<QString>("zona");
        QTest::newRow("UTC") << "UTC";
        QTest::newRow("São Paulo") << "America/Sao_Paulo";
        QTest::newRow("Catmandu") << "Asia/Kathmandu";
    }
    void instanteServidor() {
        QFETCH(QString, zona);
        // Set on the application's own session, since a time zone setting affects only the session
        // that makes it.
        QSqlQuery(f->db.app()).exec("SET TimeZone = '" + zona + "'");
        // The two clock readings enclose the call, so the instant must fall between them. In
        // Kathmandu, 5 h 45 min ahead of UTC, a local time taken for UTC would miss by 20,700,000
        // milliseconds.
        const qint64 antes = QDateTime::currentMSecsSinceEpoch();
        const QDateTime instante = InstanteServidor();
        const qint64 depois = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(instante.timeSpec(), Qt::UTC);
        QVERIFY(antes <= instante.toMSecsSinceEpoch() && instante.toMSecsSinceEpoch() <= depois);
    }

    void registroModificado() {
        criaTabela();
        // A null data set is a valid argument and counts as unmodified.
        QVERIFY(!RegistroModificado(nullptr));
        TQuery q;
        q.SetDatabaseName("Data_Base");
        // The cast adds a binary field next to the text one, both null in the first record, so the
        // same writes can be compared on the two kinds.
        q.SQL().Add("SELECT id, nome, obs, CAST(obs AS bytea) AS anexo FROM public.registro ORDER BY id");
        QVERIFY(!RegistroModificado(&q)); // closed
        // Edits stay in the local cache, and each one below ends in Cancel() without a post, so
        // the table is never written.
        q.CachedUpdates = true;
        q.Open();
        QVERIFY(!RegistroModificado(&q)); // browse

        q.Insert();
        QVERIFY(!RegistroModificado(&q)); // every field null
        q.FieldByName("nome")->SetAsString("novo");
        QVERIFY(RegistroModificado(&q));
        q.Cancel();

        q.Edit();
        q.FieldByName("nome")->SetAsString("outro");
        QVERIFY(RegistroModificado(&q));
        q.FieldByName("nome")->SetAsString("um");
        QVERIFY(!RegistroModificado(&q)); // changed and changed back
        // The field goes from null to "texto" to empty. Null and empty count as the same text, so
        // nothing has changed in the end.
        q.FieldByName("obs")->SetAsString("texto");
        q.FieldByName("obs")->SetAsString("");
        QVERIFY(!RegistroModificado(&q)); // a text is a string: compared by value
        // The same two writes on the binary field leave it modified, although it also ends up
        // empty.
        q.FieldByName("anexo")->SetAsString("bytes");
        q.FieldByName("anexo")->SetAsString("");
        QVERIFY(RegistroModificado(&q)); // a binary field counts once written
        q.Cancel();
    }

    void reabreMantendoPosicao() {
        criaTabela();
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT id, nome FROM public.registro ORDER BY id");
        q.Open();
        // Moves off the first record; otherwise a reopened query would stand on the right one even
        // if the position had been lost.
        QVERIFY(q.Locate("id", 2));
        f->db.exec("UPDATE public.registro SET nome = 'DOIS'");
        ReabreMantendoPosicao(&q);
        QCOMPARE(q.FieldByName("id")->AsInteger(), 2);
        QCOMPARE(q.FieldByName("nome")->AsString(), QString("DOIS")); // read anew

        // Records 1 and 3 remain, so the check tells a return to the first record from a move to
        // the next one.
        f->db.exec("DELETE FROM public.registro WHERE id = 2");
        ReabreMantendoPosicao(&q);
        QCOMPARE(q.FieldByName("id")->AsInteger(), 1); // gone: the first record
    }

    void nomeEstacao_data() {
        QTest::addColumn<QString>("cliente");
        // True where the client name is refused and the computer's name is expected instead;
        // esperado is then not looked at.
        QTest::addColumn<bool>("usaComputador");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("três caracteres") << "abc" << true << "";
        QTest::newRow("oito minúsculas") << "estacao1" << false << "ESTACAO1";
        QTest::newRow("console") << "Console" << true << "";
        QTest::newRow("fonte") << "MS Sans Serif" << true << "";
        QTest::newRow("brancos") << "     " << true << "";
        QTest::newRow("interrogação") << "ab?defgh" << true << "";
        QTest::newRow("ÿ") << "abcdÿfgh" << true << "";
        // Blanks at the ends are kept when other characters stand between them, while the name
        // made only of blanks above is refused.
        QTest::newRow("sem trim") << " posto7 " << false << " POSTO7 ";
        QTest::newRow("vazia") << "" << true << "";
    }
    void nomeEstacao() {
        QFETCH(QString, cliente);
        QFETCH(bool, usaComputador);
        QFETCH(QString, esperado);
        // NomeEstacao() takes no argument and reads this environment variable, so it must be set
        // before the call.
        qputenv("ClientName", cliente.toUtf8());
        // Builds the fallback as the helper must: the first 15 characters of the machine name,
        // then a to z in capitals. A name of 20 characters loses its last 5.
        const QString computador = MaiusculasAZ(QSysInfo::machineHostName().left(15));
        QCOMPARE(NomeEstacao(), usaComputador ? computador : esperado);
        // The variable belongs to the process and outlives the fixture, so it is removed here.
        qunsetenv("ClientName");
    }

    void iif() {
        QCOMPARE(Iif(1, "ASC", "DESC").toString(), QString("ASC"));
        QCOMPARE(Iif(0, "ASC", "DESC").toString(), QString("DESC"));
        // A condition that is not a number raises a conversion error and does not count as false.
        QVERIFY_THROWS_EXCEPTION(EConvertError, Iif("x", "ASC", "DESC"));
    }

    void logotipoEmpresa() {
        // The caller owns the image. A null pointer means there is no logo, which is why the
        // pointer is checked before isNull().
        const std::unique_ptr<QImage> logo = LogotipoEmpresa(); // company 1 has one
        QVERIFY(logo);
        QVERIFY(!logo->isNull());
        DataModule_Library->SetEmpresa(2); // null logo
        QVERIFY(!LogotipoEmpresa());
        DataModule_Library->SetEmpresa(99); // no row
        QVERIFY(!LogotipoEmpresa());
        // Back to the company whose row is changed next; with 99 still set, the last check would
        // pass for want of a row and prove nothing about the bytes.
        DataModule_Library->SetEmpresa(1);
        f->db.exec("UPDATE morva_fis.empresa SET logotipo = '\\x00010203'::bytea WHERE codigo_empresa = 1");
        QVERIFY(!LogotipoEmpresa()); // unreadable bytes
    }
};

QTEST_MAIN(TestDataHelpers)
#include "test_data_helpers.moc"
