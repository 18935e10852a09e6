/*
 * Converts and compares loosely typed values according to the type each one holds. A null gives an
 * empty or zero result, except in VarToBool, which throws; the number, date and boolean
 * conversions throw EConvertError for a type they have no rule for. Dates and numbers meet through
 * a serial, whole days from SerialEpoch with the time of day as a fraction. VarToInt falls back on
 * VarToFloat, and VarSameValue chooses the conversion under which two values are compared.
 */
#include "Variants.h"

#include "Exceptions.h"
#include "Formats.h"

#include <QByteArray>
#include <QDate>
#include <cmath>

namespace {

// Day 0 of the serials: 1900-01-01 is 2 and 1899-12-29 is -1.
const QDate SerialEpoch(1899, 12, 30);

// Being noreturn, it lets a conversion end on this call without returning a value. An invalid
// variant has no type to name and is reported as Null.
[[noreturn]] void CannotConvert(const QVariant& value, const char* to) {
    throw EConvertError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)")
            .arg(value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("Null"),
                 QString::fromLatin1(to)));
}

// Bool is left out, so the conversions to number and boolean test for it separately.
bool IsIntegral(int id) {
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
           id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort ||
           id == QMetaType::Long || id == QMetaType::ULong;
}

bool IsFloating(int id) {
    return id == QMetaType::Double || id == QMetaType::Float;
}

} // namespace

// Both an invalid variant and a typed one that was given no value count as null.
bool VarIsNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

QString VarToStr(const QVariant& value) {
    if (VarIsNull(value))
        return {};
    const int id = value.metaType().id();
    if (IsFloating(id))
        return FloatToStr(value.toDouble());
    if (id == QMetaType::QDate)
        return DateToStr(value.toDate());
    if (id == QMetaType::QDateTime)
        return DateTimeToStr(value.toDateTime());
    if (id == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Latin-1 maps each byte to one character, so no byte is rejected or merged with its
    // neighbours.
    if (id == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray());
    return value.toString();
}

double VarToFloat(const QVariant& value) {
    if (VarIsNull(value))
        return 0;
    const int id = value.metaType().id();
    if (IsFloating(id) || IsIntegral(id))
        return value.toDouble();
    if (id == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (id == QMetaType::QDate || id == QMetaType::QDateTime)
        return DateTimeToSerial(VarToDateTime(value));
    if (id == QMetaType::QString)
        return StrToFloat(value.toString());
    CannotConvert(value, "Double");
}

int VarToInt(const QVariant& value) {
    if (VarIsNull(value))
        return 0;
    const int id = value.metaType().id();
    if (IsIntegral(id))
        return value.toInt();
    if (id == QMetaType::QString) {
        bool ok = false;
        // A whole number in text is read directly; other text goes on to VarToFloat below.
        const int i = value.toString().trimmed().toInt(&ok);
        if (ok)
            return i;
    }
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. A date arrives as its
    // serial, so 1900-01-01 18:00, serial 2.75, also gives 3.
    return int(std::round(VarToFloat(value)));
}

QDateTime VarToDateTime(const QVariant& value) {
    if (VarIsNull(value))
        return {};
    const int id = value.metaType().id();
    if (id == QMetaType::QDateTime)
        return value.toDateTime();
    if (id == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (id == QMetaType::QString)
        return StrToDateTime(value.toString());
    if (IsFloating(id) || IsIntegral(id))
        return SerialToDateTime(value.toDouble());
    CannotConvert(value, "Date");
}

bool VarToBool(const QVariant& value) {
    if (VarIsNull(value))
        CannotConvert(value, "Boolean");
    const int id = value.metaType().id();
    if (id == QMetaType::Bool)
        return value.toBool();
    if (IsFloating(id) || IsIntegral(id))
        return value.toDouble() != 0;
    if (id == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Text may also hold a number: "0" is false and "2.5" is true. An empty text is neither
        // word nor number and throws.
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(t));
    }
    CannotConvert(value, "Boolean");
}

double DateTimeToSerial(const QDateTime& value) {
    const double days = double(SerialEpoch.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // The time extends the day count away from zero, so before the epoch it is subtracted:
    // 1899-12-29 06:00 is day -1 and a quarter, -1.25.
    return days + (days < 0 ? -fraction : fraction);
}

QDateTime SerialToDateTime(double serial) {
    // Truncating toward zero undoes DateTimeToSerial: -1.25 gives day -1 and 0.25, which is
    // 21600000 ms or 06:00. Rounding down would give day -2 and 18:00 instead.
    const double whole = std::trunc(serial);
    const qint64 msecs = qint64(std::llround(std::fabs(serial - whole) * 86400000.0));
    return QDateTime(SerialEpoch.addDays(qint64(whole)), QTime(0, 0).addMSecs(int(msecs)));
}

bool VarSameValue(const QVariant& a, const QVariant& b, TNullRule nulls) {
    const bool aNull = VarIsNull(a), bNull = VarIsNull(b);
    // A null never matches a value, and two nulls match only under NullMatchesNull.
    if (aNull || bNull)
        return nulls == TNullRule::NullMatchesNull && aNull && bNull;
    const int aid = a.metaType().id(), bid = b.metaType().id();
    const bool aNumber = IsFloating(aid) || IsIntegral(aid), bNumber = IsFloating(bid) || IsIntegral(bid);
    // Comparing as doubles lets an integer 1 equal a floating 1.0.
    if (aNumber && bNumber)
        return a.toDouble() == b.toDouble();
    // A value that raises EConvertError on the way to the common type is taken as different, so
    // the comparison itself does not fail.
    try {
        if (aNumber && bid == QMetaType::QString)
            return a.toDouble() == VarToFloat(b);
        if (aid == QMetaType::QDate || aid == QMetaType::QDateTime)
            return VarToDateTime(a) == VarToDateTime(b);
    } catch (const EConvertError&) {
        return false;
    }
    // The remaining pairs compare as the text VarToStr gives, case included: a Bool true matches
    // the text "True" but not the number 1.
    return VarToStr(a) == VarToStr(b);
}
