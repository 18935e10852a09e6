#include "TGridDelegate.h"

#include "TDataSetTableModel.h"
#include "TGridView.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

TGridDelegate::TGridDelegate(TGridView* view) : QStyledItemDelegate(view), m_view(view) {}

QSize TGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const TGridColumn* column = m_view->Column(index.column());
    return {column ? column->Width() : 64, m_view->RowHeight()};
}

namespace {

// The font as cells draw it: a script that needs no shaping (the Latin of the data) is drawn
// glyph by glyph, without the shaper's pass per cell; to the eye the text is the same. Cells
// paint on the interface's thread only, so the last font asked for is kept here.
const QFont& withoutShaping(const QFont& font) {
    static QFont asked, drawn;
    if (!(asked == font) || drawn.styleStrategy() != (font.styleStrategy() | QFont::PreferNoShaping)) {
        asked = font;
        drawn = font;
        drawn.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    }
    return drawn;
}

// The text on one line in rect, elided on the right when it does not fit. It is laid out once:
// a text that fits (most cells) is drawn from that layout, without a second pass.
void drawCellText(QPainter* painter, const QRect& rect, Qt::Alignment align, const QString& text,
                  const QFont& font) {
    if (text.isEmpty() || rect.width() <= 0)
        return;
    QTextLayout layout(text, withoutShaping(font), painter->device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const qreal width = line.naturalTextWidth();
    if (width > rect.width()) {
        const QString elided =
            QFontMetrics(layout.font(), painter->device()).elidedText(text, Qt::ElideRight, rect.width());
        painter->setFont(layout.font());
        painter->drawText(rect, align | Qt::AlignVCenter | Qt::TextSingleLine, elided);
        return;
    }
    qreal x = rect.left();
    if (align & Qt::AlignRight)
        x = rect.left() + rect.width() - width;
    else if (align & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    const qreal y = rect.top() + (rect.height() - line.height()) / 2;
    // Clipped as drawText clips, when the line is taller than the row.
    const bool taller = line.height() > rect.height();
    if (taller) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    layout.draw(painter, QPointF(x, y));
    if (taller)
        painter->restore();
}

} // namespace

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
        drawCellText(painter, option.rect.adjusted(3, 0, -3, 0), align, info.Text, canvas.Font);
    }
    painter->restore();
}
