/*
 * Lays equally sized pages in one tall column and maps scroll positions to page numbers and back.
 * PageStep and PageRect define the geometry that the bars, the current page and painting share.
 * Painting asks Picture for each visible page, which replays a kept recording or calls the draw
 * callback and records the result. Zoom changes pass through SetZoom, which holds the current
 * page.
 */
#include "TQRPageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace {

// Screen pixels around and between the pages.
constexpr double Gap = 10;
constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.01;
constexpr double MaxZoom = 2;

} // namespace

TQRPageView::TQRPageView(QWidget* parent, QSizeF paper, TDrawPage draw)
    : QAbstractScrollArea(parent), m_paper(paper), m_draw(std::move(draw)) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void TQRPageView::SetPageCount(int pages) {
    m_pageCount = qMax(0, pages);
    // Pictures are kept by page number alone, so those of an earlier layout would show up under
    // the new numbers.
    m_pictures.clear();
    UpdateBars();
    viewport()->update();
}

double TQRPageView::PageStep() const {
    return m_paper.height() * m_zoom + Gap;
}

QRectF TQRPageView::PageRect(int page) const {
    const double width = m_paper.width() * m_zoom;
    const double left = qMax(Gap, (viewport()->width() - width) / 2);
    // With paper 1000 high at zoom 0.5 the step is 510: page 1 starts at 10 and page 2 at 520.
    return {left, Gap + (page - 1) * PageStep(), width, m_paper.height() * m_zoom};
}

int TQRPageView::CurrentPage() const {
    if (m_pageCount == 0)
        return 0;
    const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
    // Taking off half a gap puts the border between two pages in the middle of their gap. With a
    // step of 510, position 514 still counts as page 1 and 515 as page 2.
    return qBound(1, int(std::floor((middle - Gap / 2) / PageStep())) + 1, m_pageCount);
}

void TQRPageView::SetCurrentPage(int page) {
    if (m_pageCount == 0)
        return;
    page = qBound(1, page, m_pageCount);
    // The page's top at the view's top, or the page in the middle when it is shorter than the view.
    const QRectF rect = PageRect(page);
    const double above = qMax(0.0, (viewport()->height() - rect.height()) / 2);
    verticalScrollBar()->setValue(int(std::lround(rect.top() - qMin(above, Gap))));
}

// A view smaller than its two margins gives a negative factor here, which SetZoom raises to
// MinZoom.
void TQRPageView::FitInView() {
    m_fit = true;
    const double width = (viewport()->width() - 2 * Gap) / m_paper.width();
    const double height = (viewport()->height() - 2 * Gap) / m_paper.height();
    SetZoom(qMin(width, height));
}

void TQRPageView::ZoomIn() {
    // Ends the fitting mode; otherwise the next resize would undo the chosen zoom.
    m_fit = false;
    SetZoom(m_zoom * ZoomStep);
}

void TQRPageView::ZoomOut() {
    m_fit = false;
    SetZoom(m_zoom / ZoomStep);
}

void TQRPageView::SetZoom(double zoom) {
    // The page must be read before the zoom changes, because the scroll value counts pixels at the
    // old zoom. The bars follow next, since setValue limits the position to their range.
    const int page = CurrentPage();
    m_zoom = qBound(MinZoom, zoom, MaxZoom);
    UpdateBars();
    SetCurrentPage(page);
    viewport()->update();
}

void TQRPageView::UpdateBars() {
    const QSize view = viewport()->size();
    const double width = m_paper.width() * m_zoom + 2 * Gap;
    // Three pages with a step of 510 make 1540; a view 600 high then scrolls from 0 to 940.
    const double height = m_pageCount * PageStep() + Gap;
    horizontalScrollBar()->setRange(0, qMax(0, int(std::ceil(width)) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, int(std::ceil(height)) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(qMax(1, view.height() / 10));
}

void TQRPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit)
        FitInView();
    else
        UpdateBars();
}

const QPicture* TQRPageView::Picture(int page) {
    if (const QPicture* kept = m_pictures.object(page))
        return kept;
    auto picture = std::make_unique<QPicture>();
    {
        // The inner block ends the painter, and so the recording, before the picture is stored. If
        // drawing throws, the picture is freed and nothing is kept, so the next paint tries again.
        QPainter painter(picture.get());
        m_draw(painter, page);
    }
    QPicture* drawn = picture.release();
    // The cache now owns the picture and may delete it on a later insert, so callers should use
    // the pointer at once.
    m_pictures.insert(page, drawn);
    return drawn;
}

void TQRPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRectF visible =
        QRectF(event->rect()).translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Starts at the first page that can be in sight: with a step of 510, a visible top of 530
    // gives page 2.
    const int first = qMax(1, int(std::floor((visible.top() - Gap) / PageStep())) + 1);
    for (int page = first; page <= m_pageCount; ++page) {
        const QRectF rect = PageRect(page);
        if (rect.top() > visible.bottom())
            break;
        if (!rect.intersects(visible))
            continue;
        painter.fillRect(rect.translated(3, 3), Qt::black);
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        painter.scale(m_zoom, m_zoom);
        try {
            painter.drawPicture(QPointF(0, 0), *Picture(page));
        } catch (const std::exception& e) {
            // A page that cannot be drawn (the data went away) says so on the page itself.
            painter.resetTransform();
            painter.setPen(Qt::red);
            // The reset dropped the scroll offset along with the zoom, so the offset is taken off
            // by hand; the message keeps its normal size at any zoom.
            painter.drawText(rect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value()),
                             Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(e.what()));
        }
        painter.restore();
    }
}
