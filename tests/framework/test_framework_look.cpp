// The look of a list and a detail window: a picture of each is kept under the build folder (beside
// the test, in screenshots/), and the tool bar strip in it is white, with bold navy captions under
// their glyphs and the line below.
#include "FrameworkTest.h"
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TBevel.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QImage>
#include <memory>

namespace {

// Blue has to lead red by more than 50, so (0, 0, 128) counts while a grey such as (80, 80, 80)
// does not. The blended edge of a letter, say (127, 127, 191), fails on red, so the count comes
// from the solid strokes.
bool isNavy(QRgb c) {
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) > 90 && qBlue(c) - qRed(c) > 50;
}
bool isWhite(QRgb c) {
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

// What a button shows in a picture: navy caption pixels in its lower half, anything drawn in its
// upper half (the glyph).
struct Desenho {
    int navyBelow = 0;
    int drawnAbove = 0;
};

// The button has to lie inside the picture. right() and bottom() of a QRect are its last pixels,
// hence the inclusive loops. With top 3 and height 30 the middle is 18: rows 3 to 17 count for the
// glyph, rows 18 to 32 for the caption.
Desenho analyse(const QImage& picture, const QRect& button) {
    Desenho d;
    const int middle = button.top() + button.height() / 2;
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (y < middle)
                d.drawnAbove += !isWhite(c);
            else
                d.navyBelow += isNavy(c);
        }
    return d;
}

// The strip of form in picture: white, buttons with their caption under the glyph, the bottom line.
void checkStrip(const QImage& picture, QWidget* form, QWidget* strip, const QList<TSpeedButton*>& buttons) {
    // The picture is a grab of form, so form coordinates serve as pixel positions as long as the
    // device pixel ratio is 1.
    const QRect area(strip->mapTo(form, QPoint(0, 0)), strip->size());
    QCOMPARE(area.height(), 37);
    // The column sampled must stay clear of buttons. For a strip at the top of the form bottom()
    // is 36: rows 0 to 32 must be white, row 33 is left open, and one dark pixel in rows 34 to 36
    // is enough for the line.
    const int right = area.right() - 4;
    for (int y = area.top(); y < area.bottom() - 3; ++y)
        QVERIFY2(isWhite(picture.pixel(right, y)), qPrintable(QString("strip not white at y=%1").arg(y)));
    bool line = false;
    for (int y = area.bottom() - 2; y <= area.bottom(); ++y)
        line = line || qGray(picture.pixel(right, y)) < 200;
    QVERIFY2(line, "no line at the bottom of the strip");
    for (TSpeedButton* b : buttons) {
        const Desenho d = analyse(picture, QRect(b->mapTo(form, QPoint(0, 0)), b->size()));
        QVERIFY2(d.navyBelow > 15, qPrintable(b->objectName() + ": no navy caption below"));
        QVERIFY2(d.drawnAbove > 20, qPrintable(b->objectName() + ": no glyph above"));
        QVERIFY(b->font().bold());
    }
}

class TF_ListaItens : public TF_EntryGrid5 {
public:
    TDBGrid* Grade;
    TF_ListaItens() : TF_EntryGrid5(nullptr, "F_ListaItens") {
        SetCaption("Itens");
        MainTable->SQL().Add("SELECT ID, NOME, VALOR FROM public.fw_item ORDER BY ID");
        Grade = new TDBGrid(this, "Grade");
        Grade->SetDataSource(DS_MainTable);
        Grade->AddColumn("ID", 40);
        Grade->AddColumn("NOME", 200);
        Grade->AddColumn("VALOR", 90);
        SetAlign(Grade, alClient);
        Grid = Grade;
    }
};

class TF_DetalheItem : public TF_DetailGrid5 {
public:
    // The edits bind to the source passed in, here the list's own, so both windows work on the
    // same dataset. They stand at tops 60, 94 and 128.
    explicit TF_DetalheItem(TDataSource* source) : TF_DetailGrid5(nullptr, "F_DetalheItem") {
        SetCaption("Item");
        int top = 60;
        for (const char* field : {"ID", "NOME", "VALOR"}) {
            auto* edit = new TDBEdit(this, QString("edt") + field);
            edit->setGeometry(20, top, 220, 22);
            edit->SetDataSource(source);
            edit->SetDataField(field);
            top += 34;
        }
    }
};

} // namespace

class TestLook : public QObject {
    Q_OBJECT

private slots:
    void toolBarStripOfListAndDetail() {
        Banco banco;
        banco.db.exec(
            "CREATE TABLE public.fw_item (id integer PRIMARY KEY, nome varchar(40), valor numeric(12,2))");
        banco.db.exec("GRANT ALL ON public.fw_item TO PUBLIC");
        banco.db.exec("INSERT INTO public.fw_item VALUES (1, 'Caneta', 2.50), (2, 'Borracha', 1.00)");
        ScriptedDialogs dialogs;
        auto* lista = TForm::Create<TF_ListaItens>();
        QVERIFY(showActive(lista));
        const QImage listPicture = lista->grab().toImage();
        QVERIFY(!SaveScreenshot(lista, "framework_lista").isEmpty());
        checkStrip(listPicture, lista, lista->Panel_ToolBar,
                   {lista->B_Novo, lista->B_Altera, lista->B_Localiza, lista->B_Filtro, lista->B_Sair});

        auto* detalhe = TForm::Create<TF_DetalheItem>(lista->DS_MainTable);
        QImage detailPicture;
        // AlteraRegistro blocks while the window is modal, so the steps are set up before the
        // call. The picture is taken first, then B_Sair lets the call return.
        WhileModal modal(detalhe, {[&] {
                             activate(detalhe);
                             detailPicture = detalhe->grab().toImage();
                             SaveScreenshot(detalhe, "framework_detalhe");
                             detalhe->B_Sair->Click();
                         }});
        detalhe->AlteraRegistro(lista->MainTable);
        // A null picture means the step never got as far as the grab, and checkStrip would have no
        // pixels to read.
        QVERIFY(!detailPicture.isNull());
        checkStrip(detailPicture, detalhe, detalhe->Panel_ToolBar,
                   {detalhe->B_Novo, detalhe->B_Grava, detalhe->B_Sair});
        QCOMPARE(dialogs.Count(), 0);
        // The detail goes first, because its edits still point at the list's data source.
        detalhe->Free();
        lista->Free();
    }
};

QTEST_MAIN(TestLook)
#include "test_framework_look.moc"
