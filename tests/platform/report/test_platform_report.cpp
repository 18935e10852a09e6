// The banded report on its own: pages filled with detail bands and broken before the footer,
// headers and footer on every page, a page for no rows, memos that grow their band, the page turned
// to landscape, and the PDF as a viewer reads it (text, embedded fonts, page size, a page picture).
#include "PdfTools.h"
#include "platform/db/TDataSet.h"
#include "platform/report/TQRPreview.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Rows held in memory: a number and a text column.
class Linhas : public TDataSet {
public:
    QList<QPair<int, QString>> rows;

protected:
    TDatabase* InternalOpen(TResult& result) override {
        result.columns = {{"NUMERO", ftInteger, 0}, {"TEXTO", ftString, 400}};
        for (const auto& [n, t] : rows)
            result.cells << n << t;
        return nullptr;
    }
};

// A report as a form builds one: title header, column header, one detail line, footer with the
// date and the page number.
struct Relatorio {
    TQuickRep rep;
    Linhas data;
    TQRBand* header = new TQRBand(&rep, "Cabecalho", rbPageHeader, 40);
    TQRBand* columns = new TQRBand(&rep, "Colunas", rbColumnHeader, 20);
    TQRBand* detail = new TQRBand(&rep, "Detalhe", rbDetail, 17);
    TQRBand* footer = new TQRBand(&rep, "Rodape", rbPageFooter, 30);
    TQRDBText* texto;

    explicit Relatorio(int rows) {
        for (int i = 1; i <= rows; ++i)
            data.rows << qMakePair(i, QString("linha %1").arg(i));
        data.Open();
        rep.DataSet = &data;
        rep.ReportTitle = "Visualização";
        rep.PrintMoment = QDateTime(QDate(2026, 12, 31), QTime(23, 58, 7));
        auto* title = new TQRLabel(header, "Titulo", "Relação de Teste");
        title->AlignToBand = true;
        title->Alignment = taRightJustify;
        title->Font.setPointSizeF(14);
        title->Height = 24;
        new TQRLabel(columns, "TituloNumero", "Número");
        auto* numero = new TQRDBText(detail, "Numero");
        numero->DataSet = &data;
        numero->DataField = "NUMERO";
        numero->Alignment = taRightJustify;
        texto = new TQRDBText(detail, "Texto");
        texto->DataSet = &data;
        texto->DataField = "TEXTO";
        texto->Left = 80;
        texto->Width = 200;
        auto* emissao = new TQRSysData(footer, "Emissao", qrsDateTime);
        emissao->Prefix = "Emissão: ";
        emissao->Width = 250;
        emissao->Top = 8;
        auto* pagina = new TQRSysData(footer, "Pagina", qrsPageNumber);
        pagina->Prefix = "Página: ";
        pagina->AlignToBand = true;
        pagina->Alignment = taRightJustify;
        pagina->Top = 8;
        footer->FrameTop = true;
    }
};

} // namespace

class TestPlatformReport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString pdf(const QString& name) const { return dir.filePath(name + ".pdf"); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void pageSizes() {
        TQuickRep rep;
        QCOMPARE(rep.PageWidth(), 718.0);
        rep.SetOrientation(QPageLayout::Landscape);
        QCOMPARE(rep.PageWidth(), 1046.0);
        rep.Margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
        rep.SetOrientation(QPageLayout::Portrait);
        QCOMPARE(rep.PageWidth(), 745.0);
    }

    // Rows fill the page up to the footer and go on on the next; every page has its header,
    // column header and footer with its number.
    void pagesBreakBeforeTheFooter_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // Page height 1046 units: 40 + 20 of headers and 30 of footer leave 956, 56 rows of 17.
        QTest::newRow("no rows") << 0 << 1;
        QTest::newRow("one row") << 1 << 1;
        QTest::newRow("a full page") << 56 << 1;
        QTest::newRow("one more") << 57 << 2;
        QTest::newRow("three pages") << 150 << 3;
    }
    void pagesBreakBeforeTheFooter() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        Relatorio r(rows);
        r.data.MoveBy(rows / 2);
        const int before = r.data.RecNo();
        const QString file = pdf(QString("paginas%1").arg(rows));
        QCOMPARE(r.rep.ExportToPdf(file), pages);
        QCOMPARE(r.data.RecNo(), before);
        QVERIFY(PdfInfo(file).contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages))));
        int printed = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString text = PdfText(file, page);
            QVERIFY2(text.contains("Relação de Teste"), qPrintable(text));
            QVERIFY(text.contains("Número"));
            QVERIFY(text.contains(QString("Página: %1").arg(page)));
            QVERIFY(text.contains("Emissão: 31/12/2026 23:58:07"));
            printed += int(text.count(QRegularExpression("linha \\d+")));
        }
        QCOMPARE(printed, rows);
        if (rows > 0) {
            QVERIFY(PdfText(file, pages).contains(QString("linha %1").arg(rows)));
            QVERIFY(PdfText(file, 1).contains("linha 1\n") || PdfText(file, 1).contains("linha 1 "));
        }
    }

    void noPageWhenEmptyIsNotWanted() {
        Relatorio r(0);
        r.rep.PrintIfEmpty = false;
        QCOMPARE(r.rep.ExportToPdf(pdf("vazio")), 0);
    }

    void beforePrintCanSkipABand() {
        Relatorio r(3);
        int calls = 0;
        r.columns->BeforePrint = [&](TQRBand*, bool& print) {
            ++calls;
            print = false;
        };
        r.rep.ExportToPdf(pdf("semcolunas"));
        QCOMPARE(calls, 1);
        QVERIFY(!PdfText(pdf("semcolunas")).contains("Número"));
    }

    // A stretching memo grows its band to hold its whole text; without Stretch the text is cut.
    void memoGrowsItsBand() {
        Relatorio r(0);
        const QString longo = QString("palavra ").repeated(60).trimmed() + " fim";
        r.data.Close();
        r.data.rows = {{1, "curto"}, {2, longo}};
        r.data.Open();
        QPdfWriter device(pdf("medida"));
        r.rep.SetupDevice(&device);
        TQRContext context;
        context.device = &device;
        context.bandWidth = r.rep.PageWidth();
        r.texto->Stretch = true;
        r.data.First();
        QCOMPARE(r.detail->PrintHeight(context), 17.0);
        r.data.Last();
        const double grown = r.detail->PrintHeight(context);
        QVERIFY2(grown > 17 * 4, qPrintable(QString::number(grown)));

        r.rep.ExportToPdf(pdf("memo"));
        const QString text = PdfText(pdf("memo"));
        QCOMPARE(int(text.count("palavra")), 60);
        QVERIFY(text.contains("fim"));
        r.texto->Stretch = false;
        r.rep.ExportToPdf(pdf("memocortado"));
        QVERIFY(!PdfText(pdf("memocortado")).contains("fim"));
    }

    void landscapePdfWithEmbeddedFonts() {
        Relatorio r(5);
        r.rep.SetOrientation(QPageLayout::Landscape);
        const QString file = pdf("paisagem");
        QCOMPARE(r.rep.ExportToPdf(file), 1);
        QVERIFY2(PdfInfo(file).contains(QRegularExpression("Page size:\\s+842 x 595 pts")),
                 qPrintable(PdfInfo(file)));
        const QStringList fonts = PdfFonts(file).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        // Columns emb, sub, uni, object, generation: every font is embedded.
        static const QRegularExpression embedded("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$");
        for (const QString& font : fonts)
            QVERIFY2(embedded.match(font).hasMatch(), qPrintable(font));
        QVERIFY(!PdfPagePicture(file, 1, "relatorio_paisagem").isEmpty());
    }

    void unwritablePdfIsAnError() {
        Relatorio r(1);
        QVERIFY_THROWS_EXCEPTION(Exception, r.rep.ExportToPdf("/nonexistent-folder/x.pdf"));
    }

    // The preview window shows the pages the PDF has, starting on the first, and closes.
    void previewShowsThePages() {
        Relatorio r(120);
        int pages = 0, current = 0;
        QString caption;
        bool maximised = false;
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<TQRPreview*>(QApplication::activeModalWidget());
            QVERIFY(preview);
            QTRY_VERIFY(preview->PageCount() > 0);
            pages = preview->PageCount();
            current = preview->CurrentPage();
            caption = preview->Caption();
            maximised = preview->windowState() & Qt::WindowMaximized;
            preview->Fecha->trigger();
        });
        r.rep.Preview();
        QCOMPARE(pages, 3);
        QCOMPARE(current, 1);
        QCOMPARE(caption, QString("Visualização"));
        QVERIFY(maximised);
    }
};

QTEST_MAIN(TestPlatformReport)
#include "test_platform_report.moc"
