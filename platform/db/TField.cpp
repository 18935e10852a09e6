/*
 * Gives typed access to one column by converting the QVariant that the dataset holds for its
 * current record. No value is kept here: the typed readers start from Value() and convert, and the
 * typed writers end in SetValue(), which hands the value to the dataset. Display texts are built
 * from a value passed in, so they also work for values of other rows.
 */
#include "TField.h"

#include "Formats.h"
#include "TDataSet.h"
#include "Variants.h"

TField::TField(TDataSet* dataSet, const QString& fieldName) : m_dataSet(dataSet), m_name(fieldName) {}

QVariant TField::Value() const {
    // A negative index means the column is not in the result, so the dataset is not asked and the
    // typed readers convert a null.
    return m_index < 0 ? QVariant() : m_dataSet->FieldValue(m_index);
}

void TField::SetValue(const QVariant& value) {
    // Passes the field itself, not its index, so no index check is made on this path.
    m_dataSet->SetFieldValue(this, value);
}

QVariant TField::OldValue() const {
    return m_index < 0 ? QVariant() : m_dataSet->OldFieldValue(m_index);
}

bool TField::IsNull() const {
    return VarIsNull(Value());
}

void TField::Clear() {
    SetValue(QVariant());
}

QString TField::AsString() const {
    return VarToStr(Value());
}

void TField::SetAsString(const QString& value) {
    SetValue(value);
}

double TField::AsFloat() const {
    return VarToFloat(Value());
}

void TField::SetAsFloat(double value) {
    SetValue(value);
}

int TField::AsInteger() const {
    return VarToInt(Value());
}

void TField::SetAsInteger(int value) {
    SetValue(value);
}

QDateTime TField::AsDateTime() const {
    return VarToDateTime(Value());
}

void TField::SetAsDateTime(const QDateTime& value) {
    // An invalid date-time is written as a null, not as a variant that holds an invalid QDateTime.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

bool TField::AsBoolean() const {
    const QVariant v = Value();
    return VarIsNull(v) ? false : VarToBool(v);
}

void TField::SetAsBoolean(bool value) {
    SetValue(value);
}

QByteArray TField::AsBytes() const {
    const QVariant v = Value();
    // A text value is given as UTF-8, so one accented letter can take two bytes.
    return v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

void TField::SetAsBytes(const QByteArray& value) {
    // A null array stores null, while an empty array that is not null is stored as an empty value.
    SetValue(value.isNull() ? QVariant() : QVariant(value));
}

QString TField::DisplayText() const {
    return DisplayTextOf(Value());
}

QString TField::DisplayTextOf(const QVariant& v) const {
    // Comes first so that a null shows as blank for every type, a blob included.
    if (VarIsNull(v))
        return {};
    if (IsNumericType(m_type) && !DisplayFormat.isEmpty())
        return FormatFloat(DisplayFormat, VarToFloat(v));
    if (m_type == ftDate || m_type == ftDateTime) {
        // A day read as a day is shown as it is: its start in the local zone (a system call per
        // value) has nothing to add.
        const QDateTime dt = v.metaType().id() == QMetaType::QDate
                                 ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)
                                 : VarToDateTime(v);
        if (!DisplayFormat.isEmpty())
            return FormatDateTime(DisplayFormat, dt);
        return m_type == ftDate ? DateToStr(dt.date()) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (m_type == ftBlob)
        return QStringLiteral("(BLOB)");
    return VarToStr(v);
}

QString TField::Text() const {
    return AsString();
}
