#include "TGridDelegate.h"

#include "TDataSetTableModel.h"
#include "TGridView.h"

#include <QApplication>
#include <QPainter>

TGridDelegate::TGridDelegate(TGridView* view) : QStyledItemDelegate(view), m_view(view) {}

QSize TGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const TGridColumn* column = m_view->Column(index.column());
    return {column ? column->Width() : 64, m_view->RowHeight()};
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    m_view->drawGuarded([&] { paintCell(painter, option, index); });
}

void TGridDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    TGridColumn* column = m_view->Column(index.column());
    const TDataSetTableModel* model = m_view->DataModel();
    const TGridStyleSheet& styles = m_view->Styles();
    const int row = index.row();
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = m_view->hasFocus();

    TGridStyle rowStyle = row % 2 == 0 ? styles.ContentEven : styles.ContentOdd;
    if (!rowStyle.Color.isValid())
        rowStyle = styles.Content;
    const TGridStyle& colours = selected ? (focused ? styles.Selection : styles.Inactive) : rowStyle;
    const QFont font = rowStyle.HasFont         ? rowStyle.Font
                       : styles.Content.HasFont ? styles.Content.Font
                                                : m_view->font();

    TGridCanvas canvas(painter, colours.TextColor, colours.Color, font);
    TGridCellViewInfo info;
    info.GridView = m_view;
    info.Item = column;
    info.RecordIndex = row;
    info.Bounds = option.rect;
    info.Selected = selected;
    info.Focused = focused;
    info.Text = model->DisplayText(row, index.column());

    painter->save();
    bool done = false;
    if (m_view->OnCustomDrawCell)
        m_view->drawGuarded([&] { m_view->OnCustomDrawCell(m_view, canvas, info, done); });
    painter->restore();
    if (done)
        return;

    painter->save();
    painter->fillRect(option.rect, canvas.BrushColor);
    if (column && column->IsCheckBox()) {
        QStyleOptionButton box;
        const int size = 13;
        box.rect =
            QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
        box.state = QStyle::State_Enabled;
        box.state |= m_view->CellChecked(row, column) ? QStyle::State_On : QStyle::State_Off;
        const QWidget* widget = m_view;
        QStyle* style = widget->style() ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else {
        Qt::Alignment align = column ? column->Alignment() : Qt::Alignment();
        if (!align)
            align =
                Qt::Alignment(model->data(index, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        painter->setFont(canvas.Font);
        painter->setPen(canvas.FontColor);
        const QRect textRect = option.rect.adjusted(3, 0, -3, 0);
        const QString text =
            QFontMetrics(canvas.Font).elidedText(info.Text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    painter->restore();
}
