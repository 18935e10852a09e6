// The banded report on its own: pages filled with detail bands and broken before the footer,
// headers and footer on every page, a page for no rows, memos that grow their band, the page turned
// to landscape, and the PDF as a viewer reads it (text, embedded fonts, page size, a page picture);
// the preview drawing each page on its own, and the progress that lets the user stop a long report.
#include "PdfTools.h"
#include "Screenshot.h"
#include "platform/db/TDataSet.h"
#include "platform/lang/TLocalizer.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/report/TQRPageView.h"
#include "platform/report/TQRPreview.h"
#include "platform/report/TQRProgress.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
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

    // Each page drawn on its own from the laid-out starts, in any order, holds what the same page
    // of the whole printed report holds: rows cut between pages, a row taller than a page and
    // rows a detail's BeforePrint skips included.
    void pagesDrawnOnTheirOwnMatchThePrint_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("longRow"); // a row with a text longer than a page; 0: none
        QTest::addColumn<bool>("skipOdd");
        QTest::newRow("rows over three pages") << 150 << 0 << false;
        QTest::newRow("a row over two pages") << 40 << 30 << false;
        QTest::newRow("skipped rows") << 130 << 0 << true;
    }
    void pagesDrawnOnTheirOwnMatchThePrint() {
        QFETCH(int, rows);
        QFETCH(int, longRow);
        QFETCH(bool, skipOdd);
        Relatorio r(0);
        r.data.Close();
        for (int i = 1; i <= rows; ++i)
            r.data.rows << qMakePair(i, i == longRow ? QString("palavra%1 ").arg(i).repeated(900) + "fim"
                                                     : QString("linha %1").arg(i));
        r.data.Open();
        r.texto->Stretch = true;
        if (skipOdd)
            r.detail->BeforePrint = [&](TQRBand*, bool& print) { print = r.data.RecNo() % 2 == 0; };
        const QString whole = pdf("inteiro");
        const int pages = r.rep.ExportToPdf(whole);
        QVERIFY(pages >= 2);
        r.data.MoveBy(7);
        const int before = r.data.RecNo();
        const QString apart = pdf("separadas");
        {
            QPdfWriter writer(apart);
            r.rep.SetupDevice(&writer);
            QCOMPARE(r.rep.Prepare(&writer), pages);
            QPainter painter(&writer);
            // Last page first: a page needs none drawn before it.
            for (int page = pages; page >= 1; --page) {
                if (page < pages)
                    QVERIFY(writer.newPage());
                r.rep.RenderPage(painter, &writer, page);
            }
        }
        QCOMPARE(r.data.RecNo(), before);
        QVERIFY(!r.data.ControlsDisabled());
        for (int page = 1; page <= pages; ++page) {
            const QString printed = PdfText(whole, page);
            QVERIFY(printed.contains(QString("Página: %1").arg(page)));
            QCOMPARE(PdfText(apart, pages - page + 1), printed);
        }
    }

    // Past its delay a long report shows the page and the rows done, in the interface's language,
    // with a button that stops it (Escape too). Stopped, the preview does not show and a PDF is not
    // left behind; the dataset is back on its record and the report runs whole afterwards.
    void progressStopsALongReport_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text"); // the line of progress, a pattern
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("translation"); // a translation file's content; empty: none
        QTest::newRow("preview, button")
            << "preview" << false << 1 << "Preparando a página \\d+: \\d+ de 20000 registros"
            << "Cancelar" << QString();
        QTest::newRow("preview, Escape")
            << "preview" << true << 3 << "Preparing page \\d+: \\d+ of 20000 records"
            << "Cancel" << QString();
        QTest::newRow("PDF, button") << "pdf" << false << 2
                                     << "Preparando la página \\d+: \\d+ de 20000 registros"
                                     << "Cancelar" << QString();
        QTest::newRow("translated")
            << "preview" << false << 1 << "Folha \\d+, \\d+ de 20000 registros"
            << "Parar"
            << QString("[English]\nReportStop=Stop\n[Outra]\nReportPreparingPage=Folha %1, %2 "
                       "de %3 registros\nReportStop=Parar\n");
    }
    void progressStopsALongReport() {
        QFETCH(QString, output);
        QFETCH(bool, escape);
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(QString, translation);
        TsiLangDispatcher idioma;
        idioma.SetActiveLanguage(language);
        TLocalizer localizer;
        if (!translation.isEmpty()) {
            QFile file(dir.filePath("traducao.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(translation.toUtf8()) > 0);
            file.close();
            QVERIFY(localizer.LoadFromFile(file.fileName()));
            localizer.SetLanguageIndex(1);
            localizer.SetActive(true);
        }
        Relatorio r(20000);
        r.rep.ProgressDelay = 0;
        // Rows that take a while each, as on a slow machine: the work outlasts several updates of
        // the progress.
        r.detail->BeforePrint = [](TQRBand*, bool&) { QThread::usleep(200); };
        r.data.MoveBy(5);
        QString shownText, shownButton;
        bool previewShown = false;
        // Stops the work as the progress shows; closes a preview that would show.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* preview = qobject_cast<TQRPreview*>(modal)) {
                previewShown = true;
                preview->Fecha->trigger();
            }
            auto* progress = qobject_cast<QProgressDialog*>(modal);
            if (!progress || !shownText.isEmpty())
                return;
            shownText = progress->labelText();
            const QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
            QVERIFY(buttons.size() == 1);
            shownButton = buttons[0]->text();
            if (escape)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                QTest::mouseClick(buttons[0], Qt::LeftButton);
        });
        watch.start();
        const QString file = pdf("parado");
        QFile::remove(file);
        const auto run = [&] {
            if (output == "pdf")
                return r.rep.ExportToPdf(file);
            r.rep.Preview();
            return 0;
        };
        QCOMPARE(run(), 0);
        QVERIFY2(QRegularExpression("^" + text + "$").match(shownText).hasMatch(), qPrintable(shownText));
        QCOMPARE(shownButton, button);
        QVERIFY(r.rep.Stopped());
        QVERIFY(!previewShown);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(r.data.RecNo(), 6);
        QVERIFY(!r.data.ControlsDisabled());

        // Not stopped, the same report runs to its end.
        watch.stop();
        r.detail->BeforePrint = nullptr;
        r.rep.ProgressDelay = -1;
        r.data.Close();
        r.data.rows = r.data.rows.mid(0, 120);
        r.data.Open();
        watch.start();
        shownText.clear();
        if (output == "pdf") {
            QCOMPARE(run(), 3);
            QVERIFY(QFile::exists(file));
        } else {
            run();
            QVERIFY(previewShown);
        }
        QVERIFY(!r.rep.Stopped());
        QVERIFY(shownText.isEmpty());
    }

    // The preview moves between pages, zooms and keeps only a few pages drawn however many it has
    // shown.
    void previewKeepsFewPagesDrawn() {
        Relatorio r(56 * 30);
        TQRPreview preview(&r.rep);
        QVERIFY(preview.Prepare());
        QCOMPARE(preview.PageCount(), 30);
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.Ajusta->trigger();
        QCOMPARE(preview.CurrentPage(), 1);
        for (int page = 2; page <= 30; ++page) {
            preview.Proxima->trigger();
            QCOMPARE(preview.CurrentPage(), page);
            preview.Paginas->viewport()->repaint();
        }
        QVERIFY(preview.Paginas->PagesKept() <= TQRPageView::Kept);
        preview.Primeira->trigger();
        QCOMPARE(preview.CurrentPage(), 1);
        const double fit = preview.Paginas->Zoom();
        preview.findChild<QAction*>("Amplia")->trigger();
        QVERIFY(preview.Paginas->Zoom() > fit);
        QCOMPARE(preview.CurrentPage(), 1);
        preview.Ultima->trigger();
        QCOMPARE(preview.CurrentPage(), 30);
        preview.Ajusta->trigger();
        QCOMPARE(preview.Paginas->Zoom(), fit);
        SaveScreenshot(&preview, "relatorio_preview");
    }
};

QTEST_MAIN(TestPlatformReport)
#include "test_platform_report.moc"
