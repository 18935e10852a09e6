// The transfer order item entry form on the demo group's database and the offscreen platform: the
// product lookup, the product checks, the defaults of a new product, the price suggestion with
// its origin, the item total, the counting mode, the close question and a whole item entered
// from the keyboard.
#include "DetailTest.h"
#include "Screenshot.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/TDBText.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TLabel.h"
#include "transfer/U_OrdemTransferenciaDetalheSQL.h"

#include <QApplication>
#include <QRadioButton>

namespace {

// Both prefixes are compared as part of the whole caption, so the text must match the form's to
// the letter. The rows append the list price with a decimal comma, as in Liberado + "39,90".
const QString Liberado = QStringLiteral("(*Preço Liberado*) - Valor Tabela: ");
const QString Promocional = QStringLiteral("(*Preço Promocional*) - Valor Tabela: ");

// What the item entry form showed after a product was entered.
struct Visto {
    QString codigo, descricao, tipo, unidade, rotulo, foco;
    // Kept as a QVariant so that a price never suggested (null) can be told from a price of 0.
    QVariant preco;
};

} // namespace

// The tests copy what they see into locals while the modal form is open and mostly compare after
// it has closed. A failing QCOMPARE inside a callback returns from that lambda only, which would
// skip the steps that close the form.
class TestTransferItemForm : public QObject {
    Q_OBJECT
    DetalheFixture f;

    TF_OrdemTransferenciaDetalhe* d() const { return f.detalhe(); }
    TQuery* item() const { return f.itens(); }

    // Types code into the product field of p and leaves it with Tab, as a user does.
    static void entraProduto(TF_OrdemTransferenciaDetalheProduto* p, const QString& code) {
        // Keyboard focus belongs to the active window, so the form is activated before its field
        // takes the focus.
        activate(p);
        p->edtProduto->setFocus();
        // The typed code has to replace the old one: newProductDefaults enters 1002 and then 1003
        // into the same field.
        p->edtProduto->selectAll();
        QTest::keyClicks(p->edtProduto, code);
        // Tab goes to whatever has the focus; leaving the field is what makes the form look the
        // product up.
        press(Qt::Key_Tab);
    }
    // Takes the item values from the dataset's current record and only the caption and the focus
    // from the screen. Call it while the item form is still open, since focus and record change
    // once it closes.
    Visto ve(TF_OrdemTransferenciaDetalheProduto* p) const {
        QWidget* foco = QApplication::focusWidget();
        // Climbs to the nearest named ancestor, so a focused button inside the counting mode group
        // is reported as rgTipoUnidadeMedida. With no named ancestor the loop ends on null and
        // foco stays empty.
        while (foco && foco->objectName().isEmpty()) // a radio button stands for its group
            foco = foco->parentWidget();
        // The values fill Visto by position, so their order must follow its declaration: the six
        // strings first, then preco.
        return {item()->FieldByName("CODIGO_PRODUTO")->AsString(),
                item()->FieldByName("DESCRICAO_PRODUTO")->AsString(),
                item()->FieldByName("TIPO_UNIDADE")->AsString(),
                item()->FieldByName("CODIGO_UNIDADE_MEDIDA")->AsString(),
                p->lb_descricao_preco->Caption(),
                foco ? foco->objectName() : QString(),
                item()->FieldByName("VALOR_UNITARIO")->Value()};
    }
    // Adds an item to order ordem, runs step in the item entry form, then closes both windows
    // without saving.
    void adiciona(int ordem, const std::function<void(TF_OrdemTransferenciaDetalheProduto*)>& step) {
        bool fechou = false;
        // Set up before f.abre because the item form opens, runs and closes inside the click on
        // btnAdicionaProduto.
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            step(p);
            // The answer is queued before the click, as the question comes up while the click is
            // still being handled.
            f.dialogs->Answer(mrNo);
            p->B_Sair->Click();
            // A ModalResult still at mrNone means the form refused to close.
            fechou = p->ModalResult() != mrNone;
            if (!fechou) { // a refused product keeps the form open: let the test report it
                // With both handlers removed nothing can refuse the close again, so mrAbort ends
                // the modal form and the test fails at QVERIFY(fechou) instead of hanging.
                p->OnClose = nullptr;
                p->OnCloseQuery = nullptr;
                p->SetModalResult(mrAbort);
            }
        });
        f.abre(ordem, {[&] {
                   // This click returns once the item form is closed; only then can the order
                   // window under it be closed.
                   d()->btnAdicionaProduto->Click();
                   d()->B_Sair->Click();
               }});
        // A failure here leaves only adiciona: the test is marked failed, but the caller goes on
        // to its own comparisons.
        QVERIFY(noItem.Ran());
        QVERIFY(fechou);
    }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f.inicia();
        // The F3 lookup works on this global form, so it has to exist before an item form asks for
        // it.
        F_PesquisaGlobal5 = TForm::Create<TF_PesquisaGlobal5>();
    }
    void cleanup() {
        F_PesquisaGlobal5->Free();
        // Cleared so that the global doesn't point to a freed form between two tests.
        F_PesquisaGlobal5 = nullptr;
        f.termina();
    }

    // Agent 1 sells lines 1 to 3; table 2 lists every demo product.
    void lookupStatement() {
        // Runs the lookup's SQL directly, without a form, which pins its filter, its order and its
        // column names.
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().Add(OrdemTransferenciaDetalheSQL::PesquisaProduto(1, 2));
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.Field(1)->AsString() + " " + q.Field(0)->AsString();
        QCOMPARE(q.Field(0)->FieldName(), QString("Descrição"));
        QCOMPARE(q.Field(1)->FieldName(), QString("Código"));
        QCOMPARE(linhas,
                 (QStringList{"1002 Alcatra Bovina Resfriada Caixa 18kg", "1003 Contra-filé Bovino Congelado",
                              "2002 Costela Suína Resfriada", "3001 Linguiça Toscana Pacote 5kg",
                              "2001 Lombo Suíno Congelado Caixa 20kg", "1004 Maminha Bovina Resfriada",
                              "2003 Pernil Suíno Congelado", "1001 Picanha Bovina Resfriada",
                              "3002 Salsicha Hot Dog Caixa"}));
        // Table 3 has no 1003; agent 3 sells only line 4.
        q.Close();
        // Add appends to the statement, so the old text must go first.
        q.SQL().Clear();
        q.SQL().Add(OrdemTransferenciaDetalheSQL::PesquisaProduto(3, 3));
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.Field(1)->AsString(), QString("4001"));
    }

    void productChecks_data() {
        // fica is the code left in the item after the refusal: only a product outside the price
        // table is wiped. linha is the product line the order form holds afterwards: 0 for the
        // first two refusals, but already 4 or 1 when the line or the block is what stops the
        // product.
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("fica");
        QTest::addColumn<double>("linha");
        QTest::newRow("not in the price table")
            << "T901"
            << "ATENÇÃO! Este produto não pertence à tabela de preço selecionada. Por favor verifique."
            << "" << 0.0;
        QTest::newRow("not released for sale")
            << "2003"
            << "ATENÇÃO! Este produto não está liberado na tabela de preço. Por favor verifique."
            << "2003" << 0.0;
        QTest::newRow("a line the agent does not sell")
            << "4001"
            << "ATENÇÃO! Este produto não pode ser vendido pelo agente selecionado. Por favor verifique."
            << "4001" << 4.0;
        QTest::newRow("blocked material")
            << "1004"
            << "ATENÇÃO! Não é possível realizar esta operação com um material bloqueado. Por favor "
               "verifique."
            << "1004" << 1.0;
    }
    void productChecks() {
        QFETCH(QString, produto);
        QFETCH(QString, texto);
        QFETCH(QString, fica);
        QFETCH(double, linha);
        Ordens{f.banco->db}.addProducts();
        Visto visto;
        QStringList textos;
        adiciona(1, [&](TF_OrdemTransferenciaDetalheProduto* p) {
            entraProduto(p, produto);
            // Copied before adiciona closes the form, so that a question asked on closing can't
            // get into the list.
            textos = f.dialogs->Texts();
            visto = ve(p);
            // A refused code that stays is checked again when the form closes: the user clears it.
            item()->FieldByName("CODIGO_PRODUTO")->Clear();
        });
        QCOMPARE(textos, QStringList{texto});
        QCOMPARE(f.dialogs->Boxes().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(visto.codigo, fica);
        // A refused product fills in neither description nor price, and the focus is back in the
        // product field although Tab was pressed.
        QVERIFY(visto.descricao.isEmpty());
        QCOMPARE(visto.foco, QString("edtProduto"));
        QVERIFY(visto.preco.isNull());
        QCOMPARE(d()->vSequencialLinha, linha);
    }

    void newProductDefaults() {
        Visto novo, outro;
        adiciona(1, [&](TF_OrdemTransferenciaDetalheProduto* p) {
            entraProduto(p, "1002");
            novo = ve(p);
            // A second product in the same unsaved item takes its own defaults again: the counting
            // mode goes from U to P. An item already stored behaves differently, see
            // changedItemKeepsItsUnit.
            entraProduto(p, "1003");
            outro = ve(p);
        });
        QCOMPARE(novo.descricao, QString("Alcatra Bovina Resfriada Caixa 18kg"));
        QCOMPARE(novo.tipo, QString("U"));
        QCOMPARE(novo.unidade, QString("KG"));
        QCOMPARE(novo.foco, QString("rgTipoUnidadeMedida"));
        QCOMPARE(outro.tipo, QString("P"));
        QCOMPARE(outro.preco.toDouble(), 43.50);
    }

    // Changing an item's product suggests a new price but keeps its counting mode and unit; leaving
    // the code unchanged keeps a price the user typed.
    void changedItemKeepsItsUnit() {
        Visto trocado, mantido;
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            activate(p);
            // 30.00 stands for the user's price. Tabbing out of the unchanged code must not
            // overwrite it with a suggestion.
            item()->FieldByName("VALOR_UNITARIO")->SetAsFloat(30.0);
            p->SetActiveControl(p->edtProduto);
            press(Qt::Key_Tab);
            mantido = ve(p);
            // 1001 as a new item is counted in P, as wholeItemFromTheKeyboard shows, so the U and
            // PCT expected below can only come from the item's earlier product 3001.
            entraProduto(p, "1001");
            trocado = ve(p);
            f.dialogs->Answer(mrNo);
            p->B_Sair->Click();
        });
        f.abre(1, {[&] {
                   // The change button edits the current record, so the item has to be located
                   // before the click.
                   QVERIFY(item()->Locate("ID_ORDEM_TRANSFERENCIA_ITEM", 3)); // 3001, in units
                   d()->btnAlteraProduto->Click();
                   d()->B_Sair->Click();
               }});
        QVERIFY(noItem.Ran());
        QCOMPARE(mantido.preco.toDouble(), 30.0);
        QCOMPARE(trocado.preco.toDouble(), 38.50);
        QCOMPARE(trocado.tipo, QString("U"));
        QCOMPARE(trocado.unidade, QString("PCT"));
        QCOMPARE(trocado.descricao, QString("Picanha Bovina Resfriada"));
    }

    void suggestedPrice_data() {
        // ajuste is SQL run on top of the demo data, empty for none. rotulo is the full caption
        // expected, empty when the suggestion is the plain list price.
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<double>("preco");
        QTest::addColumn<QString>("rotulo");
        // Order 1 goes to company 2 (customer 102), order 2 to company 3 (customer 103); both from
        // company 1 with table 2, payment condition 2 and agent 1.
        QTest::newRow("liberated for the exact condition beats a lower general one")
            << 1 << ""
            << "1001" << 38.50 << Liberado + "39,90";
        // A liberated price replaces the list price even when it is higher: 25.00 against 24.90.
        QTest::newRow("network liberation by the head office's number")
            << 1 << ""
            << "1002" << 25.0 << Liberado + "24,90";
        // The liberation belongs to customer 302, not to the order's customer 102, so 42.00 can be
        // reached only by matching the tax number.
        QTest::newRow("network liberation by the tax number")
            << 1
            << "INSERT INTO morva_fin.cliente (codigo_cliente, razao_social, cgc) VALUES (302, 'Filial Sul "
               "(outro cadastro)', '11222333000262'); INSERT INTO morva_ven.liberacao_preco VALUES (10, 2, "
               "3, 1, 1, "
               "302, 1, current_date - 1, current_date + 30, NULL, 42.0)"
            << "1003" << 42.0 << Liberado + "43,50";
        // This liberation is still valid on the day of the run and ends the day after. Getting
        // 43.50 instead of 42.00 shows that the shipping date decides, not today.
        QTest::newRow("liberation expired before the shipping date")
            << 1
            << "INSERT INTO morva_ven.liberacao_preco VALUES (10, 2, 3, 1, 1, 102, 0, current_date - 10, "
               "current_date + 1, NULL, 42.0)"
            << "1003" << 43.50 << "";
        // 31.00 less 10 percent is 27.90.
        QTest::newRow("line promotion") << 1 << ""
                                        << "3001" << 27.90 << Promocional + "31,00";
        // 18.00 less 5 percent is 17.10.
        QTest::newRow("product promotion, percentage") << 1 << ""
                                                       << "2001" << 17.10 << Promocional + "18,00";
        // An amount is subtracted as it is: 12.75 - 2.00 = 10.75.
        QTest::newRow("product promotion, amount") << 2 << ""
                                                   << "2002" << 10.75 << Promocional + "12,75";
        // A promotion counts only with exactly one of percentage and amount set. With both, or
        // with neither as in the next row, the list price of 18.00 stands and the caption is
        // empty. The updates name products by sequence number: 4 is code 2001, 5 is 2002.
        QTest::newRow("product promotion with both")
            << 2 << "UPDATE morva_ven.promocao_produto SET valor_desconto = 1 WHERE sequencial_produto = 4"
            << "2001" << 18.0 << "";
        QTest::newRow("product promotion with neither")
            << 2 << "UPDATE morva_ven.promocao_produto SET desconto = 0 WHERE sequencial_produto = 4"
            << "2001" << 18.0 << "";
        QTest::newRow("liberated at 0 falls back to the list price") << 1 << ""
                                                                     << "2002" << 12.75 << "";
        QTest::newRow("nothing applies") << 1 << ""
                                         << "1003" << 43.50 << "";
        // The result isn't cut off at zero: 12.75 - 20.00 = -7.25, and the caption still names the
        // promotion.
        QTest::newRow("promotion above the price gives a negative suggestion")
            << 2 << "UPDATE morva_ven.promocao_produto SET valor_desconto = 20 WHERE sequencial_produto = 5"
            << "2002" << -7.25 << Promocional + "12,75";
    }
    void suggestedPrice() {
        QFETCH(int, ordem);
        QFETCH(QString, ajuste);
        QFETCH(QString, produto);
        QFETCH(double, preco);
        QFETCH(QString, rotulo);
        // Has to run before adiciona, so that the form's price lookup finds the changed rows.
        if (!ajuste.isEmpty())
            f.banco->db.exec(ajuste);
        Visto visto;
        QString antes, textoPreco;
        adiciona(ordem, [&](TF_OrdemTransferenciaDetalheProduto* p) {
            // Before any product the caption is "-", while a plain list price leaves it empty, so
            // the two states stay distinct.
            antes = p->lb_descricao_preco->Caption();
            entraProduto(p, produto);
            visto = ve(p);
            textoPreco = p->edtValorUnitario->Text();
        });
        // The closing question being the only message also proves that no product check objected.
        QCOMPARE(f.dialogs->Texts(), QStringList{"Dados alterados. Deseja gravar o registro?"});
        QCOMPARE(antes, QString("-"));
        QCOMPARE(visto.preco.toDouble(), preco);
        QCOMPARE(visto.rotulo, rotulo);
        // Looks only for the digits, with a decimal comma and without the sign: -7.25 has to show
        // "7,25", however the field displays a negative amount.
        QVERIFY2(textoPreco.contains(QString::number(std::abs(preco), 'f', 2).replace('.', ',')),
                 qPrintable(textoPreco));
    }

    // 10 units of 2.5 kg at 12.50 a kilogram.
    void itemTotalAndCountingMode() {
        f.banco->db.exec(
            "INSERT INTO morva_ven.produto (sequencial_produto, codigo_produto, descricao, "
            "sequencial_linha, tipo_unidade_expedicao, codigo_unidade_medida, codigo_unidade_peso, "
            "peso_liquido) VALUES (950, '9500', 'Caixa de 2,5 kg', 1, 'U', 'CX', 'KG', 2.5)");
        // Table 2 is the one order 1 uses; without this row the product would be refused as not in
        // the price table.
        f.banco->db.exec(
            "INSERT INTO morva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco) "
            "VALUES (2, 950, 12.5)");
        QVariant total, quantidadeDepois;
        QString textoTotal, unidade, unidadeQuilos;
        adiciona(1, [&](TF_OrdemTransferenciaDetalheProduto* p) {
            entraProduto(p, "9500");
            press(Qt::Key_Tab); // the counting mode, left as it is
            unidade = item()->FieldByName("DESCRICAO_UNIDADE")->AsString();
            QTest::keyClicks(p->edtQuantidade, "10");
            press(Qt::Key_Tab);
            // In units the quantity is first turned into weight: 10 x 2.5 = 25 kg, and 25 x 12.50
            // = 312.50. Quantity times price alone would give 125.00.
            total = item()->FieldByName("VALOR_TOTAL")->Value();
            textoTotal = p->txtValorTotal->text();
            p->SetActiveControl(p->rgTipoUnidadeMedida);
            // Buttons count from 0, so this picks the second mode, kilograms. The quantity is read
            // straight after the click, before the group is left, because the change itself must
            // clear it: 10 units aren't 10 kilograms.
            p->rgTipoUnidadeMedida->Button(1)->click();
            quantidadeDepois = item()->FieldByName("QUANTIDADE")->Value();
            // The unit's description is read after the group has been left, as with the first mode
            // above.
            press(Qt::Key_Tab);
            unidadeQuilos = item()->FieldByName("DESCRICAO_UNIDADE")->AsString();
        });
        QCOMPARE(unidade, QString("UNIDADE"));
        QCOMPARE(total.toDouble(), 312.50);
        QCOMPARE(textoTotal, QString("312,50"));
        QVERIFY(quantidadeDepois.isNull());
        QCOMPARE(unidadeQuilos, QString("QUILOS"));
    }

    // Closing a new item's form asks the framework's question; No discards the item.
    void closingANewItemAsks() {
        // The empty step shows that a new item counts as changed even if nothing was typed.
        adiciona(1, [](TF_OrdemTransferenciaDetalheProduto*) {});
        QCOMPARE(f.dialogs->Texts(), QStringList{"Dados alterados. Deseja gravar o registro?"});
        // Counted in the database and not in the form's dataset, so an item written by mistake
        // would show up.
        QCOMPARE(
            f.noBanco(
                 "SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 1")
                .toInt(),
            3);
    }

    // Insert in the item grid, the product looked up with F3 (once left with Escape), the quantity
    // and the price typed, Ctrl+S: the item is written and listed.
    void wholeItemFromTheKeyboard() {
        QString rotulo, codigoAposEscape, sql;
        QVariant sugerido;
        QList<int> itens;
        // True while the lookup is open and not yet answered, the moment at which it can take
        // keys.
        const auto pesquisa = [] {
            TF_PesquisaGlobal5* l = F_PesquisaGlobal5;
            return l->Modal() && l->isVisible() && l->ModalResult() == mrNone;
        };
        NoFormItem noItem([&](TF_OrdemTransferenciaDetalheProduto* p) {
            activate(p);
            // Focus arrives through the event loop, so the comparison is retried until it does.
            QTRY_COMPARE(QApplication::focusWidget(), p->edtProduto);
            {
                // Set before F3, as the lookup runs inside that key press. The block ends this
                // trigger before the second one, which waits for the same condition.
                Quando escape(pesquisa, [&] {
                    activate(F_PesquisaGlobal5);
                    // Copied now because the same form and query serve the second lookup and are
                    // freed in cleanup.
                    sql = F_PesquisaGlobal5->Query->SQL().Text();
                    press(Qt::Key_Escape);
                });
                press(Qt::Key_F3);
                QCOMPARE(f.dialogs->Texts(), QStringList());
                QVERIFY(escape.Ran());
            }
            codigoAposEscape = item()->FieldByName("CODIGO_PRODUTO")->AsString();
            // The lookup took the activation with it, so the item form must be active again before
            // the next keys.
            activate(p);
            QTRY_COMPARE(QApplication::focusWidget(), p->edtProduto);
            {
                Quando escolhe(pesquisa, [&] {
                    activate(F_PesquisaGlobal5);
                    F_PesquisaGlobal5->Word_Search->selectAll();
                    QTest::keyClicks(F_PesquisaGlobal5->Word_Search, "picanha");
                    press(Qt::Key_Return); // one row: chosen at once
                });
                press(Qt::Key_F3);
                QVERIFY(escolhe.Ran());
            }
            // Read before the product field is left: choosing a row in the lookup already suggests
            // the price.
            rotulo = p->lb_descricao_preco->Caption();
            sugerido = item()->FieldByName("VALOR_UNITARIO")->Value();
            activate(p);
            QTRY_COMPARE(QApplication::focusWidget(), p->edtProduto);
            // Return moves on like Tab: the first goes from the product to the counting mode, the
            // second to the quantity.
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), p->edtQuantidade);
            QTest::keyClicks(p->edtQuantidade, "120,5");
            press(Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), p->edtValorUnitario);
            // The field already holds the suggested price, which the typed one has to replace.
            p->edtValorUnitario->selectAll();
            QTest::keyClicks(p->edtValorUnitario, "38,75");
            // Saving also closes the form, so a ModalResult still at mrNone below means that the
            // save was refused.
            press(Qt::Key_S, Qt::ControlModifier);
            if (p->ModalResult() == mrNone) { // not saved: the test reports it
                p->OnClose = nullptr;
                p->OnCloseQuery = nullptr;
                p->SetModalResult(mrAbort);
            }
        });
        f.abre(
            2, {[&] {
                activate(d());
                // Insert adds an item only with the focus in the grid. The key press returns after
                // the item form has closed, so the loop below sees the finished list.
                d()->cxGridProdutoDBBandedTableView->setFocus();
                press(Qt::Key_Insert);
                for (int r = 0; r < item()->RowCount(); ++r)
                    itens << item()->ValueAt(r, item()->FieldByName("SEQUENCIAL_PRODUTO")->Index()).toInt();
                d()->B_Sair->Click();
            }});
        QVERIFY(noItem.Ran());
        // Agent and price table of order 2 must have reached the lookup's SQL.
        QVERIFY2(sql.contains("CODIGO_REPRESENTANTE = 1") && sql.contains("SEQUENCIAL_TABELA_PRECO = 2"),
                 qPrintable(sql));
        QVERIFY(codigoAposEscape.isEmpty());
        // Order 2 goes to company 3: no liberation for its customer, no active promotion of line 1.
        QCOMPARE(sugerido.toDouble(), 39.90);
        QCOMPARE(rotulo, QString());
        // The two items the order had, then the new one at the end.
        QCOMPARE(itens, (QList<int>{4, 5, 1}));
        // Compared as text, decimals included: "120,5" is stored as 120.500, and the typed 38.7500
        // wins over the suggested 39.90. concat_ws leaves nulls out, so an empty column would
        // shorten the text and fail. The final 1 was never entered here; it is a default.
        QCOMPARE(
            f.noBanco("SELECT concat_ws('|', sequencial_produto, tipo_unidade, quantidade, valor_unitario, "
                      "permite_carregar_producao_dia) FROM morva_pcp.ordem_transferencia_item "
                      "WHERE id_ordem_transferencia = 2 AND id_ordem_transferencia_item = 21")
                .toString(),
            QString("1|P|120.500|38.7500|1"));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTransferItemForm)
#include "test_transfer_item_form.moc"
