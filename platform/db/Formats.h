// Display and conversion of numbers and dates in the module's locale: Brazilian Portuguese with
// decimal comma, thousands dot and the short date format "dd/mm/yyyy".
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

inline const QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
inline const QString LongTimeFormat = QStringLiteral("hh:nn:ss");
inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'.';

// Float masks: '0' a digit always shown, '#' a digit shown when significant, ',' thousands groups,
// '.' the decimal point, quoted text and other characters literal, up to three ';'-separated
// sections for positive, negative and zero values. Rounds half away from zero on the value's
// 15 significant decimal digits. An empty mask, an infinity or not-a-number gives FloatToStr.
QString FormatFloat(const QString& mask, double value);
// Date masks: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm ampm, '/' the date
// separator, ':' the time separator, quoted text literal; "c" the short date and long time. No
// date (an invalid value) gives an empty text.
QString FormatDateTime(const QString& mask, const QDateTime& value);

QString FloatToStr(double value);       // up to 15 significant digits, decimal comma
// Brazilian rules: decimal comma, thousands dots in their places ("1.500,25"); blanks around
// are ignored. Anything else ("1.5", "1,2,3", "") raises EConvertError.
double StrToFloat(const QString& text);
QString DateToStr(const QDate& value);
QString DateTimeToStr(const QDateTime& value); // time left out at midnight
QDateTime StrToDateTime(const QString& text);  // "dd/mm/yyyy[ hh:mm[:ss]]"; EConvertError
