/*
 * Fills the panel with its palette's Window colour and draws the caption, if there is one, centred
 * over it.
 */
#include "TPanel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    // A child QWidget does not paint its own background by default, so SetColor would have no
    // visible effect.
    setAutoFillBackground(true);
}

QColor TPanel::Color() const {
    return palette().color(QPalette::Window);
}

void TPanel::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TPanel::SetCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    if (m_caption.isEmpty())
        return;
    QPainter p(this);
    p.drawText(rect(), Qt::AlignCenter, m_caption);
}
