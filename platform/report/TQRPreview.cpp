#include "TQRPreview.h"

#include "TQuickRep.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCursorGuard.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

TQRPreview::TQRPreview(TQuickRep* report, QWidget* owner)
    : TForm(owner, QStringLiteral("QRPreview")), m_report(report), m_printer(QPrinter::HighResolution) {
    SetCaption(report->ReportTitle);
    m_report->SetupPrinter(&m_printer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Barra = new QToolBar(this);
    Barra->setObjectName("Barra");
    layout->addWidget(Barra);
    Paginas = new QPrintPreviewWidget(&m_printer, this);
    Paginas->setObjectName("Paginas");
    layout->addWidget(Paginas, 1);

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
        action("Primeira", "Primeira", QKeySequence(Qt::Key_Home), [this] { Paginas->setCurrentPage(1); });
    Anterior = action("Anterior", "Anterior", QKeySequence(Qt::Key_PageUp),
                      [this] { Paginas->setCurrentPage(Paginas->currentPage() - 1); });
    Proxima = action("Proxima", "Próxima", QKeySequence(Qt::Key_PageDown),
                     [this] { Paginas->setCurrentPage(Paginas->currentPage() + 1); });
    Ultima = action("Ultima", "Última", QKeySequence(Qt::Key_End),
                    [this] { Paginas->setCurrentPage(PageCount()); });
    Barra->addSeparator();
    Ajusta = action("Ajusta", "Página inteira", {}, [this] { Paginas->fitInView(); });
    action("Amplia", "Ampliar", QKeySequence(Qt::Key_Plus), [this] { Paginas->zoomIn(); });
    action("Reduz", "Reduzir", QKeySequence(Qt::Key_Minus), [this] { Paginas->zoomOut(); });
    Barra->addSeparator();
    Imprime = action("Imprime", "Imprimir", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Imprimir(); });
    Imprime->setEnabled(TQuickRep::HasPrinter());
    SalvaPdf = action("SalvaPdf", "Salvar PDF", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SalvarPdf(); });
    Barra->addSeparator();
    Fecha = action("Fecha", "Fechar", QKeySequence(Qt::Key_Escape), [this] { Close(); });

    connect(Paginas, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        TCursorGuard hourglass;
        Application()->Guard(this, [&] { m_report->Render(printer); });
    });
    Paginas->setZoomMode(QPrintPreviewWidget::FitInView);
    CenterOnShow = false;
    OnShow = [this](QObject*) { setWindowState(windowState() | Qt::WindowMaximized); };
}

TQRPreview::~TQRPreview() = default;

int TQRPreview::PageCount() const {
    return Paginas->pageCount();
}

int TQRPreview::CurrentPage() const {
    return Paginas->currentPage();
}

void TQRPreview::Imprimir() {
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
    if (path.isEmpty())
        return;
    if (!path.endsWith(".pdf", Qt::CaseInsensitive))
        path += ".pdf";
    TCursorGuard hourglass;
    m_report->ExportToPdf(path);
}
