// The column captions of a grid view: header style colours, caption alignment, sort marks, and
// a band row above the captions in a banded view.
#pragma once

#include <QHeaderView>

class TGridView;

class TGridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TGridHeader(TGridView* view);

    int CaptionHeight() const;
    int BandHeight() const; // 0 without bands
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRect bandRun(int section, const QRect& sectionRect) const;
    TGridView* m_view;
};
