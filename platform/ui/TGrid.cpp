/*
 * Shows one view at a time in a margin-free layout and passes focus to it.
 */
#include "TGrid.h"

#include "TGridView.h"

#include <QVBoxLayout>

TGrid::TGrid(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TGrid::SetActiveView(TGridView* view) {
    if (view == m_view)
        return;
    // The old view is only hidden: it stays a child of the grid.
    if (m_view)
        m_view->hide();
    m_view = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
        view->show();
        setFocusProxy(view);
    }
}
