/*
 * Draws the view's column captions and, when the view has bands, a band row above them. Both
 * heights come from the style fonts, and paintSection splits a section at the same BandHeight that
 * sizeHint adds to the caption's height, so the two must stay in step. Qt paints one section at a
 * time, so each section of a band draws the whole band clipped to its own part. Hints and right
 * clicks are resolved to a column here, and the view shows the menu.
 */
#include "TGridHeader.h"

#include "StraightLine.h"
#include "TGridView.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

namespace {

QFont fontOf(const TGridStyle& style, const QFont& fallback) {
    return style.HasFont ? style.Font : fallback;
}

// A raised cell: the style's colour with a light top-left and a dark bottom-right edge.
void paintButtonFace(QPainter* p, const QRect& r, const QColor& color) {
    p->fillRect(r, color);
    const QColor light = color.lighter(130), dark = color.darker(160);
    DrawStraightLine(*p, r.topLeft(), r.topRight(), light);
    DrawStraightLine(*p, r.topLeft(), r.bottomLeft(), light);
    DrawStraightLine(*p, r.bottomLeft(), r.bottomRight(), dark);
    DrawStraightLine(*p, r.topRight(), r.bottomRight(), dark);
}

} // namespace

TGridHeader::TGridHeader(TGridView* view) : QHeaderView(Qt::Horizontal, view), m_view(view) {
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    // The view's layoutColumns decides the widths, so Qt must not stretch the last section by
    // itself.
    setStretchLastSection(false);
    setMinimumSectionSize(8);
}

int TGridHeader::CaptionHeight() const {
    return QFontMetrics(fontOf(m_view->Styles().Header, m_view->font())).height() + 6;
}

int TGridHeader::BandHeight() const {
    if (m_view->BandCount() == 0)
        return 0;
    return QFontMetrics(fontOf(m_view->Styles().BandHeader, m_view->font())).height() + 6;
}

// The height comes from the header's fonts alone; the base class would measure every caption for
// a width that a horizontal header of a table does not use, at each reset of the columns.
QSize TGridHeader::sizeHint() const {
    return {length(), CaptionHeight() + BandHeight()};
}

// The adjacent visible sections (in visual order) of the same band as the given section.
QRect TGridHeader::bandRun(int section, const QRect& sectionRect) const {
    // The section must have a column; paintSection checks that before it calls.
    const int band = m_view->Column(section)->BandIndex();
    // Hidden sections neither break nor end a band.
    auto joins = [&](int visual) {
        const int logical = logicalIndex(visual);
        const TGridColumn* c = m_view->Column(logical);
        return isSectionHidden(logical) || (c && c->BandIndex() == band);
    };
    // Widens from the section to both sides while the neighbours join. With bands 0, 1, 1, 1, 2
    // and section 2 hidden, sections 1 and 3 both get the run from 1 to 3.
    const int own = visualIndex(section);
    int first = own, last = own;
    while (first > 0 && joins(first - 1))
        --first;
    // Hidden sections join whatever their band, so the walk can end on one. The ends move back to
    // visible sections, since a hidden one has no dependable viewport position.
    while (first < own && isSectionHidden(logicalIndex(first)))
        ++first;
    while (last + 1 < count() && joins(last + 1))
        ++last;
    while (last > own && isSectionHidden(logicalIndex(last)))
        --last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    return {left, sectionRect.top(), right - left, BandHeight()};
}

void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const TGridColumn* column = m_view->Column(logicalIndex);
    if (!column || !rect.isValid())
        return;
    const TGridStyleSheet& styles = m_view->Styles();
    QRect captionRect = rect;
    const int band = column->BandIndex();
    // A band index of -1, or one past the view's bands, leaves the caption the full height of the
    // header.
    if (BandHeight() > 0 && band >= 0 && band < m_view->BandCount()) {
        const QRect run = bandRun(logicalIndex, rect);
        painter->save();
        // The face and text are laid out over the whole run and clipped to this section. Two
        // sections of 60 and 40 pixels draw the same caption centred in 100, and each shows its
        // own part.
        painter->setClipRect(rect.intersected(run), Qt::IntersectClip);
        paintButtonFace(painter, run.adjusted(0, 0, -1, -1), styles.BandHeader.Color);
        painter->setPen(styles.BandHeader.TextColor);
        painter->setFont(fontOf(styles.BandHeader, m_view->font()));
        painter->drawText(run.adjusted(3, 0, -3, 0), Qt::AlignCenter | Qt::TextSingleLine,
                          m_view->BandCaption(band));
        painter->restore();
        captionRect.setTop(rect.top() + BandHeight());
    }
    paintButtonFace(painter, captionRect.adjusted(0, 0, -1, -1), styles.Header.Color);

    QRect textRect = captionRect.adjusted(3, 0, -3, 0);
    if (column->SortOrder() != soNone) {
        // The sort mark: a small triangle at the right, pointing up for ascending.
        const int size = 7;
        // The mark is 7 pixels wide and ends at the text's right edge: with that edge at 100 the
        // centre is 97 and the base runs from 94 to 100.
        const QPoint c(textRect.right() - size / 2, captionRect.center().y());
        QPolygon mark;
        if (column->SortOrder() == soAscending)
            mark << QPoint(c.x() - size / 2, c.y() + 2) << QPoint(c.x() + size / 2, c.y() + 2)
                 << QPoint(c.x(), c.y() - 3);
        else
            mark << QPoint(c.x() - size / 2, c.y() - 2) << QPoint(c.x() + size / 2, c.y() - 2)
                 << QPoint(c.x(), c.y() + 3);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(styles.Header.TextColor);
        painter->drawPolygon(mark);
        painter->restore();
        // Keeps the caption clear of the mark with a gap of 3 pixels: an edge at 100 moves to 90.
        textRect.setRight(textRect.right() - size - 3);
    }
    const QFont font = fontOf(styles.Header, m_view->font());
    painter->setFont(font);
    painter->setPen(styles.Header.TextColor);
    const QString text = QFontMetrics(font).elidedText(column->Caption(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, column->HeaderAlignment() | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

bool TGridHeader::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const TGridColumn* column = m_view->Column(logicalIndexAt(help->pos()));
        if (column && !column->Hint().isEmpty())
            QToolTip::showText(help->globalPos(), column->Hint(), this);
        else
            QToolTip::hideText();
        // Handled even without a hint, so the base class does not show a tooltip of its own.
        return true;
    }
    return QHeaderView::event(event);
}

void TGridHeader::contextMenuEvent(QContextMenuEvent* event) {
    m_view->showHeaderMenu(logicalIndexAt(event->pos()), event->globalPos());
}
