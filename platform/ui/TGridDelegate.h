// Paints a grid view's cells: style sheet colours, the view's custom-draw hook, then the text in
// the colours the hook chose (or a check box).
#pragma once

#include <QStyledItemDelegate>

class TGridView;

class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TGridDelegate(TGridView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TGridView* m_view;
};
