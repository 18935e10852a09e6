/*
 * Finds the tab by its page on each caption read or write, so the text stays right after tabs are
 * moved or removed.
 */
#include "TTabSheet.h"

#include "TPageControl.h"

TTabSheet::TTabSheet(TPageControl* pageControl, const QString& name, const QString& caption)
    : m_pageControl(pageControl) {
    setObjectName(name);
    pageControl->addTab(this, caption);
}

QString TTabSheet::Caption() const {
    return m_pageControl->tabText(m_pageControl->indexOf(this));
}

void TTabSheet::SetCaption(const QString& caption) {
    m_pageControl->setTabText(m_pageControl->indexOf(this), caption);
}
