// A drop-down list of texts bound to a text field: shows the field's text among the items, and a
// pick writes the item's text (the dataset is put into edit first).
#pragma once

#include "TControl.h"
#include "TFieldDataLink.h"

#include <QComboBox>

class TDBComboBox : public TControl<QComboBox>, public TDataAware {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr, const QString& name = {});

    void SetItems(const QStringList& items);
    QString Text() const { return currentText(); }

    TNotifyEvent OnChange;

private:
    void ShowField();
    void Picked(int index);
};
