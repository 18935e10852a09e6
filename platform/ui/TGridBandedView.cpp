/*
 * Keeps the bands in creation order and refreshes the header when one is added or recaptioned.
 */
#include "TGridBandedView.h"

#include <QHeaderView>

TGridBandedView::TGridBandedView(QWidget* parent, const QString& name) : TGridView(parent, name) {}

TGridBand* TGridBandedView::CreateBand(const QString& name) {
    auto* band = new TGridBand(this, name);
    m_bands.append(band);
    BandChanged();
    return band;
}

QString TGridBandedView::BandCaption(int index) const {
    // Band gives nullptr outside 0 to BandCount() - 1, hence the empty caption.
    const TGridBand* band = Band(index);
    return band ? band->Caption() : QString();
}

void TGridBandedView::BandChanged() {
    horizontalHeader()->updateGeometry();
    updateGeometries();
    horizontalHeader()->viewport()->update();
}
