// A check box bound to a field: checked when the field holds ValueChecked; a click writes
// ValueChecked or ValueUnchecked (the dataset is put into edit first).
#pragma once

#include "TControl.h"

#include <QCheckBox>
#include <QVariant>

class TDataSource;
class TField;
class TFieldDataLink;

class TDBCheckBox : public TControl<QCheckBox> {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TDBCheckBox(QWidget* parent = nullptr, const QString& name = {});

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& fieldName);
    TField* Field() const;

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QVariant ValueChecked = true;
    QVariant ValueUnchecked = false;

    TNotifyEvent OnClick;

private:
    void ShowField();
    void Clicked(bool checked);

    TFieldDataLink* m_link;
};
