// The save check of a transfer order item on the demo group's database, through the item entry
// form on the offscreen platform: each refusal with its text, its field and a save that writes
// nothing and leaves the form open; the price limits of the transfer price table; the price row
// asked with the order's commercial data.
// The list's check boxes, which the fixture sets.
#include "platform/ui/TCheckBox.h"

#include "DetailTest.h"
#include "platform/db/TParams.h"
#include "platform/ui/TDBEdit.h"
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QApplication>

using namespace OrdemTransferenciaRegras;

namespace {

// What one save through the item entry form left behind.
struct Gravacao {
    QStringList textos;
    QString foco;            // the focused field after the save
    bool formAberto = false; // the item entry form still shown
    bool transacao = false;  // a transaction left open
    QVariant sequencial;     // SEQUENCIAL_PRODUTO written into the item
    QVariant peso;           // PESO_LIQUIDO written into the item
    int itens = 0;           // saved items of the order
};

// Order 1 goes from company 1 to company 2 (customer 102, charge species 3) with table 200 (base
// table 100), payment condition 2, agent 1 and an order category without approval.
constexpr int Ordem = 1;

} // namespace

class TestTransferItemSave : public QObject {
    Q_OBJECT
    DetalheFixture f;

    TF_OrdemTransferenciaDetalhe* d() const { return f.detalhe(); }
    TQuery* item() const { return f.itens(); }
    int itensNoBanco(int ordem) const {
        return f
            .noBanco(QString("SELECT count(*) FROM morva_pcp.ordem_transferencia_item "
                             "WHERE id_ordem_transferencia = %1")
                         .arg(ordem))
            .toInt();
    }
    void sql(const QString& s) const { f.banco->db.exec(s); }

    // Adds (or, with alterar, changes the first item of) an order through the item entry form with
    // the values written straight into the item, the focus on the quantity, then saves with
    // "Grava". The product's own checks of the entry form do not run: the code field is never left.
    Gravacao grava(int ordem, const QString& produto, const QString& tipo, double quantidade, double unitario,
                   bool alterar = false) {
        Gravacao g;
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            activate(p);
            p->edtQuantidade->setFocus();
            if (!produto.isNull())
                item()->FieldByName("CODIGO_PRODUTO")->SetAsString(produto);
            item()->FieldByName("TIPO_UNIDADE")->SetAsString(tipo);
            item()->FieldByName("QUANTIDADE")->SetAsFloat(quantidade);
            item()->FieldByName("VALOR_UNITARIO")->SetAsFloat(unitario);
            f.dialogs->Clear();
            p->B_Grava->Click();
            g.textos = f.dialogs->Texts();
            QWidget* foco = QApplication::focusWidget();
            g.foco = foco ? foco->objectName() : QString();
            g.formAberto = formItem() != nullptr;
            g.transacao = DataModule_Library->Database1->InTransaction();
            g.sequencial = item()->FieldByName("SEQUENCIAL_PRODUTO")->Value();
            g.peso = item()->FieldByName("PESO_LIQUIDO")->Value();
            g.itens = itensNoBanco(ordem);
            if (formItem()) {
                // Left empty, the code field checks nothing on the way out.
                item()->FieldByName("CODIGO_PRODUTO")->Clear();
                f.dialogs->Answer(mrNo);
                p->B_Sair->Click();
            }
        });
        f.abre(ordem, {[&] {
                   if (alterar)
                       d()->btnAlteraProduto->Click();
                   else
                       d()->btnAdicionaProduto->Click();
                   d()->B_Sair->Click();
               }});
        if (!noItem.Ran())
            qWarning("the item entry form was not shown");
        return g;
    }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f.inicia();
    }
    void cleanup() { f.termina(); }

    // Every refusal before the price rules: its text, the field it sends the user to, nothing
    // written, no transaction left, the form open, and what the check wrote into the item kept.
    void refusals_data() {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("foco");
        QTest::addColumn<QVariant>("sequencial");
        QTest::newRow("quantity 0") << ""
                                    << "1003"
                                    << "P" << 0.0 << QuantidadeInvalida << "edtQuantidade" << QVariant();
        QTest::newRow("negative quantity")
            << ""
            << "1003"
            << "P" << -5.0 << QuantidadeInvalida << "edtQuantidade" << QVariant();
        QTest::newRow("a line the agent does not sell")
            << ""
            << "4001"
            << "P" << 10.0 << RepresentanteNaoVende << "edtProduto" << QVariant();
        QTest::newRow("a code of no product")
            << ""
            << "X999"
            << "P" << 10.0 << RepresentanteNaoVende << "edtProduto" << QVariant();
        QTest::newRow("no net weight") << ""
                                       << "3002"
                                       << "U" << 10.0 << SemPesoLiquido << "edtQuantidade" << QVariant(7.0);
        QTest::newRow("the product already in the order")
            << ""
            << "1001"
            << "P" << 10.0 << ProdutoRepetido << "edtProduto" << QVariant(1.0);
        QTest::newRow("product missing from the base table")
            << "DELETE FROM morva_ven.item_preco WHERE sequencial_tabela_preco = 1 AND sequencial_produto = 3"
            << "1003"
            << "P" << 10.0 << "ATENÇÃO! O Produto 1003 não está informado na Tabela Base 100 .Verifique!"
            << "edtProduto" << QVariant(3.0);
    }
    void refusals() {
        QFETCH(QString, ajuste);
        QFETCH(QString, produto);
        QFETCH(QString, tipo);
        QFETCH(double, quantidade);
        QFETCH(QString, texto);
        QFETCH(QString, foco);
        QFETCH(QVariant, sequencial);
        if (!ajuste.isEmpty())
            sql(ajuste);
        const Gravacao g = grava(Ordem, produto, tipo, quantidade, 45.0);
        QCOMPARE(g.textos, QStringList{texto});
        QCOMPARE(f.dialogs->Boxes().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(g.foco, foco);
        QVERIFY(g.formAberto);
        QVERIFY(!g.transacao);
        QCOMPARE(g.itens, 3);
        QCOMPARE(g.sequencial.isNull(), sequencial.isNull());
        if (!sequencial.isNull())
            QCOMPARE(g.sequencial.toDouble(), sequencial.toDouble());
    }

    // The first item changed with its own product passes the duplicate check.
    void changingAnItemKeepsItsProduct() {
        QVERIFY(f.vai(Ordem));
        const Gravacao g = grava(Ordem, QString(), "P", 480.0, 38.5, true);
        QCOMPARE(g.textos, QStringList());
        QVERIFY(!g.formAberto);
        QCOMPARE(f.noBanco("SELECT quantidade FROM morva_pcp.ordem_transferencia_item "
                           "WHERE id_ordem_transferencia_item = 1")
                     .toDouble(),
                 480.0);
    }

    // Without a destination the order data are 0: only agent 0's lines can be sold.
    void orderWithoutDestination() {
        Ordens{f.banco->db}.addOrder(900, 1, QVariant(), QDate::currentDate(), "P");
        f.lista->B_Localiza->Click();
        Gravacao g = grava(900, "1003", "P", 10.0, 43.5);
        QCOMPARE(g.textos, QStringList{RepresentanteNaoVende});
        QCOMPARE(d()->vCodigoRepresentante, 0.0);
        sql("INSERT INTO morva_fin.representante (codigo_representante, razao_social, "
            "percentual_limite_pedido, "
            "id_tipo_comissao) VALUES (0, 'Sem agente', 0, 1);"
            "INSERT INTO morva_ven.linha_representante (codigo_representante, sequencial_linha) VALUES (0, "
            "1)");
        g = grava(900, "1003", "P", 10.0, 43.5);
        QCOMPARE(g.textos, QStringList());
        QCOMPARE(g.itens, 1);
    }

    // The limits of the transfer price table for product 1003 in order 1, prices rounded to four
    // decimals; each row says how the demo tables are set for it.
    void priceLimits_data() {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<double>("unitario");
        QTest::addColumn<QString>("texto"); // empty: saved without a word
        QTest::addColumn<bool>("gravado");
        // Base table price 10.00, list price 12.00 with a maximum of 20, promotion 2.50 off.
        const QString promocao = "UPDATE morva_ven.item_preco SET preco = 10 WHERE sequencial_tabela_preco = "
                                 "1 AND sequencial_produto = 3;"
                                 "UPDATE morva_ven.item_preco SET preco = 12, preco_maximo = 20 "
                                 "WHERE sequencial_tabela_preco = 2 AND sequencial_produto = 3;"
                                 "INSERT INTO morva_ven.promocao_produto (id_promocao, sequencial_produto, "
                                 "desconto, valor_desconto) "
                                 "VALUES (2, 3, 0, 2.5);";
        QTest::newRow("at the promotional price") << promocao << 9.50 << "" << true;
        QTest::newRow("below the promotional price")
            << promocao << 9.49 << "Valor unitário não pode ser menor que 9,5000 !" << false;
        const QString liberado =
            promocao +
            "INSERT INTO morva_ven.liberacao_preco VALUES (20, 2, 3, 1, 1, 102, 0, current_date - 30, "
            "current_date + 60, NULL, 9.0)";
        QTest::newRow("at the liberated price") << liberado << 9.00 << "" << true;
        QTest::newRow("below the liberated price")
            << liberado << 8.99 << "ATENÇÃO! Valor unitário não pode ser menor que 9,0000 !" << false;
        // No base table; a minimum with a fifth decimal, a maximum of 12.
        const QString minimo =
            "UPDATE morva_ven.tabela_preco SET sequencial_tabela_base = NULL "
            "WHERE sequencial_tabela_preco = 2;"
            "ALTER TABLE morva_ven.item_preco ALTER COLUMN preco_minimo TYPE numeric;"
            "UPDATE morva_ven.item_preco SET preco = 10, preco_minimo = 5.00004, preco_maximo = 12 "
            "WHERE sequencial_tabela_preco = 2 AND sequencial_produto = 3;";
        QTest::newRow("at a minimum that rounds to the price") << minimo << 5.0 << "" << true;
        QTest::newRow("below the minimum")
            << minimo << 4.9999 << "Valor unitário não pode ser menor que 5,0000 !" << false;
        QTest::newRow("above the maximum")
            << minimo << 12.5 << "O valor máximo permitido é de R$ 12,0000" << false;
        const QString aprovacao =
            minimo + "UPDATE morva_pcp.parametros_transferencia SET sequencial_categoria_pedido_ot = 2 "
                     "WHERE codigo_empresa = 1;";
        QTest::newRow("above the maximum, sent for approval")
            << aprovacao << 12.5
            << "O valor máximo permitido é de R$ 12,0000. O Pedido será enviado para Aprovação!" << true;
        QTest::newRow("above the maximum, approval but METODO_O")
            << aprovacao + "UPDATE morva.config_morva SET calculo_faturamento = 'METODO_O'" << 12.5
            << "O valor máximo permitido é de R$ 12,0000" << false;
        const QString liberadoAcima =
            minimo +
            "INSERT INTO morva_ven.liberacao_preco VALUES (20, 2, 3, 1, 1, 102, 0, current_date - 30, "
            "current_date + 60, NULL, 13.0)";
        QTest::newRow("above the maximum, up to the liberated price") << liberadoAcima << 12.9 << "" << true;
        QTest::newRow("above the liberated price")
            << liberadoAcima << 13.1 << "O valor máximo permitido é de R$ 13,0000" << false;
        // A price of zero or below is refused whatever the limits say, as the release would refuse it.
        QTest::newRow("unit price 0") << minimo + "UPDATE morva_ven.item_preco SET preco_minimo = 0" << 0.0
                                      << ValorUnitarioInvalido << false;
        QTest::newRow("negative unit price, price rules off")
            << minimo + "DELETE FROM morva.config_morva" << -1.0 << ValorUnitarioInvalido << false;
        // The item form suggests to cents what the limits keep to four decimals: its suggestion of
        // a limit meets that limit, and a refusal names the limit so applied; a cent beyond it
        // does not.
        const QString promocaoArredondada =
            promocao + "UPDATE morva_ven.item_preco SET preco = 11.27 WHERE sequencial_tabela_preco = 2 "
                       "AND sequencial_produto = 3;"
                       "UPDATE morva_ven.promocao_produto SET desconto = 12.5, valor_desconto = 0 "
                       "WHERE id_promocao = 2 AND sequencial_produto = 3;";
        const double sugestaoPromocao = TF_OrdemTransferenciaDetalheProduto::ArredondaPreco(
            TF_OrdemTransferenciaDetalheProduto::PrecoPromocaoProduto(11.27, 12.5, 0));
        QTest::newRow("the suggestion of a 12.5 % promotion on 11.27 (9.8613)")
            << promocaoArredondada << sugestaoPromocao << "" << true;
        QTest::newRow("a cent below the suggestion of the promotion")
            << promocaoArredondada << sugestaoPromocao - 0.01
            << "Valor unitário não pode ser menor que 9,8600 !" << false;
        const QString maximoArredondado =
            minimo + "UPDATE morva_ven.item_preco SET preco = 3.335, preco_minimo = 0, preco_maximo = 3.335 "
                     "WHERE sequencial_tabela_preco = 2 AND sequencial_produto = 3;";
        const double sugestaoTabela = TF_OrdemTransferenciaDetalheProduto::ArredondaPreco(3.335);
        QTest::newRow("the suggestion of a list price of 3.3350 that is the maximum")
            << maximoArredondado << sugestaoTabela << "" << true;
        QTest::newRow("a cent above the suggestion of the maximum")
            << maximoArredondado << sugestaoTabela + 0.01 << "O valor máximo permitido é de R$ 3,3400"
            << false;
        const QString semLinha = "UPDATE morva_ven.tabela_preco SET sequencial_tabela_base = NULL "
                                 "WHERE sequencial_tabela_preco = 2;"
                                 "DELETE FROM morva_ven.item_preco WHERE sequencial_tabela_preco = 2 "
                                 "AND sequencial_produto = 3;";
        QTest::newRow("no price row")
            << semLinha << 1.0 << "O valor máximo permitido é de R$ 0,0000" << false;
        QTest::newRow("no price row, sent for approval")
            << semLinha + "UPDATE morva_pcp.parametros_transferencia SET sequencial_categoria_pedido_ot = 2 "
                          "WHERE codigo_empresa = 1;"
            << 1.0 << "O valor máximo permitido é de R$ 0,0000. O Pedido será enviado para Aprovação!"
            << true;
        // The price rules switched off: any price goes.
        QTest::newRow("price rules absent")
            << minimo + "DELETE FROM morva.config_morva" << 99.0 << "" << true;
        QTest::newRow("price rules 0")
            << minimo + "UPDATE morva.config_morva SET utiliza_tabela_preco = 0" << 99.0 << "" << true;
        QTest::newRow("price rules not comparable")
            << minimo + "ALTER TABLE morva.config_morva ALTER COLUMN utiliza_tabela_preco TYPE text;"
                        "UPDATE morva.config_morva SET utiliza_tabela_preco = 'S'"
            << 99.0 << "" << true;
        QTest::newRow("price rules 1")
            << minimo << 99.0 << "O valor máximo permitido é de R$ 12,0000" << false;
    }
    void priceLimits() {
        QFETCH(QString, ajuste);
        QFETCH(double, unitario);
        QFETCH(QString, texto);
        QFETCH(bool, gravado);
        sql(ajuste);
        const Gravacao g = grava(Ordem, "1003", "P", 10.0, unitario);
        QCOMPARE(g.textos, texto.isEmpty() ? QStringList() : QStringList{texto});
        QCOMPARE(g.itens, gravado ? 4 : 3);
        QCOMPARE(!g.formAberto, gravado);
        QVERIFY(!g.transacao);
        if (!gravado && texto.startsWith("O valor máximo"))
            QCOMPARE(g.foco, QString("edtQuantidade")); // no field for the maximum
        if (texto == ValorUnitarioInvalido)
            QCOMPARE(g.foco, QString("edtValorUnitario"));
        if (gravado)
            QCOMPARE(f.noBanco("SELECT valor_unitario FROM morva_pcp.ordem_transferencia_item "
                               "WHERE id_ordem_transferencia = 1 AND sequencial_produto = 3")
                         .toDouble(),
                     unitario);
    }

    // The price row is asked with the order's commercial data: the customer's own charge species
    // (not the parameters'), the product's weight for an item in units.
    void priceRowValues() {
        sql("UPDATE morva_pcp.parametros_transferencia SET id_especie_cobranca_ot = 2 WHERE codigo_empresa = "
            "1");
        d()->vSequencialLinha = 1;
        const Gravacao g = grava(Ordem, "2001", "U", 10.0, 18.0); // 20 kg a box
        QCOMPARE(g.textos, QStringList());
        TQuery* q = d()->ConsultasItem->Q_PPL_TABELA_PRECO;
        const QDate embarque =
            f.noBanco(
                 "SELECT data_embarque FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 1")
                .toDate();
        const QList<QPair<const char*, QVariant>> esperados{
            {"SEQ_TABELA_PRECO", 2},       {"SEQ_PRODUTO", 4},
            {"CODIGO_EMPRESA", 1},         {"CODIGO_CLIENTE", 102},
            {"SEQ_CONDICAO_PAGAMENTO", 2}, {"DATA", embarque},
            {"SEQUENCIAL_LINHA", 1},       {"SEQUENCIAL_REGIAO_VENDA", 1},
            {"CODIGO_REPRESENTANTE", 1},   {"SEQ_ESPECIE_COBRANCA", 3},
            {"ID_SECAO_COMERCIAL", 0},     {"PESO", 200}};
        QCOMPARE(q->ParamCount(), 12);
        for (const auto& [nome, valor] : esperados) {
            const TParam& p = q->ParamByName(nome);
            if (valor.typeId() == QMetaType::QDate)
                QCOMPARE(p.AsDate(), valor.toDate());
            else
                QVERIFY2(p.AsFloat() == valor.toDouble(), nome);
        }
    }

    // The demo tables give the limits the demo group was set up with.
    void demoPriceRows_data() {
        QTest::addColumn<int>("produto");
        QTest::addColumn<QList<double>>(
            "valores"); // base table, base, minimum, liberated, promotion, list, maximum
        QTest::addColumn<QString>("numeroBase");
        QTest::newRow("picanha, liberated for the 28-day condition")
            << 1 << QList<double>{1, 36, 37, 38.5, 0, 39.9, 42} << "100";
        QTest::newRow("alcatra, liberated for the network")
            << 2 << QList<double>{1, 23.5, 23.5, 25, 0, 24.9, 26.5} << "100";
        QTest::newRow("linguiça, line promotion 10 %")
            << 6 << QList<double>{1, 0, 29, 0, 27.9, 31, 33} << "100";
        QTest::newRow("lombo, product promotion 5 %")
            << 4 << QList<double>{1, 17, 17, 0, 17.1, 18, 19} << "100";
    }
    void demoPriceRows() {
        QFETCH(int, produto);
        QFETCH(QList<double>, valores);
        QFETCH(QString, numeroBase);
        TContextoItem c;
        c.CodigoEmpresa = 1;
        c.DataEmbarque = QDate::currentDate();
        c.Representante = 1;
        c.Cliente = 102;
        c.RegiaoVenda = 1;
        c.EspecieCobranca = 3;
        c.TabelaPreco = 2;
        c.CondicaoPagamento = 2;
        const TPrecoTabela p = d()->ConsultasItem->Preco(c, produto, 10);
        QCOMPARE((QList<double>{p.TabelaPrecoBase, p.PrecoBase, p.PrecoMinimo, p.PrecoLiberado,
                                p.PrecoPromocao, p.PrecoTabela, p.PrecoMaximo}),
                 valores);
        QCOMPARE(p.NumeroTabelaBase, numeroBase);
        QCOMPARE(p.SequencialProdutoBase.isNull(), produto == 6); // 3001 is not in the base table
    }
};

QTEST_MAIN(TestTransferItemSave)
#include "test_transfer_item_save.moc"
