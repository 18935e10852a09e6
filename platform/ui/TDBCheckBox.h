// A check box bound to a field: checked when the field holds ValueChecked; a click writes
// ValueChecked or ValueUnchecked (the dataset is put into edit first).
#pragma once

#include "TControl.h"
#include "TFieldDataLink.h"

#include <QCheckBox>
#include <QVariant>

class TDBCheckBox : public TControl<QCheckBox>, public TDataAware {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TDBCheckBox(QWidget* parent = nullptr, const QString& name = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QVariant ValueChecked = true;
    QVariant ValueUnchecked = false;

    TNotifyEvent OnClick;

private:
    void ShowField();
    void Clicked(bool checked);
};
