/*
 * Lays the widgets in a horizontal row that ends in a stretch, which takes the spare width and
 * packs them left.
 */
#include "TToolBar.h"

#include "UiTypes.h"

#include <QHBoxLayout>

TToolBar::TToolBar(QWidget* parent, const QString& name) : TPanel(parent, name) {
    SetColor(clWhite);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addStretch(1);
}

void TToolBar::Add(QWidget* widget) {
    Insert(m_row->count() - 1, widget);
}

void TToolBar::Insert(int index, QWidget* widget) {
    m_row->removeWidget(widget);
    widget->setParent(this);
    // Adding one of two widgets again passes 2; its removal leaves a count of 2, so the clamp
    // gives 1, before the stretch.
    m_row->insertWidget(qBound(0, index, m_row->count() - 1), widget, 0, Qt::AlignTop);
    widget->show();
}

QList<QWidget*> TToolBar::Items() const {
    QList<QWidget*> items;
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget* w = m_row->itemAt(i)->widget())
            items << w;
    return items;
}
