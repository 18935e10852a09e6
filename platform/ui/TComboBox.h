// A drop-down list of texts not bound to any field.
#pragma once

#include "TControl.h"

#include <QComboBox>

class TComboBox : public TControl<QComboBox> {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr, const QString& name = {});

    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

    // Runs when the user picks an item.
    TNotifyEvent OnChange;
};
