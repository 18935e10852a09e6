// One column of a dataset's current record: typed access to its value and old value, display and
// edit texts, and the change mark of memo and binary fields.
#pragma once

#include "TFieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;

class TField {
public:
    TField(TDataSet* dataSet, const QString& fieldName);

    TDataSet* DataSet() const { return m_dataSet; }
    const QString& FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }   // characters of a text column, 0 when not known
    int Scale() const { return m_scale; } // decimals a numeric column keeps, -1 when not known
    int Index() const { return m_index; } // position in the dataset's fields, -1 when not in the result

    // Value of the current record; writing is allowed in edit and insert state only.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    // The value as read (or as last committed); null for a record being inserted.
    QVariant OldValue() const;
    bool IsNull() const;
    void Clear();

    QString AsString() const;               // numbers with the decimal comma; dates in the short date format
    void SetAsString(const QString& value); // an empty text stores null in any field
    double AsFloat() const;
    void SetAsFloat(double value);
    int AsInteger() const;
    void SetAsInteger(int value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value);

    // Texts for the user: DisplayText applies DisplayFormat to numbers and shows dates as
    // "dd/mm/yyyy" and date-times as "dd/mm/yyyy hh:mm:ss"; Text is what an edit shows.
    QString DisplayText() const;
    // The display text this field gives any value of its type (another row's, say).
    QString DisplayTextOf(const QVariant& value) const;
    QString Text() const;

    QString DisplayFormat; // float mask such as "###,###,##0.000"
    QString EditMask;
    bool Visible = true;
    bool ReadOnly = false;
    int DisplayWidth = 0; // characters; 0 lets the grid decide
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString& label) { m_label = label; }

    // Memo and binary fields: set when written since the record was last read, posted or cancelled.
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Runs after the value was written (before bound controls hear of it).
    std::function<void(TField*)> OnChange;

private:
    friend class TDataSet;
    TDataSet* m_dataSet;
    QString m_name;
    QString m_label;
    TFieldType m_type = ftUnknown;
    int m_size = 0;
    int m_scale = -1;
    int m_index = -1;
    bool m_modified = false;
};
