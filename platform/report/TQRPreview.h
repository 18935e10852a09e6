// The preview window of a report: the pages as they print, zoomed to fit the page, with page
// moves, zoom, printing on the system printer and saving as a PDF file. Shown maximised and modal.
// The report is laid out once (Prepare) and each page is drawn when it comes into sight.
#pragma once

#include "platform/ui/TForm.h"

#include <QPrinter>

class QAction;
class QToolBar;
class TQRPageView;
class TQuickRep;

class TQRPreview : public TForm {
    Q_OBJECT
public:
    explicit TQRPreview(TQuickRep* report, QWidget* owner = nullptr);
    ~TQRPreview() override;

    QToolBar* Barra;
    QAction* Primeira;
    QAction* Anterior;
    QAction* Proxima;
    QAction* Ultima;
    QAction* Ajusta;
    QAction* Imprime; // enabled only when the system has a printer
    QAction* SalvaPdf;
    QAction* Fecha;
    TQRPageView* Paginas;

    // Lays the report's pages out for the preview, showing the progress past a second; false when
    // the user stopped it (then the window has no pages and is not to be shown).
    bool Prepare();

    int PageCount() const;
    int CurrentPage() const;

private:
    void Imprimir();
    void SalvarPdf();

    TQuickRep* m_report;
    QPrinter m_printer;
};
