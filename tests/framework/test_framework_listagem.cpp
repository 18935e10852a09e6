// The printed listing of a grid on a real table: columns 10 units apart, the page turned to
// landscape once with the footer moved, columns too wide dropped, alignment by field type and
// grid kind, hidden columns, the logo read once and ignored when missing or unreadable, a page for
// no rows, the footer on every page; the browse form's print button with its title per language.
#include "FrameworkTest.h"
#include "PdfTools.h"
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "data/U_Funcoes.h"
#include "framework/C_EntryGrid5.h"
#include "framework/U_Listagem5.h"
#include "platform/db/TDataSource.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/report/TQRPreview.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TSpeedButton.h"

#include <QTemporaryDir>
#include <memory>

namespace {

// A list of the test table with the three kinds of grid a descendant may print.
class TF_Lista : public TF_EntryGrid5 {
public:
    // The three grids share the form's data source, so one open table serves whichever is printed.
    // Their object names are the ones the data rows give to findChild.
    TDBGrid* Grade;
    TGridView* Visao;
    TGridBandedView* Bandas;

    // The caption "Itens" becomes the second half of the title that the print button gives its
    // listing.
    TF_Lista() : TF_EntryGrid5(nullptr, "F_Lista") {
        SetCaption("Itens");
        MainTable->SQL().Assign({"SELECT ID, NOME, VALOR, DATA FROM",
                                 "(SELECT id, nome, valor, data FROM public.fw_lista) T",
                                 "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY ID"});
        Grade = new TDBGrid(this, "Grade");
        Grade->SetDataSource(DS_MainTable);
        SetAlign(Grade, alClient);
        Visao = new TGridView(this, "Visao");
        Visao->SetDataSource(DS_MainTable);
        SetAlign(Visao, alBottom);
        Bandas = new TGridBandedView(this, "Bandas");
        Bandas->SetDataSource(DS_MainTable);
        SetAlign(Bandas, alBottom);
    }
};

struct Coluna {
    QString campo;
    int largura;
    // Shown unless told otherwise: {"ID", 40} is a visible column and {"NOME", 120, false} a
    // hidden one.
    bool visivel = true;
};

// The positions in the order of the band's printables, which for a listing is the order of its
// columns from left to right.
QList<double> Lefts(const TQRBand* band) {
    QList<double> l;
    for (const TQRPrintable* p : band->Printables())
        l << p->Left;
    return l;
}

// Gives the caption of a label and the field name of anything else. The second cast is not
// checked, so the band may hold only TQRLabel and TQRDBText items, as the detail band does.
QStringList Texts(const TQRBand* band) {
    QStringList t;
    for (const TQRPrintable* p : band->Printables())
        t << (qobject_cast<const TQRLabel*>(p) ? static_cast<const TQRLabel*>(p)->Caption
                                               : static_cast<const TQRDBText*>(p)->DataField);
    return t;
}

} // namespace

class TestListagem : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // Created anew in init and released with Free in cleanup; the tests do not release it
    // themselves.
    TF_Lista* lista = nullptr;
    QTemporaryDir dir;

    // Row g holds id g, "Item g", g times 1.5 and the day g days after 1 January 2026. Row 1 is
    // therefore 1.50 on 02/01/2026, and row 120 is 180.00 on 01/05/2026. The tests call it before
    // they open MainTable.
    void linhas(int n) {
        banco->db.exec(
            QString("INSERT INTO public.fw_lista SELECT g, 'Item ' || g, g * 1.5, DATE '2026-01-01' + g "
                    "FROM generate_series(1, %1) g")
                .arg(n));
    }
    // A column is hidden right after it is added, when its index is still the last one,
    // ColumnCount() - 1.
    void grade(const QList<Coluna>& colunas) {
        for (const Coluna& c : colunas) {
            lista->Grade->AddColumn(c.campo, c.largura);
            if (!c.visivel)
                lista->Grade->hideColumn(lista->Grade->ColumnCount() - 1);
        }
    }
    // Serves the table view and the banded view alike. The running count at the end keeps the
    // column names apart even when a field occurs twice; the first column of Visao for ID is
    // "VisaoID0".
    void visao(TGridView* v, const QList<Coluna>& colunas) {
        for (const Coluna& c : colunas) {
            TGridColumn* col = v->CreateColumn(v->objectName() + c.campo + QString::number(v->ColumnCount()));
            col->SetFieldName(c.campo);
            col->SetCaption("Título " + c.campo);
            col->SetWidth(c.largura);
            col->SetVisible(c.visivel);
        }
    }
    // Builds the layout without printing it. The caller owns the listing and lets go of it when
    // the test returns, before cleanup frees the form whose grid and table it uses.
    std::unique_ptr<TF_Listagem5> listagem(QWidget* g) {
        auto l = std::make_unique<TF_Listagem5>();
        l->CriaRelatorio(g);
        return l;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    // The table and the company setting come before the form, whose query reads the table. The
    // grant opens the table to every role, so the form can read it whichever role its connection
    // uses.
    void init() {
        banco = std::make_unique<Banco>();
        banco->db.exec("CREATE TABLE public.fw_lista (id integer PRIMARY KEY, nome varchar(40), "
                       "valor numeric(12,2), data date)");
        banco->db.exec("GRANT ALL ON public.fw_lista TO PUBLIC");
        banco->exec("SELECT set_config('morva.empresa', '1', false)");
        dialogs = std::make_unique<ScriptedDialogs>();
        lista = TForm::Create<TF_Lista>();
    }
    // Taken down in the reverse order of init: the form first, while its database still exists,
    // then the dialogs, then the database.
    void cleanup() {
        lista->Free();
        TF_EntryGrid5::CriaListagem = nullptr;
        QCOMPARE(dialogs->Texts(), QStringList());
        dialogs.reset();
        banco.reset();
        // The global must be null again: no listing may outlive the test that made it.
        QVERIFY(F_Listagem5 == nullptr);
    }

    // Columns follow one another 10 units apart; the first that ends beyond the portrait band turns
    // the page once; a column wider than the landscape band is left out and the next one narrow
    // enough takes its place after the last column kept.
    void columnPlacement_data() {
        // The widths of the columns asked for, then the left edges of those that are kept; a
        // shorter second list means that columns were dropped.
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<double>>("lefts");
        QTest::addColumn<bool>("landscape");
        using W = QList<int>;
        using L = QList<double>;
        // Each column starts 10 after the end of the last: 10, then 10 + 100 + 10 = 120, then 120
        // + 150 + 10 = 280. The last ends at 360, well within 718.
        QTest::newRow("fits portrait") << W{100, 150, 80} << L{10, 120, 280} << false;
        // 320 + 398 = 718: ending exactly on the edge still fits.
        QTest::newRow("ends exactly at 718") << W{300, 398} << L{10, 320} << false;
        // 320 + 399 = 719, one too many for portrait, so the page turns and the column keeps its
        // place.
        QTest::newRow("one unit beyond") << W{300, 399} << L{10, 320} << true;
        // The third column ends at 930 and turns the page. The fourth would run from 940 to 1240,
        // beyond 1046, and is dropped; the fifth takes over the place at 940 and ends at 1030.
        QTest::newRow("too wide for landscape, then narrower")
            << W{300, 300, 300, 300, 90} << L{10, 320, 630, 940} << true;
        // The first column turns the page and then does not fit there either. The second takes its
        // place at 10, and the page stays landscape although 10 + 200 would fit portrait.
        QTest::newRow("first column wider than 1046") << W{1100, 200} << L{10} << true;
        // 10 + 500 + 10 = 520 and 520 + 526 = 1046: the edge of the landscape band counts as
        // inside too.
        QTest::newRow("exactly 1046 in landscape") << W{500, 526} << L{10, 520} << true;
    }
    void columnPlacement() {
        QFETCH(QList<int>, widths);
        QFETCH(QList<double>, lefts);
        QFETCH(bool, landscape);
        // The longest row has five widths and the table four fields, so NOME comes twice; a field
        // may be printed in more than one column.
        const QStringList campos{"ID", "NOME", "VALOR", "DATA", "NOME"};
        QList<Coluna> colunas;
        for (int i = 0; i < widths.size(); ++i)
            colunas << Coluna{campos[i], widths[i]};
        grade(colunas);
        // The table is open before the listing is built, since the layout depends on the field
        // types. It has no rows here, as only positions are checked.
        lista->MainTable->Open();
        const auto l = listagem(lista->Grade);
        QCOMPARE(Lefts(l->ColumnHeaderBand1), lefts);
        // Titles and values must stand in the same places, or the headings would not be above
        // their columns.
        QCOMPARE(Lefts(l->DetailBand1), lefts);
        for (int i = 0; i < lefts.size(); ++i) {
            QCOMPARE(l->DetailBand1->Printables()[i]->Width, l->ColumnHeaderBand1->Printables()[i]->Width);
            QVERIFY(l->DetailBand1->Printables()[i]->Left + l->DetailBand1->Printables()[i]->Width <=
                    l->DetailBand1->Width());
        }
        QCOMPARE(l->Orientation() == QPageLayout::Landscape, landscape);
        QCOMPARE(l->DetailBand1->Width(), landscape ? 1046.0 : 718.0);
        // The landscape band is 1046 - 718 = 328 wider, and the footer items on the right move by
        // just that much: the one at 678 goes to 1006. A second shift would show here as 656.
        // QRLabel4, at the left edge, stays at 0.
        const double shift = landscape ? 328 : 0;
        QCOMPARE(l->QRLabel5->Left, 393 + shift);
        QCOMPARE(l->QRSysData1->Left, 451 + shift);
        QCOMPARE(l->QRLabel6->Left, 624 + shift);
        QCOMPARE(l->QRSysData2->Left, 678 + shift);
        QCOMPARE(l->QRLabel4->Left, 0.0);
    }

    // Numbers go to the right in every listing; grid views also put texts and dates there.
    void alignment_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("right"); // the fields aligned to the right
        QTest::newRow("plain grid") << "Grade" << QStringList{"ID", "VALOR"};
        QTest::newRow("table view") << "Visao" << QStringList{"ID", "NOME", "VALOR", "DATA"};
        QTest::newRow("banded view") << "Bandas" << QStringList{"ID", "NOME", "VALOR", "DATA"};
    }
    void alignment() {
        QFETCH(QString, grid);
        QFETCH(QStringList, right);
        // One column of each kind of field: whole number, text, decimal and date. All three grids
        // receive them, though each row prints only the grid it names.
        const QList<Coluna> colunas{{"ID", 40}, {"NOME", 120}, {"VALOR", 70}, {"DATA", 80}};
        grade(colunas);
        visao(lista->Visao, colunas);
        visao(lista->Bandas, colunas);
        lista->MainTable->Open();
        const auto l = listagem(lista->findChild<QWidget*>(grid));
        const QList<TQRPrintable*> titulos = l->ColumnHeaderBand1->Printables();
        const QList<TQRPrintable*> valores = l->DetailBand1->Printables();
        QCOMPARE(valores.size(), 4);
        for (int i = 0; i < 4; ++i) {
            // The title is held to the same alignment as its values, so that both line up at the
            // same edge.
            const TQRAlignment expected = right.contains(colunas[i].campo) ? taRightJustify : taLeftJustify;
            QCOMPARE(valores[i]->Alignment, expected);
            QCOMPARE(titulos[i]->Alignment, expected);
            QVERIFY(titulos[i]->Font.bold());
            QVERIFY(titulos[i]->Transparent);
        }
        // The listing finds its data through the grid's data source, which leads to the form's
        // main table.
        QCOMPARE(l->DataSet, lista->MainTable);
    }

    // Hidden columns print for a plain grid and a table view, not for a banded view.
    void hiddenColumns_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain grid") << "Grade" << QStringList{"ID", "NOME", "VALOR"};
        QTest::newRow("table view") << "Visao" << QStringList{"ID", "NOME", "VALOR"};
        QTest::newRow("banded view") << "Bandas" << QStringList{"ID", "VALOR"};
    }
    void hiddenColumns() {
        QFETCH(QString, grid);
        QFETCH(QStringList, fields);
        // The hidden column stands between two visible ones, so leaving it out would change the
        // order of fields that Texts returns.
        const QList<Coluna> colunas{{"ID", 40}, {"NOME", 120, false}, {"VALOR", 70}};
        grade(colunas);
        visao(lista->Visao, colunas);
        visao(lista->Bandas, colunas);
        lista->MainTable->Open();
        const auto l = listagem(lista->findChild<QWidget*>(grid));
        QCOMPARE(Texts(l->DetailBand1), fields);
        // The hidden column keeps the width it was given.
        if (fields.size() == 3)
            QCOMPARE(l->DetailBand1->Printables()[1]->Width, 120.0);
    }

    // This grid has no data source. The listing must take that without error, add no columns and
    // still print one page with its footer. The grid is a child of the form and goes with it.
    void gridWithoutDataSetKeepsTheEmptyLayout() {
        auto* solta = new TDBGrid(lista, "Solta");
        const auto l = listagem(solta);
        QVERIFY(l->DataSet == nullptr);
        QVERIFY(l->DetailBand1->Printables().isEmpty());
        const QString file = dir.filePath("semdados.pdf");
        QCOMPARE(l->ExportToPdf(file), 1);
        QVERIFY(PdfText(file).contains("Página:"));
    }

    // The PDF of a listing: title, column titles, every row, footer with date and page on every
    // page; one page kept as a picture.
    void pdfOfAListing() {
        // Enough rows to pass the end of the first page, so that the repeated header and footer
        // can be checked.
        linhas(120);
        grade({{"ID", 40}, {"NOME", 150}, {"VALOR", 80}, {"DATA", 90}});
        lista->MainTable->Open();
        lista->Grade->setColumnWidth(1, 150);
        const auto l = listagem(lista->Grade);
        l->SetTitulo("Listagem Itens");
        const QString file = dir.filePath("listagem.pdf");
        const int pages = l->ExportToPdf(file);
        QVERIFY(pages >= 2);
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        for (int page = 1; page <= pages; ++page) {
            const QString text = PdfText(file, page);
            QVERIFY2(text.contains("Listagem Itens"), qPrintable(text));
            QVERIFY(text.contains(QRegularExpression("ID\\s+NOME\\s+VALOR\\s+DATA")));
            QVERIFY(text.contains(QRegularExpression("Emissão:\\s+" + QRegularExpression::escape(today))));
            // The page number has to end the page's text, which tells page 1 from page 10 and
            // shows that nothing prints after the footer.
            QVERIFY2(text.contains(QRegularExpression(QString("Página:\\s+%1\\s*$").arg(page))),
                     qPrintable(text));
            QVERIFY(text.contains(TF_Relatorio_Default5::TextoProduto()));
        }
        const QString all = PdfText(file);
        // The pattern takes 1,5 as well as 1,50, and the next one 180 as well as 180,00. The word
        // boundary in front keeps the 1 from being found at the end of a longer number.
        QVERIFY(all.contains(QRegularExpression("\\b1\\s+Item 1\\s+1,50?\\s+02/01/2026")));
        QVERIFY(all.contains(QRegularExpression("\\b120\\s+Item 120\\s+180(,00)?\\s+01/05/2026")));
        // Every row prints once, also those next to a page break.
        QCOMPARE(int(all.count(QRegularExpression("Item \\d+"))), 120);
        QVERIFY(PdfFonts(file).contains("yes"));
        QVERIFY(!PdfPagePicture(file, 1, "listagem_pagina1").isEmpty());
    }

    // Without rows the column titles and the footer are still printed, and the page count is 1,
    // not 0.
    void emptyDataSetPrintsOnePage() {
        grade({{"ID", 40}, {"NOME", 150}});
        lista->MainTable->Open();
        QVERIFY(lista->MainTable->IsEmpty());
        const auto l = listagem(lista->Grade);
        const QString file = dir.filePath("vazia.pdf");
        QCOMPARE(l->ExportToPdf(file), 1);
        const QString text = PdfText(file);
        QVERIFY(text.contains("NOME"));
        QVERIFY(text.contains(QRegularExpression("Página:\\s+1")));
    }

    // The logo is read once per listing, at the first print; a missing or unreadable one leaves
    // the header without a picture and the listing prints.
    void logo_data() {
        QTest::addColumn<QString>("logotipo"); // SQL value written into the company's logo
        QTest::addColumn<int>("images");
        // The empty string is a sign to the test to leave the stored logo as it is, not a value to
        // write.
        QTest::newRow("the company's logo") << QString() << 1;
        QTest::newRow("no logo") << "NULL" << 0;
        // Four bytes that do not load as a picture; the result must be the same as with no logo.
        QTest::newRow("unreadable logo") << "'\\x00010203'::bytea" << 0;
    }
    void logo() {
        QFETCH(QString, logotipo);
        QFETCH(int, images);
        if (!logotipo.isEmpty())
            banco->db.exec("UPDATE morva_fis.empresa SET logotipo = " + logotipo +
                           " WHERE codigo_empresa = 1");
        linhas(3);
        grade({{"ID", 40}});
        lista->MainTable->Open();
        const auto l = listagem(lista->Grade);
        int reads = 0;
        // Counts the calls and still reads the real logo. The counter is captured by reference, so
        // it has to outlive the exports below.
        l->LeLogotipo = [&reads] {
            ++reads;
            return LogotipoEmpresa();
        };
        // The row's name, without its blanks, keeps the files apart: "no logo" gives
        // logonologo.pdf.
        const QString file = dir.filePath(QString("logo%1.pdf").arg(QTest::currentDataTag()).remove(' '));
        QCOMPARE(l->ExportToPdf(file), 1);
        // The second export of the same listing must do without another read.
        l->ExportToPdf(file);
        QCOMPARE(reads, 1);
        // The tag is 1 in all three rows, also where no picture was found: it records that the
        // reading was done, so a missing logo is not looked for again.
        QCOMPARE(l->QRImage1->Tag, 1);
        QCOMPARE(l->QRImage1->Picture.isNull(), images == 0);
        // The first two lines of the image list are its heading; after them comes one line for
        // each image.
        const QStringList list = PdfImages(file).split('\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(int(list.size()), images);
    }

    void logoThatFailsToLoadIsIgnored() {
        grade({{"ID", 40}});
        lista->MainTable->Open();
        const auto l = listagem(lista->Grade);
        // The return type is written out because the body only throws; without it the lambda would
        // be taken to return void. The error must stay inside the export, which still gives its
        // page.
        l->LeLogotipo = []() -> std::unique_ptr<QImage> { throw EDatabaseError("conexão perdida"); };
        QCOMPARE(l->ExportToPdf(dir.filePath("logofalha.pdf")), 1);
        QVERIFY(l->QRImage1->Picture.isNull());
    }

    // The print button, clicked where it shows, lists the browse grid under "Listagem " and the
    // caption, a blank between them in each language.
    void printButton_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("Portuguese") << 1 << "Listagem Itens";
        QTest::newRow("Spanish") << 2 << "Listado Itens";
        QTest::newRow("English") << 3 << "Report Itens";
    }
    // Unlike the other tests, this one goes the user's way, from the button on the form to the
    // preview, with the real listing in place of one built by hand.
    void printButton() {
        QFETCH(int, language);
        QFETCH(QString, title);
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
        // 70 rows fill the first page and go on to a second, which is the count expected from the
        // preview.
        linhas(70);
        // Makes the button build the real TF_Listagem5; cleanup sets the factory back to null.
        TF_EntryGrid5::CriaListagem = TF_Listagem5::Cria;
        lista->Grid = lista->Grade;
        grade({{"ID", 40}, {"NOME", 150}});
        QVERIFY(showActive(lista));
        QVERIFY(lista->B_Print->isEnabled());
        QString caption, shown;
        int pages = 0;
        // Prepared before the click, as the modal preview holds up clickWhereSeen until it is
        // closed.
        Quando preview([] { return qobject_cast<TQRPreview*>(QApplication::activeModalWidget()) != nullptr; },
                       [&] {
                           auto* p = qobject_cast<TQRPreview*>(QApplication::activeModalWidget());
                           QTRY_VERIFY(p->PageCount() > 0);
                           pages = p->PageCount();
                           caption = p->Caption();
                           // The title has to be read while the preview is open, because the
                           // listing is gone after it closes. If there is none, the empty string
                           // makes the comparison below fail instead of reading through a null
                           // pointer.
                           shown = F_Listagem5 ? F_Listagem5->QRLabel1->Caption : QString();
                           SaveScreenshot(p, "listagem_preview");
                           p->Fecha->trigger();
                       });
        clickWhereSeen(lista->B_Print);
        QVERIFY(preview.Ran());
        QCOMPARE(shown, title);
        QCOMPARE(caption, QString("Visualização"));
        QCOMPARE(pages, 2);
        // Once the click has returned, the form has released its listing.
        QVERIFY(F_Listagem5 == nullptr);
        // Leaves Portuguese, the language of the first row, active at the end.
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(1);
    }
};

QTEST_MAIN(TestListagem)
#include "test_framework_listagem.moc"
