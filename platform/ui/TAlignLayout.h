// Lays a parent's children out by the edge they keep: panels on the top, bottom, left or right
// edge in the order they were aligned, one child filling what is left; children without an edge
// stay where they were put. A top or bottom child keeps its fixed height, a left or right child
// its fixed width (or its size hint when it has none).
#pragma once

#include "UiTypes.h"

#include <QLayout>
#include <QList>

class TAlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget* parent);
    ~TAlignLayout() override;

    void AddWidget(QWidget* widget, TAlign align);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Item {
        QLayoutItem* item;
        TAlign align;
    };
    QList<Item> m_items;
};

// Keeps child on an edge of its parent (alNone takes it out of the parent's edge layout).
void SetAlign(QWidget* child, TAlign align);
