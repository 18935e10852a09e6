// A drop-down list of the rows of a list source: it shows the list field and stands for the key
// field. Bound to a field it shows and writes that field's key; unbound it holds KeyValue. Picking
// a row also moves the list source's cursor to it.
#pragma once

#include "TControl.h"
#include "TFieldDataLink.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class TDBLookupComboBox : public TControl<QComboBox>, public TDataAware {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr, const QString& name = {});

    TDataSource* ListSource() const { return m_listSource; }
    void SetListSource(TDataSource* source);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString& name);
    QString ListField() const { return m_listField; }
    void SetListField(const QString& name);

    // The key of the row shown (null when none).
    QVariant KeyValue() const;
    // Shows the row of key; bound, the field takes the key (the dataset is put into edit first).
    void SetKeyValue(const QVariant& key);
    // The list text shown; empty when no row is shown.
    QString Text() const { return currentText(); }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    QColor Color() const;
    void SetColor(const QColor& color);

    // Runs after the user picked a row (the field already written).
    TNotifyEvent OnClick;
    // Runs when the list closes, after a pick has been written.
    TNotifyEvent OnCloseUp;

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ReloadList();
    void ShowKey(const QVariant& key);
    void Picked(int index);
    // Moves the list source's cursor to the row of key.
    void LocateInList(const QVariant& key);
    int IndexOfKey(const QVariant& key) const;

    QPointer<TDataSource> m_listSource;
    QList<QMetaObject::Connection> m_listConnections;
    QString m_keyField;
    QString m_listField;
    QVariant m_keyValue;
    bool m_readOnly = false;
    bool m_popupShown = false;
};
