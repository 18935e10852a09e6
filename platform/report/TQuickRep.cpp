#include "TQuickRep.h"

#include "TQRPreview.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <cmath>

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
    for (TQRBand* band : Bands())
        if (band->BandType == type && band->Enabled)
            return band;
    return nullptr;
}

void TQuickRep::SetupDevice(QPagedPaintDevice* device) const {
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), m_orientation, QMarginsF(0, 0, 0, 0)));
}

void TQuickRep::SetupPrinter(QPrinter* printer) const {
    printer->setFullPage(true);
    SetupDevice(printer);
    printer->setDocName(ReportTitle);
}

int TQuickRep::Render(QPagedPaintDevice* device) {
    m_pageCount = 0;
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    if (!printReport)
        return 0;

    QPainter painter;
    if (!painter.begin(device))
        throw Exception("Não foi possível iniciar a impressão do relatório.");
    auto end = qScopeGuard([&] { painter.end(); });
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = device->logicalDpiX() / ReportDpi;
    painter.scale(scale, scale);
    painter.translate(Units(Margins.left()), Units(Margins.top()));

    TQRContext context;
    context.device = device;
    context.printed = PrintMoment.isValid() ? PrintMoment : QDateTime::currentDateTime();
    context.bandWidth = PageWidth();

    TQRBand* header = BandOfType(rbPageHeader);
    TQRBand* columns = BandOfType(rbColumnHeader);
    TQRBand* detail = BandOfType(rbDetail);
    TQRBand* footer = BandOfType(rbPageFooter);
    const double footerTop = PageHeight() - (footer ? footer->Height : 0);
    double y = 0;
    double firstDetail = 0;

    // Draws the part of band from offset down, height high, at top of the page.
    const auto drawBand = [&](TQRBand* band, double top, double bandHeight, double offset, double height) {
        painter.save();
        painter.translate(0, top - offset);
        painter.setClipRect(QRectF(0, offset, context.bandWidth, height));
        band->Print(painter, context, bandHeight);
        painter.restore();
    };
    const auto printBand = [&](TQRBand* band, double top) -> double {
        bool printBand = true;
        if (band->BeforePrint)
            band->BeforePrint(band, printBand);
        if (!printBand)
            return 0;
        const double height = band->PrintHeight(context);
        drawBand(band, top, height, 0, height);
        return height;
    };
    const auto startPage = [&] {
        if (context.pageNumber > 1 && !device->newPage())
            throw Exception("Não foi possível iniciar uma nova página do relatório.");
        y = 0;
        if (header)
            y += printBand(header, y);
        if (columns)
            y += printBand(columns, y);
        firstDetail = y;
    };
    const auto endPage = [&] {
        if (footer)
            printBand(footer, footerTop);
        m_pageCount = context.pageNumber;
    };

    TDataSet* data = detail && DataSet && DataSet->Active() ? DataSet : nullptr;
    if (!data || data->IsEmpty()) {
        if (!PrintIfEmpty)
            return 0;
        startPage();
        endPage();
        return m_pageCount;
    }

    data->DisableControls();
    const TBookmark place = data->GetBookmark();
    auto restore = qScopeGuard([&] {
        if (data->BookmarkValid(place))
            data->GotoBookmark(place);
        data->EnableControls();
    });
    const auto newPage = [&] {
        endPage();
        ++context.pageNumber;
        startPage();
    };
    startPage();
    for (data->First(); !data->Eof(); data->Next()) {
        bool printRow = true;
        if (detail->BeforePrint)
            detail->BeforePrint(detail, printRow);
        if (!printRow)
            continue;
        const double height = detail->PrintHeight(context);
        // A row that does not fit goes to the next page, unless the page holds no row yet.
        if (y + height > footerTop && y > firstDetail)
            newPage();
        // A row taller than an empty page goes on over the next pages, each part ending between two
        // lines of its texts.
        for (double done = 0;;) {
            double part = height - done;
            if (y + part > footerTop) {
                const double room = footerTop - y;
                if (room <= 0)
                    throw Exception("As faixas do relatório não cabem na página.");
                part = detail->BreakBefore(context, done + room) - done;
                if (part <= 0)
                    part = room;
            }
            drawBand(detail, y, height, done, part);
            done += part;
            y += part;
            if (done >= height)
                break;
            newPage();
        }
    }
    endPage();
    return m_pageCount;
}

int TQuickRep::ExportToPdf(const QString& path) {
    QPdfWriter writer(path);
    SetupDevice(&writer);
    writer.setTitle(ReportTitle);
    writer.setCreator(ReportTitle);
    return Render(&writer);
}

void TQuickRep::Preview() {
    TQRPreview preview(this);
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
    SetupPrinter(&printer);
    Render(&printer);
    return true;
}
