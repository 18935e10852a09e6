// Data types of fields and parameters.
#pragma once

#include <QMetaType>

enum TFieldType {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftBCD,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob
};

bool IsNumericType(TFieldType type);
bool IsTextType(TFieldType type); // string, fixed char and memo
// The Qt type a value of this data type is held in, and the data type of a Qt type (ftUnknown
// for types without one).
QMetaType MetaTypeOf(TFieldType type);
TFieldType FieldTypeOf(QMetaType type);
