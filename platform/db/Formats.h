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
// 15 significant decimal digits. An empty mask gives FloatToStr.
QString FormatFloat(const QString& mask, double value);
// Date masks: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm ampm, '/' the date
// separator, ':' the time separator, quoted text literal; "c" the short date and long time.
QString FormatDateTime(const QString& mask, const QDateTime& value);

QString FloatToStr(double value);       // up to 15 significant digits, decimal comma
double StrToFloat(const QString& text); // decimal comma (or point), thousands dots; EConvertError
QString DateToStr(const QDate& value);
QString DateTimeToStr(const QDateTime& value); // time left out at midnight
QDateTime StrToDateTime(const QString& text);  // "dd/mm/yyyy[ hh:mm[:ss]]"; EConvertError
