// A grid view whose columns sit under bands: a caption row spanning the columns of each band
// above the column captions.
#pragma once

#include "platform/ui/TGridBand.h"
#include "platform/ui/TGridView.h"

class TGridBandedView : public TGridView {
    Q_OBJECT

public:
    explicit TGridBandedView(QWidget* parent = nullptr, const QString& name = {});

    TGridBand* CreateBand(const QString& name = {});
    const QList<TGridBand*>& Bands() const { return m_bands; }
    TGridBand* Band(int index) const { return m_bands.value(index); }

    int BandCount() const override { return int(m_bands.size()); }
    QString BandCaption(int index) const override;

    // Called by a band whose caption changed.
    void BandChanged();

private:
    QList<TGridBand*> m_bands;
};
