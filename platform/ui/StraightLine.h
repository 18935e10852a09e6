// A line one pixel wide across or down a control, as drawLine paints it with a one-pixel pen from
// a to b (left to right or top to bottom, both ends included), filled as a rectangle: the raster
// engine would stroke the line pixel by pixel, which costs a paint many times the fill.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>

inline void DrawStraightLine(QPainter& painter, const QPoint& a, const QPoint& b, const QColor& color) {
    painter.fillRect(QRect(a, b), color);
}
