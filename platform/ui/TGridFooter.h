// The footer row of a grid view: each column's summary under the column, in its display format.
#pragma once

#include <QWidget>

class TGridView;

class TGridFooter : public QWidget {
    Q_OBJECT

public:
    explicit TGridFooter(TGridView* view);
    int RowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TGridView* m_view;
};
