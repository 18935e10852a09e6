// The row of buttons of a form's tool bar strip: its buttons and separators laid out left to
// right in their order, hidden ones taking no room.
#pragma once

#include "TPanel.h"

class QHBoxLayout;

class TToolBar : public TPanel {
    Q_OBJECT
public:
    explicit TToolBar(QWidget* parent = nullptr, const QString& name = {});

    // Puts widget at the end of the row (or at index), taking it as a child.
    void Add(QWidget* widget);
    void Insert(int index, QWidget* widget);
    // The buttons and separators in their order.
    QList<QWidget*> Items() const;

private:
    QHBoxLayout* m_row;
};
