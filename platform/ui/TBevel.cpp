#include "TBevel.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape shape) {
    m_shape = shape;
    update();
}

// A lowered line: a shadow line with a highlight line under it.
void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor shadow(128, 128, 128);
    const QColor light(255, 255, 255);
    const int w = width() - 1;
    const int h = height() - 1;
    auto etched = [&](int y) {
        p.setPen(shadow);
        p.drawLine(0, y, w, y);
        p.setPen(light);
        p.drawLine(0, y + 1, w, y + 1);
    };
    switch (m_shape) {
    case bsBottomLine:
        etched(h - 1);
        break;
    case bsTopLine:
        etched(0);
        break;
    case bsBox:
        p.setPen(shadow);
        p.drawRect(0, 0, w - 1, h - 1);
        p.setPen(light);
        p.drawRect(1, 1, w - 1, h - 1);
        break;
    }
}
