// The transfer order list on the real database and the offscreen platform: its first search,
// the search panel, the grid's columns and colours, the buttons, new orders and their parameter
// checks, deletion and cancellation.
#include "FrameworkTest.h"
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "TransferDb.h"
#include "framework/U_Erro.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TDBDateEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaCancelamento.h"
#include "transfer/U_OrdemTransferenciaDetalhe.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <memory>

namespace {

// Drives the list form mostly through its own buttons and compares what the user sees with what
// the database holds. Before each test init stores eleven orders in chosen situations, dates and
// companies, prepares the message boxes and shows a new form; cleanup frees it and checks that the
// global form pointers are null again. Modal windows block the click that opens them, so Quando
// and WhileModal are set up first and act while the window is open. Order dates are counted from
// the day read here once, which keeps some of them exactly at the edges of the 30-day search.
const QDate Hoje = QDate::currentDate();
const QString Aguardando = QStringLiteral("Aguardando Recepção");
// Messages are compared whole, so the spelling, missing accents included, has to match what the
// form shows.
const QString TextoExclusao =
    QStringLiteral("ATENÇÃO! Somente é possivel excluir uma Ordem de Transferencia que esteja Pendente.");
const QString TextoMotivo = QStringLiteral(
    "ATENÇÃO! O Motivo Cancelamento deverá conter no mínimo 10 caracteres. Por favor verifique.");

// The cancellation dialog while it is shown modally.
TF_OrdemTransferenciaCancelamento* dialogoCancelamento() {
    // A dialog that already has a modal result is on its way out and does not count, so a waiting
    // step cannot act on it again. With no modal window the cast of null yields null.
    auto* d = qobject_cast<TF_OrdemTransferenciaCancelamento*>(QApplication::activeModalWidget());
    return d && d->Modal() && d->ModalResult() == mrNone ? d : nullptr;
}

} // namespace

// The members hold the state of one test and are rebuilt by init. lista is the form that cleanup
// frees, so a test that ends with another window must store that one here. banco reads and changes
// the tables on a session other than the form's, so what it sees of the form's work has been
// committed.
class TestTransferListForm : public QObject {
    Q_OBJECT

    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    TF_OrdemTransferencia* lista = nullptr;
    QList<int> aberturas; // rows of each opening of the list

    // Gives one entry for each grid row, not for each order, so an order that the search returns
    // on two rows is listed twice.
    QList<int> ids() const {
        QList<int> result;
        for (int r = 0; r < lista->MainTable->RowCount(); ++r)
            result << lista->MainTable
                          ->ValueAt(r, lista->MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->Index())
                          .toInt();
        return result;
    }
    // Makes the order the current row, which the buttons work on. False means that the last search
    // did not bring the order.
    bool vai(int id) const { return lista->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", id); }
    // Reads the table and not the grid, whose rows may be older. A deleted order gives an empty
    // string.
    QString situacaoNoBanco(int id) const {
        return banco
            ->scalar(QString("SELECT situacao FROM morva_pcp.ordem_transferencia "
                             "WHERE id_ordem_transferencia = %1")
                         .arg(id))
            .toString();
    }
    // The font and brush colours the grid paints a cell of the row with.
    QPair<QColor, QColor> cores(int row, bool selected) {
        // The painter is declared after its image so that it is destroyed first; a painter must
        // not outlive its device.
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        // The draw handler is called directly and its colours are read back, so no pixels are
        // examined. The canvas starts black on white: what the handler leaves alone comes back as
        // that, which is also what a pending row expects.
        TGridCanvas canvas(&painter, clBlack, clWhite, QFont());
        TGridCellViewInfo info;
        info.GridView = lista->cxGridPrincipalDBTableView;
        info.Item = info.GridView->Column(0);
        info.RecordIndex = row;
        info.Bounds = QRect(0, 0, 10, 10);
        info.Selected = selected;
        bool done = false;
        lista->cxGridPrincipalDBTableViewCustomDrawCell(info.GridView, canvas, info, done);
        return {canvas.FontColor, canvas.BrushColor};
    }
    // Runs step while the cancellation dialog is shown by a click on B_Cancelar.
    void cancelaComDialogo(const std::function<void(TF_OrdemTransferenciaCancelamento*)>& step) {
        // The watcher has to exist before the click, which returns only once the dialog is closed.
        // step must therefore close it: SpeedButton2 confirms the cancellation, SpeedButton1 backs
        // out.
        Quando quando([] { return dialogoCancelamento() != nullptr; },
                      [step] { step(dialogoCancelamento()); });
        lista->B_Cancelar->Click();
        // Fails when the click opened no dialog. QVERIFY returns from this helper alone, so the
        // calling test still runs its next lines.
        QVERIFY(quando.Ran());
    }

private slots:
    void init() {
        banco = std::make_unique<Banco>();
        const Ordens o{banco->db};
        o.clearOrders();
        o.addProducts();
        // The arguments are id, origin, destination, shipping date and situation. For company 1
        // the first search has to leave out 3 (31 days back), 4 (tomorrow), 6 (between companies 2
        // and 3) and 7 (situation D, which none of the check boxes brings in), and to keep 2 at
        // exactly 30 days.
        o.addOrder(1, 1, 2, Hoje, "P");
        o.addOrder(2, 2, 1, Hoje.addDays(-30), "L");
        o.addOrder(3, 1, 3, Hoje.addDays(-31), "E");
        o.addOrder(4, 3, 1, Hoje.addDays(1), "T");
        o.addOrder(5, 1, 2, Hoje.addDays(-5), "C");
        o.addOrder(6, 2, 3, Hoje, "F");
        o.addOrder(7, 1, 2, Hoje.addDays(-2), "D");
        o.addOrder(8, 4, 1, Hoje.addDays(-10), "R");
        o.addOrder(9, 1, 4, Hoje.addDays(-1), "E");
        o.addOrder(10, 1, 5, Hoje.addDays(-3), "P");
        o.addOrder(11, 1, 3, Hoje.addDays(-4), "T");
        // Two invoices give order 9 two rows, so the eight rows of the first search stand for
        // seven orders.
        o.addInvoices(9, 9001, {5551, 5552});
        // The one item in the tables: 1000 units at 1.2345 make the 1.234,50 that the column test
        // reads.
        o.addItem(1, 1, 901, "U", 1000, 1.2345);
        // The next number drawn is 101, well clear of the ids above; the tests for new orders
        // count on it.
        banco->db.exec("SELECT setval('morva_pcp.sq_ordem_transferencia', 100)");
        // The first search takes its company from the module, so this has to be set before the
        // form is shown.
        DataModule_Library->SetEmpresa(1);
        dialogs = std::make_unique<ScriptedDialogs>();
        aberturas.clear();
        Application()->CreateForm(F_OrdemTransferencia);
        lista = F_OrdemTransferencia;
        // The form's own handler is kept and still runs after the count. Wrapping it between
        // creation and first showing gets the first search into aberturas as well.
        const TDataSetNotifyEvent afterOpen = lista->MainTable->AfterOpen;
        lista->MainTable->AfterOpen = [this, afterOpen](TDataSet* d) {
            aberturas << d->RecordCount();
            afterOpen(d);
        };
        QVERIFY(showActive(lista));
    }
    void cleanup() {
        // lista is still null when init stopped before the form was created.
        if (lista)
            lista->Free();
        lista = nullptr;
        // Freeing the list has to clear both globals, its own and that of the detail form.
        QVERIFY(!F_OrdemTransferencia);
        QVERIFY(!F_OrdemTransferenciaDetalhe);
        dialogs.reset();
        banco.reset();
    }

    void firstShowSearchesTheCurrentCompanysLast30Days() {
        QCOMPARE(aberturas, (QList<int>{8})); // the first search is the one opening
        QCOMPARE(ids(), (QList<int>{1, 2, 5, 8, 9, 9, 10, 11}));
        for (TCheckBox* chk :
             {lista->chkPendente, lista->chkLiberadoExpedicao, lista->chkExpedido, lista->chkEmTransito,
              lista->chkRecepcionado, lista->chkFechado, lista->chkCancelado, lista->chkPeriodo})
            QVERIFY2(chk->Checked(), qPrintable(chk->objectName()));
        // Both ends belong to the period: order 2 lies on its first day and order 1 on its last,
        // and both are listed.
        QCOMPARE(lista->edtDataInicial->Date(), Hoje.addDays(-30));
        QCOMPARE(lista->edtDataFinal->Date(), Hoje);
        QVERIFY(!lista->edtDataInicial->ReadOnly());
        QCOMPARE(lista->cmbEmpresa->KeyValue().toInt(), 1);
        QCOMPARE(lista->cmbEmpresa->Text(), QString("( 01) Morva Alimentos S.A."));
        QCOMPARE(dialogs->Count(), 0);
    }

    void periodBoxClearsAndLocksTheDates() {
        lista->chkPeriodo->SetChecked(false);
        for (TDBDateEdit* data : {lista->edtDataInicial, lista->edtDataFinal}) {
            QVERIFY(data->Date().isNull());
            QVERIFY(data->ReadOnly());
            QCOMPARE(data->Color(), clBtnFace);
        }
        lista->B_Localiza->Click();
        // Without a period 3 and 4 come in. 6 and 7 stay out, because the company and situation
        // filters still apply.
        QCOMPARE(ids(), (QList<int>{1, 2, 3, 4, 5, 8, 9, 9, 10, 11}));
        // Sets a date by code while the field is locked, to show that ticking the box clears the
        // dates once more. The 30-day default does not come back; the user starts from two empty
        // fields.
        lista->edtDataInicial->SetDate(Hoje);
        lista->chkPeriodo->SetChecked(true);
        for (TDBDateEdit* data : {lista->edtDataInicial, lista->edtDataFinal}) {
            QVERIFY(data->Date().isNull());
            QVERIFY(!data->ReadOnly());
            QCOMPARE(data->Color(), clWindow);
        }
    }

    void searchRefusals_data() {
        QTest::addColumn<QDate>("inicial");
        QTest::addColumn<QDate>("final");
        QTest::addColumn<QString>("texto");
        QTest::newRow("no initial date")
            << QDate() << Hoje << "ATENÇÃO! É necessário informar a Data Inicial. Por favor verifique.";
        QTest::newRow("no final date")
            << Hoje << QDate() << "ATENÇÃO! É necessário informar a Data Final. Por favor verifique.";
        QTest::newRow("final before initial")
            << Hoje << Hoje.addDays(-1)
            << "ATENÇÃO! A Data Inicial deverá ser menor ou igual a Data Final. Por favor verifique.";
    }
    void searchRefusals() {
        QFETCH(QDate, inicial);
        QFETCH(QDate, final);
        QFETCH(QString, texto);
        // Changes another filter too: had the refused search run, the pending orders 1 and 10
        // would be gone. The unchanged ids and the single entry in aberturas show that the old
        // result stays.
        lista->chkPendente->SetChecked(false);
        lista->edtDataInicial->SetDate(inicial);
        lista->edtDataFinal->SetDate(final);
        lista->B_Localiza->Click();
        QCOMPARE(dialogs->Texts(), QStringList{texto});
        QCOMPARE(dialogs->Boxes().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(aberturas.size(), 1);
        QVERIFY(lista->MainTable->Active());
        QCOMPARE(ids(), (QList<int>{1, 2, 5, 8, 9, 9, 10, 11}));
    }

    void situationsAndCompanyOfTheSearch() {
        for (TCheckBox* chk :
             {lista->chkPendente, lista->chkLiberadoExpedicao, lista->chkExpedido, lista->chkEmTransito,
              lista->chkRecepcionado, lista->chkFechado, lista->chkCancelado})
            chk->SetChecked(false);
        // No situation ticked means no rows, not a search without that filter.
        lista->B_Localiza->Click();
        QVERIFY(lista->MainTable->IsEmpty());
        lista->chkFechado->SetChecked(true);
        lista->chkLiberadoExpedicao->SetChecked(true);
        lista->cmbEmpresa->SetKeyValue(2);
        lista->B_Localiza->Click();
        // The period box is still ticked, so company 2 is left with 2 (released, 30 days back) and
        // 6 (closed, today).
        QCOMPARE(ids(), (QList<int>{2, 6}));
    }

    void columnsAndDisplayFormats() {
        struct Coluna {
            QString caption, field;
            int width;
        };
        const QList<Coluna> esperadas{{"Situação", "DESCRICAO_SITUACAO", 143},
                                      {"OT", "ID_ORDEM_TRANSFERENCIA", 79},
                                      {"Origem", "CODIGO_EMPRESA", 64},
                                      {"Destino", "CODIGO_EMPRESA_DESTINO", 64},
                                      {"Embarque", "DATA_EMBARQUE", 81},
                                      {"Chegada", "PREVISAO_CHEGADA", 91},
                                      {"Romaneio", "TRANSF_ROMANEIO", 87},
                                      {"Pedido", "TRANSF_SEQUENCIAL_PEDIDO", 73},
                                      {"Nota Saída", "TRANSF_NUMERO_NOTA_SAIDA", 99},
                                      {"Peso Líquido", "PESO", 98},
                                      {"Caixas", "QTDE_CAIXAS", 65},
                                      {"Valor Total", "VALOR_TOTAL", 112}};
        TGridView* view = lista->cxGridPrincipalDBTableView;
        // There is one column more than the table above lists: the situation code comes last and
        // hidden, while its description is the first visible column.
        QCOMPARE(view->ColumnCount(), esperadas.size() + 1);
        for (int i = 0; i < esperadas.size(); ++i) {
            TGridColumn* c = view->Column(i);
            QCOMPARE(c->Caption(), esperadas[i].caption);
            QCOMPARE(c->FieldName(), esperadas[i].field);
            QCOMPARE(c->Width(), esperadas[i].width);
            QVERIFY(c->Visible());
            QCOMPARE(c->HeaderAlignment(), Qt::AlignHCenter);
        }
        QCOMPARE(view->Column(esperadas.size())->FieldName(), QString("SITUACAO"));
        QVERIFY(!view->Column(esperadas.size())->Visible());
        QVERIFY(view->ColumnAutoWidth());
        QCOMPARE(view->Styles().Caption, QString("Windows Standard"));

        QVERIFY(vai(1));
        TQuery* t = lista->MainTable;
        QCOMPARE(t->FieldByName("QTDE_CAIXAS")->DisplayFormat, QString("###,###,##0"));
        QCOMPARE(t->FieldByName("PESO")->DisplayFormat, QString("###,###,##0.000"));
        QCOMPARE(t->FieldByName("VALOR_TOTAL")->DisplayFormat, QString("###,###,##0.00"));
        // The masks use a comma for thousands and a point for decimals, but the text comes out the
        // Brazilian way, 2500 as 2.500,000. That weight is 2.5 for each of the 1000 units of order
        // 1.
        QCOMPARE(t->FieldByName("QTDE_CAIXAS")->DisplayText(), QString("1.000"));
        QCOMPARE(t->FieldByName("PESO")->DisplayText(), QString("2.500,000"));
        QCOMPARE(t->FieldByName("VALOR_TOTAL")->DisplayText(), QString("1.234,50"));
        QCOMPARE(t->FieldByName("DESCRICAO_SITUACAO")->AsString(), QString("Pendente"));
    }

    void rowColours_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("pending") << 1 << clBlack;
        QTest::newRow("released") << 2 << clTeal;
        QTest::newRow("cancelled") << 5 << clRed;
        QTest::newRow("received") << 8 << clFuchsia;
        QTest::newRow("shipped") << 9 << clGreen;
        QTest::newRow("in transit") << 11 << clPurple;
        QTest::newRow("closed") << 6 << clBlue;
    }
    void rowColours() {
        QFETCH(int, id);
        QFETCH(QColor, cor);
        lista->chkPeriodo->SetChecked(false);
        // Key 0 takes the company filter off. Order 6 runs between companies 2 and 3 and would be
        // missing from a search for company 1.
        lista->cmbEmpresa->SetKeyValue(0);
        lista->B_Localiza->Click();
        QVERIFY(vai(id));
        const int row = lista->MainTable->CurrentRow();
        QCOMPARE(cores(row, false).first, cor);
        QCOMPARE(cores(row, false).second, clWhite);
        // Selection wins over the situation: the text turns white on dark blue whatever colour the
        // row has by itself.
        QCOMPARE(cores(row, true), qMakePair(clWhite, QColor(10, 36, 106)));
    }

    void gridLooksAsExpected() {
        QVERIFY(vai(5));
        // Focus and a round of events come first, so that the picture shows the focused grid with
        // order 5 current. The test checks that a screenshot was made; nothing here compares its
        // content.
        lista->cxGridPrincipalDBTableView->setFocus();
        QApplication::processEvents();
        QVERIFY(!SaveScreenshot(lista, "transfer_list").isEmpty());
    }

    void toolbarOfTheList() {
        // Both states are checked, since a hidden button could still be enabled.
        for (TSpeedButton* b : {lista->B_Pesquisa_Principal, lista->B_Filtro, lista->B_Print}) {
            QVERIFY2(!b->Visible(), qPrintable(b->objectName()));
            QVERIFY2(!b->Enabled(), qPrintable(b->objectName()));
        }
        QVERIFY(!lista->Filtro1->Visible());
        QVERIFY(!lista->Imprime1->Visible());
        QCOMPARE(lista->B_Cancelar->Caption(), QString("&Cancelar"));
        QCOMPARE(lista->B_Cancelar->Hint(), QString("Cancelar Ordem de Transferência"));
        QVERIFY(lista->B_Cancelar->ShowHint());
        const QList<QWidget*> items = lista->ToolBar1->Items();
        // Fixes the order on the bar: exit button, separator, cancel button.
        QCOMPARE(items.at(items.indexOf(lista->B_Sair) + 1), lista->Template_Separator4);
        QCOMPARE(items.at(items.indexOf(lista->B_Sair) + 2), lista->B_Cancelar);

        // The cancel button follows the current row: enabled for 1 (pending) and 9 (shipped),
        // disabled for 5, which is cancelled already. For a shipped order the refusal is left to
        // the server.
        QVERIFY(vai(1));
        QVERIFY(lista->B_Cancelar->Enabled());
        QVERIFY(vai(5));
        QVERIFY(!lista->B_Cancelar->Enabled());
        QVERIFY(vai(9));
        QVERIFY(lista->B_Cancelar->Enabled());

        lista->chkPeriodo->SetChecked(false);
        // Order 10 is the one order that involves company 5, and it is pending, so unticking that
        // box empties the list.
        lista->cmbEmpresa->SetKeyValue(5);
        lista->chkPendente->SetChecked(false);
        lista->B_Localiza->Click();
        QVERIFY(lista->MainTable->IsEmpty());
        for (TSpeedButton* b : {lista->B_Altera, lista->B_Exclui, lista->B_Cancelar})
            QVERIFY2(!b->Enabled(), qPrintable(b->objectName()));
        // A double click on the empty list opens nothing.
        Quando aberta(
            [] { return QApplication::activeModalWidget() != nullptr; },
            [] { static_cast<TForm*>(QApplication::activeModalWidget())->SetModalResult(mrCancel); });
        // If a window did open, the watcher above would close it and the test would fail instead
        // of hanging. The wait below gives the watcher time to notice one.
        lista->cxGridPrincipalDBTableViewDblClick(lista->cxGridPrincipalDBTableView);
        QTest::qWait(50);
        QVERIFY(!aberta.Ran());
    }

    void newOrderDefaultsAndAnAbandonedOneConsumesItsId() {
        // The search panel is set to company 2 while init chose 1, so the checks below show that
        // the origin of a new order comes from the panel.
        lista->cmbEmpresa->SetKeyValue(2);
        TF_OrdemTransferenciaDetalhe* detalhe = F_OrdemTransferenciaDetalhe;
        QVERIFY(detalhe);
        QVariantMap novo;
        dialogs->Answer(mrNo); // unsaved changes: discard
        // The values are copied while the form is open, because leaving it cancels the insert and
        // the new row is gone afterwards.
        WhileModal modal(detalhe, {[&] {
                             for (const char* campo :
                                  {"ID_ORDEM_TRANSFERENCIA", "DESCRICAO_SITUACAO", "SITUACAO",
                                   "CODIGO_EMPRESA", "SITUACAO_ENTRADA", "SITUACAO_RECEPCAO"})
                                 novo[campo] = lista->MainTable->FieldByName(campo)->Value();
                             novo["cmbEmpresa"] = detalhe->cmbEmpresa->KeyValue();
                             novo["estado"] = int(lista->MainTable->State());
                             SaveScreenshot(detalhe, "transfer_detail_new");
                             detalhe->B_Sair->Click();
                         }});
        lista->B_Novo->Click();
        QCOMPARE(modal.Ran(), 1);
        QCOMPARE(novo["ID_ORDEM_TRANSFERENCIA"].toInt(), 101);
        QCOMPARE(novo["DESCRICAO_SITUACAO"].toString(), QString("Pendente"));
        QCOMPARE(novo["SITUACAO"].toString(), QString("P"));
        QCOMPARE(novo["CODIGO_EMPRESA"].toInt(), 2);
        QCOMPARE(novo["cmbEmpresa"].toInt(), 2);
        QCOMPARE(novo["SITUACAO_ENTRADA"].toString(), Aguardando);
        QCOMPARE(novo["SITUACAO_RECEPCAO"].toString(), Aguardando);
        QCOMPARE(novo["estado"].toInt(), int(dsInsert));
        // Leaving without saving ends the insert, with no row in the list and none in the table.
        // init stores ids up to 11, so a higher one could only come from this test.
        QCOMPARE(lista->MainTable->State(), dsBrowse);
        QVERIFY(!ids().contains(101));
        QCOMPARE(
            banco
                ->scalar(
                    "SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia > 11")
                .toInt(),
            0);

        // The second attempt gets 102: a PostgreSQL sequence does not take back a number once
        // drawn, so gaps in the order ids are normal.
        dialogs->Answer(mrNo);
        WhileModal again(detalhe, {[&] {
                             novo["ID_ORDEM_TRANSFERENCIA"] =
                                 lista->MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->Value();
                             detalhe->B_Sair->Click();
                         }});
        lista->B_Novo->Click();
        QCOMPARE(novo["ID_ORDEM_TRANSFERENCIA"].toInt(), 102);
    }

    void newOrderIsSavedThroughTheDetailForm() {
        TF_OrdemTransferenciaDetalhe* detalhe = F_OrdemTransferenciaDetalhe;
        WhileModal modal(detalhe, {[&] {
                             detalhe->cmbDestino->SetKeyValue(3);
                             detalhe->edtDataExpedicao->SetDate(Hoje.addDays(2));
                             // Saving also has to close the form, otherwise the click on B_Novo
                             // below would not return.
                             detalhe->B_Grava->Click();
                         }});
        lista->B_Novo->Click();
        QCOMPARE(modal.Ran(), 1);
        QCOMPARE(dialogs->Count(), 0);
        // Joins origin, destination, days until shipping and situation. 3 and 2 were entered
        // above, while 1 and P were filled in by the form. concat_ws skips nulls, so an empty
        // column would shorten the text and fail the comparison.
        QCOMPARE(banco
                     ->scalar("SELECT concat_ws('|', codigo_empresa, codigo_empresa_destino, data_embarque - "
                              "current_date, situacao) FROM morva_pcp.ordem_transferencia "
                              "WHERE id_ordem_transferencia = 101")
                     .toString(),
                 QString("1|3|2|P"));
    }

    // The detail form goes with the list's close; a list shown again makes it anew.
    // The first search goes out for the company the module knew; when the host made another one
    // current meanwhile, the list searches again for the session's company, and knows it from then on.
    void firstSearchFollowsTheCompanyTheHostMadeCurrent() {
        lista->B_Sair->Click();
        banco->exec("SELECT pkg_morva.set_empresa(2)");
        // Drops the counts so far, so that the comparison below covers this showing alone.
        aberturas.clear();
        QVERIFY(showActive(lista));
        QCOMPARE(lista->cmbEmpresa->KeyValue().toInt(), 2);
        QCOMPARE(ids(), (QList<int>{1, 2, 5, 6}));
        // Eight rows for company 1 first, then four for company 2. On the next showing the list
        // starts with company 2, and one search is enough.
        QCOMPARE(aberturas, (QList<int>{8, 4}));

        lista->B_Sair->Click();
        aberturas.clear();
        QVERIFY(showActive(lista));
        QCOMPARE(aberturas, (QList<int>{4}));
    }

    // A host may open the list twice: each window opens its current order in a detail form of
    // its own, and either window closed first leaves the other one working.
    void twoListWindowsClosedInEitherOrder_data() {
        QTest::addColumn<bool>("primeiraFecha");
        QTest::newRow("first window closed first") << true;
        QTest::newRow("second window closed first") << false;
    }
    void twoListWindowsClosedInEitherOrder() {
        QFETCH(bool, primeiraFecha);
        TF_OrdemTransferencia* primeira = lista;
        // CreateForm points the global at the newest window, so from here on the first one is
        // reached through primeira.
        TF_OrdemTransferencia* segunda = Application()->CreateForm(F_OrdemTransferencia);
        QVERIFY(showActive(segunda));
        QVERIFY(primeira->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", 1));
        QVERIFY(segunda->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", 10));
        // The order the window's "Alterar" shows, and the list its detail form belongs to.
        // The orders here lack what the detail form fills in on opening: leaving asks, and is let go.
        const auto altera = [this](TF_OrdemTransferencia* janela) {
            // Stays {0, nullptr} when no detail form appears, which none of the comparisons below
            // accepts.
            QPair<int, QObject*> visto{0, nullptr};
            const auto aberto = [] {
                // Two lists have two detail forms and the global can name just one of them, so the
                // form is taken from the active modal window.
                auto* d = qobject_cast<TF_OrdemTransferenciaDetalhe*>(QApplication::activeModalWidget());
                return d && d->isVisible() && d->ModalResult() == mrNone ? d : nullptr;
            };
            activate(janela);
            Quando quando([aberto] { return aberto() != nullptr; },
                          [&] {
                              TF_OrdemTransferenciaDetalhe* d = aberto();
                              visto = {d->MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger(),
                                       d->parent()};
                              dialogs->Answer(mrNo);
                              d->B_Sair->Click();
                          });
            janela->B_Altera->Click();
            return visto;
        };
        QCOMPARE(altera(primeira), (QPair<int, QObject*>{1, primeira}));
        QCOMPARE(altera(segunda), (QPair<int, QObject*>{10, segunda}));
        TF_OrdemTransferencia* fica = primeiraFecha ? segunda : primeira;
        (primeiraFecha ? primeira : segunda)->Free();
        // cleanup has to free the window that is left, not the one freed above.
        lista = fica;
        // The remaining window still opens its own order, 10 for the second and 1 for the first,
        // in a detail form that belongs to it.
        QCOMPARE(altera(fica), (QPair<int, QObject*>{primeiraFecha ? 10 : 1, fica}));
        // The global names the second window. Closing that one clears it although the first is
        // still open; closing the first leaves it alone.
        QCOMPARE(F_OrdemTransferencia, primeiraFecha ? segunda : nullptr);
    }

    void listShownAgainAfterItsClose() {
        // Exit hides the list but destroys its detail form. A pointer taken before the close must
        // not be used again, so detalhe is read after the new showing.
        lista->B_Sair->Click();
        QVERIFY(!lista->isVisible());
        QVERIFY(!F_OrdemTransferenciaDetalhe);
        QVERIFY(showActive(lista));
        TF_OrdemTransferenciaDetalhe* detalhe = F_OrdemTransferenciaDetalhe;
        QVERIFY(detalhe);
        QCOMPARE(detalhe->parent(), lista);
        dialogs->Answer(mrNo);
        WhileModal modal(detalhe, {[&] { detalhe->B_Sair->Click(); }});
        lista->B_Novo->Click();
        QCOMPARE(modal.Ran(), 1);
    }

    // A login without companies is told so when the list opens, and the list stays empty.
    void loginWithoutCompaniesIsTold() {
        // init has already shown the list, so it is closed and shown again to make the opening run
        // without any company for the user.
        lista->B_Sair->Click();
        banco->db.exec("DELETE FROM morva.usuario_empresa WHERE usuario = 'morva_app'");
        QVERIFY(showActive(lista));
        QCOMPARE(dialogs->Count(), 1);
        QCOMPARE(dialogs->Boxes().first().kind, Dialogs::Kind::Warning);
        QVERIFY(dialogs->Boxes().first().text.contains("não tem acesso a nenhuma empresa"));
        QCOMPARE(lista->MainTable->RecordCount(), 0);
    }

    void parameterChecks_data() {
        QTest::addColumn<QVariant>("origem");
        QTest::addColumn<QVariant>("destino");
        QTest::addColumn<bool>("valido");
        // The kind of the expected box as a number, or -1 where no box may appear.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        const QString semOrigem = QStringLiteral("ATENÇÃO! Não existe Parâmetros de Transferência cadastro "
                                                 "para esta empresa. Por favor verifique!");
        // %1 is the destination and %2 the origin, so the arguments go in that order:
        // par.arg(5).arg(1) says that 5 is not a destination of 1. The line break is part of the
        // compared text.
        const QString par =
            QStringLiteral("ATENÇÃO! A empresa: %1 não esta parametrizada como destino da empresa origem %2. "
                           "\r\n Por favor, "
                           "configure os Parâmetros de Transferência para a empresa selecionada!");
        const int aviso = int(Dialogs::Kind::Warning);
        const int erro = int(Dialogs::Kind::Error);
        QTest::newRow("configured pair") << QVariant(1) << QVariant(2) << true << -1 << "";
        // Without a destination just the origin is checked, so an order whose destination is still
        // open passes.
        QTest::newRow("configured origin, no destination") << QVariant(2) << QVariant() << true << -1 << "";
        QTest::newRow("origin without parameters")
            << QVariant(5) << QVariant() << false << aviso << semOrigem;
        QTest::newRow("pair not configured")
            << QVariant(1) << QVariant(5) << false << erro << par.arg(5).arg(1);
        // Origin 5 has no parameters, but with a destination given the error about the pair is the
        // one message; the warning about the origin belongs to an order without destination.
        QTest::newRow("only the pair message when the origin has no parameters")
            << QVariant(5) << QVariant(1) << false << erro << par.arg(1).arg(5);
        // Company 2 is a destination of 1 but not of 3, so being a destination of some other
        // origin is not enough.
        QTest::newRow("destination of another origin")
            << QVariant(3) << QVariant(2) << false << erro << par.arg(2).arg(3);
    }
    void parameterChecks() {
        QFETCH(QVariant, origem);
        QFETCH(QVariant, destino);
        QFETCH(bool, valido);
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        TQuery* t = lista->MainTable;
        // ValidaParametros takes no arguments and judges the current row, so the pair is written
        // into a new row that is never stored.
        t->Insert();
        t->FieldByName("CODIGO_EMPRESA")->SetValue(origem);
        t->FieldByName("CODIGO_EMPRESA_DESTINO")->SetValue(destino);
        QCOMPARE(lista->ValidaParametros(), valido);
        if (valido) {
            QCOMPARE(dialogs->Count(), 0);
        } else {
            QCOMPARE(dialogs->Texts(), QStringList{texto});
            QCOMPARE(int(dialogs->Boxes().first().kind), tipo);
            // The post stops silently: the row stays being inserted.
            QVERIFY_THROWS_EXCEPTION(EAbort, t->Post());
            QCOMPARE(t->State(), dsInsert);
        }
        // Gives up the new row, so that cleanup does not free the list in the middle of an insert.
        t->Cancel();
    }

    void onlyPendingOrdersAreDeleted() {
        // Order 2 is released, so the refusal comes at once, without the question whether to
        // delete.
        QVERIFY(vai(2));
        lista->B_Exclui->Click();
        QCOMPARE(dialogs->Texts(), QStringList{TextoExclusao});
        QCOMPARE(situacaoNoBanco(2), QString("L"));

        dialogs->Clear();
        dialogs->Answer(mrNo);
        QVERIFY(vai(1));
        lista->B_Exclui->Click();
        QCOMPARE(dialogs->Texts(), QStringList{"Deseja excluir registro?"});
        QCOMPARE(situacaoNoBanco(1), QString("P"));

        dialogs->Clear();
        dialogs->Answer(mrYes);
        QVERIFY(vai(1));
        lista->B_Exclui->Click();
        QCOMPARE(dialogs->Texts(), QStringList{"Deseja excluir registro?"});
        QVERIFY(!ids().contains(1));
        // Committed: another session no longer sees it, nor its items.
        QVERIFY(situacaoNoBanco(1).isEmpty());
        // Order 1 held the one item that init stored, so a count of 0 shows that the items go with
        // their order.
        QCOMPARE(banco->scalar("SELECT count(*) FROM morva_pcp.ordem_transferencia_item").toInt(), 0);
    }

    // A delete that does not happen leaves the order the user chose current and the buttons as
    // they were, also when it was the list's only row.
    void refusedDeleteKeepsTheChosenOrder_data() {
        QTest::addColumn<bool>("onlyRow");
        QTest::addColumn<int>("answer");
        QTest::newRow("refused by the server") << false << int(mrYes);
        QTest::newRow("refused by the server, only row") << true << int(mrYes);
        QTest::newRow("answered No, only row") << true << int(mrNo);
    }
    void refusedDeleteKeepsTheChosenOrder() {
        QFETCH(bool, onlyRow);
        QFETCH(int, answer);
        if (onlyRow) {
            // Pending is the one situation left ticked. For company 1 that leaves 1 and 10, and 10
            // is deleted directly in the table, so the search returns a single row.
            lista->chkPeriodo->SetChecked(false);
            for (TCheckBox* chk : {lista->chkLiberadoExpedicao, lista->chkExpedido, lista->chkEmTransito,
                                   lista->chkRecepcionado, lista->chkFechado, lista->chkCancelado})
                chk->SetChecked(false);
            banco->db.exec("DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 10");
            lista->B_Localiza->Click();
            QCOMPARE(ids(), QList<int>{1});
        }
        QVERIFY(vai(1));
        // Something of the host refers to the order meanwhile: the server refuses the delete.
        banco->db.exec("CREATE TABLE public.referencia_ot (id_ordem_transferencia numeric "
                       "REFERENCES morva_pcp.ordem_transferencia)");
        // The foreign key has no cascade, so while this row exists the server will not delete
        // order 1.
        banco->db.exec("INSERT INTO public.referencia_ot VALUES (1)");
        dialogs->Answer(answer);
        lista->B_Exclui->Click();
        // Yes brings two boxes, the question and then the refusal; No ends with the question.
        QCOMPARE(dialogs->Count(), answer == mrYes ? 2 : 1);
        QCOMPARE(dialogs->Texts().first(), QString("Deseja excluir registro?"));
        QCOMPARE(lista->MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger(), 1);
        QCOMPARE(lista->MainTable->State(), dsBrowse);
        // The row must be back with nothing queued: a delete left pending could be sent again with
        // a later save.
        QVERIFY(!lista->MainTable->UpdatesPending());
        // Speed buttons and menu items are mixed here, so the state is read by name as a Qt
        // property through QObject.
        for (QObject* o : QList<QObject*>{lista->B_Altera, lista->B_Exclui, lista->B_Cancelar, lista->Altera1,
                                          lista->Exclui1})
            QVERIFY2(o->property("enabled").toBool(), qPrintable(o->objectName()));
    }

    // When the new order's id cannot be read, the list gets no blank row and no detail form opens.
    void failedNewOrderLeavesNoBlankRow() {
        // Once the sequence has another name, drawing the next id fails on the server.
        banco->db.exec(
            "ALTER SEQUENCE morva_pcp.sq_ordem_transferencia RENAME TO sq_ordem_transferencia_fora");
        const QList<int> antes = ids();
        Quando aberta(
            [] { return QApplication::activeModalWidget() != nullptr; },
            [] { static_cast<TForm*>(QApplication::activeModalWidget())->SetModalResult(mrCancel); });
        lista->B_Novo->Click();
        QCoreApplication::processEvents();
        QVERIFY(!aberta.Ran());
        QCOMPARE(dialogs->Count(), 1);
        QCOMPARE(ids(), antes);
        QCOMPARE(lista->MainTable->State(), dsBrowse);
        // The grid's model is counted as well as the dataset, since a blank row could remain in
        // the view alone.
        QCOMPARE(lista->cxGridPrincipalDBTableView->model()->rowCount(), antes.size());
    }

    // The session ended by the server while the list is open: the next search shows the lost
    // connection once through the error form, and the window goes on until it is closed.
    void lostConnectionIsShownByTheErrorForm() {
        F_Erro = new TF_Erro();
        int mostrados = 0;
        // The counter wraps the normal handling, so that a second report of the same loss would be
        // noticed.
        Application()->SetOnException(F_Erro, [&](QObject* s, const Exception& e) {
            ++mostrados;
            F_Erro->Translate(s, e);
        });
        // Asks through a TQuery on Data_Base, the connection the form works on, and not through
        // banco. The pid is therefore that of the session to end.
        const QVariant pid = [] {
            TQuery q;
            q.SetDatabaseName("Data_Base");
            q.SQL().Add("SELECT pg_backend_pid() AS pid");
            q.Open();
            return q.FieldByName("pid")->Value();
        }();
        // With the 5000 ms the server waits for the session to end before it answers, so the
        // search below meets a connection that is already gone.
        banco->db.exec(QString("SELECT pg_terminate_backend(%1, 5000)").arg(pid.toInt()));
        QStringList mostrado;
        Quando erro([] { return F_Erro->isVisible(); },
                    [&] {
                        mostrado << F_Erro->Memo1->toPlainText();
                        F_Erro->SetModalResult(mrOk);
                    });
        lista->B_Localiza->Click();
        // The report may arrive after the click has returned, hence the retrying check. The wait
        // after it leaves time for a second report, which would make mostrados 2.
        QTRY_VERIFY(erro.Ran());
        QTest::qWait(50);
        QCOMPARE(mostrados, 1);
        QCOMPARE(mostrado, QStringList{"A conexão com o banco de dados foi perdida. Feche a janela e entre "
                                       "novamente."});
        QCOMPARE(dialogs->Count(), 0);
        QVERIFY(lista->isVisible());
        // Closing the window has to work even without a connection.
        lista->B_Sair->Click();
        QVERIFY(!lista->isVisible());
        // The handler uses F_Erro, so it is taken off before the form is deleted.
        Application()->ClearOnException();
        delete F_Erro;
        F_Erro = nullptr;
    }

    // Tab leaves the read-only list for the next control instead of walking its cells and moving
    // the current order.
    void tabLeavesTheList() {
        QVERIFY(vai(1));
        lista->cxGridPrincipalDBTableView->setFocus();
        // Without the focus in the grid the key would go elsewhere and the test would prove
        // nothing.
        QTRY_VERIFY(lista->cxGridPrincipalDBTableView->hasFocus());
        press(Qt::Key_Tab);
        QVERIFY(!lista->cxGridPrincipalDBTableView->hasFocus());
        QCOMPARE(lista->MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger(), 1);
    }

    // Tab and Enter in the reason move on without putting anything in; the reason takes no more
    // than the order's column holds, also when pasted.
    void reasonTakesNoTabAndNoMoreThanTheColumn() {
        auto* dialogo = TForm::Create<TF_OrdemTransferenciaCancelamento>(lista);
        QString texto;
        int tamanho = 0;
        WhileModal modal(dialogo, {[&] {
                             activate(dialogo);
                             dialogo->SetActiveControl(dialogo->edtMotivoCancelamento);
                             QTest::keyClicks(dialogo->edtMotivoCancelamento, "abc");
                             press(Qt::Key_Tab);
                             // Read before the long text goes in: a tab character put into the
                             // memo would show up here.
                             texto = dialogo->edtMotivoCancelamento->Text();
                             dialogo->edtMotivoCancelamento->setFocus();
                             dialogo->edtMotivoCancelamento->moveCursor(QTextCursor::End);
                             // Three characters are there and 2100 more are inserted, so 2103 are
                             // cut to 2000. The yz typed afterwards finds no room.
                             dialogo->edtMotivoCancelamento->insertPlainText(QString(2100, 'x'));
                             QTest::keyClicks(dialogo->edtMotivoCancelamento, "yz");
                             tamanho = int(dialogo->edtMotivoCancelamento->Text().size());
                             dialogo->SpeedButton1->Click();
                         }});
        dialogo->ShowModal();
        dialogo->Free();
        QCOMPARE(texto, QString("abc"));
        QCOMPARE(tamanho, 2000);
    }

    void reasonOfTheCancellation_data() {
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<bool>("aceito");
        // The ends are trimmed before counting, and ten characters are enough. The second row is
        // longer than ten with its blanks but has nine without them; in the last row the blanks
        // between the letters count.
        QTest::newRow("10 characters once trimmed") << " \t 0123456789 \n" << true;
        QTest::newRow("9 characters surrounded by blanks") << "      012345678      " << false;
        QTest::newRow("blanks and line breaks only") << "          \n\n          \n" << false;
        QTest::newRow("inner blanks count") << "a        b" << true;
    }
    void reasonOfTheCancellation() {
        QFETCH(QString, motivo);
        QFETCH(bool, aceito);
        auto* dialogo = TForm::Create<TF_OrdemTransferenciaCancelamento>(lista);
        QCOMPARE(dialogo->Caption(), QString("Cancelamento Ordem Transferência"));
        QCOMPARE(dialogo->edtMotivoCancelamento->size(), QSize(301, 89));
        QString textoDepois;
        bool focoNoMemo = false;
        // The first step confirms. An accepted reason closes the dialog with mrOk, and the second
        // step has nothing left to act on. A refused one leaves the dialog open, so the second
        // step records text and focus and leaves by SpeedButton1, which gives mrCancel.
        WhileModal modal(dialogo, {[&] {
                                       activate(dialogo);
                                       QVERIFY(dialogo->edtMotivoCancelamento->Text().isEmpty());
                                       dialogo->edtMotivoCancelamento->SetText(motivo);
                                       dialogo->SpeedButton2->Click();
                                   },
                                   [&] {
                                       textoDepois = dialogo->edtMotivoCancelamento->Text();
                                       focoNoMemo =
                                           dialogo->ActiveControl() == dialogo->edtMotivoCancelamento;
                                       dialogo->SpeedButton1->Click();
                                   }});
        const TModalResult resultado = dialogo->ShowModal();
        // ShowModal leaves the dialog alive, so the test frees it. What the steps read was copied
        // into locals before that.
        dialogo->Free();
        QCOMPARE(resultado, aceito ? mrOk : mrCancel);
        QCOMPARE(dialogs->Texts(), aceito ? QStringList{} : QStringList{TextoMotivo});
        if (!aceito) {
            // A refused reason stays as typed, outer blanks included, and the focus is in the memo
            // so that the user can go on writing.
            QCOMPARE(textoDepois, motivo);
            QVERIFY(focoNoMemo);
        }
    }

    // Enter steps to the next control (the reason is the dialog's only one) and breaks no line.
    void enterInTheReasonBreaksNoLine() {
        auto* dialogo = TForm::Create<TF_OrdemTransferenciaCancelamento>(lista);
        QString texto;
        WhileModal modal(dialogo, {[&] {
                             activate(dialogo);
                             dialogo->SetActiveControl(dialogo->edtMotivoCancelamento);
                             QTest::keyClicks(dialogo->edtMotivoCancelamento, "abc");
                             // The key goes to the memo, which has the focus; a line break would
                             // leave more than abc in the text.
                             press(Qt::Key_Return);
                             texto = dialogo->edtMotivoCancelamento->Text();
                             dialogo->SpeedButton1->Click();
                         }});
        dialogo->ShowModal();
        dialogo->Free();
        QCOMPARE(texto, QString("abc"));
    }

    void cancellingTheDialogLeavesTheList() {
        QVERIFY(vai(1));
        cancelaComDialogo([](TF_OrdemTransferenciaCancelamento* d) {
            // Long enough to be accepted, so it is the button alone that keeps the order from
            // being cancelled.
            d->edtMotivoCancelamento->SetText("Cliente desistiu da compra");
            d->SpeedButton1->Click();
        });
        // Still the one opening from init: backing out does not search again, and the current row
        // stays where it was.
        QCOMPARE(aberturas.size(), 1);
        QCOMPARE(lista->MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger(), 1);
        QCOMPARE(situacaoNoBanco(1), QString("P"));
    }

    // A released order without invoice (shipped, invoiced and received ones are refused by the server).
    void cancelledOrderIsShownInRed() {
        // Has blanks at both ends and a line break. Trimming serves the length check alone; the
        // reason is stored as typed.
        const QString motivo = QStringLiteral("  Cliente desistiu\nda transferência  ");
        QVERIFY(vai(2));
        cancelaComDialogo([&](TF_OrdemTransferenciaCancelamento* d) {
            d->edtMotivoCancelamento->SetText(motivo);
            d->SpeedButton2->Click();
        });
        QCOMPARE(dialogs->Count(), 0);
        // A cancellation runs the search again, which puts the list on its first row. That is why
        // vai(2) is needed once more below.
        QCOMPARE(aberturas.size(), 2);
        QCOMPARE(lista->MainTable->RecNo(), 1);
        // Situation and reason are read as one text, C followed by the reason. With || a null in
        // either column would make the whole value null and fail the comparison.
        QCOMPARE(banco
                     ->scalar("SELECT situacao || motivo_cancelamento FROM morva_pcp.ordem_transferencia "
                              "WHERE id_ordem_transferencia = 2")
                     .toString(),
                 "C" + motivo);
        QVERIFY(vai(2));
        QCOMPARE(lista->MainTable->FieldByName("DESCRICAO_SITUACAO")->AsString(), QString("Cancelado"));
        QCOMPARE(cores(lista->MainTable->CurrentRow(), false).first, clRed);
        QVERIFY(!lista->B_Cancelar->Enabled());
    }

    void refusalOfTheServerIsShownByTheErrorForm() {
        F_Erro = new TF_Erro();
        Application()->SetOnException(F_Erro,
                                      [](QObject* s, const Exception& e) { F_Erro->Translate(s, e); });
        // Cancels the order behind the list's back. The list still holds P and keeps its button
        // enabled, so the refusal has to come from the server.
        banco->db.exec(
            "UPDATE morva_pcp.ordem_transferencia SET situacao = 'C' WHERE id_ordem_transferencia = 1");
        QVERIFY(vai(1));
        QString mostrado;
        Quando erro([] { return F_Erro->isVisible(); },
                    [&] {
                        mostrado = F_Erro->Memo1->toPlainText();
                        F_Erro->SetModalResult(mrOk);
                    });
        cancelaComDialogo([](TF_OrdemTransferenciaCancelamento* d) {
            d->edtMotivoCancelamento->SetText("Cliente desistiu da compra");
            d->SpeedButton2->Click();
        });
        QTRY_VERIFY(erro.Ran());
        QVERIFY2(mostrado.contains("já está Cancelada"), qPrintable(mostrado));
        // After a refusal the list is not read again and goes on showing P, although the table has
        // C. The dialog must be closed all the same.
        QCOMPARE(aberturas.size(), 1);
        QCOMPARE(lista->MainTable->FieldByName("SITUACAO")->AsString(), QString("P"));
        QVERIFY(!dialogoCancelamento());
        delete F_Erro;
        F_Erro = nullptr;
    }
};

QTEST_MAIN(TestTransferListForm)
#include "test_transfer_list_form.moc"
