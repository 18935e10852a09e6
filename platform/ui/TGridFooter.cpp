/*
 * Paints the summary row below the view's cells. It stores neither positions nor values: each cell
 * takes its place from the header's section and its text from the view's FooterText, so the view
 * has to repaint it whenever sections, scrolling or values change. A right click goes back to the
 * view with the section under the mouse.
 */
#include "TGridFooter.h"

#include "StraightLine.h"
#include "TDataSetTableModel.h"
#include "TGridView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>

TGridFooter::TGridFooter(TGridView* view) : QWidget(view), m_view(view) {}

int TGridFooter::RowHeight() const {
    const TGridStyle& style = m_view->Styles().Footer;
    return QFontMetrics(style.HasFont ? style.Font : m_view->font()).height() + 10;
}

void TGridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TGridStyle& style = m_view->Styles().Footer;
    p.fillRect(rect(), style.Color);
    p.setFont(style.HasFont ? style.Font : m_view->font());
    const QHeaderView* header = m_view->horizontalHeader();
    for (const TGridColumn* column : m_view->Columns()) {
        const int section = column->Index();
        if (header->isSectionHidden(section) || column->FooterKind() == skNone)
            continue;
        // A sunken cell under the column, inset so that neighbouring cells stay apart.
        const QRect cell(header->sectionViewportPosition(section) + 2, 2, header->sectionSize(section) - 4,
                         height() - 5);
        const QColor dark = style.Color.darker(160), light = style.Color.lighter(130);
        DrawStraightLine(p, cell.topLeft(), cell.topRight(), dark);
        DrawStraightLine(p, cell.topLeft(), cell.bottomLeft(), dark);
        DrawStraightLine(p, cell.bottomLeft(), cell.bottomRight(), light);
        DrawStraightLine(p, cell.topRight(), cell.bottomRight(), light);
        p.setPen(style.TextColor);
        QString sum;
        // FooterText may read all the rows; if it throws, sum stays empty and the cell is drawn
        // blank.
        m_view->drawGuarded([&] { sum = m_view->FooterText(column); });
        // Cut on the left, so that a number too long for its cell keeps its last digits.
        const QString text = p.fontMetrics().elidedText(sum, Qt::ElideLeft, cell.width() - 6);
        p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void TGridFooter::contextMenuEvent(QContextMenuEvent* event) {
    m_view->showFooterMenu(m_view->horizontalHeader()->logicalIndexAt(event->pos().x()), event->globalPos());
}
