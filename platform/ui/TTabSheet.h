// One page of a TPageControl; its caption is the tab's text.
#pragma once

#include <QWidget>

class TPageControl;

class TTabSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    // Appends the page to pageControl.
    TTabSheet(TPageControl* pageControl, const QString& name, const QString& caption);

    QString Caption() const;
    void SetCaption(const QString& caption);
    TPageControl* PageControl() const { return m_pageControl; }

private:
    TPageControl* m_pageControl;
};
