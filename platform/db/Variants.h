// Conversions of the platform's tagged value (QVariant: null, number, text, date) as the module's
// helpers, fields and parameters need them; texts follow the module's locale (see Formats.h).
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

bool VarIsNull(const QVariant& value);          // no value, or a null value of any type
QString VarToStr(const QVariant& value);        // null gives an empty text
double VarToFloat(const QVariant& value);       // null gives 0; EConvertError for other texts
int VarToInt(const QVariant& value);            // rounded half away from zero
QDateTime VarToDateTime(const QVariant& value); // null gives an invalid date-time
bool VarToBool(const QVariant& value);          // EConvertError for null and other texts

// How a comparison takes null (no value, or a null of any type).
enum class TNullRule {
    NullMatchesNull, // two nulls are the same value (finding a key)
    NullMatchesNothing // null is never the same as anything (a control's "checked" value)
};
// Whether two values are the same: numbers by value (a text against a number read as a
// Brazilian number), dates and date-times by date and time, anything else by its text.
bool VarSameValue(const QVariant& a, const QVariant& b, TNullRule nulls);

// The date-time serial number of the original platform: days since 30/12/1899.
double DateTimeToSerial(const QDateTime& value);
QDateTime SerialToDateTime(double serial);
