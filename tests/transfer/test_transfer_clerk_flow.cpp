// A clerk's flow through the list, the order and the item windows with a second clerk working on a
// real connection of its own: values checked as the database keeps them, a login without the
// change right, a delete or a release meeting the other clerk's work at every isolation level a
// host session may run at, and the list following what was saved in the order.
// The list's check boxes, which the fixture sets.
#include "platform/ui/TCheckBox.h"

#include "DetailTest.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TGridColumn.h"
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <thread>

using namespace OrdemTransferenciaRegras;

namespace {

// Sessions of the test database waiting for a lock.
int Esperando(QSqlQuery& q) {
    q.exec("SELECT pg_stat_clear_snapshot()");
    q.exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
           "AND datname = current_database()");
    return q.next() ? q.value(0).toInt() : 0;
}

// The second clerk: the application's login on a connection of its own, in a thread of its own.
// It runs `antes` in a transaction, then waits until another session waits for a lock (ten
// seconds at most), runs `depois` and commits. Erros holds the server's message of each statement
// refused.
class SegundoBalconista {
public:
    SegundoBalconista(QStringList antes, QStringList depois)
        : m_thread([this, antes = std::move(antes), depois = std::move(depois)] {
              {
                  QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "segundo");
                  db.setHostName(TestDatabase::env("MORVA_DB_HOST"));
                  db.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
                  db.setDatabaseName(TestDatabase::env("MORVA_DB_NAME"));
                  db.setUserName(TestDatabase::env("MORVA_DB_USER", "morva_app"));
                  db.open();
                  QSqlQuery q(db);
                  const auto roda = [&](const QStringList& sqls) {
                      for (const QString& sql : sqls)
                          if (!q.exec(sql))
                              m_erros << q.lastError().databaseText();
                  };
                  q.exec("BEGIN");
                  roda(antes);
                  m_pronto = true;
                  QSqlQuery espera(db);
                  for (int i = 0; i < 1000 && Esperando(espera) < 1; ++i)
                      QThread::msleep(10);
                  roda(depois);
                  q.exec("COMMIT");
              }
              QSqlDatabase::removeDatabase("segundo");
          }) {
        while (!m_pronto)
            QThread::msleep(5);
    }
    ~SegundoBalconista() { Termina(); }
    QStringList Termina() {
        if (m_thread.joinable())
            m_thread.join();
        return m_erros;
    }

private:
    QStringList m_erros;
    std::atomic<bool> m_pronto{false};
    std::thread m_thread;
};

// The texts of the boxes a user read, without the questions asked on the way.
QStringList Mensagens(const ScriptedDialogs& dialogs) {
    QStringList textos;
    for (const Dialogs::Box& box : dialogs.Boxes())
        if (box.kind != Dialogs::Kind::Confirmation)
            textos << box.text;
    return textos;
}

const QString NovoItem = QStringLiteral(
    "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, id_ordem_transferencia, "
    "sequencial_produto, tipo_unidade, quantidade, valor_unitario) VALUES (900, 1, 3, 'P', 10, 30)");

} // namespace

class TestTransferClerkFlow : public QObject {
    Q_OBJECT
    DetalheFixture f;

    TF_OrdemTransferenciaDetalhe* d() const { return f.detalhe(); }
    int noBanco(const QString& sql) const { return f.noBanco(sql).toInt(); }
    int itens(int ordem) const {
        return noBanco(
            QString(
                "SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = %1")
                .arg(ordem));
    }

    static void digita(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }

    // Order 1 opened from the list, a new item typed in the item form (product, quantity and unit
    // price) and "Grava" clicked; the texts the clerk read then, and the item form closed
    // without saving when the save left it open.
    QStringList adicionaDigitando(const QString& produto, const QString& quantidade,
                                  const QString& unitario) {
        QStringList textos;
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            activate(p);
            digita(p->edtProduto, produto);
            press(Qt::Key_Tab);
            digita(p->edtQuantidade, quantidade);
            digita(p->edtValorUnitario, unitario);
            f.dialogs->Clear();
            p->B_Grava->Click();
            textos = Mensagens(*f.dialogs);
            if (formItem()) {
                f.itens()->FieldByName("CODIGO_PRODUTO")->Clear();
                f.dialogs->Answer(mrNo);
                p->B_Sair->Click();
            }
        });
        f.abre(1, {[&] {
                   d()->btnAdicionaProduto->Click();
                   d()->B_Sair->Click();
               }});
        if (!noItem.Ran())
            qWarning("the item entry form was not shown");
        return textos;
    }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f.inicia();
        // Any price goes: the price table's limits take no part here.
        f.banco->db.exec("UPDATE morva.config_morva SET utiliza_tabela_preco = 0");
    }
    void cleanup() { f.termina(); }

    // A quantity or unit price typed with more decimals than the database keeps is checked as it
    // will be stored: one that rounds to zero is refused with the module's own text.
    void valuesCheckedAsStored_data() {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("unitario");
        QTest::addColumn<QString>("texto");
        QTest::newRow("quantity 0,0004") << "0,0004"
                                         << "30,00" << QuantidadeInvalida;
        QTest::newRow("unit price 0,00004") << "10"
                                            << "0,00004" << ValorUnitarioInvalido;
    }
    void valuesCheckedAsStored() {
        QFETCH(QString, quantidade);
        QFETCH(QString, unitario);
        QFETCH(QString, texto);
        QCOMPARE(adicionaDigitando("1003", quantidade, unitario), QStringList{texto});
        QCOMPARE(itens(1), 3);
    }

    // A login without the change right may not cancel, release or undo: the list's "Cancelar" is
    // off and does nothing, and the server's routines refuse the login.
    void changeRightGuardsCancelReleaseUndo() {
        f.banco->restrict(1, 1, 1);
        f.lista->Close();
        QVERIFY(showActive(f.lista));
        f.lista->chkPeriodo->SetChecked(false);
        f.lista->B_Localiza->Click();
        QVERIFY(f.vai(1));
        QVERIFY(!f.lista->B_Cancelar->isEnabled());
        f.lista->B_Cancelar->Click();
        QCOMPARE(f.dialogs->Count(), 0);
        QVERIFY(f.vai(4)); // released
        QVERIFY(!f.lista->B_Cancelar->isEnabled());
        const QStringList rotinas{
            "SELECT pkg_ordem_transferencia.cancelar_ordem_transferencia(1, 'Cancelada sem direito')",
            "SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(1, 'terminal')",
            "SELECT pkg_ordem_transferencia.desfazer_ordem_transferencia(4)"};
        for (const QString& rotina : rotinas) {
            QString erro;
            try {
                f.banco->exec(rotina);
            } catch (const EDatabaseError& e) {
                erro = e.Message();
            }
            QVERIFY2(erro.contains("não tem permissão para alterar a Ordem de Transferência"),
                     qPrintable(rotina));
        }
        QCOMPARE(f.noBanco("SELECT string_agg(situacao, '' ORDER BY id_ordem_transferencia) FROM "
                           "morva_pcp.ordem_transferencia WHERE id_ordem_transferencia IN (1, 4)")
                     .toString(),
                 QString("PL"));
    }

    // The clerk deletes a pending order while the second clerk, holding its items as a release
    // does, releases it: the delete waits for the items before it takes the order, so nobody
    // deadlocks; the release goes through and the clerk reads that the order was changed.
    void deleteWaitsForTheReleasesItems() {
        QVERIFY(f.vai(1));
        SegundoBalconista segundo(
            {"SELECT 1 FROM morva_pcp.ordem_transferencia_item "
             "WHERE id_ordem_transferencia = 1 ORDER BY id_ordem_transferencia_item "
             "FOR NO KEY UPDATE"},
            {"SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(1, 'segundo')"});
        f.dialogs->Answer(mrYes);
        f.lista->B_Exclui->Click();
        QCOMPARE(segundo.Termina(), QStringList());
        QCOMPARE(Mensagens(*f.dialogs), QStringList{EUpdateConflict::UserMessage});
        QCOMPARE(
            f.noBanco("SELECT situacao FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1")
                .toString(),
            QString("L"));
    }

    // The second clerk adds an item while the clerk releases the order. At every isolation level
    // a host session may run at, the release either copies every item of the order into the sales
    // order or is refused, the order left pending.
    void releaseSeesEveryItem_data() {
        QTest::addColumn<QString>("isolamento");
        QTest::addColumn<bool>("liberada");
        QTest::newRow("read committed") << "read committed" << true;
        QTest::newRow("repeatable read") << "repeatable read" << false;
        QTest::newRow("serializable") << "serializable" << false;
    }
    void releaseSeesEveryItem() {
        QFETCH(QString, isolamento);
        QFETCH(bool, liberada);
        f.banco->exec("SET default_transaction_isolation = '" + isolamento + "'");
        QStringList erros;
        f.dialogs->Answer(mrYes);
        f.abre(1, {[&] {
                   SegundoBalconista segundo({NovoItem}, {});
                   d()->B_LiberarExpedicao->Click();
                   erros = segundo.Termina();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(erros, QStringList());
        QCOMPARE(itens(1), 4);
        const QString situacao =
            f.noBanco("SELECT situacao FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1")
                .toString();
        QCOMPARE(situacao, QString(liberada ? "L" : "P"));
        QCOMPARE(noBanco("SELECT count(*) FROM morva_ven.item_pedido ip JOIN morva_ven.pedido p "
                         "ON p.sequencial_pedido = ip.sequencial_pedido WHERE p.id_ordem_transferencia = 1"),
                 liberada ? 4 : 0);
        if (!liberada)
            QVERIFY2(Mensagens(*f.dialogs).join('\n').contains("está sendo alterada por outro usuário"),
                     qPrintable(Mensagens(*f.dialogs).join('\n')));
    }

    // The list's "Valor Total" of an order is its items' values as the detail shows them and as the
    // sales order of its release has them: boxes of a product sold by the kilogram valued by their
    // net weight.
    void listTotalIsTheOrdersTotal() {
        QVERIFY(f.vai(1));
        const double naLista = f.cabecalho()->FieldByName("VALOR_TOTAL")->AsFloat();
        double noDetalhe = 0;
        f.abre(1, {[&] {
                   for (f.itens()->First(); !f.itens()->Eof(); f.itens()->Next())
                       noDetalhe += f.itens()->FieldByName("VALOR_TOTAL")->AsFloat();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(naLista, noDetalhe);
        f.banco->exec("SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(1, 'terminal')");
        QCOMPARE(f.noBanco("SELECT sum(ip.valor_total) FROM morva_ven.item_pedido ip JOIN morva_ven.pedido p "
                           "ON p.sequencial_pedido = ip.sequencial_pedido WHERE p.id_ordem_transferencia = 1")
                     .toDouble(),
                 naLista);
    }

    // Two clerks add the same product to one order at once: the one who saves second reads the
    // module's own refusal of a repeated product, and the item form stays open at the product.
    void sameProductAddedTwiceAtOnce() {
        QStringList textos, erros;
        {
            SegundoBalconista segundo({NovoItem}, {});
            textos = adicionaDigitando("1003", "10", "30,00");
            erros = segundo.Termina();
        }
        QCOMPARE(erros, QStringList());
        QCOMPARE(textos, QStringList{ProdutoRepetido});
        QCOMPARE(itens(1), 4);
    }

    // Once the order window closes after items were saved, the list's row shows the order's new
    // totals.
    void listRowFollowsTheSavedItems() {
        QVERIFY(f.vai(1));
        const double antes = f.cabecalho()->FieldByName("VALOR_TOTAL")->AsFloat();
        QCOMPARE(adicionaDigitando("1003", "10", "30,00"), QStringList());
        QCOMPARE(itens(1), 4);
        QVERIFY(f.vai(1));
        QCOMPARE(f.cabecalho()->FieldByName("VALOR_TOTAL")->AsFloat(), antes + 300);
        QCOMPARE(f.cabecalho()->FieldByName("VALOR_TOTAL")->AsFloat(),
                 f.noBanco("SELECT valor_total FROM morva_pcp.ordem_transferencia_total "
                           "WHERE id_ordem_transferencia = 1")
                     .toDouble());
        QVERIFY(!f.cabecalho()->UpdatesPending());
    }

    // Esc or F4 typed with the destination's drop-down list open closes the list only: the order
    // window stays with the destination as it was, asking nothing, the focus on the destination.
    void dropDownKeysCloseOnlyTheList_data() {
        QTest::addColumn<Qt::Key>("tecla");
        QTest::newRow("Esc") << Qt::Key_Escape;
        QTest::newRow("F4") << Qt::Key_F4;
    }
    void dropDownKeysCloseOnlyTheList() {
        QFETCH(Qt::Key, tecla);
        bool listaAberta = false, listaFechada = false, janelaAberta = false, focoNoDestino = false;
        QString destinoAntes, destinoDepois;
        f.abre(1, {[&] {
                   activate(d());
                   d()->cmbDestino->setFocus();
                   destinoAntes = d()->cmbDestino->currentText();
                   pressAtWindow(d(), Qt::Key_F4);
                   listaAberta = QApplication::activePopupWidget() != nullptr;
                   pressAtWindow(d(), Qt::Key_Down);
                   pressAtWindow(d(), tecla);
                   QTest::qWait(20);
                   listaFechada = QApplication::activePopupWidget() == nullptr;
                   janelaAberta = d()->isVisible() && d()->ModalResult() == mrNone;
                   focoNoDestino = QApplication::focusWidget() == d()->cmbDestino;
                   destinoDepois = d()->cmbDestino->currentText();
                   if (QWidget* lista = QApplication::activePopupWidget())
                       lista->close();
                   if (janelaAberta) {
                       f.dialogs->Answer(mrNo);
                       d()->B_Sair->Click();
                   }
               }});
        QVERIFY(listaAberta);
        QVERIFY(listaFechada);
        QVERIFY(janelaAberta);
        QVERIFY(focoNoDestino);
        QCOMPARE(destinoDepois, destinoAntes);
        QCOMPARE(Mensagens(*f.dialogs), QStringList());
    }

    // A product sold by the kilogram checks "Quilos": the focus, tabbing on from the product,
    // shows on that item; and the item grid's "Descrição" shows the demo products' whole names.
    void unitFocusAndDescriptionWidth() {
        bool quilosMarcado = false, focoEmQuilos = false;
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            activate(p);
            digita(p->edtProduto, "1003");
            press(Qt::Key_Tab);
            quilosMarcado = p->rgTipoUnidadeMedida->Button(1)->isChecked();
            focoEmQuilos = QApplication::focusWidget() == p->rgTipoUnidadeMedida->Button(1);
            f.itens()->FieldByName("CODIGO_PRODUTO")->Clear();
            f.dialogs->Answer(mrNo);
            p->B_Sair->Click();
        });
        int largura = 0;
        QFontMetrics fonte(d()->font());
        f.abre(1, {[&] {
                   fonte = QFontMetrics(d()->cxGridProdutoDBBandedTableView->font());
                   for (TGridColumn* c : d()->cxGridProdutoDBBandedTableView->Columns())
                       if (c->FieldName() == "DESCRICAO_PRODUTO")
                           largura = c->Width();
                   d()->btnAdicionaProduto->Click();
                   d()->B_Sair->Click();
               }});
        QVERIFY(noItem.Ran());
        QVERIFY(quilosMarcado);
        QVERIFY(focoEmQuilos);
        QSqlQuery nomes(QSqlDatabase::database(f.banco->db.connectionName()));
        QVERIFY(nomes.exec("SELECT descricao FROM morva_ven.produto"));
        while (nomes.next())
            QVERIFY2(fonte.horizontalAdvance(nomes.value(0).toString()) + 12 <= largura,
                     qPrintable(nomes.value(0).toString()));
    }
};

QTEST_MAIN(TestTransferClerkFlow)
#include "test_transfer_clerk_flow.moc"
