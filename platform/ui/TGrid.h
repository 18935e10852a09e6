// The grid control that holds a grid view and gives it its place on the form.
#pragma once

#include <QWidget>

class TGridView;

class TGrid : public QWidget {
    Q_OBJECT

public:
    explicit TGrid(QWidget* parent = nullptr, const QString& name = {});

    // The view shown; a view made with the grid as parent takes its place by itself.
    TGridView* ActiveView() const { return m_view; }
    void SetActiveView(TGridView* view);

private:
    TGridView* m_view = nullptr;
};
