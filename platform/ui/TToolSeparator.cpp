#include "TToolSeparator.h"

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
    const int x = width() / 2 - 1;
    p.setPen(QColor(128, 128, 128));
    p.drawLine(x, 2, x, height() - 3);
    p.setPen(Qt::white);
    p.drawLine(x + 1, 2, x + 1, height() - 3);
}
