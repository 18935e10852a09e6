// The list as the host opens it over the demo group: through the module's entry points, with the
// language the host hands over, the demo orders of the current company coloured by situation.
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "data/U_Datamodule_Library.h"
#include "framework/C_PesquisaGlobal5.h"
#include "module/U_Transferencia.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TQuery.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TGridCanvas.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TSpeedButton.h"
#include "FrameworkTest.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaDetalhe.h"
#include "transfer/U_OrdemTransferenciaDetalheProduto.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

// Both tests go the host's way: session values in the database, then DBSync with the handle, then
// Ex_F_OrdemTransferencia, which leaves the list in the global F_OrdemTransferencia. init() builds
// database, handle, dialogs and module in that order, and cleanup() takes them down from the forms
// back to the database, so that nothing outlives the connection it works on.
class TestTransferDemo : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // Kept as a member because handle is built from its constData() pointer, which stays valid
    // only while this array is neither changed nor destroyed.
    QByteArray conexao;
    TDBHandle handle;

    // Finds the colour without looking at pixels: it makes the order current, calls the list's own
    // draw handler for column 0 on a throwaway 4x4 image and reads the font colour left in the
    // canvas. An id that is not listed gives an invalid QColor, which matches none of the expected
    // colours. The list's current row is moved as a side effect.
    QColor corDaOrdem(int id) {
        TF_OrdemTransferencia* lista = F_OrdemTransferencia;
        if (!lista->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", id))
            return {};
        QImage image(4, 4, QImage::Format_RGB32);
        QPainter painter(&image);
        TGridCanvas canvas(&painter, Qt::black, Qt::white, QFont());
        TGridCellViewInfo info;
        info.GridView = lista->cxGridPrincipalDBTableView;
        info.Item = info.GridView->Column(0);
        info.RecordIndex = lista->MainTable->CurrentRow();
        info.Bounds = QRect(0, 0, 4, 4);
        bool done = false;
        lista->cxGridPrincipalDBTableViewCustomDrawCell(info.GridView, canvas, info, done);
        return canvas.FontColor;
    }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        db = std::make_unique<TestDatabase>();
        conexao = db->connectionName().toUtf8();
        handle = TDBHandle{TDBHandle::Magic, "Default", conexao.constData()};
        dialogs = std::make_unique<ScriptedDialogs>();
        Modulo::Carregar();
    }
    // The form and the module are tested for null because a test can stop before either exists.
    // The list goes first, then the module, and the database last.
    void cleanup() {
        if (F_OrdemTransferencia)
            F_OrdemTransferencia->Free();
        if (DataModule_Library)
            Modulo::LibExit();
        dialogs.reset();
        db.reset();
    }

    void demoGroupInEachLanguage_data() {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("novo");
        QTest::addColumn<QString>("sair");
        // The number is the language code stored in the session; it also ends the screenshot's
        // name, so the three runs do not overwrite each other's picture.
        QTest::newRow("Portuguese") << 1 << "&Novo"
                                    << "&Sair";
        QTest::newRow("Spanish") << 2 << "&Nuevo"
                                 << "&Salir";
        QTest::newRow("English") << 3 << "&New"
                                 << "E&xit";
    }
    void demoGroupInEachLanguage() {
        QFETCH(int, idioma);
        QFETCH(QString, novo);
        QFETCH(QString, sair);
        // What the host does before handing over: its company and language.
        QSqlQuery q(db->app());
        QVERIFY(q.exec("SELECT pkg_morva.set_empresa(1)"));
        // The code goes into c_value as text, while n_value is 1 for all three languages. The row
        // has to be there before the module is synchronised and the list opened.
        QVERIFY(q.exec(QString("INSERT INTO morva.morva_session (name, c_value, n_value) "
                               "VALUES ('*BDE*LANGUAGE', '%1', 1)")
                           .arg(idioma)));
        Modulo::DBSync(0, &handle, 0);
        Modulo::Ex_F_OrdemTransferencia(0, 0);
        TF_OrdemTransferencia* lista = F_OrdemTransferencia;
        QVERIFY(lista && lista->isVisible());
        QCOMPARE(dialogs->Count(), 0);

        QList<int> ids;
        for (lista->MainTable->First(); !lista->MainTable->Eof(); lista->MainTable->Next())
            ids << lista->MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsInteger();
        // Eleven rows for ten orders: order 7 is listed twice, so an order id does not identify a
        // single row here.
        QCOMPARE(ids, (QList<int>{2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 13}));
        QCOMPARE(corDaOrdem(2), QColor(0, 0, 0));
        QCOMPARE(corDaOrdem(4), QColor(0, 128, 128));
        QCOMPARE(corDaOrdem(5), QColor(0, 128, 0));
        QCOMPARE(corDaOrdem(7), QColor(128, 0, 128));
        QCOMPARE(corDaOrdem(8), QColor(0, 0, 255));
        QCOMPARE(corDaOrdem(9), QColor(255, 0, 255));
        QCOMPARE(corDaOrdem(10), QColor(255, 0, 0));

        QCOMPARE(lista->B_Novo->Caption(), novo);
        QCOMPARE(lista->B_Sair->Caption(), sair);
        // The colour checks left the cursor on order 10, so it goes back to the first row, and
        // pending events are handled before the picture is taken.
        lista->MainTable->First();
        QApplication::processEvents();
        QVERIFY(!SaveScreenshot(lista, "transfer_demo_" + QString::number(idioma)).isEmpty());
    }

    // A pending order of the demo group: its items shown, one added through the product lookup
    // with the suggested price and where it comes from (the network's liberated price), then saved
    // through the whole price check.
    void itemAddedThroughTheLookup() {
        // B_Altera->Click() at the end blocks while the detail is modal, so all that happens
        // inside is prepared before it: the detail's step presses Insert, the item step presses
        // F3, and the lookup step chooses the product. Each inner form closes before the step that
        // opened it goes on.
        QSqlQuery q(db->app());
        QVERIFY(q.exec("SELECT pkg_morva.set_empresa(1)"));
        Modulo::DBSync(0, &handle, 0);
        Modulo::Ex_F_OrdemTransferencia(0, 0);
        TF_OrdemTransferencia* lista = F_OrdemTransferencia;
        QVERIFY(lista && lista->isVisible());
        QVERIFY(lista->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", 2));
        TF_OrdemTransferenciaDetalhe* detalhe = F_OrdemTransferenciaDetalhe;
        QStringList produtos;
        int linhasPesquisa = 0;
        QString preco, rotulo;
        // The form pointer is copied when the condition is made, so the form must exist by then.
        // Asking for mrNone keeps a form that is already closing from matching.
        const auto mostrada = [](TForm* form) {
            return [form] {
                return form && form->Modal() && form->isVisible() && form->ModalResult() == mrNone;
            };
        };
        Quando pesquisa(mostrada(F_PesquisaGlobal5), [&] {
            TF_PesquisaGlobal5* l = F_PesquisaGlobal5;
            activate(l);
            linhasPesquisa = l->Query->RecordCount();
            SaveScreenshot(l, "transfer_demo_lookup");
            QTest::keyClicks(l->Word_Search, "alcatra");
            press(Qt::Key_Return);
        });
        // Unlike the lookup's condition, this one reads the global pointer anew at each call,
        // because the item form does not exist until an item is being added.
        Quando item([] { return F_OrdemTransferenciaDetalheProduto != nullptr; },
                    [&] {
                        TF_OrdemTransferenciaDetalheProduto* p = F_OrdemTransferenciaDetalheProduto;
                        QTRY_VERIFY(p->isVisible());
                        activate(p);
                        QTRY_COMPARE(QApplication::focusWidget(), p->edtProduto);
                        press(Qt::Key_F3);
                        activate(p);
                        QTRY_COMPARE(QApplication::focusWidget(), p->edtProduto);
                        // Read after the lookup has closed and before anything else is typed, so
                        // these are the values the form suggested by itself.
                        preco = p->edtValorUnitario->Text();
                        rotulo = p->lb_descricao_preco->Caption();
                        press(Qt::Key_Return);
                        press(Qt::Key_Return);
                        QTest::keyClicks(p->edtQuantidade, "50");
                        press(Qt::Key_Tab);
                        QVERIFY(!SaveScreenshot(p, "transfer_demo_item").isEmpty());
                        press(Qt::Key_S, Qt::ControlModifier);
                    });
        WhileModal modal(detalhe, {[&] {
                             activate(detalhe);
                             SaveScreenshot(detalhe, "transfer_demo_detail");
                             detalhe->cxGridProdutoDBBandedTableView->setFocus();
                             press(Qt::Key_Insert);
                             TQuery* itens = detalhe->Q_OrdemTransferenciaItem;
                             // The items are walked after Insert has returned, with the item form
                             // closed again, so the list already includes the new product 1002
                             // after 2001 and 2002.
                             for (itens->First(); !itens->Eof(); itens->Next())
                                 produtos << itens->FieldByName("CODIGO_PRODUTO")->AsString();
                             QApplication::processEvents();
                             QVERIFY(!SaveScreenshot(detalhe, "transfer_demo_detail_item").isEmpty());
                             detalhe->B_Sair->Click();
                         }});
        lista->B_Altera->Click();
        // A failed QVERIFY inside a step only leaves that lambda, so the run counts and the values
        // carried out of the steps are checked here as well.
        QCOMPARE(modal.Ran(), 1);
        QVERIFY(pesquisa.Ran());
        QCOMPARE(linhasPesquisa, 9);
        QCOMPARE(preco, QString("25,0000"));
        QCOMPARE(rotulo, QString("(*Preço Liberado*) - Valor Tabela: 24,90"));
        QCOMPARE(produtos, (QStringList{"2001", "2002", "1002"}));
        QCOMPARE(dialogs->Count(), 0);
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included below it.
QTEST_MAIN(TestTransferDemo)
#include "test_transfer_demo.moc"
