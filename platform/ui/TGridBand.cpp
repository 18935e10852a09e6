/*
 * Reports each caption change to the owning view, which then redraws its header.
 */
#include "TGridBand.h"

#include "TGridBandedView.h"

TGridBand::TGridBand(TGridBandedView* view, const QString& name) : QObject(view), m_view(view) {
    setObjectName(name);
}

int TGridBand::Index() const {
    // Gives -1 for a band not in the list.
    return int(m_view->Bands().indexOf(const_cast<TGridBand*>(this)));
}

void TGridBand::SetCaption(const QString& caption) {
    m_caption = caption;
    m_view->BandChanged();
}
