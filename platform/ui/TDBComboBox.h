// A drop-down list of texts bound to a text field: shows the field's text among the items, and a
// pick writes the item's text (the dataset is put into edit first).
#pragma once

#include "TControl.h"

#include <QComboBox>

class TDataSource;
class TField;
class TFieldDataLink;

class TDBComboBox : public TControl<QComboBox> {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr, const QString& name = {});

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& fieldName);
    TField* Field() const;

    void SetItems(const QStringList& items);
    QString Text() const { return currentText(); }

    TNotifyEvent OnChange;

private:
    void ShowField();
    void Picked(int index);

    TFieldDataLink* m_link;
};
