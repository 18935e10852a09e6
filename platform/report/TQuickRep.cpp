/*
 * Turns the rows of a dataset into A4 pages made of bands. LayOut does the paging for each output:
 * Render draws all the pages in one pass, Prepare runs it without a painter and notes in m_pages
 * where each page starts, and RenderPage draws a single page from that note. A page drawn later
 * therefore matches only while the rows, bands and margins are as they were at Prepare.
 * ExportToPdf and Print set up their device first and then go through Render.
 */
#include "TQuickRep.h"

#include "TQRPreview.h"
#include "TQRProgress.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <cmath>
#include <limits>

namespace {

constexpr double ReportDpi = 96.0;
constexpr double MmPerInch = 25.4;

double Units(double mm) {
    return mm * ReportDpi / MmPerInch;
}

} // namespace

TQuickRep::TQuickRep(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TQuickRep::~TQuickRep() = default;

double TQuickRep::PageWidth() const {
    const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double width = m_orientation == QPageLayout::Portrait ? paper.width() : paper.height();
    // Upright A4 is 210 mm wide; margins of 10 leave 190 mm, which is 718.1 units, rounded down to
    // 718 so that the bands stay inside.
    return std::floor(Units(width - Margins.left() - Margins.right()));
}

double TQuickRep::PageHeight() const {
    const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double height = m_orientation == QPageLayout::Portrait ? paper.height() : paper.width();
    return std::floor(Units(height - Margins.top() - Margins.bottom()));
}

QList<TQRBand*> TQuickRep::Bands() const {
    return findChildren<TQRBand*>(Qt::FindDirectChildrenOnly);
}

TQRBand* TQuickRep::BandOfType(TQRBandType type) const {
    // The first enabled band of the type wins; a second one of the same type is not printed.
    for (TQRBand* band : Bands())
        if (band->BandType == type && band->Enabled)
            return band;
    return nullptr;
}

void TQuickRep::SetupDevice(QPagedPaintDevice* device) const {
    // The device gets no margins because SetUpPainter moves the origin by the report's own; set in
    // both places they would count twice.
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), m_orientation, QMarginsF(0, 0, 0, 0)));
}

void TQuickRep::SetupPrinter(QPrinter* printer) const {
    // Full page puts the origin at the corner of the paper instead of the printable area, so
    // margins are measured from the paper's edge.
    printer->setFullPage(true);
    SetupDevice(printer);
    printer->setDocName(ReportTitle);
}

bool TQuickRep::Begin() {
    // Reset before the handler is asked, so a refused print leaves no page count or stop from the
    // run before.
    m_pageCount = 0;
    m_stopped = false;
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    return printReport;
}

void TQuickRep::SetUpPainter(QPainter& painter, const QPaintDevice* device) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = device->logicalDpiX() / ReportDpi;
    // Scaling comes before moving, so the margins are given in report units: at 1200 per inch one
    // unit is 12.5 device pixels.
    painter.scale(scale, scale);
    painter.translate(Units(Margins.left()), Units(Margins.top()));
}

int TQuickRep::Render(QPagedPaintDevice* device) {
    if (!Begin())
        return 0;
    QPainter painter;
    if (!painter.begin(device))
        throw Exception("Não foi possível iniciar a impressão do relatório.");
    // Ends the painting also when a band or the layout throws.
    auto end = qScopeGuard([&] { painter.end(); });
    SetUpPainter(painter, device);
    TQRProgress progress(ReportTitle, DataSet && DataSet->Active() ? DataSet->RecordCount() : 0,
                         ProgressDelay);
    try {
        return LayOut(
            device, &painter, 1, std::numeric_limits<int>::max(), &progress,
            [&] {
                if (!device->newPage())
                    throw Exception("Não foi possível iniciar uma nova página do relatório.");
            },
            nullptr);
    } catch (const TQRProgress::Stop&) {
        // What was drawn is not the report: a printer's job is dropped.
        if (auto* printer = dynamic_cast<QPrinter*>(device))
            printer->abort();
        m_stopped = true;
        m_pageCount = 0;
        return 0;
    }
}

int TQuickRep::Prepare(QPaintDevice* device) {
    // Cleared before Begin, so that when BeforePrint refuses, RenderPage finds no pages of an
    // earlier layout.
    m_pages.clear();
    if (!Begin())
        return 0;
    TQRProgress progress(ReportTitle, DataSet && DataSet->Active() ? DataSet->RecordCount() : 0,
                         ProgressDelay);
    try {
        return LayOut(
            device, nullptr, 1, std::numeric_limits<int>::max(), &progress, [] {}, &m_pages);
    } catch (const TQRProgress::Stop&) {
        m_pages.clear();
        m_stopped = true;
        m_pageCount = 0;
        return 0;
    }
}

void TQuickRep::RenderPage(QPainter& painter, QPaintDevice* device, int page) {
    if (page < 1 || page > m_pages.size())
        return;
    painter.save();
    auto restore = qScopeGuard([&] { painter.restore(); });
    SetUpPainter(painter, device);
    // LayOut sets m_pageCount to the page it ends, so drawing page 3 of 8 would leave 3; the total
    // is kept and put back.
    const int pageCount = m_pageCount;
    LayOut(
        device, &painter, page, page, nullptr, [] {}, nullptr);
    m_pageCount = pageCount;
}

int TQuickRep::LayOut(QPaintDevice* device, QPainter* painter, int first, int last, TQRProgress* progress,
                      const std::function<void()>& turnPage, QList<TQRPageStart>* starts) {
    TQRContext context;
    context.device = device;
    context.printed = PrintMoment.isValid() ? PrintMoment : QDateTime::currentDateTime();
    context.bandWidth = PageWidth();
    context.pageNumber = first;

    TQRBand* header = BandOfType(rbPageHeader);
    TQRBand* columns = BandOfType(rbColumnHeader);
    TQRBand* detail = BandOfType(rbDetail);
    TQRBand* footer = BandOfType(rbPageFooter);
    // Rows may fill the page down to here; the footer's place is fixed and does not follow the
    // last row.
    const double footerTop = PageHeight() - (footer ? footer->Height : 0);
    double y = 0;
    double firstDetail = 0;

    // Draws the part of band from offset down, height high, at top of the page.
    const auto drawBand = [&](TQRBand* band, double top, double bandHeight, double offset, double height) {
        if (!painter)
            return;
        painter->save();
        // Moves the band so that its part from offset down lands at top: offset 200 at top 50
        // shifts it by -150, and the clip hides what lies above and below the part.
        painter->translate(0, top - offset);
        painter->setClipRect(QRectF(0, offset, context.bandWidth, height));
        band->Print(*painter, context, bandHeight);
        painter->restore();
    };
    const auto printBand = [&](TQRBand* band, double top) -> double {
        bool printBand = true;
        if (band->BeforePrint)
            band->BeforePrint(band, printBand);
        // A band refused by its handler takes no height, so what follows moves up.
        if (!printBand)
            return 0;
        const double height = band->PrintHeight(context);
        drawBand(band, top, height, 0, height);
        return height;
    };
    const auto startPage = [&](const TQRPageStart& start) {
        // One entry is added for each page, in order, so page n is found at index n - 1.
        if (starts)
            starts->append(start);
        y = 0;
        if (header)
            y += printBand(header, y);
        if (columns)
            y += printBand(columns, y);
        // Where the rows begin on this page; y still at this height means that no row has been
        // printed on it.
        firstDetail = y;
    };
    const auto endPage = [&] {
        if (footer)
            printBand(footer, footerTop);
        m_pageCount = context.pageNumber;
    };

    // A missing detail band, a missing dataset and a closed one are all treated as a report
    // without rows.
    TDataSet* data = detail && DataSet && DataSet->Active() ? DataSet : nullptr;
    if (!data || data->IsEmpty()) {
        if (!PrintIfEmpty)
            return 0;
        startPage({});
        endPage();
        return m_pageCount;
    }

    data->DisableControls();
    const TBookmark place = data->GetBookmark();
    // Runs on each way out, exceptions included. The record is restored before the controls are
    // enabled again, so the pass over the rows stays hidden from them.
    auto restore = qScopeGuard([&] {
        if (data->BookmarkValid(place))
            data->GotoBookmark(place);
        data->EnableControls();
    });
    // Answers false when the page just ended is the last one asked for.
    const auto newPage = [&](int recNo, double done) {
        endPage();
        // Tested before the number goes up and the device turns, so no blank page follows the last
        // one wanted.
        if (context.pageNumber >= last)
            return false;
        ++context.pageNumber;
        turnPage();
        startPage({recNo, done});
        return true;
    };
    const TQRPageStart from = first == 1 ? TQRPageStart{1, 0} : m_pages.value(first - 1);
    startPage(from);
    data->First();
    // Records count from 1: a page that starts at record 41 moves 40 on from the first and has 40
    // rows behind it.
    if (from.recNo > 1)
        data->MoveBy(from.recNo - 1);
    int rows = from.recNo - 1;
    // How much of the first row the pages before printed.
    double resume = from.done;
    for (; !data->Eof(); data->Next()) {
        if (progress)
            progress->Step(context.pageNumber, rows);
        // Counted before the handler can refuse the row, so the number stays the record's position
        // in the dataset, which MoveBy needs to find it again.
        ++rows;
        bool printRow = true;
        // Called in Prepare and again when RenderPage draws the page, so the answer should depend
        // on the row alone or the pages will not match.
        if (detail->BeforePrint)
            detail->BeforePrint(detail, printRow);
        if (!printRow)
            continue;
        const double height = detail->PrintHeight(context);
        // A row that does not fit goes to the next page, unless the page holds no row yet.
        if (resume == 0 && y + height > footerTop && y > firstDetail && !newPage(rows, 0))
            return m_pageCount;
        // A row taller than an empty page goes on over the next pages, each part ending between two
        // lines of its texts.
        for (double done = resume;;) {
            // With 1000 units free on each page and a row 2500 high in lines of 15, the parts are
            // 990, 990 and 520: the limits 1000 and 1990 both fall inside a line and move back to
            // 990 and 1980.
            double part = height - done;
            if (y + part > footerTop) {
                const double room = footerTop - y;
                // The headers and the footer leave no room at all; going on would turn pages
                // forever.
                if (room <= 0)
                    throw Exception("As faixas do relatório não cabem na página.");
                part = detail->BreakBefore(context, done + room) - done;
                // A line taller than the room gives no place to cut, so it is cut through;
                // otherwise done would not advance and the loop would not end.
                if (part <= 0)
                    part = room;
            }
            drawBand(detail, y, height, done, part);
            done += part;
            y += part;
            if (done >= height)
                break;
            if (!newPage(rows, done))
                return m_pageCount;
        }
        // Only the first row of the pass can have been started on an earlier page.
        resume = 0;
    }
    endPage();
    return m_pageCount;
}

int TQuickRep::ExportToPdf(const QString& path) {
    // The inner function destroys the writer before going on, so the file is closed by the time it
    // may have to be removed.
    const int pages = [&] {
        QPdfWriter writer(path);
        SetupDevice(&writer);
        writer.setTitle(ReportTitle);
        writer.setCreator(ReportTitle);
        return Render(&writer);
    }();
    // A file stopped half-way would pass for the whole report.
    if (m_stopped)
        QFile::remove(path);
    return pages;
}

void TQuickRep::Preview() {
    TQRPreview preview(this);
    // When the preparation is stopped, the window is destroyed without having been shown.
    if (preview.Prepare())
        preview.ShowModal();
}

bool TQuickRep::HasPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool TQuickRep::Print() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    // The paper and orientation must be set before Render begins painting, as the first page takes
    // its layout from them.
    SetupPrinter(&printer);
    Render(&printer);
    // True means that a printer was there; a print the user stopped or BeforePrint refused also
    // answers true, and Stopped() tells the first case.
    return true;
}
