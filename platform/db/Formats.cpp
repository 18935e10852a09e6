/*
 * Lays out numbers and date-times as text by mask, and reads such text back. FormatFloat splits
 * the mask into sections, picks one by sign, measures its placeholders, rounds the value to that
 * many decimals and only then writes the digits into the mask. FormatDateTime walks its mask in
 * runs of one letter. Dates are day-first with Portuguese names, whatever the system locale.
 * StrToFloat and StrToDateTime throw EConvertError for text they cannot read, while the date
 * formatters return empty text for an invalid value.
 */
#include "Formats.h"

#include "Exceptions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// |value| as decimal digits rounded half away from zero to `decimals` places, read from its
// 15 significant digits so that 2.675 rounds as written.
struct Decimal {
    QString integer;  // no leading zeros; empty for zero
    QString fraction; // exactly `decimals` digits
    bool IsZero() const {
        return integer.isEmpty() &&
               std::all_of(fraction.cbegin(), fraction.cend(), [](QChar c) { return c == u'0'; });
    }
};

Decimal ToDecimal(double value, int decimals) {
    char buf[40];
    // One leading digit and 14 decimals make the 15 significant digits. The loop below keeps
    // digits only, so the separator printed by the C locale does not matter.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    QString digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += QLatin1Char(*p);
    int exponent = std::atoi(p + 1) + 1; // value = 0.digits * 10^exponent
    // The number of digits that survive. 2.675 to 2 places has digits 2675..., exponent 1 and keep
    // 3; the digit at index 3 is 5, so 267 becomes 268, read back as 2 and 68.
    const int keep = exponent + decimals;
    // Below zero the value is under a tenth of the last place and vanishes. A keep of 0 must still
    // reach the rounding: 0.005 to 2 places has its 5 at index 0 and becomes 0.01.
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == u'9')
                digits[i--] = u'0';
            if (i >= 0)
                digits[i] = QChar(digits[i].unicode() + 1);
            else {
                // The kept digits were all 9, or none was kept, so the number gains a place: 9.995
                // to 2 places turns 999 into 1000 with exponent 2, which is 10.00.
                digits.prepend(u'1');
                ++exponent;
            }
        }
    }
    Decimal d;
    for (int i = 0; i < exponent; ++i)
        d.integer += i < digits.size() ? digits[i] : u'0';
    for (int i = 0; i < decimals; ++i) {
        const int at = exponent + i;
        d.fraction += at >= 0 && at < digits.size() ? digits[at] : u'0';
    }
    // Zero arrives as a single 0. With it removed, a # placeholder prints nothing and only a 0
    // placeholder forces the digit.
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    return d;
}

// Cuts the mask at semicolons outside quotes. The quotes stay in the sections because ShapeOf and
// RenderSection parse them again.
QStringList SplitSections(const QString& mask) {
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// What one section asks for: #,##0.0# has 4 integer places, at least 1 integer digit, 1 to 2
// decimals and grouping.
struct MaskShape {
    int intPlaceholders = 0;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
};

MaskShape ShapeOf(const QString& section) {
    MaskShape s;
    bool inFraction = false;
    int firstZero = -1;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'.')
            inFraction = true;
        else if (c == u',' && !inFraction)
            s.thousands = true;
        else if (c == u'0' || c == u'#') {
            if (inFraction) {
                ++s.maxDec;
                if (c == u'0')
                    s.minDec = s.maxDec;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = s.intPlaceholders;
                ++s.intPlaceholders;
            }
        }
    }
    // The places from the first 0 up to the point must be filled, even those written #: #0## has 4
    // places and its first 0 at index 1, hence at least 3 digits.
    s.minInt = firstZero < 0 ? 0 : s.intPlaceholders - firstZero;
    return s;
}

QString RenderSection(const QString& section, const MaskShape& shape, const Decimal& d, bool minus) {
    QString intDigits = d.integer;
    while (intDigits.size() < shape.minInt)
        intDigits.prepend(u'0');
    QString frac = d.fraction;
    // Drops zeros only past the last 0 placeholder: under 0.## the fraction 50 becomes 5, and 00
    // becomes empty, which also leaves out the separator below.
    while (frac.size() > shape.minDec && frac.endsWith(u'0'))
        frac.chop(1);

    QString out;
    if (minus)
        out += u'-';
    int intSeen = 0, fracSeen = 0;
    bool inFraction = false;
    QChar quote;
    const int n = int(intDigits.size());
    auto emitDigit = [&](int index) { // index into intDigits, from the left
        out += intDigits[index];
        const int fromRight = n - 1 - index;
        if (shape.thousands && fromRight > 0 && fromRight % 3 == 0)
            out += ThousandSeparator;
    };
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u',' && !inFraction) {
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
            if (!frac.isEmpty())
                out += DecimalSeparator;
        } else if ((c == u'0' || c == u'#') && !inFraction) {
            // The digits go right to left into the placeholders; any the mask has no room for
            // go into the leftmost one.
            const int slotFromRight = shape.intPlaceholders - 1 - intSeen;
            // 1234567 under #,##0 has 3 digits more than places: 123 goes out with the first
            // place, followed by 4, 5, 6 and 7, with separators after the 1 and the 4.
            if (intSeen == 0)
                for (int i = 0; i < n - shape.intPlaceholders; ++i)
                    emitDigit(i);
            const int index = n - 1 - slotFromRight;
            if (index >= 0)
                emitDigit(index);
            ++intSeen;
        } else if ((c == u'0' || c == u'#') && inFraction) {
            if (fracSeen < frac.size())
                out += frac[fracSeen];
            ++fracSeen;
        } else {
            out += c;
        }
    }
    return out;
}

// Monday comes first because QDate numbers the days from 1 for Monday; FormatDateTime subtracts 1
// to get the index.
const char* const ShortDayNames[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
const char* const LongDayNames[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                    "sexta-feira",   "sábado",      "domingo"};
const char* const ShortMonthNames[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                       "jul", "ago", "set", "out", "nov", "dez"};
const char* const LongMonthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                      "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

QString Pad(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

QString FormatFloat(const QString& mask, double value) {
    // Infinities and not-a-number have no digits to lay out.
    if (mask.isEmpty() || !std::isfinite(value))
        return FloatToStr(value);
    const QStringList sections = SplitSections(mask);
    QString section = sections[0];
    bool minus = value < 0;
    // A negative section supplies its own sign, so (0.00) shows -5 in brackets without a minus. An
    // empty one leaves the first section in use, with the minus.
    if (minus && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        minus = false;
    }
    MaskShape shape = ShapeOf(section);
    Decimal d = ToDecimal(value, shape.maxDec);
    // Zero is judged after rounding, so -0.004 under 0.00 prints without a minus. The third
    // section may have other placeholders, so it is measured again.
    if (d.IsZero()) {
        minus = false;
        if (sections.size() > 2 && !sections[2].isEmpty()) {
            section = sections[2];
            shape = ShapeOf(section);
            d = ToDecimal(0, shape.maxDec);
        }
    }
    return RenderSection(section, shape, d, minus);
}

QString FormatDateTime(const QString& mask, const QDateTime& value) {
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Set by h and cleared by d, m, y, n, s and z, so that an m after the hour means minutes:
    // dd/mm hh:mm gives 09/03 14:05. Literals leave it alone, or the colon would turn the minutes
    // into a month.
    bool afterHour = false;
    const int n = int(mask.size());
    for (int i = 0; i < n;) {
        const QChar c = mask[i];
        const QChar lower = c.toLower();
        int run = 1;
        while (i + run < n && mask[i + run].toLower() == lower)
            ++run;
        if (c == u'\'' || c == u'"') {
            const qsizetype close = mask.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the mask as literal text; i then lands past n
            // and ends the loop.
            const qsizetype end = close < 0 ? n : close;
            out += mask.mid(i + 1, end - i - 1);
            i = int(end) + 1;
            continue;
        }
        // Tested before the switch, which would take the m of the marker for a month or minutes.
        if (mask.mid(i, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (mask.mid(i, 4).compare(QStringLiteral("ampm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        switch (lower.unicode()) {
        case 'c':
            out += DateTimeToStr(value);
            run = 1;
            break;
        case 'd':
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += Pad(date.day(), 2);
            else if (run == 3)
                out += QString::fromUtf8(ShortDayNames[date.dayOfWeek() - 1]);
            else if (run == 4)
                out += QString::fromUtf8(LongDayNames[date.dayOfWeek() - 1]);
            else {
                out += DateToStr(date);
                // Only five letters are consumed; a sixth d starts a new run.
                run = qMin(run, 5);
            }
            afterHour = false;
            break;
        case 'm':
            if (afterHour && run <= 2)
                out += run == 1 ? QString::number(time.minute()) : Pad(time.minute(), 2);
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += Pad(date.month(), 2);
            else if (run == 3)
                out += QString::fromUtf8(ShortMonthNames[date.month() - 1]);
            else
                out += QString::fromUtf8(LongMonthNames[date.month() - 1]);
            afterHour = false;
            break;
        case 'y':
            out += run <= 2 ? Pad(date.year() % 100, 2) : Pad(date.year(), 4);
            afterHour = false;
            break;
        case 'h':
            out += run == 1 ? QString::number(time.hour()) : Pad(time.hour(), 2);
            afterHour = true;
            break;
        case 'n':
            out += run == 1 ? QString::number(time.minute()) : Pad(time.minute(), 2);
            afterHour = false;
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : Pad(time.second(), 2);
            afterHour = false;
            break;
        case 'z':
            out += run < 3 ? QString::number(time.msec()) : Pad(time.msec(), 3);
            afterHour = false;
            break;
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

QString FloatToStr(double value) {
    // Fifteen digits hide binary residue, so 0.1 + 0.2 shows as three tenths. Upper case gives
    // exponents such as 1E+20.
    QString s = QString::number(value, 'g', 15).toUpper();
    s.replace(u'.', DecimalSeparator);
    return s;
}

double StrToFloat(const QString& text) {
    // A dot only ever groups thousands ("1.500" is fifteen hundred, "1.5" no number at all).
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    bool ok = false;
    const double v = brazil.toDouble(text.trimmed(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString DateToStr(const QDate& value) {
    return value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString DateTimeToStr(const QDateTime& value) {
    if (!value.isValid())
        return {};
    // Exact midnight is written as a date alone, which StrToDateTime reads back as midnight.
    // Milliseconds are not written in either form.
    if (value.time() == QTime(0, 0))
        return DateToStr(value.date());
    return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDateTime StrToDateTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = pattern.match(t);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two digits pivot at 50: 49 means 2049 and 50 means 1950.
        if (m.captured(3).size() == 2)
            year += year < 50 ? 2000 : 1900;
        const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
        // Groups missing from the text are empty and convert to 0, so a date alone gets 00:00:00.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // 31/02/2024 fits the pattern but is no date; it skips the ISO attempt and reaches the
        // throw.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    } else {
        QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
        if (!iso.isValid())
            iso = QDate::fromString(t, Qt::ISODate).startOfDay();
        if (iso.isValid())
            return iso;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}
