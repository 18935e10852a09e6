// Two clerks on one order at the same moment, each with the module's windows on a connection of
// its own: two releases of one pending order (the second window runs in a process of its own),
// and an undo against a cancellation. The order is held by a third session until both wait for
// it, so that both reach the server together.
// The list's check boxes, which the fixture sets.
#include "platform/ui/TCheckBox.h"

#include "DetailTest.h"
#include "framework/U_Erro.h"
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace OrdemTransferenciaRegras;

namespace {

const char* const SegundaJanelaArg = "--segunda-janela";

QSqlDatabase Conecta(const QString& nome, const QString& usuario) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", nome);
    db.setHostName(TestDatabase::env("MORVA_DB_HOST"));
    db.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
    db.setDatabaseName(TestDatabase::env("MORVA_DB_NAME"));
    db.setUserName(usuario);
    db.open();
    return db;
}

// Holds order id locked from a session of its own until `esperando` other sessions wait for a
// lock (or ten seconds went by), then lets it go.
class Trava {
public:
    Trava(int id, int esperando) {
        m_thread = std::thread([this, id, esperando] {
            {
                QSqlDatabase db = Conecta("trava", TestDatabase::env("MORVA_DB_ADMIN_USER", "postgres"));
                QSqlQuery q(db);
                db.transaction();
                q.exec(
                    QString("SELECT 1 FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = %1 "
                            "FOR UPDATE")
                        .arg(id));
                m_travada = true;
                for (int i = 0; i < 1000; ++i) {
                    q.exec("SELECT pg_stat_clear_snapshot()");
                    q.exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                           "AND datname = current_database()");
                    if (q.next() && q.value(0).toInt() >= esperando)
                        break;
                    QThread::msleep(10);
                }
                m_esperaram = true;
                db.commit();
            }
            QSqlDatabase::removeDatabase("trava");
        });
        while (!m_travada)
            QThread::msleep(5);
    }
    ~Trava() { m_thread.join(); }
    bool Esperaram() const { return m_esperaram; }

private:
    std::thread m_thread;
    std::atomic<bool> m_travada{false};
    std::atomic<bool> m_esperaram{false};
};

// Sessions of this database waiting for a lock.
int Esperando(const TestDatabase& db) {
    return db
        .scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                "AND datname = current_database()")
        .toInt();
}

// The second window: the module on a connection of its own in this process, releasing the order
// given; prints each message box and each error shown, one a line.
int SegundaJanela(int argc, char** argv) {
    QApplication app(argc, argv);
    const int id = QString::fromLatin1(argv[2]).toInt();
    QSqlDatabase db = Conecta("segunda", TestDatabase::env("MORVA_DB_USER", "morva_app"));
    if (!db.isOpen()) {
        std::printf("ERRO:%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    const TDBHandle handle{TDBHandle::Magic, "Default", "segunda"};
    DataModule_Library = new TDataModule_Library();
    DataModule_Library->Database1->AttachHandle(&handle);
    DataModule_Library->SetEmpresa(1);
    ScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    QObject dono;
    QStringList erros;
    Application()->SetOnException(&dono, [&](QObject*, const Exception& e) { erros << e.Message(); });
    Application()->CreateForm(F_OrdemTransferencia);
    TF_OrdemTransferencia* lista = F_OrdemTransferencia;
    lista->Show();
    lista->chkPeriodo->SetChecked(false);
    lista->B_Localiza->Click();
    if (!lista->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", id)) {
        std::printf("ERRO:order %d not listed\n", id);
        return 1;
    }
    TF_OrdemTransferenciaDetalhe* detalhe = F_OrdemTransferenciaDetalhe;
    QTimer::singleShot(0, [&] {
        detalhe->B_LiberarExpedicao->Click();
        detalhe->SetModalResult(mrCancel);
    });
    detalhe->AlteraRegistro(lista->MainTable);
    const auto linha = [](const char* tipo, QString texto) {
        std::printf("%s:%s\n", tipo, qPrintable(texto.replace('\n', "\\n")));
    };
    for (const QString& t : dialogs.Texts())
        linha("CAIXA", t);
    for (const QString& e : erros)
        linha("ERRO", e);
    std::fflush(stdout);
    lista->Free();
    return 0;
}

} // namespace

class TestTransferReleaseRace : public QObject {
    Q_OBJECT
    DetalheFixture f;

    TF_OrdemTransferenciaDetalhe* d() const { return f.detalhe(); }
    QVariant noBanco(const QString& sql) const { return f.noBanco(sql); }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f.inicia();
    }
    void cleanup() {
        Application()->ClearOnException();
        delete F_Erro;
        F_Erro = nullptr;
        f.termina();
    }

    // Two windows release order 1 together: one sales order, and the other window shows the
    // server's refusal naming the situation the order is in by then.
    void twoWindowsReleaseOneOrder() {
        QStringList erros;
        QObject dono;
        Application()->SetOnException(&dono, [&](QObject*, const Exception& e) { erros << e.Message(); });
        QProcess segunda;
        segunda.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList caixasSegunda, errosSegunda;
        {
            Trava trava(1, 2);
            segunda.start(QCoreApplication::applicationFilePath(), {SegundaJanelaArg, "1"});
            f.dialogs->Answer(mrYes);
            f.abre(1, {[&] {
                       // The second window waits for the order first, then this one.
                       QTRY_VERIFY_WITH_TIMEOUT(Esperando(f.banco->db) >= 1, 15000);
                       d()->B_LiberarExpedicao->Click();
                       d()->B_Sair->Click();
                   }});
            QVERIFY(segunda.waitForFinished(30000));
            QVERIFY(trava.Esperaram());
        }
        for (const QString& l :
             QString::fromUtf8(segunda.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            QString texto = l.section(':', 1);
            texto.replace("\\n", "\n");
            (l.startsWith("CAIXA:") ? caixasSegunda : errosSegunda) << texto;
        }
        QCOMPARE(segunda.exitCode(), 0);
        QCOMPARE(noBanco("SELECT count(*) FROM morva_ven.pedido WHERE id_ordem_transferencia = 1").toInt(),
                 1);
        QCOMPARE(
            noBanco("SELECT situacao FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1")
                .toString(),
            QString("L"));
        const bool primeiraLiberou = f.dialogs->Texts().contains(LiberarSucesso);
        const bool segundaLiberou = caixasSegunda.contains(LiberarSucesso);
        QVERIFY2(primeiraLiberou != segundaLiberou,
                 qPrintable(f.dialogs->Texts().join(" | ") + " || " + caixasSegunda.join(" | ")));
        const QStringList recusa = primeiraLiberou ? errosSegunda : erros;
        QCOMPARE(recusa.size(), 1);
        QVERIFY2(recusa.first().startsWith(LiberarFalha +
                                           "\nATENÇÃO! A Ordem de Transferência 1 está na situação "
                                           "Liberado Expedição."),
                 qPrintable(recusa.first()));
        QVERIFY((primeiraLiberou ? erros : errosSegunda).isEmpty());
    }

    // An undo from the window and a cancellation by another clerk at the same moment: whichever
    // goes first, the order ends cancelled with no sales order and no links left behind.
    void undoAndCancelTogether() {
        std::atomic<bool> cancelou{false};
        QString erroCancelamento;
        std::thread outro;
        f.dialogs->Answer(mrYes);
        {
            Trava trava(4, 2);
            outro = std::thread([&] {
                {
                    QSqlDatabase db = Conecta("outro", TestDatabase::env("MORVA_DB_USER", "morva_app"));
                    QSqlQuery q(db);
                    if (q.exec("SELECT pkg_ordem_transferencia.cancelar_ordem_transferencia(4, "
                               "'Cliente desistiu da transferência')"))
                        cancelou = true;
                    else
                        erroCancelamento = q.lastError().databaseText();
                }
                QSqlDatabase::removeDatabase("outro");
            });
            f.abre(4, {[&] {
                       QTRY_VERIFY_WITH_TIMEOUT(Esperando(f.banco->db) >= 1, 15000);
                       d()->B_LiberarExpedicao->Click();
                       d()->B_Sair->Click();
                   }});
        }
        outro.join();
        QVERIFY2(cancelou, qPrintable(erroCancelamento));
        QCOMPARE(noBanco("SELECT concat_ws('|', situacao, coalesce(transf_sequencial_pedido, 0)) "
                         "FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 4")
                     .toString(),
                 QString("C|0"));
        QCOMPARE(noBanco("SELECT count(*) FROM morva_ven.pedido WHERE id_ordem_transferencia = 4").toInt(),
                 0);
        QCOMPARE(
            noBanco(
                "SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 4 "
                "AND sequencial_item_pedido IS NOT NULL")
                .toInt(),
            0);
        // The window's undo either went first or was refused naming the cancelled situation.
        const QStringList textos = f.dialogs->Texts();
        QVERIFY2(textos.contains(DesfazerSucesso) ||
                     std::any_of(textos.cbegin(), textos.cend(),
                                 [](const QString& t) {
                                     return t.startsWith(DesfazerFalha +
                                                         "\nATENÇÃO! A Ordem de Transferência 4 "
                                                         "está na situação Cancelado.");
                                 }),
                 qPrintable(textos.join(" | ")));
    }
};

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], SegundaJanelaArg) == 0)
        return SegundaJanela(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTransferReleaseRace tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_transfer_release_race.moc"
