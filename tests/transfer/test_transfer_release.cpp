// The release to shipping and its undo from the transfer order detail form, on the demo group's
// database and the offscreen platform: the questions and messages, the server's refusals, the
// list searched again and the order read again with its button and edit rules.
// The list's check boxes, which the fixture sets.
#include "platform/ui/TCheckBox.h"

#include "DetailTest.h"
#include "Screenshot.h"
#include "framework/U_Erro.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBText.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TPanel.h"
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>

using namespace OrdemTransferenciaRegras;

namespace {

// What the detail form showed after a click on the release button.
struct Visto {
    QString legenda;
    bool habilitado = false;
    bool somenteLeitura = false;
    QString situacao;
    QString pedido;
    int id = 0;
    int estado = 0;
    bool painelAbate = false;
};

} // namespace

class TestTransferRelease : public QObject {
    Q_OBJECT
    DetalheFixture f;

    TF_OrdemTransferenciaDetalhe* d() const { return f.detalhe(); }
    TF_OrdemTransferencia* lista() const { return f.lista; }
    QVariant noBanco(const QString& sql) const { return f.noBanco(sql); }
    QString situacao(int id) const {
        return noBanco(
                   QString(
                       "SELECT situacao FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = %1")
                       .arg(id))
            .toString();
    }
    int pedidos(int id) const {
        return noBanco(
                   QString("SELECT count(*) FROM morva_ven.pedido WHERE id_ordem_transferencia = %1").arg(id))
            .toInt();
    }
    Visto ve() const {
        Visto v;
        v.legenda = d()->B_LiberarExpedicao->Caption();
        v.habilitado = d()->B_LiberarExpedicao->Enabled();
        v.somenteLeitura = d()->cmbEmpresa->ReadOnly();
        v.situacao = d()->txtSituacao->text();
        v.pedido = f.cabecalho()->FieldByName("TRANSF_SEQUENCIAL_PEDIDO")->AsString();
        v.id = f.cabecalho()->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger();
        v.estado = int(f.cabecalho()->State());
        v.painelAbate = !d()->pnlDataAbate->isHidden();
        return v;
    }
    // The situation boxes of the list, in the order pending, released, shipped, in transit,
    // cancelled, closed, received.
    QList<bool> caixas() const {
        QList<bool> c;
        for (TCheckBox* chk :
             {lista()->chkPendente, lista()->chkLiberadoExpedicao, lista()->chkExpedido,
              lista()->chkEmTransito, lista()->chkCancelado, lista()->chkFechado, lista()->chkRecepcionado})
            c << chk->Checked();
        return c;
    }
    // Searches the list with these situation boxes.
    void procura(const QList<bool>& c) {
        const QList<TCheckBox*> chk{lista()->chkPendente,    lista()->chkLiberadoExpedicao,
                                    lista()->chkExpedido,    lista()->chkEmTransito,
                                    lista()->chkCancelado,   lista()->chkFechado,
                                    lista()->chkRecepcionado};
        for (int i = 0; i < chk.size(); ++i)
            chk[i]->SetChecked(c[i]);
        lista()->B_Localiza->Click();
    }
    // Opens order id, hides the slaughter-date panel (the destination check shows it again for an
    // order of operation 'A'), clicks the release button and looks at the form.
    Visto clica(int id) {
        Visto v;
        f.abre(id, {[&] {
                   d()->pnlDataAbate->hide();
                   f.dialogs->Clear();
                   d()->B_LiberarExpedicao->Click();
                   v = ve();
                   d()->B_Sair->Click();
               }});
        return v;
    }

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

    // Order 1 is pending with priced items: the confirmation names it, the server links a sales
    // order, the list comes back with the pending and released boxes ticked and the others as
    // last searched, and the order is shown again released and read-only.
    void releaseAPendingOrder() {
        procura({true, false, true, false, false, true, false});
        f.dialogs->Answer(mrYes);
        const Visto v = clica(1);
        QCOMPARE(f.dialogs->Texts(),
                 (QStringList{"Deseja liberar a Ordem de Transferência 1 ?", LiberarSucesso}));
        QCOMPARE(f.dialogs->Boxes()[0].kind, Dialogs::Kind::Confirmation);
        QCOMPARE(f.dialogs->Boxes()[1].kind, Dialogs::Kind::Information);
        QCOMPARE(situacao(1), QString("L"));
        QCOMPARE(pedidos(1), 1);
        const QString pedido = noBanco("SELECT transf_sequencial_pedido FROM morva_pcp.ordem_transferencia "
                                       "WHERE id_ordem_transferencia = 1")
                                   .toString();
        QCOMPARE(v.pedido, pedido);
        QCOMPARE(caixas(), (QList<bool>{true, true, true, false, false, true, false}));
        QCOMPARE(v.id, 1);
        QCOMPARE(v.estado, int(dsEdit));
        QCOMPARE(v.legenda, QString("&Desfazer"));
        QVERIFY(v.habilitado);
        QCOMPARE(v.situacao, QString("Liberado Expedição"));
        QVERIFY(v.somenteLeitura);
    }

    // A changed header is saved before the release; an unchanged one is not written again.
    void aChangedHeaderIsSavedFirst() {
        f.dialogs->Answer(mrYes);
        f.abre(1, {[&] {
                   f.cabecalho()->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("Carregar à tarde");
                   d()->B_LiberarExpedicao->Click();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(noBanco("SELECT observacao_expedicao FROM morva_pcp.ordem_transferencia "
                         "WHERE id_ordem_transferencia = 1")
                     .toString(),
                 QString("Carregar à tarde"));
        QCOMPARE(f.escritas(1), 2); // the header, then the server's release
        QCOMPARE(situacao(1), QString("L"));
    }

    // "No" to the undo calls nothing, but the list and the form are brought up to date.
    void undoAnsweredNo() {
        procura({false, true, false, false, false, false, false});
        const QVariant antes = noBanco("SELECT transf_sequencial_pedido FROM morva_pcp.ordem_transferencia "
                                       "WHERE id_ordem_transferencia = 4");
        f.dialogs->Answer(mrNo);
        const Visto v = clica(4);
        QCOMPARE(f.dialogs->Texts(),
                 QStringList{"Deseja cancelar a liberação da Ordem de Transferência 4 ?"});
        QCOMPARE(situacao(4), QString("L"));
        QCOMPARE(noBanco("SELECT transf_sequencial_pedido FROM morva_pcp.ordem_transferencia "
                         "WHERE id_ordem_transferencia = 4"),
                 antes);
        QCOMPARE(caixas().mid(0, 2), (QList<bool>{true, true}));
        QVERIFY(lista()->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", 1)); // pending orders listed again
        QCOMPARE(v.legenda, QString("&Desfazer"));
        QCOMPARE(v.id, 4);
    }

    void undo() {
        f.dialogs->Answer(mrYes);
        const Visto v = clica(4);
        QCOMPARE(f.dialogs->Texts(),
                 (QStringList{"Deseja cancelar a liberação da Ordem de Transferência 4 ?", DesfazerSucesso}));
        QCOMPARE(situacao(4), QString("P"));
        QCOMPARE(pedidos(4), 0);
        QCOMPARE(v.legenda, QString("&Liberar"));
        QCOMPARE(v.situacao, QString("Pendente"));
        QVERIFY(!v.somenteLeitura);
    }

    // With a transaction of the host's open on the connection, a release or an undo that the
    // clerk is told is done is committed, the host's transaction with it (as the record window's
    // save commits it); one the server refuses undoes the module's work alone and leaves the
    // host's transaction open and usable.
    void releaseInsideTheHostsTransaction_data() {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<bool>("recusa");
        QTest::addColumn<QString>("situacaoDepois");
        QTest::newRow("release") << 1 << false << "L";
        QTest::newRow("undo") << 4 << false << "P";
        QTest::newRow("refused undo") << 4 << true << "L";
    }
    void releaseInsideTheHostsTransaction() {
        QFETCH(int, ordem);
        QFETCH(bool, recusa);
        QFETCH(QString, situacaoDepois);
        if (recusa)
            f.banco->db.exec("INSERT INTO morva_mat.nota_saida (sequencial_nota_saida, nota_saida, serie, "
                             "codigo_empresa, sequencial_pedido, data_emissao, valor_total) SELECT 99, 12345, "
                             "'1', 1, transf_sequencial_pedido, current_date, 0 FROM "
                             "morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 4");
        procura({true, true, false, false, false, false, false});
        QSqlDatabase host = f.banco->db.app();
        QVERIFY(host.transaction());
        QSqlQuery daHost(host);
        QVERIFY2(daHost.exec("INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, "
                             "codigo_empresa, codigo_empresa_destino, data_embarque, situacao) VALUES "
                             "(950, 1, 2, current_date, 'P')"),
                 qPrintable(daHost.lastError().text()));
        f.dialogs->Answer(mrYes);
        clica(ordem);
        const QString sucesso = ordem == 1 ? LiberarSucesso : DesfazerSucesso;
        QCOMPARE(f.dialogs->Texts().contains(sucesso), !recusa);
        // What another session sees: the clerk's work is committed when the clerk is told so.
        QCOMPARE(situacao(ordem), situacaoDepois);
        const QString daHostVisivel = "SELECT count(*) FROM morva_pcp.ordem_transferencia "
                                      "WHERE id_ordem_transferencia = 950";
        QCOMPARE(noBanco(daHostVisivel).toInt(), recusa ? 0 : 1);
        if (recusa) {
            // Still the host's, and usable: its commit keeps its row.
            QVERIFY2(daHost.exec("SELECT 1"), qPrintable(daHost.lastError().text()));
            QVERIFY2(host.commit(), qPrintable(host.lastError().text()));
            QCOMPARE(noBanco(daHostVisivel).toInt(), 1);
        } else {
            // Committed with the clerk's work: the host's rollback undoes none of it.
            host.rollback();
            QCOMPARE(situacao(ordem), situacaoDepois);
            QCOMPARE(noBanco(daHostVisivel).toInt(), 1);
        }
    }

    // An undo the server refuses says why, and the form is brought up to date all the same.
    void undoRefusedByTheServer() {
        f.banco->db.exec(
            "INSERT INTO morva_mat.nota_saida (sequencial_nota_saida, nota_saida, serie, codigo_empresa, "
            "sequencial_pedido, data_emissao, valor_total) SELECT 99, 12345, '1', 1, "
            "transf_sequencial_pedido, current_date, 0 FROM morva_pcp.ordem_transferencia "
            "WHERE id_ordem_transferencia = 4");
        procura({false, true, false, false, false, false, false});
        f.dialogs->Answer(mrYes);
        const Visto v = clica(4);
        QCOMPARE(f.dialogs->Count(), 2);
        QCOMPARE(f.dialogs->Boxes()[1].kind, Dialogs::Kind::Error);
        QCOMPARE(f.dialogs->Texts()[1],
                 DesfazerFalha +
                     "\nATENÇÃO! A liberação da Ordem de Transferência 4 não pode ser desfeita: já tem a "
                     "Nota Fiscal de saída 12345 emitida. Cancele a nota antes.");
        QCOMPARE(situacao(4), QString("L"));
        QCOMPARE(caixas().mid(0, 2), (QList<bool>{true, true}));
        QCOMPARE(v.legenda, QString("&Desfazer"));
    }

    // A release the server refuses reaches the error form with what blocks it; the list is not
    // searched again, the button still offers the release, and the destination check still runs.
    void releaseRefusedByTheServer_data() {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no items")
            << ""
            << "ATENÇÃO! A Ordem de Transferência 901 não tem itens. Inclua os produtos antes de "
               "liberar.";
        QTest::newRow("an item without unit price")
            << "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
               "id_ordem_transferencia, "
               "sequencial_produto, tipo_unidade, quantidade, valor_unitario) VALUES (9011, 901, 3, 'P', 10, "
               "0)"
            << "ATENÇÃO! A Ordem de Transferência 901 tem item sem valor unitário: 1003 - Contra-filé Bovino "
               "Congelado. Informe o valor antes de liberar.";
    }
    void releaseRefusedByTheServer() {
        QFETCH(QString, ajuste);
        QFETCH(QString, motivo);
        // From company 1 to company 4: an order of operation 'A', whose slaughter-date panel the
        // destination check shows.
        Ordens{f.banco->db}.addOrder(901, 1, 4, QDate::currentDate(), "P");
        if (!ajuste.isEmpty())
            f.banco->db.exec(ajuste);
        procura({true, false, false, false, false, false, false});
        F_Erro = new TF_Erro();
        QStringList erros;
        Application()->SetOnException(F_Erro, [&](QObject* s, const Exception& e) {
            erros << e.Message();
            F_Erro->Translate(s, e);
        });
        QString mostrado;
        Quando erro([] { return F_Erro->isVisible(); },
                    [&] {
                        mostrado = F_Erro->Memo1->toPlainText();
                        F_Erro->SetModalResult(mrOk);
                    });
        f.dialogs->Answer(mrYes);
        const Visto v = clica(901);
        QVERIFY(erro.Ran());
        QCOMPARE(erros, QStringList{LiberarFalha + "\n" + motivo});
        QCOMPARE(mostrado, LiberarFalha + "\n" + motivo);
        QCOMPARE(f.dialogs->Texts(), QStringList{"Deseja liberar a Ordem de Transferência 901 ?"});
        QCOMPARE(situacao(901), QString("P"));
        QCOMPARE(pedidos(901), 0);
        QCOMPARE(caixas(), (QList<bool>{true, false, false, false, false, false, false}));
        QCOMPARE(v.legenda, QString("&Liberar"));
        QVERIFY(v.painelAbate);
    }

    // Which orders the button serves: an order of operation 'A' already shipped may still be
    // undone; a cancelled, closed, received or travelling order offers nothing, and a click only
    // runs the destination check.
    void buttonBySituation_data() {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("shipped, operation A") << 5 << "&Desfazer" << true;
        QTest::newRow("cancelled") << 10 << "&Liberar" << false;
        QTest::newRow("closed") << 8 << "&Desfazer" << false;
        QTest::newRow("received") << 15 << "&Desfazer" << false;
        QTest::newRow("in transit") << 902 << "&Liberar" << false;
    }
    void buttonBySituation() {
        QFETCH(int, ordem);
        QFETCH(QString, legenda);
        QFETCH(bool, habilitado);
        if (ordem == 902) {
            // An order of operation 'A' carried on by transport.
            f.banco->db.exec(
                "INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
                "codigo_empresa_destino, data_embarque, situacao, operacao) "
                "VALUES (902, 1, 4, current_date, 'T', 'A')");
        }
        procura({true, true, true, true, true, true, true});
        const QString antes = situacao(ordem);
        Visto v;
        f.abre(ordem, {[&] {
                   v = ve();
                   d()->pnlDataAbate->hide();
                   d()->B_LiberarExpedicao->Click();
                   v.painelAbate = !d()->pnlDataAbate->isHidden();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(v.legenda, legenda);
        QCOMPARE(v.habilitado, habilitado);
        QCOMPARE(situacao(ordem), antes);
        if (!habilitado) {
            QCOMPARE(f.dialogs->Count(), 0);
            QCOMPARE(v.painelAbate, ordem == 902); // only the destination check ran
        }
    }

    // What a clerk does on the demo group: a priced item added from the keyboard to pending order
    // 2, the order released (the sales order's number shows), then the release undone. Pictures of
    // the windows are kept under the build folder's screenshots.
    void demoWalkthrough() {
        QString gravado, liberado, desfeito, numeroPedido;
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            activate(p);
            QTest::keyClicks(p->edtProduto, "1002");
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            QTest::keyClicks(p->edtQuantidade, "12");
            press(Qt::Key_Return);
            p->edtValorUnitario->selectAll();
            QTest::keyClicks(p->edtValorUnitario, "24,90");
            press(Qt::Key_Return);
            gravado = SaveScreenshot(p, "release_item");
            press(Qt::Key_S, Qt::ControlModifier);
        });
        f.abre(2, {[&] {
                   activate(d());
                   d()->cxGridProdutoDBBandedTableView->setFocus();
                   press(Qt::Key_Insert);
                   f.dialogs->Answer(mrYes);
                   d()->B_LiberarExpedicao->Click();
                   numeroPedido = d()->findChild<TDBText*>("txtTRANSF_SEQUENCIAL_PEDIDO")->text();
                   liberado = SaveScreenshot(d(), "release_released");
                   f.dialogs->Answer(mrYes);
                   d()->B_LiberarExpedicao->Click();
                   desfeito = SaveScreenshot(d(), "release_undone");
                   d()->B_Sair->Click();
               }});
        QVERIFY(noItem.Ran());
        QCOMPARE(f.dialogs->Texts(),
                 (QStringList{"Deseja liberar a Ordem de Transferência 2 ?", LiberarSucesso,
                              "Deseja cancelar a liberação da Ordem de Transferência 2 ?", DesfazerSucesso}));
        QCOMPARE(
            f.noBanco(
                 "SELECT concat_ws('|', quantidade, valor_unitario) FROM morva_pcp.ordem_transferencia_item "
                 "WHERE id_ordem_transferencia = 2 AND sequencial_produto = 2")
                .toString(),
            QString("12.000|24.9000"));
        QVERIFY(!numeroPedido.isEmpty());
        QVERIFY(numeroPedido.toInt() > 0);
        QCOMPARE(situacao(2), QString("P"));
        QCOMPARE(pedidos(2), 0);
        QVERIFY(!gravado.isEmpty() && !liberado.isEmpty() && !desfeito.isEmpty());
    }
};

QTEST_MAIN(TestTransferRelease)
#include "test_transfer_release.moc"
