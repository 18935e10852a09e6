// A band of a banded grid view: a caption spanning the columns placed in it.
#pragma once

#include <QObject>
#include <QString>

class TGridBandedView;

class TGridBand : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    // Bands are made by their view (TGridBandedView::CreateBand) and belong to it.
    TGridBand(TGridBandedView* view, const QString& name);

    int Index() const;
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

private:
    TGridBandedView* m_view;
    QString m_caption;
};
