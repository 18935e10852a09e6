// The pages of a report as the preview shows them: one under the other on a grey ground, zoomed,
// scrolled with the bars, the wheel and the page keys. A page is drawn only when it comes into
// sight, from where the report's layout found it to start, and only the few pages drawn last are
// kept (as recorded pictures), so the memory does not grow with the pages looked at.
#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QPicture>
#include <QSizeF>
#include <functional>

class TQRPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Draws a page (1-based) with the painter; the painter works in pixels of the device the
    // report was laid out for.
    using TDrawPage = std::function<void(QPainter& painter, int page)>;

    // paper: the page's size in pixels of the device the report was laid out for.
    TQRPageView(QWidget* parent, QSizeF paper, TDrawPage draw);

    int PageCount() const { return m_pageCount; }
    // Sets the pages and forgets those drawn before.
    void SetPageCount(int pages);
    // The page in the middle of the view.
    int CurrentPage() const;
    void SetCurrentPage(int page);

    // Screen pixels per device pixel.
    double Zoom() const { return m_zoom; }
    // Zoomed so that a whole page shows; it stays so as the view's size changes.
    void FitInView();
    void ZoomIn();
    void ZoomOut();

    // The pages kept drawn, at most Kept.
    int PagesKept() const { return m_pictures.size(); }
    static constexpr int Kept = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetZoom(double zoom);
    void UpdateBars();
    // The page's rectangle in the view's contents, at the zoom.
    QRectF PageRect(int page) const;
    double PageStep() const;
    const QPicture* Picture(int page);

    QSizeF m_paper;
    TDrawPage m_draw;
    int m_pageCount = 0;
    double m_zoom = 0.1;
    bool m_fit = true;
    QCache<int, QPicture> m_pictures{Kept};
};
