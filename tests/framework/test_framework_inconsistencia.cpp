// The printed accounting-inconsistency listing: "&Imprime" shows the report (no printer here) with
// the company and the period in its header, the column headings, one detail per inconsistency
// whose description grows with its text, and the footer with date and page on every page.
#include "FrameworkTest.h"
#include "PdfTools.h"
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/report/TQRPreview.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TSpeedButton.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <memory>

// Fills a database with inconsistencies, opens the form on them and checks its report by reading
// back the text of the PDF it exports. The rows go in through inconsistencia before the form is
// created, and the form's query and report then work on them. Each test gets a new Banco and a new
// ScriptedDialogs from init, and cleanup fails a test in which a dialog spoke. The temporary
// directory is shared by all the tests, so each writes files under names of its own.
class TestInconsistencia : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QTemporaryDir dir;

    // Adds one row for company 1, dated 5 March 2024. An empty documento becomes "DOC-" and the
    // key, so key 7 gives the "DOC-7" that printedListing looks for.
    void inconsistencia(int chave, const QString& especie, const QString& descricao,
                        const QString& documento = {}) {
        // The key fills %1 by itself; the three texts go in together, in one pass, so a percent
        // sign and digit inside one of them is not taken for the place of another.
        banco->exec(
            QString("INSERT INTO morva_fis.inconsistencia_contabilizacao "
                    "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                    "VALUES (1, DATE '2024-03-05', %1, '%2', '%3', '%4')")
                .arg(chave)
                .arg(especie, documento.isEmpty() ? QString("DOC-%1").arg(chave) : documento, descricao));
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void init() {
        banco = std::make_unique<Banco>();
        // The false makes the setting last for the whole session and not just the current
        // transaction. Company 1 is the one the rows are inserted for.
        banco->exec("SELECT set_config('morva.empresa', '1', false)");
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup() {
        // The tests here expect no dialog at all, so any text recorded is an error of the form.
        QCOMPARE(dialogs->Texts(), QStringList());
        dialogs.reset();
        banco.reset();
    }

    void printedListing() {
        // The last sentence serves as a mark: finding it in the PDF shows that the text was
        // printed to its end.
        const QString longa = "A conta contábil do evento não foi informada no cadastro do produto; "
                              "verifique o plano de contas e o cadastro de eventos antes de contabilizar. "
                              "Linha final da descrição.";
        inconsistencia(7, "NFE", longa);
        // Keys 101 to 179, which with key 7 make 80 rows. Their descriptions are short, so key 101
        // can serve below as the example of a one-line row.
        for (int i = 1; i <= 79; ++i)
            inconsistencia(100 + i, "CTE", QString("Conta não informada %1").arg(i));
        // Created after the inserts, so that the rows are there when the form reads its data.
        auto* form = TForm::Create<TF_ProcessarContabilizacaoInconsistencia>();
        QVERIFY(form->B_Imprime->isEnabled());
        QVERIFY(!form->sEmpresaContabil.isEmpty());
        // The report prints from the form's own query; the measurements further down depend on
        // this, as they move that query to choose the row.
        QVERIFY(form->Relatorio->DataSet == form->Q_Inconsistencia);

        const QString file = dir.filePath("inconsistencias.pdf");
        const int pages = form->Relatorio->ExportToPdf(file);
        // With at least two pages, the loop checks the header and footer on a page after the first
        // as well.
        QVERIFY(pages >= 2);
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        for (int page = 1; page <= pages; ++page) {
            const QString text = PdfText(file, page);
            QVERIFY2(text.contains("Relação Inconsistências Contabilização"), qPrintable(text));
            // The name is escaped because a company name may hold points or brackets, which would
            // otherwise act as pattern signs.
            QVERIFY(text.contains(
                QRegularExpression("Empresa:\\s+" + QRegularExpression::escape(form->sEmpresaContabil))));
            QVERIFY(text.contains(
                QRegularExpression("Período:\\s+" + QRegularExpression::escape(form->sPeriodoContabil))));
            QVERIFY(text.contains(
                QRegularExpression("Empresa\\s+Data\\s+Chave\\s+Espécie\\s+Documento\\s+Descrição")));
            QVERIFY(text.contains(QRegularExpression("Emissão:\\s+" + today)));
            // The number must be the last text of the page. Without the end mark, "Pag.: 1" would
            // also be found on page 10.
            QVERIFY2(text.contains(QRegularExpression(QString("Pag\\.:\\s+%1\\s*$").arg(page))),
                     qPrintable(text));
        }
        const QString all = PdfText(file);
        // The first fields of the row with key 7, in the order of the headings; the date inserted
        // as 2024-03-05 prints with the day first.
        QVERIFY(all.contains(QRegularExpression("1\\s+05/03/2024\\s+7\\s+NFE\\s+DOC-7\\s+A conta contábil")));
        // The whole description prints, over several lines, not cut at the column's width.
        QVERIFY(all.contains("Linha final da descrição."));
        // The long description says "não foi informada" and does not match the pattern, so the
        // count is that of the 79 short rows: none lost, none printed twice.
        QCOMPARE(int(all.count(QRegularExpression("Conta não informada \\d+"))), 79);

        // The description's memo makes its band taller than a one-line row.
        QPdfWriter device(dir.filePath("medida.pdf"));
        // The band is measured outside a print run, so the report is set up on a device of the
        // test's own, and the context carries that device and the page width to wrap against.
        form->Relatorio->SetupDevice(&device);
        TQRContext context;
        context.device = &device;
        context.bandWidth = form->Relatorio->PageWidth();
        TQRBand* detalhe = form->Relatorio->BandOfType(rbDetail);
        // The height depends on the query's current record, so the same band is measured twice,
        // first on the long description and then on a short one.
        QVERIFY(form->Q_Inconsistencia->Locate("CHAVE", 7.0));
        QVERIFY2(detalhe->PrintHeight(context) > 2 * detalhe->Height,
                 qPrintable(QString::number(detalhe->PrintHeight(context))));
        QVERIFY(form->Q_Inconsistencia->Locate("CHAVE", 101.0));
        // A row that needs one line keeps exactly the height of the design; growth is only for
        // text that wraps.
        QCOMPARE(detalhe->PrintHeight(context), detalhe->Height);
        QVERIFY(!PdfPagePicture(file, 1, "inconsistencias_pagina1").isEmpty());

        // "&Imprime" without a printer shows the preview of the same pages.
        int shown = 0;
        // Set up before the click, because the preview is modal and Click does not return while it
        // is open. The second function works on the preview once the first one finds it.
        Quando preview([] { return qobject_cast<TQRPreview*>(QApplication::activeModalWidget()) != nullptr; },
                       [&] {
                           auto* p = qobject_cast<TQRPreview*>(QApplication::activeModalWidget());
                           // The pages may not be ready when the window appears, so the count is
                           // awaited before it is read.
                           QTRY_VERIFY(p->PageCount() > 0);
                           shown = p->PageCount();
                           QVERIFY(!p->Imprime->isEnabled());
                           SaveScreenshot(p, "inconsistencias_preview");
                           // Closing the preview lets the Click below return.
                           p->Fecha->trigger();
                       });
        // With a printer installed the click would send the pages to it. The checks of the PDF and
        // of the heights have already run by then.
        if (TQuickRep::HasPrinter())
            QSKIP("a printer is installed: the button prints instead of previewing");
        form->B_Imprime->Click();
        QVERIFY(preview.Ran());
        // The preview and the PDF must break the rows into the same number of pages.
        QCOMPARE(shown, pages);
        form->Free();
    }

    // Species and documents longer than their columns wrap and their rows grow: every line of
    // them prints, as the description's do.
    void longSpeciesAndDocumentsWrap() {
        // The words looked for below are the ends of these texts. A column that cut its text at
        // the first line would lose them.
        inconsistencia(7, "Conhecimento de Transporte Rodoviário", "Conta não informada",
                       "DOC-00000007-COMPLEMENTAR");
        inconsistencia(8, "Ordem de Transferência entre Filiais", "Evento sem conta",
                       "DOC-00000008-SUBSTITUTO");
        auto* form = TForm::Create<TF_ProcessarContabilizacaoInconsistencia>();
        const QString file = dir.filePath("especies.pdf");
        QCOMPARE(form->Relatorio->ExportToPdf(file), 1);
        const QString text = PdfText(file);
        // Only the last part of each text is searched, because a wrapped text does not stand in
        // one piece in the PDF.
        for (const char* part : {"Rodoviário", "COMPLEMENTAR", "Filiais", "SUBSTITUTO"})
            QVERIFY2(text.contains(part), qPrintable(QString(part) + " missing in\n" + text));
        QVERIFY(!PdfPagePicture(file, 1, "inconsistencias_especies_longas").isEmpty());
        form->Free();
    }

    // A description taller than a page goes on over the next pages, each page with its header
    // and footer, cut between two of its lines: every word prints once, in order; the next
    // inconsistency follows it.
    void descriptionTallerThanAPage() {
        QStringList palavras;
        // Gives p0001 to p1500. Each word is unique and numbered, so a line lost, repeated or out
        // of order at a page break shows in the comparison.
        for (int i = 1; i <= 1500; ++i)
            palavras << QString("p%1").arg(i, 4, 10, QChar('0'));
        inconsistencia(7, "CTE", palavras.join(' '));
        inconsistencia(8, "NFE", "Depois da longa");
        auto* form = TForm::Create<TF_ProcessarContabilizacaoInconsistencia>();
        const QString file = dir.filePath("longa.pdf");
        const int pages = form->Relatorio->ExportToPdf(file);
        // From three pages on, there is at least one page that the description both enters from
        // the page before and leaves for the next.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        static const QRegularExpression palavra("p\\d{4}");
        QStringList lidas;
        for (int page = 1; page <= pages; ++page) {
            const QString text = PdfText(file, page);
            QVERIFY(text.contains("Relação Inconsistências Contabilização"));
            QVERIFY2(text.contains(QRegularExpression(QString("Pag\\.:\\s+%1\\s*$").arg(page))),
                     qPrintable(text));
            const QStringList desta = [&] {
                QStringList found;
                for (auto it = palavra.globalMatch(text); it.hasNext();)
                    found << it.next().captured();
                return found;
            }();
            // The last page is exempt: it may hold nothing but the next inconsistency.
            if (page < pages)
                QVERIFY2(!desta.isEmpty(),
                         qPrintable(QString("page %1 holds no part of the description").arg(page)));
            lidas << desta;
        }
        // Compares the words of all pages in reading order with the whole list, so a line printed
        // on both sides of a break fails just as a missing one does.
        QCOMPARE(lidas, palavras);
        QVERIFY(PdfText(file, pages).contains("Depois da longa"));
        QVERIFY(!PdfPagePicture(file, 2, "inconsistencias_descricao_longa_pagina2").isEmpty());
        form->Free();
    }
};

QTEST_MAIN(TestInconsistencia)
#include "test_framework_inconsistencia.moc"
