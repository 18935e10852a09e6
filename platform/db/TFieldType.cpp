/*
 * Groups the field data types and maps them to and from Qt's types. The two mappings are not
 * inverses: ftMemo is held as a QString, which maps back to ftString, and ftBCD is held as a
 * double, which maps back to ftFloat. A caller that needs the exact column type must keep it.
 */
#include "TFieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

bool IsNumericType(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftBCD:
    case ftCurrency:
        return true;
    default:
        return false;
    }
}

bool IsTextType(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftMemo;
}

QMetaType MetaTypeOf(TFieldType type) {
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
        return QMetaType::fromType<QString>();
    case ftSmallint:
    case ftInteger:
        return QMetaType::fromType<int>();
    case ftLargeint:
        return QMetaType::fromType<qlonglong>();
    case ftBoolean:
        return QMetaType::fromType<bool>();
    case ftFloat:
    case ftBCD:
    case ftCurrency:
        return QMetaType::fromType<double>();
    case ftDate:
        return QMetaType::fromType<QDate>();
    case ftTime:
        return QMetaType::fromType<QTime>();
    case ftDateTime:
        return QMetaType::fromType<QDateTime>();
    case ftBlob:
        return QMetaType::fromType<QByteArray>();
    case ftUnknown:
        // An unknown type falls through to QString, so a null of unknown type still gets a valid
        // Qt type.
        break;
    }
    return QMetaType::fromType<QString>();
}

TFieldType FieldTypeOf(QMetaType type) {
    switch (type.id()) {
    case QMetaType::QString:
        return ftString;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ftInteger;
    case QMetaType::LongLong:
    // Unsigned 32-bit values go to the large type because 3000000000, say, does not fit an int; a
    // UShort ends at 65535 and does.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftUnknown;
    }
}
