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

bool IsTextType(TFieldType type) { return type == ftString || type == ftFixedChar || type == ftMemo; }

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
        break;
    }
    return QMetaType::fromType<QString>();
}
