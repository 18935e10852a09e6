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
class QPrinter;
class TDataSet;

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
    // the pages drawn. Errors propagate; the dataset is back on its record afterwards.
    int Render(QPagedPaintDevice* device);
    // Writes the report as a PDF file; throws Exception when it cannot be written.
    int ExportToPdf(const QString& path);
    // The preview window, modal: pages, zoom, print and save as PDF.
    void Preview();
    // Prints on the system's default printer; false when there is none.
    bool Print();
    // Whether the system has a printer.
    static bool HasPrinter();
    // Sets a printer (or a PDF writer) to the report's paper, orientation, title and no margins.
    void SetupDevice(QPagedPaintDevice* device) const;
    void SetupPrinter(QPrinter* printer) const;

    // Pages drawn by the last Render.
    int PageCount() const { return m_pageCount; }

private:
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    int m_pageCount = 0;
};
