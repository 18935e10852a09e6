/*
 * Shows a report on screen with a toolbar for paging, zooming, printing and saving as PDF. The
 * constructor sets up a printer that serves only as the measure for layout and drawing. Prepare
 * lays the report out on it and gives the page view its page count; until then the view has no
 * pages to paint. Printing and PDF export go back to the report instead of using the pages on
 * screen.
 */
#include "TQRPreview.h"

#include "TQRPageView.h"
#include "TQuickRep.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCursorGuard.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintDialog>
#include <QToolBar>
#include <QVBoxLayout>

TQRPreview::TQRPreview(TQuickRep* report, QWidget* owner)
    : TForm(owner, QStringLiteral("QRPreview")), m_report(report), m_printer(QPrinter::HighResolution) {
    SetCaption(report->ReportTitle);
    // Must come before the page view is built, which takes its paper size from this printer.
    m_report->SetupPrinter(&m_printer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Barra = new QToolBar(this);
    Barra->setObjectName("Barra");
    layout->addWidget(Barra);
    Paginas = new TQRPageView(
        this, m_printer.paperRect(QPrinter::DevicePixel).size(),
        [this](QPainter& painter, int page) { m_report->RenderPage(painter, &m_printer, page); });
    Paginas->setObjectName("Paginas");
    layout->addWidget(Paginas, 1);

    // Creates a toolbar button whose work runs through Application()->Guard. An empty key leaves
    // it without a shortcut.
    const auto action = [this](const QString& name, const QString& text, const QKeySequence& key,
                               std::function<void()> run) {
        QAction* a = Barra->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this,
                [this, run = std::move(run)] { Application()->Guard(this, run); });
        return a;
    };
    Primeira =
        action("Primeira", "Primeira", QKeySequence(Qt::Key_Home), [this] { Paginas->SetCurrentPage(1); });
    // No check for the first page is needed: from page 1 this asks for page 0, which
    // SetCurrentPage brings back to 1. Proxima relies on the same limit at the end.
    Anterior = action("Anterior", "Anterior", QKeySequence(Qt::Key_PageUp),
                      [this] { Paginas->SetCurrentPage(Paginas->CurrentPage() - 1); });
    Proxima = action("Proxima", "Próxima", QKeySequence(Qt::Key_PageDown),
                     [this] { Paginas->SetCurrentPage(Paginas->CurrentPage() + 1); });
    Ultima = action("Ultima", "Última", QKeySequence(Qt::Key_End),
                    [this] { Paginas->SetCurrentPage(PageCount()); });
    Barra->addSeparator();
    Ajusta = action("Ajusta", "Página inteira", {}, [this] { Paginas->FitInView(); });
    action("Amplia", "Ampliar", QKeySequence(Qt::Key_Plus), [this] { Paginas->ZoomIn(); });
    action("Reduz", "Reduzir", QKeySequence(Qt::Key_Minus), [this] { Paginas->ZoomOut(); });
    Barra->addSeparator();
    Imprime = action("Imprime", "Imprimir", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Imprimir(); });
    // Asked once, while the form is built; a printer added later does not enable the button in
    // this preview.
    Imprime->setEnabled(TQuickRep::HasPrinter());
    SalvaPdf = action("SalvaPdf", "Salvar PDF", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SalvarPdf(); });
    Barra->addSeparator();
    Fecha = action("Fecha", "Fechar", QKeySequence(Qt::Key_Escape), [this] { Close(); });

    CenterOnShow = false;
    OnShow = [this](QObject*) { setWindowState(windowState() | Qt::WindowMaximized); };
}

TQRPreview::~TQRPreview() = default;

bool TQRPreview::Prepare() {
    TCursorGuard hourglass;
    Paginas->SetPageCount(m_report->Prepare(&m_printer));
    // Read after the layout has run, so the answer belongs to this run; false means the report was
    // stopped.
    return !m_report->Stopped();
}

int TQRPreview::PageCount() const {
    return Paginas->PageCount();
}

int TQRPreview::CurrentPage() const {
    return Paginas->CurrentPage();
}

void TQRPreview::Imprimir() {
    // A separate printer takes the choices made in the dialog, so the one the visible pages were
    // laid out for stays unchanged. It is set up first so that the dialog starts from the report's
    // settings.
    QPrinter printer(QPrinter::HighResolution);
    m_report->SetupPrinter(&printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TCursorGuard hourglass;
    m_report->Render(&printer);
}

void TQRPreview::SalvarPdf() {
    QString path = QFileDialog::getSaveFileName(this, "Salvar PDF", m_report->ReportTitle + ".pdf",
                                                "Documento PDF (*.pdf)");
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // "vendas" becomes "vendas.pdf", while "vendas.PDF" stays as typed.
    if (!path.endsWith(".pdf", Qt::CaseInsensitive))
        path += ".pdf";
    TCursorGuard hourglass;
    m_report->ExportToPdf(path);
}
