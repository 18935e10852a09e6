// Numbers and dates typed the Brazilian way, and the display masks of numbers and dates.
#include "FuzzInput.h"

#include "platform/db/Exceptions.h"
#include "platform/db/Formats.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace {

std::optional<double> ReadNumber(const QString& text) {
    try {
        return StrToFloat(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> ReadDate(const QString& text) {
    try {
        return StrToDateTime(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// The same day and time to the second: what the Brazilian form of a date keeps.
bool SameToTheSecond(const QDateTime& a, const QDateTime& b) {
    return a.date() == b.date() && a.time().hour() == b.time().hour() &&
           a.time().minute() == b.time().minute() && a.time().second() == b.time().second();
}

} // namespace

// Texts: a number as typed, a date as typed, a number mask, a date mask. The first eight bytes
// also give a value of any bit pattern (infinities, not-a-number, the smallest values).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList texts = FuzzTexts(data, size, 4);
    const QString& numberText = texts[0];
    const QString& dateText = texts[1];
    const QString& numberMask = texts[2];
    const QString& dateMask = texts[3];

    QList<double> values{0.0, -1.5, 1234567.891};
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        values << raw;
    }
    if (const std::optional<double> typed = ReadNumber(numberText)) {
        FuzzCheck(std::isfinite(*typed), "a number typed is finite", texts);
        values << *typed;
        // What FloatToStr shows reads back as the same number.
        const QString shown = FloatToStr(*typed);
        const std::optional<double> again = ReadNumber(shown);
        FuzzCheck(again.has_value(), "the number shown reads back", {numberText, shown});
        FuzzCheck(FloatToStr(*again) == shown, "the number shown reads back the same", {numberText, shown});
    }
    for (const double value : values) {
        FormatFloat(numberMask, value);
        FormatFloat(QStringLiteral("#,##0.00;(#,##0.00);zero"), value);
        if (!std::isfinite(value) || std::fabs(value) >= 1e15)
            continue;
        // The field masks' display reads back as the value to the mask's places.
        const QString shown = FormatFloat(QStringLiteral("#,##0.00"), value);
        const std::optional<double> again = ReadNumber(shown);
        FuzzCheck(again.has_value(), "the masked number reads back", {numberText, shown});
        FuzzCheck(std::fabs(*again - value) <= 0.005 + std::fabs(value) * 1e-14,
                  "the masked number is the value", {numberText, shown});
    }

    QList<QDateTime> dates{QDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))};
    if (const std::optional<QDateTime> typed = ReadDate(dateText)) {
        FuzzCheck(typed->isValid(), "a date typed is valid", texts);
        dates << *typed;
        const int year = typed->date().year();
        if (year >= 1 && year <= 9999) {
            // The date shown, in both the plain and the masked forms, reads back as that day and time.
            for (const QString& shown :
                 {DateTimeToStr(*typed), FormatDateTime(ShortDateFormat + ' ' + LongTimeFormat, *typed)}) {
                const std::optional<QDateTime> again = ReadDate(shown);
                FuzzCheck(again.has_value(), "the date shown reads back", {dateText, shown});
                FuzzCheck(SameToTheSecond(*again, *typed), "the date shown is the date", {dateText, shown});
            }
        }
    }
    for (const QDateTime& date : dates) {
        FormatDateTime(dateMask, date);
        FormatDateTime(QStringLiteral("dddd, d 'de' mmmm 'de' yyyy hh:nn:ss.zzz ampm c"), date);
    }
    return 0;
}
