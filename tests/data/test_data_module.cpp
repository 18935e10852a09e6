// The shared data module: connecting by itself with its stored settings and after-connect steps,
// none of them after a hand-over, SetEmpresa, and the grid texts file beside the executable.
#include "ModuleFixture.h"
#include "ScriptedDialogs.h"
#include "data/U_Funcoes.h"
#include "platform/db/TQuery.h"
#include "platform/lang/TLocalizer.h"
#include "platform/ui/TApplication.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QVariant valor(const QString& sql) {
    TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().Add(sql);
    q.Open();
    return q.Field(0)->Value();
}

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
    }

    void conectaSozinho_data() {
        QTest::addColumn<QString>("empresaPadrao"); // empty: no DEFAULT COMPANY line
        QTest::addColumn<int>("empresa");
        QTest::newRow("sete") << "7" << 7;
        QTest::newRow("ausente") << "" << 1;
        QTest::newRow("não é número") << "sete" << 1;
    }
    // The first dataset connects Database1 with its stored settings; the after-connect steps
    // enable the role and make DEFAULT COMPANY the session's current company.
    void conectaSozinho() {
        QFETCH(QString, empresaPadrao);
        QFETCH(int, empresa);
        ModuleFixture f(false);
        TDatabase* db = f.database();
        const int linha = db->Params().IndexOfName("DEFAULT COMPANY");
        QVERIFY(linha >= 0);
        if (empresaPadrao.isEmpty())
            db->Params().Delete(linha);
        else
            db->Params().SetStrings(linha, "DEFAULT COMPANY=" + empresaPadrao);
        QVERIFY(!db->Connected());

        QCOMPARE(EmpresaAtual().toInt(), empresa);
        QVERIFY(db->Connected());
        QCOMPARE(valor("SELECT current_user").toString(), QString("morva_user"));
        QCOMPARE(valor("SELECT current_setting('DateStyle')").toString(), QString("ISO, DMY"));
    }

    // Attached to the host's connection nothing of the after-connect steps runs: the host has
    // prepared its session already.
    void anexadoNaoPreparaSessao() {
        ModuleFixture f(true);
        QCOMPARE(EmpresaAtual().toInt(), 0); // the host set no company on this connection
        QCOMPARE(valor("SELECT current_user").toString(), QString("morva_app"));
    }

    void setEmpresa() {
        ModuleFixture f(true);
        DataModule_Library->SetEmpresa(4);
        QCOMPARE(EmpresaAtual().toInt(), 4);
    }

    void parametrosSemSenhaNoCodigo() {
        qputenv("MORVA_DB_PASSWORD", "segredo-de-teste");
        const QStringList params = TDataModule_Library::ParametrosPadrao();
        qunsetenv("MORVA_DB_PASSWORD");
        QVERIFY(params.contains("PASSWORD=segredo-de-teste"));
        QVERIFY(params.contains("DEFAULT COMPANY=1"));
        QVERIFY(params.contains("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
    }

    void localizador_data() {
        QTest::addColumn<QByteArray>("conteudo"); // empty: no file
        QTest::addColumn<bool>("legivel");
        QTest::addColumn<bool>("ativo");
        QTest::addColumn<QString>("onde"); // host, biblioteca or ambas
        const QByteArray duasLinguas("[English]\nEmpty=No data\n[Portuguese]\nEmpty=Sem dados\n");
        QTest::newRow("sem arquivo") << QByteArray() << true << false << "host";
        QTest::newRow("duas línguas") << duasLinguas << true << true << "host";
        QTest::newRow("ao lado da biblioteca") << duasLinguas << true << true << "biblioteca";
        QTest::newRow("ao lado de ambos") << duasLinguas << true << true << "ambas";
        QTest::newRow("ilegível") << QByteArray("[Portuguese]\nEmpty=x\n") << false << false << "host";
    }
    // The grid texts file beside the executable, else beside the library, is loaded with language
    // index 1; a file that cannot be read is reported by the default display and the module is
    // made all the same.
    void localizador() {
        QFETCH(QByteArray, conteudo);
        QFETCH(bool, legivel);
        QFETCH(bool, ativo);
        QFETCH(QString, onde);
        QTemporaryDir pasta, outra;
        const QString arquivo = (onde == "biblioteca" ? outra : pasta).filePath("traducaodevexpress.ini");
        if (onde == "ambas") {
            // Beside the library as well, with other texts: the host's file wins.
            QFile f(outra.filePath("traducaodevexpress.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[English]\nEmpty=No data\n[Portuguese]\nEmpty=Vazio\n");
        }
        if (!legivel) {
            // A file that exists and refuses to be read, also to the superuser.
            QVERIFY(QFile::link("/proc/sys/vm/drop_caches", arquivo));
            if (QFile(arquivo).open(QIODevice::ReadOnly))
                QSKIP("this machine lets the file be read");
        } else if (!conteudo.isEmpty()) {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
        TDataModule_Library::SetPastaExecutavel(pasta.path());
        TDataModule_Library::SetPastaBiblioteca(outra.path());
        ScriptedDialogs caixas;
        // As the module sets it at load: the application's default display.
        TDataModule_Library::MostraErroCriacao = [](const Exception& e) { Application()->ShowException(e); };
        const auto esquece = qScopeGuard([] { TDataModule_Library::MostraErroCriacao = nullptr; });
        TDataModule_Library dm;
        TDataModule_Library::SetPastaExecutavel({});
        TDataModule_Library::SetPastaBiblioteca({});
        QCOMPARE(dm.cxLocalizer->Active(), ativo);
        QCOMPARE(caixas.Count(), legivel ? 0 : 1);
        if (ativo)
            QCOMPARE(dm.cxLocalizer->Translate("Empty", "built in"), QString("Sem dados"));
    }
};

QTEST_MAIN(TestDataModule)
#include "test_data_module.moc"
