/*
 * Measures and paints a strip of printables that are held as the band's direct QObject children.
 * Height, page break and painting all go through the same child list and pass over disabled
 * printables, so a hidden one neither stretches the band nor moves a break.
 */
#include "TQRBand.h"

#include "TQuickRep.h"

#include <QPainter>

TQRBand::TQRBand(TQuickRep* report, const QString& name, TQRBandType type, double height)
    : QObject(report), BandType(type), Height(height) {
    setObjectName(name);
}

TQuickRep* TQRBand::Report() const {
    // The cast holds only while the parent is the report given to the constructor; a band must not
    // be reparented.
    return static_cast<TQuickRep*>(parent());
}

QList<TQRPrintable*> TQRBand::Printables() const {
    return findChildren<TQRPrintable*>(Qt::FindDirectChildrenOnly);
}

double TQRBand::RightmostEdge() const {
    double edge = 0;
    for (const TQRPrintable* p : Printables())
        edge = qMax(edge, p->Left + p->Width);
    return edge;
}

double TQRBand::Width() const {
    return Report()->PageWidth();
}

double TQRBand::PrintHeight(const TQRContext& context) const {
    double height = Height;
    for (const TQRPrintable* p : Printables())
        if (p->Enabled)
            height = qMax(height, p->NeededHeight(context));
    return height;
}

double TQRBand::BreakBefore(const TQRContext& context, double limit) const {
    double cut = limit;
    // Every printable is asked with the original limit and the smallest answer wins: with limit
    // 100, answers of 92 and 100 cut at 92. A result of 0 would leave nothing above the cut, so
    // limit is returned.
    for (const TQRPrintable* p : Printables())
        if (p->Enabled)
            cut = qMin(cut, p->BreakBefore(context, limit));
    return cut > 0 ? cut : limit;
}

void TQRBand::Print(QPainter& painter, const TQRContext& context, double height) const {
    const double width = context.bandWidth;
    painter.fillRect(QRectF(0, 0, width, height), Color);
    if (FrameTop) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(QPointF(0, 0), QPointF(width, 0));
    }
    for (const TQRPrintable* p : Printables()) {
        if (!p->Enabled)
            continue;
        // Saving around each printable keeps its pen and clip from reaching the next; intersecting
        // preserves a clip the caller has set.
        painter.save();
        painter.setClipRect(QRectF(0, 0, width, height), Qt::IntersectClip);
        p->Print(painter, context, height);
        painter.restore();
    }
}
