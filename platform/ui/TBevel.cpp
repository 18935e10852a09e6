#include "TBevel.h"

#include "StraightLine.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A lowered line at the bottom: a shadow line with a highlight line under it.
void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int y = height() - 2;
    DrawStraightLine(p, {0, y}, {width() - 1, y}, QColor(128, 128, 128));
    DrawStraightLine(p, {0, y + 1}, {width() - 1, y + 1}, Qt::white);
}
