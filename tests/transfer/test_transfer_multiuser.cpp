// The detail form in a clerk's real day: another user saving the same order between this user's
// reading and saving it, text typed and not yet left when an action button is clicked, a login
// without change rights, and the connection lost while the item form is open or at a commit.
#include "DetailTest.h"
#include "framework/U_Erro.h"
#include "platform/db/Exceptions.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/TDBDateEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TMenuItem.h"
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QPlainTextEdit>

namespace {

const QString Perdida =
    QStringLiteral("A conexão com o banco de dados foi perdida. Feche a janela e entre novamente.");

// The texts of the boxes a user read, without the questions asked on the way.
QStringList Mensagens(const ScriptedDialogs& dialogs) {
    QStringList textos;
    for (const Dialogs::Box& box : dialogs.Boxes())
        if (box.kind != Dialogs::Kind::Confirmation)
            textos << box.text;
    return textos;
}

// The error form as the application's exception hook: each display is recorded and closed.
class FormErro {
public:
    FormErro() {
        F_Erro = new TF_Erro();
        Application()->SetOnException(F_Erro,
                                      [](QObject* s, const Exception& e) { F_Erro->Translate(s, e); });
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (F_Erro->Modal() && F_Erro->isVisible() && F_Erro->ModalResult() == mrNone) {
                Mostrados << F_Erro->Memo1->toPlainText();
                F_Erro->SetModalResult(mrOk);
            }
        });
        m_timer.start();
    }
    ~FormErro() {
        Application()->ClearOnException();
        delete F_Erro;
        F_Erro = nullptr;
    }
    FormErro(const FormErro&) = delete;
    FormErro& operator=(const FormErro&) = delete;

    QStringList Mostrados;

private:
    QTimer m_timer;
};

} // namespace

class TestTransferMultiuser : public QObject {
    Q_OBJECT
    DetalheFixture f;

    TF_OrdemTransferenciaDetalhe* d() const { return f.detalhe(); }
    QString noBanco(const QString& sql) const { return f.noBanco(sql).toString(); }
    // The session of the module's connection, ended by the server.
    void perdeConexao() const {
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT pg_backend_pid() AS pid");
        q.Open();
        f.banco->db.exec(
            QString("SELECT pg_terminate_backend(%1, 5000)").arg(q.FieldByName("pid")->AsInteger()));
    }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f.inicia();
    }
    void cleanup() { f.termina(); }

    // User B has order 1 (pending, items 1-3) open in the detail form when user A saves a change
    // of his own; then B acts. Whatever A saved is either still stored afterwards or B's action is
    // refused with the message he reads; B's changes of what A left alone are saved.
    void twoUsersOnOnePendingOrder_data() {
        QTest::addColumn<QString>("outro");     // what A saved meanwhile, as another session
        QTest::addColumn<QString>("acao");      // what B does in the detail form
        QTest::addColumn<QString>("gravado");   // the order and its items afterwards
        QTest::addColumn<QStringList>("lidas"); // the messages B reads
        const QString embarqueA = "UPDATE morva_pcp.ordem_transferencia SET data_embarque = current_date + 9 "
                                  "WHERE id_ordem_transferencia = 1";
        const QString observacaoA = "UPDATE morva_pcp.ordem_transferencia SET observacao_expedicao = "
                                    "'Observação de A' WHERE id_ordem_transferencia = 1";
        const QString precoA = "UPDATE morva_pcp.ordem_transferencia_item SET valor_unitario = 35 "
                               "WHERE id_ordem_transferencia_item = 3";
        const QString quantidadeA = "UPDATE morva_pcp.ordem_transferencia_item SET quantidade = 41 "
                                    "WHERE id_ordem_transferencia_item = 2";
        const QStringList conflito{EUpdateConflict::UserMessage};

        QTest::newRow("nobody else: B's shipping date")
            << ""
            << "embarque"
            << "+7|Carregar pela manhã|1:500.000:38.5000,2:40.000:24.9000,3:100.000:31.0000" << QStringList{};
        QTest::newRow("A's remark, B's shipping date")
            << observacaoA << "embarque"
            << "+2|Observação de A|1:500.000:38.5000,2:40.000:24.9000,3:100.000:31.0000" << conflito;
        QTest::newRow("A's remark, B's remark")
            << observacaoA << "observacao"
            << "+2|Observação de A|1:500.000:38.5000,2:40.000:24.9000,3:100.000:31.0000" << conflito;
        QTest::newRow("A's shipping date, B's item work on an untouched header")
            << embarqueA << "item sem mudar o cabeçalho"
            << "+9|Carregar pela manhã|1:500.000:38.5000,2:40.000:24.9000,3:100.000:31.0000" << QStringList{};
        QTest::newRow("A's shipping date, B's remark before item work")
            << embarqueA << "item depois da observação"
            << "+9|Carregar pela manhã|1:500.000:38.5000,2:40.000:24.9000,3:100.000:31.0000" << conflito;
        QTest::newRow("nobody else: B deletes an item")
            << ""
            << "exclui item 3"
            << "+2|Carregar pela manhã|1:500.000:38.5000,2:40.000:24.9000" << QStringList{};
        QTest::newRow("A's item price, B deletes that item")
            << precoA << "exclui item 3"
            << "+2|Carregar pela manhã|1:500.000:38.5000,2:40.000:24.9000,3:100.000:35.0000" << conflito;
        QTest::newRow("nobody else: B's item quantity")
            << ""
            << "altera item 2"
            << "+2|Carregar pela manhã|1:500.000:38.5000,2:45.000:24.9000,3:100.000:31.0000" << QStringList{};
        QTest::newRow("A's item quantity, B's item quantity")
            << quantidadeA << "altera item 2"
            << "+2|Carregar pela manhã|1:500.000:38.5000,2:41.000:24.9000,3:100.000:31.0000" << conflito;
    }
    void twoUsersOnOnePendingOrder() {
        QFETCH(QString, outro);
        QFETCH(QString, acao);
        QFETCH(QString, gravado);
        QFETCH(QStringList, lidas);
        TQuery* itens = f.itens();
        const auto alteraItem = [&](TF_OrdemTransferenciaDetalheProduto* p) {
            itens->FieldByName("QUANTIDADE")->SetAsFloat(45);
            p->B_Grava->Click();
            if (formItem()) {
                f.dialogs->Answer(mrNo);
                p->B_Sair->Click();
            }
        };
        std::unique_ptr<NoFormItem> noItem;
        if (acao == "altera item 2")
            noItem = std::make_unique<NoFormItem>(alteraItem);
        else if (acao.startsWith("item"))
            noItem = std::make_unique<NoFormItem>([this](TF_OrdemTransferenciaDetalheProduto* p) {
                f.dialogs->Answer(mrNo);
                p->SetModalResult(mrCancel);
            });
        f.abre(1, {[&] {
                   if (!outro.isEmpty())
                       f.banco->db.exec(outro);
                   TQuery* cabecalho = f.cabecalho();
                   if (acao == "embarque") {
                       cabecalho->FieldByName("DATA_EMBARQUE")
                           ->SetAsDateTime(QDateTime(QDate::currentDate().addDays(7), {}));
                       d()->B_Grava->Click();
                   } else if (acao == "observacao") {
                       cabecalho->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Observação de B");
                       d()->B_Grava->Click();
                   } else if (acao == "item sem mudar o cabeçalho") {
                       d()->btnAdicionaProduto->Click();
                   } else if (acao == "item depois da observação") {
                       cabecalho->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Observação de B");
                       d()->btnAdicionaProduto->Click();
                   } else if (acao == "exclui item 3") {
                       QVERIFY(itens->Locate("ID_ORDEM_TRANSFERENCIA_ITEM", 3));
                       f.dialogs->Answer(mrYes);
                       d()->btnExcluirProduto->Click();
                   } else if (acao == "altera item 2") {
                       QVERIFY(itens->Locate("ID_ORDEM_TRANSFERENCIA_ITEM", 2));
                       d()->btnAlteraProduto->Click();
                   }
                   if (d()->isVisible() && d()->ModalResult() == mrNone) {
                       f.dialogs->Answer(mrNo);
                       d()->B_Sair->Click();
                   }
               }});
        // A header save that is refused stops the item work before its form opens.
        if (noItem)
            QCOMPARE(noItem->Ran(), acao != "item depois da observação");
        QCOMPARE(noBanco("SELECT concat_ws('|', '+' || (data_embarque - current_date), observacao_expedicao, "
                         "(SELECT string_agg(i.id_ordem_transferencia_item || ':' || i.quantidade || ':' || "
                         "i.valor_unitario, ',' ORDER BY i.id_ordem_transferencia_item) "
                         "FROM morva_pcp.ordem_transferencia_item i WHERE i.id_ordem_transferencia = 1)) "
                         "FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1"),
                 gravado);
        QCOMPARE(Mensagens(*f.dialogs), lidas);
    }

    // Text typed into a header field and not left yet is what the release writes and releases.
    void releaseTakesWhatIsTyped_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("esperado");
        const QDate embarque = QDate::currentDate().addDays(10);
        QTest::newRow("shipping date")
            << "edtDataExpedicao" << embarque.toString("ddMMyyyy")
            << "SELECT o.data_embarque || '|' || p.data_entrega FROM morva_pcp.ordem_transferencia o "
               "JOIN morva_ven.pedido p ON p.sequencial_pedido = o.transf_sequencial_pedido "
               "WHERE o.id_ordem_transferencia = 1"
            << embarque.toString("yyyy-MM-dd") + "|" + embarque.toString("yyyy-MM-dd");
        QTest::newRow("remark")
            << "edtObservacaoExpedicao"
            << " e conferir lacres"
            << "SELECT situacao || '|' || observacao_expedicao FROM morva_pcp.ordem_transferencia "
               "WHERE id_ordem_transferencia = 1"
            << "L|Carregar pela manhã e conferir lacres";
    }
    void releaseTakesWhatIsTyped() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, consulta);
        QFETCH(QString, esperado);
        f.abre(1, {[&] {
                   activate(d());
                   auto* controle = d()->findChild<QWidget*>(campo);
                   controle->setFocus();
                   QTRY_VERIFY(controle->hasFocus());
                   if (auto* data = qobject_cast<TDBDateEdit*>(controle)) {
                       data->selectAll();
                       QTest::keyClicks(data, texto);
                   } else {
                       press(Qt::Key_End, Qt::ControlModifier);
                       QTest::keyClicks(controle, texto);
                   }
                   f.dialogs->Answer(mrYes);
                   d()->B_LiberarExpedicao->Click();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(noBanco(consulta), esperado);
        QCOMPARE(Mensagens(*f.dialogs), QStringList{OrdemTransferenciaRegras::LiberarSucesso});
    }

    // A login that may not change records sees order 1 locked: leaving the destination does not
    // bring the item buttons back, and neither the item buttons nor the close write what was typed.
    void readOnlyLockHoldsOnEveryPath() {
        f.banco->restrict(0, 1, 0);
        QList<bool> botoes;
        f.abre(1, {[&] {
                   activate(d());
                   f.cabecalho()->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Sem direito");
                   d()->cmbDestino->setFocus();
                   d()->cmbDestinoExit(nullptr);
                   d()->AplicaSituacao("P");
                   for (QObject* o : std::initializer_list<QObject*>{
                            d()->btnAdicionaProduto, d()->btnAlteraProduto, d()->btnExcluirProduto,
                            d()->Adiciona1, d()->B_LiberarExpedicao, d()->B_Grava})
                       botoes << o->property("enabled").toBool();
                   d()->btnAdicionaProduto->Click();
                   d()->btnExcluirProduto->Click();
                   d()->B_LiberarExpedicao->Click();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(botoes, (QList<bool>{false, false, false, false, false, false}));
        QCOMPARE(
            noBanco(
                "SELECT observacao_expedicao || '|' || situacao || '|' || "
                "(SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 1) "
                "FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1"),
            QString("Carregar pela manhã|P|3"));
        QCOMPARE(f.escritas(1), 0);
        QCOMPARE(f.dialogs->Count(), 0);
    }

    // The server ends the session while the item form is open with a product code typed: "Sair"
    // closes the form at once, the user reads the loss once in his words, and the program goes on.
    void connectionLostWithTheItemFormOpen() {
        FormErro erro;
        bool fechado = false;
        QStringList naAcao;
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            activate(p);
            p->edtProduto->setFocus();
            QTest::keyClicks(p->edtProduto, "1002");
            perdeConexao();
            f.dialogs->Answer(mrNo);
            p->B_Sair->Click();
        });
        f.abre(1, {[&] {
                   d()->btnAdicionaProduto->Click();
                   fechado = F_OrdemTransferenciaDetalheProduto == nullptr;
                   naAcao = erro.Mostrados;
                   d()->B_Sair->Click();
               }});
        QVERIFY(noItem.Ran());
        QVERIFY(fechado);
        QCOMPARE(naAcao, QStringList{Perdida});
        // Closing the detail form afterwards is an action of its own and may say it again.
        QCOMPARE(erro.Mostrados.size() - erro.Mostrados.count(Perdida), 0);
        QVERIFY(!d()->isVisible());
    }

    // The loss found at the commit of a header save: the same single message, in the language the
    // user works in, and the form closes without asking about what it holds.
    void connectionLostAtCommit_data() {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("texto");
        QTest::newRow("Portuguese") << 1 << Perdida;
        QTest::newRow("Spanish")
            << 2 << "Se perdió la conexión con la base de datos. Cierre la ventana y entre nuevamente.";
        QTest::newRow("English")
            << 3 << "The connection to the database was lost. Close the window and log in again.";
    }
    void connectionLostAtCommit() {
        QFETCH(int, idioma);
        QFETCH(QString, texto);
        FormErro erro;
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(idioma);
        bool aberto = true;
        QStringList naAcao;
        f.abre(1, {[&] {
                   d()->OnCommit = [this](bool) { perdeConexao(); };
                   f.cabecalho()->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Perdida no commit");
                   d()->B_Grava->Click();
                   aberto = d()->isVisible() && d()->ModalResult() == mrNone;
                   naAcao = erro.Mostrados;
                   // Left open, the clerk would close it himself.
                   if (aberto) {
                       f.dialogs->Answer(mrNo);
                       d()->B_Sair->Click();
                   }
               }});
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(1);
        QVERIFY(!aberto);
        QCOMPARE(naAcao, QStringList{texto});
        QCOMPARE(erro.Mostrados, QStringList{texto});
        QCOMPARE(f.dialogs->Count(), 0);
        QVERIFY(!d()->isVisible());
        QCOMPARE(noBanco("SELECT observacao_expedicao FROM morva_pcp.ordem_transferencia "
                         "WHERE id_ordem_transferencia = 1"),
                 QString("Carregar pela manhã"));
    }
};

QTEST_MAIN(TestTransferMultiuser)
#include "test_transfer_multiuser.moc"
