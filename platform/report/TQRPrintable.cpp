/*
 * Measures and draws what stands on a report band, in report units. For printables with text,
 * Print takes the string from Text and the room from NeededHeight, then draws the lines LayOut
 * breaks inside TextRect. A stretching field text also measures itself through LayOut, so its band
 * can grow and be cut between two lines when it passes from page to page. Lines and pictures
 * replace Print and use no text.
 */
#include "TQRPrintable.h"

#include "TQRBand.h"
#include "platform/db/TDataSet.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr double ReportDpi = 96.0;

// Room left above and below the text of a memo that grows.
constexpr double MemoPadding = 2.0;

} // namespace

TQRPrintable::TQRPrintable(TQRBand* band, const QString& name) : QObject(band) {
    setObjectName(name);
    Font = QFont(QStringLiteral("Arial"));
    Font.setPointSizeF(10);
}

TQRBand* TQRPrintable::Band() const {
    // The cast holds because the constructor takes only a TQRBand as parent; giving the printable
    // another kind of parent would break it.
    return static_cast<TQRBand*>(parent());
}

QString TQRPrintable::Text(const TQRContext&) const {
    return {};
}

double TQRPrintable::NeededHeight(const TQRContext&) const {
    return Top + Height;
}

double TQRPrintable::BreakBefore(const TQRContext&, double limit) const {
    return limit;
}

// The lines are stacked from y = 0, so a line's y is its distance from the printable's Top, which
// BreakBefore and Print rely on.
std::unique_ptr<QTextLayout> TQRPrintable::LayOut(const QString& text, const TQRContext& context,
                                                  double width) const {
    QString lines = text;
    // QTextLayout starts a new line at a line separator, not at '\n'; dropping '\r' first makes a
    // "\r\n" pair count as one break.
    lines.remove(QLatin1Char('\r'));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(lines, DeviceFont(Font, context.device), context.device);
    QTextOption option(Qt::Alignment(TextFlags() & Qt::AlignHorizontal_Mask));
    option.setWrapMode(BreaksWords() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    // The width has to be set before the height is read, as it decides how much text the line
    // takes. createLine answers an invalid line once the text is used up.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

QFont TQRPrintable::DeviceFont(const QFont& font, const QPaintDevice* device) {
    QFont f(font);
    // Qt sizes a font by the device's resolution and the painter's scale enlarges it again, so one
    // of the two is taken out here. At 1200 per inch, 10 points become 10 * 96 / 1200 = 0.8, and
    // the scale of 12.5 brings them back to 10. Without a device the size stays as it is.
    if (device && device->logicalDpiY() > 0)
        f.setPointSizeF(font.pointSizeF() * ReportDpi / device->logicalDpiY());
    return f;
}

QRectF TQRPrintable::TextRect(const TQRContext& context, double height) const {
    if (AlignToBand)
        return {0, Top, context.bandWidth, height};
    return {Left, Top, Width, height};
}

int TQRPrintable::TextFlags() const {
    int flags = Qt::AlignTop;
    switch (Alignment) {
    case taLeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    }
    return flags;
}

void TQRPrintable::Print(QPainter& painter, const TQRContext& context, double bandHeight) const {
    // NeededHeight counts from the band's top, so Top is taken off: with Top 4 and 60 needed, the
    // printable is 56 high, and never less than Height.
    const double height = qMax(Height, NeededHeight(context) - Top);
    const QRectF rect = TextRect(context, qMin(height, bandHeight - Top));
    // With AlignToBand only the text spreads over the band; the fill keeps the printable's own
    // Left and Width.
    if (!Transparent)
        painter.fillRect(AlignToBand ? QRectF(Left, Top, Width, rect.height()) : rect, Color);
    const QString text = Text(context);
    if (text.isEmpty())
        return;
    painter.setPen(Qt::black);
    // Only the lines that start inside the printable's height and show on this page are drawn: a
    // page holding part of a band has none of the others.
    const QRectF visible = painter.clipBoundingRect();
    const std::unique_ptr<QTextLayout> layout = LayOut(text, context, rect.width());
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF at = line.rect().translated(rect.topLeft());
        // An empty clip rectangle means the painter has no clipping, and then visibility rules out
        // no line. A line that starts above the bottom edge is drawn whole, even if it ends below
        // it.
        if (at.top() < rect.bottom() && (visible.isEmpty() || at.intersects(visible)))
            line.draw(&painter, rect.topLeft());
    }
}

TQRLabel::TQRLabel(TQRBand* band, const QString& name, const QString& caption)
    : TQRPrintable(band, name), Caption(caption) {}

QString TQRLabel::Text(const TQRContext&) const {
    return Caption;
}

TQRDBText::TQRDBText(TQRBand* band, const QString& name) : TQRPrintable(band, name) {}

QString TQRDBText::Text(const TQRContext&) const {
    // A closed or empty dataset, like an unknown field name below, prints as an empty text and not
    // as an error.
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return {};
    const TField* field = DataSet->FindField(DataField);
    return field ? field->DisplayText() : QString();
}

double TQRDBText::NeededHeight(const TQRContext& context) const {
    if (!Stretch)
        return Top + Height;
    const std::unique_ptr<QTextLayout> layout = LayOut(Text(context), context, Width);
    // A text of one line keeps the designed height; the padding counts only once it wraps. Three
    // lines of 15 give 45 + 2 = 47, which replaces a Height of 17.
    if (layout->lineCount() < 2)
        return Top + Height;
    return Top + qMax(Height, layout->boundingRect().height() + MemoPadding);
}

double TQRDBText::BreakBefore(const TQRContext& context, double limit) const {
    if (!Stretch)
        return limit;
    const std::unique_ptr<QTextLayout> layout = LayOut(Text(context), context, Width);
    // Lines come from top to bottom, so the first one that crosses the limit decides. With Top 0,
    // lines of 15 and a limit of 40, the third line spans 30 to 45 and the answer is 30.
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (Top + line.y() + line.height() > limit)
            return qMin(limit, Top + line.y());
    }
    return limit;
}

TQRSysData::TQRSysData(TQRBand* band, const QString& name, TQRSysDataType data)
    : TQRPrintable(band, name), Data(data) {}

QString TQRSysData::Text(const TQRContext& context) const {
    switch (Data) {
    case qrsDate:
        // The moment comes from the context and not from the clock, so the pages of one layout
        // pass show the same time.
        return Prefix + context.printed.toString(QStringLiteral("dd/MM/yyyy"));
    case qrsTime:
        return Prefix + context.printed.toString(QStringLiteral("hh:mm:ss"));
    case qrsDateTime:
        return Prefix + context.printed.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case qrsPageNumber:
        return Prefix + QString::number(context.pageNumber);
    }
    return {};
}

TQRShape::TQRShape(TQRBand* band, const QString& name) : TQRPrintable(band, name) {
    Height = 1;
}

void TQRShape::Print(QPainter& painter, const TQRContext& context, double) const {
    // The pen is centred on this height: with Top 10, Height 1 and a pen of 1, the line covers 10
    // to 11.
    const double y = Top + Height / 2;
    const double left = FullWidth ? 0 : Left;
    const double right = FullWidth ? context.bandWidth : Left + Width;
    painter.setPen(QPen(Qt::black, PenWidth));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
}

TQRImage::TQRImage(TQRBand* band, const QString& name) : TQRPrintable(band, name) {}

void TQRImage::Print(QPainter& painter, const TQRContext&, double) const {
    if (Picture.isNull())
        return;
    const QRectF rect(Left, Top, Width, Height);
    if (Stretch) {
        painter.drawImage(rect, Picture);
        return;
    }
    painter.save();
    // Intersecting keeps a clip already set on the painter, such as the part of the band that
    // belongs to this page; replacing it would let the picture run outside.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(rect.topLeft(), Picture);
    painter.restore();
}
