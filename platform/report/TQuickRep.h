// A banded page report: paper and margins, its bands, the dataset whose rows the detail band
// prints, and its outputs: a PDF file, the preview window and the system printer.
#pragma once

#include "TQRBand.h"

#include <QDateTime>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class TDataSet;
class TQRProgress;

// Where a page's rows start: the record (1-based, in the dataset's order; 0 on a page without
// rows) and how much of that record's band the page before already printed.
struct TQRPageStart {
    int recNo = 0;
    double done = 0;
};

class TQuickRep : public QObject {
    Q_OBJECT
public:
    explicit TQuickRep(QObject* owner = nullptr, const QString& name = {});
    ~TQuickRep() override;

    // --- page: A4 in the orientation set, margins in millimetres
    QPageLayout::Orientation Orientation() const { return m_orientation; }
    void SetOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    QMarginsF Margins{10, 10, 10, 10};
    // Width and height inside the margins, in report units (whole units).
    double PageWidth() const;
    double PageHeight() const;

    // Preview caption and print job name.
    QString ReportTitle;
    // The rows the detail band prints, in the dataset's order; none prints no detail.
    TDataSet* DataSet = nullptr;
    // A page with the headers and the footer when the dataset has no rows.
    bool PrintIfEmpty = true;
    // The moment printed by the date and time system data; the start of each print when not set.
    QDateTime PrintMoment;

    QList<TQRBand*> Bands() const;
    TQRBand* BandOfType(TQRBandType type) const;

    // Runs before each print; setting PrintReport to false prints nothing.
    std::function<void(TQuickRep* Sender, bool& PrintReport)> BeforePrint;

    // Draws every page on device (a PDF writer or a printer, set to A4 without margins); answers
    // the pages drawn. Errors propagate; the dataset is back on its record afterwards. When the
    // user stops it (see ProgressDelay) it answers 0, Stopped() is true and a printer's job is
    // aborted.
    int Render(QPagedPaintDevice* device);
    // Writes the report as a PDF file; throws Exception when it cannot be written. Stopped by the
    // user, it answers 0 and leaves no file behind.
    int ExportToPdf(const QString& path);
    // The preview window, modal: pages, zoom, print and save as PDF. The pages are laid out first;
    // when the user stops that, no preview shows.
    void Preview();
    // Prints on the system's default printer; false when there is none.
    bool Print();

    // Lays the pages out with fonts measured on device, drawing nothing, and keeps where each page
    // starts (a few bytes a page), so that any page can be drawn later on its own; answers the
    // pages, 0 when stopped by the user or when BeforePrint prints nothing.
    int Prepare(QPaintDevice* device);
    // Draws page (1-based) of the last Prepare with painter, whose device has device's
    // resolution (device itself, or a picture recorded for it). Errors propagate; the dataset is
    // back on its record afterwards.
    void RenderPage(QPainter& painter, QPaintDevice* device, int page);
    // Whether the user stopped the last Render or Prepare.
    bool Stopped() const { return m_stopped; }

    // Milliseconds a Render or Prepare runs before it shows its progress (pages and rows done)
    // with a button that stops it; negative: never.
    int ProgressDelay = 1000;
    // Whether the system has a printer.
    static bool HasPrinter();
    // Sets a printer (or a PDF writer) to the report's paper, orientation, title and no margins.
    void SetupDevice(QPagedPaintDevice* device) const;
    void SetupPrinter(QPrinter* printer) const;

    // Pages drawn by the last Render.
    int PageCount() const { return m_pageCount; }

private:
    // Lays out the pages from page first (the report's start, or where the last Prepare found
    // that page to start) up to page last, drawing them when painter is set and turning device
    // pages with turnPage; with progress set, the user may stop it (TQRProgress::Stop is thrown).
    // Appends where each page starts to starts when set. Answers the last page laid out.
    int LayOut(QPaintDevice* device, QPainter* painter, int first, int last, TQRProgress* progress,
               const std::function<void()>& turnPage, QList<TQRPageStart>* starts);
    // Runs the report's BeforePrint; false when it prints nothing.
    bool Begin();
    // Sets painter to report units inside the margins for device's resolution.
    void SetUpPainter(QPainter& painter, const QPaintDevice* device) const;

    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    int m_pageCount = 0;
    bool m_stopped = false;
    QList<TQRPageStart> m_pages;
};
