/*
 * Reports page changes through a guarded OnChange and hands out the tab widget's pages as
 * TTabSheet pointers.
 */
#include "TPageControl.h"

#include "TApplication.h"
#include "TTabSheet.h"

TPageControl::TPageControl(QWidget* parent, const QString& name) : QTabWidget(parent) {
    setObjectName(name);
    connect(this, &QTabWidget::currentChanged, this, [this] {
        // The handler is copied first, so it may reassign OnChange while it runs.
        if (const TNotifyEvent handler = OnChange)
            Application()->Guard(this, [&] { handler(this); });
    });
}

QList<TTabSheet*> TPageControl::Pages() const {
    QList<TTabSheet*> pages;
    // Widgets of another type are skipped, so a list position can differ from the tab index.
    for (int i = 0; i < count(); ++i)
        if (auto* page = qobject_cast<TTabSheet*>(widget(i)))
            pages << page;
    return pages;
}

TTabSheet* TPageControl::ActivePage() const {
    return qobject_cast<TTabSheet*>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* page) {
    setCurrentWidget(page);
}
