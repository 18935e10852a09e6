// Pages with tabs; each page (TTabSheet) is a container of controls.
#pragma once

#include "UiTypes.h"

#include <QTabWidget>

class TTabSheet;

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr, const QString& name = {});

    QList<TTabSheet*> Pages() const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);

    // Runs when the user or code changes the page shown.
    TNotifyEvent OnChange;
};
