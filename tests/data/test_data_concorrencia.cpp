// Saves of the transfer order header while other users work on the same orders: each update and
// delete names the order as it was read and must write exactly it, the situation is never
// written by the module, and a row another session holds is waited for a bounded time.
#include "ModuleFixture.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "transfer/U_OrdemTransferenciaSQL.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

class TestDataConcorrencia : public QObject {
    Q_OBJECT
    std::unique_ptr<ModuleFixture> f;
    std::unique_ptr<TUpdateSQL> upd;
    std::unique_ptr<TQuery> cabecalho;

    // The header as the list read it, with the module's own write statements.
    void abre(int id) {
        upd = std::make_unique<TUpdateSQL>(nullptr, "UPD_MainTable");
        upd->InsertSQL().Assign(OrdemTransferenciaSQL::InsereCabecalho());
        upd->ModifySQL().Assign(OrdemTransferenciaSQL::AlteraCabecalho(f->database()->Dialect()));
        upd->DeleteSQL().Assign(OrdemTransferenciaSQL::ExcluiCabecalho(f->database()->Dialect()));
        cabecalho = std::make_unique<TQuery>(nullptr, "MainTable");
        cabecalho->SetDatabaseName("Data_Base");
        cabecalho->SQL().Assign({"SELECT ID_ORDEM_TRANSFERENCIA, CODIGO_EMPRESA, CODIGO_EMPRESA_DESTINO, DATA_EMBARQUE,",
                                 "  OBSERVACAO_EXPEDICAO, SITUACAO, TRANSF_NUMERO_NOTA_SAIDA, PREVISAO_CHEGADA,",
                                 "  DATA_ABATE, OPERACAO",
                                 "FROM MORVA_PCP.ORDEM_TRANSFERENCIA WHERE ID_ORDEM_TRANSFERENCIA = :ID"});
        cabecalho->ParamByName("ID").SetAsInteger(id);
        cabecalho->CachedUpdates = true;
        cabecalho->UpdateObject = upd.get();
        cabecalho->KeyFields = "ID_ORDEM_TRANSFERENCIA";
        cabecalho->Open();
        QCOMPARE(cabecalho->RecordCount(), 1);
    }
    // One save as the detail form makes it: post, apply, commit, then the cache is emptied.
    void grava() {
        TDatabase* db = f->database();
        if (!db->InTransaction())
            db->StartTransaction();
        try {
            if (cabecalho->State() == dsEdit || cabecalho->State() == dsInsert)
                cabecalho->Post();
            cabecalho->ApplyUpdates();
            db->Commit();
        } catch (...) {
            db->Rollback();
            throw;
        }
        cabecalho->CommitUpdates();
    }
    // Another user's work, on a session of its own.
    void outroUsuario(const QString& sql) { f->db.exec(sql); }
    QString ordem(int id) const {
        return f->db
            .scalar(QStringLiteral("SELECT situacao || '|' || coalesce(observacao_expedicao, '-') || '|' || "
                                   "(SELECT count(*) FROM morva_pcp.ordem_transferencia_item i "
                                   " WHERE i.id_ordem_transferencia = o.id_ordem_transferencia) "
                                   "FROM morva_pcp.ordem_transferencia o WHERE id_ordem_transferencia = %1")
                        .arg(id))
            .toString();
    }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f = std::make_unique<ModuleFixture>();
    }
    void cleanup() {
        cabecalho.reset();
        upd.reset();
        f.reset();
    }

    // The module's own save changes the header and leaves the situation to the server.
    void gravaSemTocarNaSituacao() {
        abre(1);
        const QString antes = ordem(1);
        cabecalho->Edit();
        cabecalho->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Carregar à tarde");
        cabecalho->FieldByName("SITUACAO")->SetAsString("L");
        grava();
        QCOMPARE(ordem(1), "P|Carregar à tarde|" + antes.section('|', 2));
        QVERIFY(!cabecalho->UpdatesPending());
    }

    // What another user did meanwhile makes the save write nothing at all: the user is told,
    // the order stays as the other user left it, and the change stays cached for a retry.
    void gravacaoSobreOTrabalhoDeOutro_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("outro");
        QTest::addColumn<bool>("exclui"); // the module deletes instead of changing
        QTest::newRow("cancelada por outro, gravada da linha antiga")
            << 1 << "UPDATE morva_pcp.ordem_transferencia SET situacao = 'C' WHERE id_ordem_transferencia = 1"
            << false;
        QTest::newRow("liberada por outro, gravada da linha antiga")
            << 3 << "UPDATE morva_pcp.ordem_transferencia SET situacao = 'L' WHERE id_ordem_transferencia = 3"
            << false;
        QTest::newRow("excluída por outro")
            << 3 << "DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 3" << false;
        QTest::newRow("cancelada por outro, excluída da linha antiga")
            << 1 << "UPDATE morva_pcp.ordem_transferencia SET situacao = 'C' WHERE id_ordem_transferencia = 1"
            << true;
        QTest::newRow("excluída por outro, excluída de novo")
            << 3 << "DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 3" << true;
    }
    void gravacaoSobreOTrabalhoDeOutro() {
        QFETCH(int, id);
        QFETCH(QString, outro);
        QFETCH(bool, exclui);
        abre(id);
        if (exclui) {
            cabecalho->Delete();
        } else {
            cabecalho->Edit();
            cabecalho->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Alterada da linha antiga");
            cabecalho->Post();
        }
        outroUsuario(outro);
        const QString depoisDoOutro = ordem(id);
        try {
            grava();
            QFAIL("the save reported success");
        } catch (const EUpdateConflict& e) {
            QCOMPARE(e.Message(), QStringLiteral("ATENÇÃO! Este registro foi alterado ou excluído por outro "
                                                 "usuário. Atualize a tela e tente novamente."));
        }
        QCOMPARE(ordem(id), depoisDoOutro);
        QVERIFY(!f->database()->InTransaction());
        QVERIFY(cabecalho->UpdatesPending());
    }

    // A second session holds the order: the save gives up after the module's lock wait with the
    // lock SQLSTATE, which the server words as a change by another user; nothing is written.
    void gravacaoEsperaPoucoPorOutraSessao() {
        abre(1);
        const QString antes = ordem(1);
        QSqlDatabase outra = f->db.openAppConnection("outra_sessao");
        QSqlQuery trava(outra);
        QVERIFY2(trava.exec("BEGIN"), qPrintable(trava.lastError().text()));
        QVERIFY2(trava.exec("SELECT 1 FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1 FOR UPDATE"),
                 qPrintable(trava.lastError().text()));
        cabecalho->Edit();
        cabecalho->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Esperou a outra sessão");
        QString mensagem;
        try {
            grava();
            QFAIL("the held order was written");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.IsLockTimeout(), qPrintable(e.NativeErrorCode() + " " + e.Message()));
            mensagem = e.Message();
        }
        QCOMPARE(f->db.scalar("SELECT pkg_erro.mensagem_erro('" + QString(mensagem).replace('\'', "''") + "')")
                     .toString(),
                 QStringLiteral("O registro está sendo alterado por outro usuário. Tente novamente em instantes."));
        QVERIFY(!f->database()->InTransaction());
        QVERIFY(trava.exec("ROLLBACK"));
        QCOMPARE(ordem(1), antes);
        // Once the other session let go, the same cached change is saved.
        grava();
        QCOMPARE(ordem(1).section('|', 1, 1), QStringLiteral("Esperou a outra sessão"));
    }
};

QTEST_MAIN(TestDataConcorrencia)
#include "test_data_concorrencia.moc"
