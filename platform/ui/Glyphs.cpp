/*
 * Paints the tool bar pictures on a transparent 20 by 20 pixmap and hands them out as icons.
 * MakeGlyph looks a picture up in a static table and, the first time, has draw paint it, partly
 * with the shape helpers. Pens and brushes set by a helper or a step stay set for what follows, so
 * the order of calls within a picture matters. As it makes pixmaps, it needs the Qt GUI
 * application to exist.
 */
#include "Glyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Side of the pixmap in pixels. The shapes use fixed coordinates meant for 20, so a larger value
// alone would add empty space and not enlarge them.
constexpr int Size = 20;

// The outline cuts the top right corner from (12, 2) to (16, 6); the two lines drawn afterwards
// make the folded corner. The white brush stays set for the caller.
void page(QPainter& p) {
    QPainterPath path;
    path.moveTo(4, 2);
    path.lineTo(12, 2);
    path.lineTo(16, 6);
    path.lineTo(16, 18);
    path.lineTo(4, 18);
    path.closeSubpath();
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(12, 2, 12, 6);
    p.drawLine(12, 6, 16, 6);
}

void check(QPainter& p, const QColor& color) {
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(8, 15), QPointF(17, 4)}));
}

void cross(QPainter& p, const QColor& color) {
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(4, 4, 16, 16);
    p.drawLine(16, 4, 4, 16);
}

void magnifier(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.setPen(QPen(QColor(120, 70, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(12, 12, 17, 17);
}

void arrow(QPainter& p, const QColor& color, bool right) {
    QPolygonF a({QPointF(2, 8), QPointF(10, 8), QPointF(10, 4), QPointF(17, 10), QPointF(10, 16),
                 QPointF(10, 12), QPointF(2, 12)});
    // Mirrors the arrow about the middle of the picture: the tip at x = 17 moves to 3 and the tail
    // at 2 to 18, while the heights stay.
    if (!right)
        for (QPointF& pt : a)
            pt.setX(Size - pt.x());
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    p.drawPolygon(a);
}

void draw(QPainter& p, TGlyph glyph) {
    switch (glyph) {
    case TGlyph::None:
        break;
    case TGlyph::New:
        page(p);
        // The grey pen left by page would otherwise outline the dot.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 0));
        p.drawEllipse(QRectF(1, 1, 7, 7));
        break;
    case TGlyph::Edit:
        page(p);
        p.setPen(QPen(QColor(30, 60, 160), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(7, 15, 15, 7);
        // This short stroke starts where the blue one ended and is painted over its round end,
        // forming the tip.
        p.setPen(QPen(QColor(230, 180, 120), 2));
        p.drawLine(6, 16, 7, 15);
        break;
    case TGlyph::Delete:
        cross(p, QColor(200, 0, 0));
        break;
    case TGlyph::Find:
        magnifier(p);
        break;
    case TGlyph::Filter: {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(90, 140, 220));
        p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(18, 3), QPointF(12, 10), QPointF(12, 17),
                                 QPointF(8, 15), QPointF(8, 10)}));
        break;
    }
    case TGlyph::Print:
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(6, 2, 8, 6);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(2, 8, 16, 7);
        // The lower sheet comes after the grey body, which reaches down to 15, because it begins
        // at 13 and has to cover it.
        p.setBrush(Qt::white);
        p.drawRect(6, 13, 8, 5);
        break;
    case TGlyph::Exit:
        p.setPen(QPen(QColor(90, 50, 20), 1));
        p.setBrush(QColor(170, 110, 60));
        p.drawRect(3, 2, 9, 16);
        // Painted after the door, which ends at x = 12, so that the arrow lies over it and its tip
        // at 17 stands clear.
        arrow(p, QColor(0, 160, 0), true);
        break;
    case TGlyph::Save:
        p.setPen(QPen(QColor(20, 20, 80), 1));
        p.setBrush(QColor(50, 80, 170));
        p.drawRect(2, 2, 16, 16);
        p.setBrush(Qt::white);
        p.drawRect(5, 2, 10, 6);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(5, 12, 10, 6);
        break;
    case TGlyph::Ok:
        check(p, QColor(0, 150, 0));
        break;
    case TGlyph::Cancel:
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 14, 14));
        p.drawLine(6, 14, 14, 6);
        break;
    case TGlyph::Release:
        arrow(p, QColor(0, 160, 0), true);
        break;
    case TGlyph::Undo:
        arrow(p, QColor(220, 140, 0), false);
        break;
    case TGlyph::Add:
        // Without a pen the two bars merge into one plus sign, with no outline across the middle.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 150, 0));
        p.drawRect(8, 3, 4, 14);
        p.drawRect(3, 8, 14, 4);
        break;
    }
}

} // namespace

QIcon MakeGlyph(TGlyph glyph) {
    if (glyph == TGlyph::None)
        return {};
    // Drawn once per picture: every window's tool bar shares them.
    static QHash<TGlyph, QIcon> drawn;
    // A missing entry is inserted as a null icon, which marks it as not drawn yet. The reference
    // stays good because draw does not touch the table.
    QIcon& icon = drawn[glyph];
    if (icon.isNull()) {
        QPixmap pixmap(Size, Size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, glyph);
        // Painting must be over before the pixmap is copied into the icon.
        p.end();
        icon = QIcon(pixmap);
    }
    return icon;
}
