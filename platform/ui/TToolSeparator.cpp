/*
 * Paints a divider as two neighbouring vertical lines, grey then white; a blank separator only
 * takes up its width.
 */
#include "TToolSeparator.h"

#include "StraightLine.h"

#include <QPainter>

TToolSeparator::TToolSeparator(QWidget* parent, const QString& name, int width, bool divider)
    : QWidget(parent), m_divider(divider) {
    setObjectName(name);
    setFixedWidth(width);
    setMinimumHeight(22);
}

void TToolSeparator::paintEvent(QPaintEvent*) {
    if (!m_divider)
        return;
    QPainter p(this);
    // A width of 8 gives x = 3: grey at 3, white at 4.
    const int x = width() / 2 - 1;
    DrawStraightLine(p, {x, 2}, {x, height() - 3}, QColor(128, 128, 128));
    DrawStraightLine(p, {x + 1, 2}, {x + 1, height() - 3}, Qt::white);
}
