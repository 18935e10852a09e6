// One band of a report: a strip across the page printed at its place (page header, column header,
// one detail per row, page footer), with its printables.
#pragma once

#include "TQRPrintable.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <functional>

class TQuickRep;

enum TQRBandType { rbPageHeader, rbColumnHeader, rbDetail, rbPageFooter };

class TQRBand : public QObject {
    Q_OBJECT
public:
    // The report owns its bands; name is the component name.
    TQRBand(TQuickRep* report, const QString& name, TQRBandType type, double height);

    TQuickRep* Report() const;
    TQRBandType BandType;
    double Height;
    QColor Color = Qt::white;
    // A line along the band's top edge.
    bool FrameTop = false;
    bool Enabled = true;

    // The printables in creation order (those removed again are gone from the list).
    QList<TQRPrintable*> Printables() const;
    // The right edge of the rightmost printable, 0 on an empty band.
    double RightmostEdge() const;
    // The width of the band: the report's printable width.
    double Width() const;
    // The band's height for the current record: its own, or more when a stretching printable needs it.
    double PrintHeight(const TQRContext& context) const;
    // Where the band may be cut at limit (from its top) without cutting a line of text in two: the
    // highest such place at or above limit; limit itself when every text line would be cut there.
    double BreakBefore(const TQRContext& context, double limit) const;

    // Runs before the band prints; setting PrintBand to false skips it this time.
    std::function<void(TQRBand* Sender, bool& PrintBand)> BeforePrint;

    void Print(QPainter& painter, const TQRContext& context, double height) const;
};
