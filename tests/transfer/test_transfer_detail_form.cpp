// The transfer order detail form on the demo group's database and the offscreen platform: the
// rules of each situation, the release button, the destination and origin checks, the expected
// arrival, the company lists, the item grid and the item operations with their checks.
#include "DetailTest.h"
#include "Screenshot.h"
#include "framework/U_Erro.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/TDBDateEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TTabSheet.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"
#include "transfer/U_OrdemTransferenciaDetalheSQL.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

// These texts are compared character by character with what the dialogs recorded, spelling and
// punctuation included. A message changed in the form has to be changed here too.
const QString SemParametros = QStringLiteral(
    "ATENÇÃO! Não existe Parâmetros de Transferência cadastro para esta empresa. Por favor verifique!");
const QString SemParametrosVenda =
    QStringLiteral("ATENÇÃO! Não existe Parâmetros Venda cadastro para esta empresa. Por favor verifiquei.");
// Changing an item gives exactly this text; adding one gives it with a full stop at the end, which
// itemPreconditions_data() appends.
const QString SemTabela = QStringLiteral("ATENÇÃO! É necessário informar a Tabela de Preço, cadastro de "
                                         "Parâmetros de Transferência. Por favor verifique!");
const QString CaixasExpedidas =
    QStringLiteral("ATENÇÃO! Não será possível excluir o item pois existem caixas expedidas. Faça o estorno "
                   "das mesmas antes de excluir o item.");
// %1 is the destination and %2 the origin: arg(5).arg(1) fills the lowest place number first,
// giving destination 5 and origin 1.
const QString DestinoNaoParametrizado =
    QStringLiteral("A empresa: %1 não esta parametrizada como destino da empresa origem %2. \r\nPor favor, "
                   "configure os Parâmetros de Transferência para a empresa selecionada!");

// The '&' letters of texts, upper case; a text without one gives nothing.
QStringList letras(const QStringList& textos) {
    // Only the first '&' of a text counts: "E&xit" gives "X" and "&Novo" gives "N". An '&' at the
    // very end has no letter after it and is skipped. Upper case makes "&s" and "&S" collide, as
    // they do on the keyboard.
    QStringList result;
    for (const QString& t : textos) {
        const int i = t.indexOf('&');
        if (i >= 0 && i + 1 < t.size())
            result << t.at(i + 1).toUpper();
    }
    return result;
}

// A set drops repeats, so the sizes differ as soon as one letter occurs twice: N, S, N makes a set
// of 2 against a list of 3. An empty list counts as unique.
bool unicas(const QStringList& l) {
    return QSet<QString>(l.cbegin(), l.cend()).size() == l.size();
}

} // namespace

// The fixture f owns the database, the list, the detail form and the scripted dialogs, renewed for
// each test by init() and cleanup(). Some tests call the detail's methods directly on the form
// without showing it; the others pass steps to f.abre() or WhileModal, which run while the form is
// modal. Those steps copy what they see into local variables, and the checks follow once the form
// has closed. A step that leaves the header changed queues mrNo first, because closing then asks
// whether to save.
class TestTransferDetailForm : public QObject {
    Q_OBJECT
    DetalheFixture f;

    TF_OrdemTransferenciaDetalhe* d() const { return f.detalhe(); }
    // Reads by row number instead of stepping through the dataset, so the result comes in row
    // order and the loop itself makes no First or Next calls.
    QList<int> idsDosItens() const {
        QList<int> ids;
        for (int r = 0; r < f.itens()->RowCount(); ++r)
            ids << f.itens()
                       ->ValueAt(r, f.itens()->FieldByName("ID_ORDEM_TRANSFERENCIA_ITEM")->Index())
                       .toInt();
        return ids;
    }
    // Read-only state and colour of each header control.
    QList<bool> somenteLeitura() const {
        // The six controls stand in the same order here and in cores(), so a failing index names
        // the same control in both. The callers compare with a list of six equal values; a control
        // added here changes that size too.
        return {d()->cmbEmpresa->ReadOnly(),          d()->cmbDestino->ReadOnly(),
                d()->edtDataExpedicao->ReadOnly(),    d()->edtDataAbate->ReadOnly(),
                d()->editPrevisaoChegada->ReadOnly(), d()->edtObservacaoExpedicao->ReadOnly()};
    }
    QList<QColor> cores() const {
        return {d()->cmbEmpresa->Color(),          d()->cmbDestino->Color(),
                d()->edtDataExpedicao->Color(),    d()->edtDataAbate->Color(),
                d()->editPrevisaoChegada->Color(), d()->edtObservacaoExpedicao->Color()};
    }
    // The three buttons come first and the three menu entries after them. Tests that look at the
    // buttons alone take mid(0, 3), so the order matters.
    QList<bool> itens() const {
        return {d()->btnAdicionaProduto->Enabled(), d()->btnAlteraProduto->Enabled(),
                d()->btnExcluirProduto->Enabled(),  d()->Adiciona1->Enabled(),
                d()->Modifica1->Enabled(),          d()->Exclui1->Enabled()};
    }

private slots:
    // The skip returns from init() before f.inicia(), so without a test database the fixture is
    // not started.
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        f.inicia();
    }
    void cleanup() { f.termina(); }

    // --- situation rules

    void situationRules_data() {
        // The letter is handed straight to AplicaSituacao(), so it need not be the situation
        // stored for the order. The order matters for the rest of its data, such as the operation
        // that separates the two "E" rows.
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<bool>("liberacao");
        QTest::addColumn<bool>("itens");
        QTest::addColumn<bool>("editavel");
        QTest::newRow("P") << 1 << "P" << true << true << true;
        QTest::newRow("L") << 4 << "L" << true << false << false;
        // A shipped order keeps the release button only when its operation is A: order 5 has it
        // enabled, order 6 does not. Items and header are locked in both cases.
        QTest::newRow("E of operation A") << 5 << "E" << true << false << false;
        QTest::newRow("E of another operation") << 6 << "E" << false << false << false;
        // These five letters share one outcome, everything disabled, and use order 1, which is the
        // same order that is fully editable under "P". The difference therefore comes from the
        // letter alone.
        for (const char* letra : {"C", "D", "F", "R", "T"})
            QTest::newRow(letra) << 1 << letra << false << false << false;
    }
    void situationRules() {
        QFETCH(int, ordem);
        QFETCH(QString, letra);
        QFETCH(bool, liberacao);
        QFETCH(bool, itens);
        QFETCH(bool, editavel);
        QVERIFY(f.vai(ordem));
        // The form is not shown in this test, so its main table is assigned by hand before the
        // rules are applied.
        d()->MainTable = f.cabecalho();
        f.cabecalho()->Edit();
        // With no page selected beforehand, finding tsProdutos active afterwards proves that
        // AplicaSituacao() chose it.
        d()->PageControl1->setCurrentIndex(-1);
        d()->AplicaSituacao(letra);
        QCOMPARE(d()->PageControl1->ActivePage(), d()->tsProdutos);
        QCOMPARE(d()->B_LiberarExpedicao->Enabled(), liberacao);
        // this-> is needed because the fetched bool itens hides the member function of the same
        // name.
        QCOMPARE(this->itens(), QList<bool>(6, itens));
        QCOMPARE(somenteLeitura(), QList<bool>(6, !editavel));
        // Colour follows the read-only state: window colour for a field that can be edited, button
        // face for a locked one.
        QCOMPARE(cores(), QList<QColor>(6, editavel ? clWindow : clBtnFace));
        // Only a pending order can be saved.
        QCOMPARE(d()->B_Grava->Enabled(), letra == "P");
        QCOMPARE(d()->Grava1->Enabled(), letra == "P");
        QCOMPARE(d()->B_Novo->Enabled(), letra == "P");

        // An unknown letter leaves everything as the last known one set it.
        d()->AplicaSituacao("X");
        QCOMPARE(d()->B_LiberarExpedicao->Enabled(), liberacao);
        QCOMPARE(this->itens(), QList<bool>(6, itens));
        QCOMPARE(somenteLeitura(), QList<bool>(6, !editavel));
        // Ends the edit begun above without writing it, so the header does not stay in edit state.
        f.cabecalho()->Cancel();
    }

    void releaseButtonAndToolbarLayout() {
        // The argument decides the button's role: 0 offers the release, any order number such as
        // 9001 offers the undo. The test fixes caption, hint and width together, the width being
        // 120 for the release and 130 for the undo.
        d()->AjustaBotaoLiberacao(0);
        QCOMPARE(d()->B_LiberarExpedicao->Caption(), QString("&Liberar"));
        QCOMPARE(d()->B_LiberarExpedicao->Hint(), QString("Liberar"));
        QCOMPARE(d()->B_LiberarExpedicao->Width(), 120);
        d()->AjustaBotaoLiberacao(9001);
        QCOMPARE(d()->B_LiberarExpedicao->Caption(), QString("&Desfazer"));
        QCOMPARE(d()->B_LiberarExpedicao->Hint(), QString("Desfazer Processo"));
        QCOMPARE(d()->B_LiberarExpedicao->Width(), 130);

        // Shown, the tool bar puts each button right after the previous one.
        QList<QWidget*> ordem;
        // The list is declared outside the step and filled inside it, so the size check after
        // closing fails if the step never ran.
        f.abre(1, {[&] {
                   ordem = {d()->Template_Separator1, d()->B_Novo, d()->B_Grava, d()->Template_Separator2,
                            d()->B_LiberarExpedicao};
                   QCOMPARE(d()->ToolBar1->Items().mid(0, 5), ordem);
                   QCOMPARE(d()->Template_Separator1->x(), 0);
                   // Each item has to start exactly where the one before ends, with no gap or
                   // overlap; the first one is pinned to x = 0 above.
                   for (int i = 1; i < ordem.size(); ++i)
                       QCOMPARE(ordem[i]->x(), ordem[i - 1]->x() + ordem[i - 1]->width());
                   QCOMPARE(d()->B_LiberarExpedicao->Caption(), QString("&Liberar"));
                   d()->B_Sair->Click();
               }});
        QCOMPARE(ordem.size(), 5);
        // A released order offers the undo.
        QString caption;
        f.abre(4, {[&] {
                   caption = d()->B_LiberarExpedicao->Caption();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(caption, QString("&Desfazer"));
    }

    // "Altera" on a released order and Alt+Enter on a cancelled one show the order; nothing the
    // user can do there writes it.
    void ordersNoLongerPendingAreNotSaved_data() {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<bool>("atalho");
        // The two rows differ in the way in as well as in the situation, so both the button and
        // the grid's shortcut are tried on an order that can no longer be changed.
        QTest::newRow("released, Altera") << 4 << false;
        QTest::newRow("cancelled, Alt+Enter") << 10 << true;
    }
    void ordersNoLongerPendingAreNotSaved() {
        QFETCH(int, ordem);
        QFETCH(bool, atalho);
        QVERIFY(f.vai(ordem));
        int passos = 0;
        WhileModal modal(d(), {[&] {
                             activate(d());
                             ++passos;
                             QVERIFY(!d()->B_Grava->Enabled());
                             QVERIFY(!d()->B_Novo->Enabled());
                             QVERIFY(d()->edtObservacaoExpedicao->ReadOnly());
                             // The typing and Ctrl+S are what a user could try; the field is
                             // read-only and the save button disabled, so neither may reach the
                             // database.
                             d()->edtObservacaoExpedicao->setFocus();
                             QTest::keyClicks(d()->edtObservacaoExpedicao, "alterado");
                             press(Qt::Key_S, Qt::ControlModifier);
                             // Even a change made behind the controls is let go on closing.
                             f.cabecalho()->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString("por código");
                             d()->B_Sair->Click();
                         }});
        // The steps were registered before this point because both ways of opening block until the
        // form is closed.
        if (atalho) {
            lista()->cxGridPrincipalDBTableView->setFocus();
            press(Qt::Key_Return, Qt::AltModifier);
        } else {
            lista()->B_Altera->Click();
        }
        QCOMPARE(passos, 1);
        // No dialog at all means that closing did not ask about saving, although the field had
        // been changed from code. The write count and the browse state confirm that the change was
        // dropped and not stored.
        QCOMPARE(f.dialogs->Count(), 0);
        QCOMPARE(f.escritas(ordem), 0);
        QCOMPARE(f.cabecalho()->State(), dsBrowse);
    }

    // --- origin and destination

    void destinationCheck() {
        QString opEmA, opEmN;
        // The starting values are the opposite of what is expected, so a step that did not run
        // cannot pass by accident.
        bool painelA = false, painelN = true;
        QList<bool> botoesA, botoesN;
        // Order 12 already has operation A when it is opened: the slaughter date panel is shown
        // and the item buttons are disabled without any change of destination.
        f.abre(12, {[&] {
                   opEmA = f.cabecalho()->FieldByName("OPERACAO")->AsString();
                   painelA = d()->pnlDataAbate->isVisible();
                   botoesA = itens().mid(0, 3);
                   d()->B_Sair->Click();
               }});
        QCOMPARE(opEmA, QString("A"));
        QVERIFY(painelA);
        QCOMPARE(botoesA, QList<bool>(3, false));

        // Order 1 goes from 1 -> 2 (operation N) to 1 -> 4 (operation A), then to 5, not configured.
        QString depois4, depois5;
        f.abre(1, {[&] {
                   painelN = d()->pnlDataAbate->isVisible();
                   botoesN = itens().mid(0, 3);
                   // Setting the key from code does not stand for a user closing the drop-down
                   // list, so its close-up handler is called explicitly. It has to put the new
                   // operation into the header, show the panel and lock the item buttons at once.
                   d()->cmbDestino->SetKeyValue(4);
                   d()->cmbDestinoCloseUp(d()->cmbDestino);
                   depois4 = f.cabecalho()->FieldByName("OPERACAO")->AsString();
                   QVERIFY(d()->pnlDataAbate->isVisible());
                   QCOMPARE(itens().mid(0, 3), QList<bool>(3, false));
                   // This time the field is written directly and the check is reached through the
                   // exit handler, the other path by which a destination is confirmed.
                   f.cabecalho()->FieldByName("CODIGO_EMPRESA_DESTINO")->SetAsInteger(5);
                   // The combo box has to show a company for code 5 before the exit handler is
                   // called; the case is about an unconfigured destination, not an empty one.
                   QVERIFY(!d()->cmbDestino->Text().isEmpty());
                   d()->cmbDestinoExit(nullptr);
                   // The operation keeps the A of the previous destination, since the pair 1 to 5
                   // supplies no new one, yet the panel is hidden again.
                   depois5 = f.cabecalho()->FieldByName("OPERACAO")->AsString();
                   QVERIFY(!d()->pnlDataAbate->isVisible());
                   f.dialogs->Answer(mrNo);
                   d()->B_Sair->Click();
               }});
        QVERIFY(!painelN);
        QCOMPARE(botoesN, QList<bool>(3, true));
        QCOMPARE(depois4, QString("A"));
        QCOMPARE(depois5, QString("A"));
        // The order of the texts counts: the configuration error comes while the form is open, the
        // question about saving only when it closes. With "No" as the answer, nothing is written
        // to order 1.
        QCOMPARE(f.dialogs->Texts(), (QStringList{DestinoNaoParametrizado.arg(5).arg(1),
                                                  "Dados alterados. Deseja gravar o registro?"}));
        QCOMPARE(f.dialogs->Boxes().first().kind, Dialogs::Kind::Error);
        QCOMPARE(f.escritas(1), 0);
    }

    // The check runs at the end of a change-mode show; an unconfigured pair is told at once.
    void destinationCheckOnShow() {
        // The destination is changed in the database behind the list, so the search button is
        // pressed afterwards to make the list read the row again before the order is opened.
        f.banco->db.exec("UPDATE morva_pcp.ordem_transferencia SET codigo_empresa_destino = 5 "
                         "WHERE id_ordem_transferencia = 2");
        f.lista->B_Localiza->Click();
        QString operacao;
        QCOMPARE(f.abre(2, {[&] {
                            operacao = f.cabecalho()->FieldByName("OPERACAO")->AsString();
                            d()->B_Sair->Click();
                        }}),
                 1);
        // The error is the only dialog. No question about saving follows on closing, and the
        // operation is still N, so the check on show leaves the header unchanged.
        QCOMPARE(f.dialogs->Texts(), QStringList{DestinoNaoParametrizado.arg(5).arg(1)});
        QCOMPARE(operacao, QString("N"));
    }

    void originWithoutParameters() {
        QStringList destinos;
        f.abre(1, {[&] {
                   activate(d());
                   // The origin is changed while its combo box is the active control, and moving
                   // on to the shipping date then makes the form leave it. The check of the
                   // parameters and the reload of the destinations hang on that change of control.
                   d()->SetActiveControl(d()->cmbEmpresa);
                   d()->cmbEmpresa->SetKeyValue(5);
                   d()->SetActiveControl(d()->edtDataExpedicao);
                   for (int r = 0; r < d()->Q_EmpresaDestino->RowCount(); ++r)
                       destinos << d()->Q_EmpresaDestino->ValueAt(r, 0).toString();
                   f.dialogs->Answer(mrNo);
                   d()->B_Sair->Click();
               }});
        QCOMPARE(
            f.dialogs->Texts().value(0),
            QString(
                "Não há Parametros de Transferência cadastrados para a empresa: 5. \r\nPor favor, configure "
                "os Parâmetros de Transferência para a empresa selecionada!"));
        QCOMPARE(f.dialogs->Boxes().first().kind, Dialogs::Kind::Error);
        // The destinations follow the new origin.
        QCOMPARE(destinos, (QStringList{"1", "2", "3", "4"}));
    }

    void companyLists() {
        // Two companies are added but only 7 gets a row for the user. Company 8 is there to show
        // that a company without permission stays out.
        f.banco->db.exec(
            "INSERT INTO morva_fis.empresa (codigo_empresa, razao_social, cgc) VALUES "
            "(7, 'Morva Filial Sete Ltda', '11222333000777'), (8, 'Sem Permissão Ltda', '11222333000888')");
        f.banco->db.exec(
            "INSERT INTO morva.usuario_empresa (usuario, codigo_empresa) VALUES ('morva_app', 7)");
        QStringList origens, destinos;
        f.abre(1, {[&] {
                   for (int r = 0; r < d()->Q_Empresa->RowCount(); ++r)
                       origens << d()->Q_Empresa->ValueAt(r, 1).toString();
                   for (int r = 0; r < d()->Q_EmpresaDestino->RowCount(); ++r)
                       destinos << d()->Q_EmpresaDestino->ValueAt(r, 1).toString();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(origens.size(), 6);
        QCOMPARE(origens.last(), QString("( 07) Morva Filial Sete Ltda"));
        QCOMPARE(origens.first(), QString("( 01) Morva Alimentos S.A."));
        // The destinations are the origins without the first entry, because order 1 starts from
        // company 1 and a company is not offered as its own destination. Both lists therefore have
        // to come in the same order.
        QCOMPARE(destinos, origens.mid(1));
        QVERIFY(!origens.join('|').contains("Sem Permissão"));
    }

    // --- expected arrival

    void expectedArrival_data() {
        QTest::addColumn<QVariant>("destino");
        QTest::addColumn<QDate>("embarque");
        QTest::addColumn<QDate>("chegadaAntes");
        QTest::addColumn<QDate>("esperada");
        const QDate dia(2026, 12, 20);
        // The shipping date of 20 December plus the three days set for destination 2 gives 23
        // December.
        QTest::newRow("three transit days") << QVariant(2) << dia << QDate() << dia.addDays(3);
        // Without a configured pair there are no transit days to add, so the arrival falls on the
        // shipping date itself. The row with no destination at all behaves the same way.
        QTest::newRow("no destination row") << QVariant(5) << dia << QDate() << dia;
        QTest::newRow("no destination") << QVariant() << dia << QDate() << dia;
        // An arrival the user has already entered wins: it stays at 30 December and is not
        // recalculated to the 23rd.
        QTest::newRow("arrival already filled") << QVariant(2) << dia << dia.addDays(10) << dia.addDays(10);
        QTest::newRow("no shipping date") << QVariant(2) << QDate() << QDate() << QDate();
    }
    void expectedArrival() {
        QFETCH(QVariant, destino);
        QFETCH(QDate, embarque);
        QFETCH(QDate, chegadaAntes);
        QFETCH(QDate, esperada);
        QDate chegada;
        f.abre(1, {[&] {
                   activate(d());
                   TQuery* c = f.cabecalho();
                   c->FieldByName("CODIGO_EMPRESA_DESTINO")->SetValue(destino);
                   // An empty date in the data table has to become a null field, not an invalid
                   // date stored as a value, for the arrival to count as not filled.
                   c->FieldByName("PREVISAO_CHEGADA")
                       ->SetValue(chegadaAntes.isValid() ? QVariant(chegadaAntes) : QVariant());
                   // The destination and the old arrival are in place before the shipping date is
                   // touched. The date is entered while its control is active, and moving to the
                   // remarks then leaves the control, which is when the arrival is worked out.
                   d()->SetActiveControl(d()->edtDataExpedicao);
                   d()->edtDataExpedicao->SetDate(embarque);
                   d()->SetActiveControl(d()->edtObservacaoExpedicao);
                   chegada = c->FieldByName("PREVISAO_CHEGADA")->AsDateTime().date();
                   f.dialogs->Answer(mrNo);
                   d()->B_Sair->Click();
               }});
        QCOMPARE(chegada, esperada);
    }

    // --- order data for the destination

    void orderDataForTheDestination_data() {
        QTest::addColumn<int>("ordem");
        // The four expected numbers follow the order in which the test lists the form's fields;
        // changing one order means changing the other.
        QTest::addColumn<QList<double>>("esperados"); // customer, agent, region, charge species
        QTest::newRow("1 -> 2") << 1 << QList<double>{102, 1, 1, 3};
        QTest::newRow("1 -> 4") << 5 << QList<double>{104, 1, 1, 2};
        QTest::newRow("3 -> 1, the origin's agent") << 9 << QList<double>{101, 2, 1, 3};
        // Order 0 does not exist: it tells the test to insert a new header, which has no
        // destination yet.
        QTest::newRow("no destination") << 0 << QList<double>{0, 0, 0, 0};
    }
    void orderDataForTheDestination() {
        QFETCH(int, ordem);
        QFETCH(QList<double>, esperados);
        d()->MainTable = f.cabecalho();
        // 9 appears in none of the expected lists, so a field that buscaDadosPedido() leaves
        // untouched is noticed. The row without a destination needs this most, since there the
        // fields have to be set back to 0.
        d()->vCodigoCliente = d()->vCodigoRepresentante = d()->vSequencialRegiaoVenda =
            d()->vIdEspecieCobranca = 9;
        if (ordem)
            QVERIFY(f.vai(ordem));
        else
            f.cabecalho()->Insert();
        d()->buscaDadosPedido();
        QCOMPARE((QList<double>{d()->vCodigoCliente, d()->vCodigoRepresentante, d()->vSequencialRegiaoVenda,
                                d()->vIdEspecieCobranca}),
                 esperados);
        // The header inserted for the case without a destination is discarded, as it was only
        // needed to have an empty row.
        if (!ordem)
            f.cabecalho()->Cancel();
    }

    // --- the item grid

    void itemGrid() {
        TGridBandedView* view = d()->cxGridProdutoDBBandedTableView;
        // An empty band means the column stands outside the bands, and an empty footer means it
        // has no sum. The same caption can occur several times, as "Quantidade" does, so the field
        // name tells the columns apart.
        struct Coluna {
            QString caption, field, band, footer;
        };
        const QList<Coluna> esperadas{{"Produto", "CODIGO_PRODUTO", "", ""},
                                      {"Descrição", "DESCRICAO_PRODUTO", "", ""},
                                      {"Quantidade", "QUANTIDADE", "", "###,###,##0.000"},
                                      {"Und", "TIPO_UNIDADE_MEDIDA", "", ""},
                                      {"Quantidade", "QUANTIDADE_EXPEDIDO", "Expedido", "###,###,##0"},
                                      {"Peso", "PESO_EXPEDIDO", "Expedido", "###,###,##0.000"},
                                      {"Unitáro", "VALOR_UNITARIO", "", ""},
                                      {"Total", "VALOR_TOTAL", "", "###,###,##0.00"},
                                      {"Quantidade", "QUANTIDADE_RECEBIDA", "Recebido", "###,###,##0"},
                                      {"Peso", "PESO_RECEBIDO", "Recebido", "###,###,##0.000"}};
        QStringList visiveis, ocultas;
        // Sorting the columns by visibility also pins down the hidden ones: a column that becomes
        // visible or hidden by mistake changes both lists.
        for (TGridColumn* c : view->Columns())
            (c->Visible() ? visiveis : ocultas) << c->FieldName();
        QCOMPARE(ocultas, (QStringList{"ID_ORDEM_TRANSFERENCIA_ITEM", "ID_ORDEM_TRANSFERENCIA",
                                       "SEQUENCIAL_PRODUTO", "TIPO_UNIDADE"}));
        QCOMPARE(visiveis.size(), esperadas.size());
        for (int i = 0; i < esperadas.size(); ++i) {
            TGridColumn* c = view->Column(i);
            QCOMPARE(c->Caption(), esperadas[i].caption);
            QCOMPARE(c->FieldName(), esperadas[i].field);
            // A negative band index is the grid's way of saying "no band", turned into an empty
            // text here to match the table above.
            QCOMPARE(c->BandIndex() < 0 ? QString() : view->BandCaption(c->BandIndex()), esperadas[i].band);
            QCOMPARE(c->FooterKind(), esperadas[i].footer.isEmpty() ? skNone : skSum);
            QCOMPARE(c->FooterFormat(), esperadas[i].footer);
        }
        QVERIFY(view->ReadOnly());
        QVERIFY(view->ShowFooter());
        QVERIFY(view->ColumnAutoWidth());
        QCOMPARE(view->Styles().Caption, QString("Windows Standard"));

        // Order 6 (shipped) with its display formats and sums.
        QString quantidade, unitario, total, expedido, somaTotal, somaPeso;
        QPair<QColor, QColor> selecionada, normal;
        f.abre(6, {[&] {
                   TQuery* i = f.itens();
                   QVERIFY(i->Locate("ID_ORDEM_TRANSFERENCIA_ITEM", 9));
                   quantidade = i->FieldByName("QUANTIDADE")->DisplayText();
                   unitario = i->FieldByName("VALOR_UNITARIO")->DisplayText();
                   total = i->FieldByName("VALOR_TOTAL")->DisplayText();
                   expedido = i->FieldByName("QUANTIDADE_EXPEDIDO")->DisplayText();
                   somaTotal = view->FooterText(view->ColumnByFieldName("VALOR_TOTAL"));
                   somaPeso = view->FooterText(view->ColumnByFieldName("PESO_EXPEDIDO"));
                   // Calls the grid's draw handler on a small throwaway image and returns the
                   // colours it leaves in the canvas, with selection as the only difference
                   // between the two calls. The canvas starts as black on white.
                   const auto cores = [&](bool selected) {
                       QImage image(8, 8, QImage::Format_RGB32);
                       QPainter painter(&image);
                       TGridCanvas canvas(&painter, clBlack, clWhite, QFont());
                       TGridCellViewInfo info;
                       info.GridView = view;
                       info.Item = view->Column(0);
                       info.RecordIndex = 0;
                       info.Bounds = QRect(0, 0, 8, 8);
                       info.Selected = selected;
                       bool done = false;
                       d()->cxGridProdutoDBBandedTableViewCustomDrawCell(view, canvas, info, done);
                       return qMakePair(canvas.FontColor, canvas.BrushColor);
                   };
                   selecionada = cores(true);
                   normal = cores(false);
                   QVERIFY(!SaveScreenshot(d(), "transfer_detail_shipped").isEmpty());
                   d()->B_Sair->Click();
               }});
        QCOMPARE(quantidade, QString("420,000"));
        QCOMPARE(unitario, QString("39,0000"));
        // The total follows the shipped weight and not the quantity ordered: 418.25 x 39 =
        // 16,311.75, whereas the 420 ordered would give 16,380.00.
        QCOMPARE(total, QString("16.311,75"));
        QCOMPARE(expedido, QString("28"));
        // 418.25 x 39 + 498 x 18 (units of a box product sold by the kilogram, by their weight)
        QCOMPARE(somaTotal, QString("25.275,75"));
        // The sum of the shipped weights of the two items, 418.25 + 498.
        QCOMPARE(somaPeso, QString("916,250"));
        QCOMPARE(selecionada, qMakePair(clWhite, QColor(10, 36, 106)));
        // An unselected row keeps the colours the canvas started with.
        QCOMPARE(normal, qMakePair(clBlack, clWhite));
    }

    void itemValue_data() {
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("unitario");
        QTest::addColumn<QVariant>("caixas");
        QTest::addColumn<QVariant>("peso");
        QTest::addColumn<double>("esperado");
        // Product 2 is a box of 18 kg sold by the kilogram, 6 a 5 kg pack sold by the pack, 1 by weight.
        QTest::newRow("units by the kilogram, nothing shipped")
            << 2 << "U" << 10.0 << 2.5 << QVariant() << QVariant() << 450.0;
        // Once a weight has been shipped it replaces the nominal one: 175.5 kg x 2.50 = 438.75,
        // not the 450.00 of ten full boxes.
        QTest::newRow("units by the kilogram, shipped weight")
            << 2 << "U" << 10.0 << 2.5 << QVariant(10) << QVariant(175.5) << 438.75;
        // Boxes were shipped but their weight is null, so the value falls back to the ordered
        // quantity and the nominal weight instead of becoming null or zero.
        QTest::newRow("units by the kilogram, boxes without weight")
            << 2 << "U" << 10.0 << 2.5 << QVariant(10) << QVariant() << 450.0;
        // A product sold by the pack ignores its weight: 10 x 3.00 = 30.00.
        QTest::newRow("units, nothing shipped")
            << 6 << "U" << 10.0 << 3.0 << QVariant() << QVariant() << 30.0;
        // The shipped count takes the place of the ordered one, 8 x 3.00 = 24.00; the 40 kg
        // shipped play no part.
        QTest::newRow("units, shipped") << 6 << "U" << 10.0 << 3.0 << QVariant(8) << QVariant(40) << 24.0;
        QTest::newRow("weight, nothing shipped")
            << 1 << "P" << 100.5 << 2.0 << QVariant() << QVariant() << 201.0;
        // 98.25 kg shipped x 2.00 = 196.50, in place of 100.5 x 2.00 = 201.00 for the quantity
        // ordered.
        QTest::newRow("weight, shipped")
            << 1 << "P" << 100.5 << 2.0 << QVariant(5) << QVariant(98.25) << 196.5;
        QTest::newRow("weight, boxes without weight")
            << 1 << "P" << 100.5 << 2.0 << QVariant(5) << QVariant() << 201.0;
        // The box count decides whether an item counts as shipped: with 0 boxes the weight of 50
        // is ignored and 100.5 x 2.00 = 201.00 remains.
        QTest::newRow("weight without boxes counts as not shipped")
            << 1 << "P" << 100.5 << 2.0 << QVariant(0) << QVariant(50) << 201.0;
        // 3 x 1.3333 = 3.9999, which has to come out as 4.00.
        QTest::newRow("cents rounded") << 6 << "U" << 3.0 << 1.3333 << QVariant() << QVariant() << 4.0;
    }
    void itemValue() {
        QFETCH(int, produto);
        QFETCH(QString, tipo);
        QFETCH(double, quantidade);
        QFETCH(double, unitario);
        QFETCH(QVariant, caixas);
        QFETCH(QVariant, peso);
        QFETCH(double, esperado);
        // Clearing the order's items leaves the inserted row as the only result, which the record
        // count below relies on.
        f.banco->db.exec("DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 3");
        // Shipped boxes and weight go through Literal() because they may be null; the last arg()
        // call fills both remaining places together.
        f.banco->db.exec(
            QString("INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                    "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade, valor_unitario, "
                    "quantidade_expedido, peso_expedido) VALUES (900, 3, %1, '%2', %3, %4, %5, %6)")
                .arg(produto)
                .arg(tipo)
                .arg(quantidade)
                .arg(unitario)
                .arg(Literal(caixas), Literal(peso)));
        // The value is calculated inside the form's own item query, so running that SQL on its own
        // is enough and the form is not opened.
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().Assign(OrdemTransferenciaDetalheSQL::Itens());
        q.ParamByName("ID_ORDEM_TRANSFERENCIA").SetAsInteger(3);
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName("VALOR_TOTAL")->AsFloat(), esperado);
    }

    // --- item operations

    void itemPreconditions_data() {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("ajuste");
        // inclusao is the message expected when adding an item and alteracao the one when changing
        // an item; they can differ for the same order. tipo is the kind of the first message box
        // only.
        QTest::addColumn<QString>("inclusao");
        QTest::addColumn<QString>("alteracao");
        QTest::addColumn<int>("tipo");
        const int aviso = int(Dialogs::Kind::Warning);
        QTest::newRow("origin without parameters")
            << 50 << "" << SemParametros << SemParametrosVenda << aviso;
        // Order 51 has no destination, and the adjustment also takes the price table away from
        // company 1. The missing table is what gets reported, for adding as well as for changing.
        QTest::newRow("no destination and no price table")
            << 51
            << "UPDATE morva_pcp.parametros_transferencia SET sequencial_tabela_preco_ot = NULL "
               "WHERE codigo_empresa = 1"
            << SemTabela + "." << SemTabela << aviso;
        QTest::newRow("destination not configured for the origin")
            << 52 << ""
            << QString("ATENÇÃO! A empresa: 5 não esta parametrizada como destino da empresa origem 1. "
                       "\r\n Por favor, configure os Parâmetros de Transferência para a empresa selecionada!")
            << QString("ATENÇÃO! A empresa: 5 não esta parametrizada como destino da empresa origem 1. "
                       "\r\n Por favor, configure os Parâmetros de Transferência para a empresa selecionada!")
            << int(Dialogs::Kind::Error);
    }
    void itemPreconditions() {
        QFETCH(int, ordem);
        QFETCH(QString, ajuste);
        QFETCH(QString, inclusao);
        QFETCH(QString, alteracao);
        QFETCH(int, tipo);
        // Each order breaks one requirement: 50 starts from company 5, which has no parameters, 51
        // has no destination, and 52 goes to a company not configured for its origin.
        f.banco->db.exec("INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
                         "codigo_empresa_destino, data_embarque, situacao, operacao) VALUES "
                         "(50, 5, 1, current_date, 'P', 'N'), (51, 1, NULL, current_date, 'P', NULL), "
                         "(52, 1, 5, current_date, 'P', 'N')");
        // The order gets one item so that the change button has a row to work on and is stopped by
        // the check, not by an empty list.
        f.banco->db.exec(
            QString("INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                    "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade, valor_unitario) "
                    "VALUES (950, %1, 1, 'P', 10, 39.9)")
                .arg(ordem));
        if (!ajuste.isEmpty())
            f.banco->db.exec(ajuste);
        // The orders were inserted straight into the database, so the list has to read them before
        // one can be opened.
        f.lista->B_Localiza->Click();
        // The item form must not appear in this test. If it does, this cancels it, so the test
        // fails on nada.Ran() instead of hanging in a modal form.
        NoFormItem nada([](TF_OrdemTransferenciaDetalheProduto* p) { p->SetModalResult(mrCancel); });
        int aberturas = -1;
        f.abre(ordem, {[&] {
                   // Opening the order may already have reported a problem, as it does for an
                   // unconfigured destination. Clearing the dialogs leaves only the messages of
                   // the two buttons.
                   f.dialogs->Clear();
                   aberturas = f.aberturasItens;
                   d()->btnAdicionaProduto->Click();
                   d()->btnAlteraProduto->Click();
                   aberturas = f.aberturasItens - aberturas;
                   d()->B_Sair->Click();
               }});
        QCOMPARE(f.dialogs->Texts().mid(0, 2), (QStringList{inclusao, alteracao}));
        QCOMPARE(int(f.dialogs->Boxes().first().kind), tipo);
        QVERIFY(!nada.Ran());
        // The refusal comes before any work on the items: the item list was not opened again by
        // either button.
        QCOMPARE(aberturas, 0);
    }

    // A new order is written before its first item is entered; the item gets its keys then.
    void newOrderIsSavedBeforeItsFirstItem() {
        QVariantMap visto;
        // Runs while the item form is open, that is, in the middle of btnAdicionaProduto->Click().
        // It is the only moment at which the header is already stored and the new item still is
        // not.
        NoFormItem item([&](TF_OrdemTransferenciaDetalheProduto* p) {
            // Read from the database and not from the dataset, since the point is that the row has
            // really been written. 16 is the number the new order is expected to receive, and 21
            // that of its item.
            visto["cabecalho"] =
                f.noBanco("SELECT concat_ws('|', codigo_empresa, codigo_empresa_destino, situacao) "
                          "FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 16");
            visto["estado"] = int(f.itens()->State());
            visto["item"] = f.itens()->FieldByName("ID_ORDEM_TRANSFERENCIA_ITEM")->Value();
            visto["ordem"] = f.itens()->FieldByName("ID_ORDEM_TRANSFERENCIA")->Value();
            visto["form"] = QVariant::fromValue<QObject*>(F_OrdemTransferenciaDetalheProduto);
            // Leaving the item form with an unsaved item asks a question, so the answer has to be
            // queued before the exit button is clicked.
            f.dialogs->Answer(mrNo);
            p->B_Sair->Click();
        });
        WhileModal modal(d(), {[&] {
                             d()->cmbDestino->SetKeyValue(2);
                             d()->btnAdicionaProduto->Click();
                             visto["depois"] = int(f.cabecalho()->State());
                             visto["itens"] = f.itens()->RecordCount();
                             visto["formDepois"] =
                                 QVariant::fromValue<QObject*>(F_OrdemTransferenciaDetalheProduto);
                             d()->B_Sair->Click();
                         }});
        f.lista->B_Novo->Click();
        QVERIFY(item.Ran());
        QCOMPARE(visto["cabecalho"].toString(), QString("1|2|P"));
        QCOMPARE(visto["estado"].toInt(), int(dsInsert));
        QCOMPARE(visto["item"].toInt(), 21);
        QCOMPARE(visto["ordem"].toInt(), 16);
        // After the item is given up, the header is back in edit state, now as an existing order
        // and no longer as an insertion.
        QCOMPARE(visto["depois"].toInt(), int(dsEdit));
        QCOMPARE(visto["itens"].toInt(), 0);
        QVERIFY(visto["form"].value<QObject*>());
        // The global pointer was set while the item form was open and has to be null after it
        // closes; other code tells from it whether the form exists.
        QVERIFY(!visto["formDepois"].value<QObject*>());
        QCOMPARE(
            f.noBanco(
                 "SELECT count(*) FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 16")
                .toInt(),
            0);
    }

    // A header that cannot be written stops the item operation; the item list is read again.
    void failedHeaderSaveReopensTheItems() {
        // The error form is created here and given the application's exceptions, so that the
        // failing save ends in a window the test can see and close.
        F_Erro = new TF_Erro();
        Application()->SetOnException(F_Erro,
                                      [](QObject* s, const Exception& e) { F_Erro->Translate(s, e); });
        // Registered before the save is tried, because the error window has to be closed for the
        // test to go on.
        Quando erro([] { return F_Erro->isVisible(); }, [] { F_Erro->SetModalResult(mrOk); });
        NoFormItem item([](TF_OrdemTransferenciaDetalheProduto* p) { p->SetModalResult(mrCancel); });
        int aberturas = -1;
        f.abre(1, {[&] {
                   // A remark of 2100 characters is more than the column takes, which makes the
                   // write of the header fail.
                   f.cabecalho()->FieldByName("OBSERVACAO_EXPEDICAO")->SetAsString(QString(2100, 'x'));
                   aberturas = f.aberturasItens;
                   d()->btnAdicionaProduto->Click();
                   aberturas = f.aberturasItens - aberturas;
                   f.dialogs->Answer(mrNo);
                   d()->B_Sair->Click();
               }});
        QTRY_VERIFY(erro.Ran());
        QVERIFY(!item.Ran());
        // Exactly one opening: the failed save stops the item from being added, but the list of
        // items is still read again so that it does not stay closed.
        QCOMPARE(aberturas, 1);
        delete F_Erro;
        F_Erro = nullptr;
    }

    void deletingItems() {
        // A shipped weight of only 0.5 is enough to protect item 2 from deletion.
        f.banco->db.exec("UPDATE morva_pcp.ordem_transferencia_item SET peso_expedido = 0.5 "
                         "WHERE id_ordem_transferencia_item = 2");
        QList<int> antes, recusado, naoConfirmado, excluido;
        int aberturas = 0;
        f.abre(1, {[&] {
                   antes = idsDosItens();
                   // First the protected item: it is refused with a message and no question is
                   // asked, so no answer is queued for it.
                   QVERIFY(f.itens()->Locate("ID_ORDEM_TRANSFERENCIA_ITEM", 2));
                   d()->btnExcluirProduto->Click();
                   recusado = idsDosItens();
                   QVERIFY(f.itens()->Locate("ID_ORDEM_TRANSFERENCIA_ITEM", 3));
                   f.dialogs->Answer(mrNo);
                   // Counting starts after the refused deletion, so the two openings expected
                   // below belong to the declined and the confirmed deletion together.
                   aberturas = f.aberturasItens;
                   // Ctrl+Delete in the grid.
                   activate(d());
                   d()->cxGridProdutoDBBandedTableView->setFocus();
                   press(Qt::Key_Delete, Qt::ControlModifier);
                   naoConfirmado = idsDosItens();
                   // The item is located again because the steps in between may have moved the
                   // current row.
                   QVERIFY(f.itens()->Locate("ID_ORDEM_TRANSFERENCIA_ITEM", 3));
                   f.dialogs->Answer(mrYes);
                   d()->btnExcluirProduto->Click();
                   aberturas = f.aberturasItens - aberturas;
                   excluido = idsDosItens();
                   d()->B_Sair->Click();
               }});
        QCOMPARE(antes, (QList<int>{1, 2, 3}));
        QCOMPARE(recusado, antes);
        QCOMPARE(naoConfirmado, antes);
        QCOMPARE(excluido, (QList<int>{1, 2}));
        QCOMPARE(aberturas, 2);
        QCOMPARE(f.dialogs->Texts(),
                 (QStringList{CaixasExpedidas, "Deseja excluir registro?", "Deseja excluir registro?"}));
        // The form's list could be right while the table is not, so the deletion is also checked
        // in the database.
        QCOMPARE(f.noBanco("SELECT string_agg(id_ordem_transferencia_item::text, ',' ORDER BY 1) FROM "
                           "morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = 1")
                     .toString(),
                 QString("1,2"));
    }

    // The item grid's pop-up, opened with the mouse on the grid of the Portuguese window: the
    // shortcuts as the Brazilian keyboard names its keys, and no separator drawn as a text.
    void itemGridPopupInPortuguese() {
        // The language is set before the form opens, so the menu is built up and shown with the
        // Portuguese texts.
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(1);
        QStringList entradas;
        f.abre(1, {[&] {
                   activate(d());
                   contextMenuWhereSeen(d()->cxGridProdutoDBBandedTableView);
                   // The menu appears through the event loop, so the check waits for it instead of
                   // looking once.
                   QTRY_VERIFY(d()->PopupMenu2->isVisible());
                   entradas = shownEntries(d()->PopupMenu2);
                   SaveScreenshot(d()->PopupMenu2, "detalhe_menu_itens_portugues");
                   // The pop-up is closed first, so that the click on the exit button goes to the
                   // form and not to an open menu.
                   d()->PopupMenu2->close();
                   d()->B_Sair->Click();
               }});
        // Caption and shortcut are separated by a tab. Exactly three entries are expected, so a
        // separator that came through as text would make the list longer.
        QCOMPARE(entradas, (QStringList{"&Adiciona\tInsert", "&Modifica\tEnter", "&Exclui\tCtrl+Delete"}));
    }

    // Alt letters of the buttons and the entries of each pop-up menu are unique in every language.
    void acceleratorsAreUnique_data() {
        QTest::addColumn<int>("idioma");
        QTest::newRow("Portuguese") << 1;
        QTest::newRow("Spanish") << 2;
        QTest::newRow("English") << 3;
    }
    void acceleratorsAreUnique() {
        QFETCH(int, idioma);
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(idioma);
        // Buttons and labels of a form share one set of letters, while each pop-up menu has its
        // own, because its letters only count while it is open. On failure the message lists all
        // the texts compared, so the clash can be read from it.
        const auto verifica = [](TForm* form) {
            // The release button has two captions, "&Liberar" for 0 and "&Desfazer" for any other
            // number, and both letters have to be free. The item form has no such button, so the
            // cast gives null and both rounds check the same texts.
            for (int pedido : {0, 1}) {
                if (auto* detalhe = qobject_cast<TF_OrdemTransferenciaDetalhe*>(form))
                    detalhe->AjustaBotaoLiberacao(pedido);
                QStringList botoes;
                for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
                    if (!b->isHidden())
                        botoes << b->text();
                for (QLabel* l : form->findChildren<QLabel*>())
                    if (l->buddy())
                        botoes << l->text();
                QVERIFY2(unicas(letras(botoes)), qPrintable(form->objectName() + ": " + botoes.join(' ')));
                for (TPopupMenu* menu : form->findChildren<TPopupMenu*>()) {
                    QStringList entradas;
                    for (TMenuItem* m : menu->Items())
                        entradas << m->Caption();
                    QVERIFY2(unicas(letras(entradas)),
                             qPrintable(menu->objectName() + ": " + entradas.join(' ')));
                }
            }
        };
        verifica(d());
        // The item form normally exists only while an item is being entered, so one is created
        // here under the detail form and freed after the check.
        auto* item = TForm::Create<TF_OrdemTransferenciaDetalheProduto>(d());
        verifica(item);
        item->Free();
        // Puts the dispatcher back to Portuguese so that the language of this row is not left
        // behind.
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(1);
    }

private:
    TF_OrdemTransferencia* lista() const { return f.lista; }
};

// The generated moc code is included because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestTransferDetailForm)
#include "test_transfer_detail_form.moc"
