// Display masks, date formats and the conversions of texts in the module's locale.
#include "platform/db/Exceptions.h"
#include "platform/db/Formats.h"
#include "platform/db/Variants.h"

#include <QtTest>

// Pins down, value by value, how numbers and dates become text and how text is read back, with a
// comma before the decimals and dots between thousands. Qt Test runs the private slots; one ending
// in _data fills a table, and its namesake then runs once per row. QFETCH finds columns by name,
// so names and types must match those given to addColumn. The slots share no state and don't
// depend on each other's order.
class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void formatFloat_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero, no decimals") << "###,###,##0" << 0.0 << "0";
        QTest::newRow("zero, 2 decimals") << "###,###,##0.00" << 0.0 << "0,00";
        QTest::newRow("zero, 3 decimals") << "###,###,##0.000" << 0.0 << "0,000";
        QTest::newRow("negative, 3 decimals") << "###,###,##0.000" << -1234.5 << "-1.234,500";
        // The sign has to be judged after rounding: -0.001 becomes 0.00 at two decimals, and a
        // minus kept from the input would give "-0,00".
        QTest::newRow("negative rounding to zero") << "###,###,##0.00" << -0.001 << "0,00";
        QTest::newRow("4 decimals, half up as written") << "###,###,##0.0000" << 12.34565 << "12,3457";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2,67. Getting 2,68 means rounding the decimal digits as written.
        QTest::newRow("half away from zero") << "0.00" << 2.675 << "2,68";
        QTest::newRow("negative half away from zero") << "0.00" << -2.675 << "-2,68";
        // Guards against rounding in two steps: 1.004999 taken first to 1.005 would then end as
        // 1,01.
        QTest::newRow("round below half") << "###,###,##0.00" << 1.004999 << "1,00";
        QTest::newRow("thousands groups") << "###,###,##0" << 1234567.5 << "1.234.568";
        // Rounding must come before grouping, since 999.5 has three integer digits but its result,
        // 1000, needs a dot.
        QTest::newRow("carry opens a group") << "###,###,##0" << 999.5 << "1.000";
        // The mask has nine integer places and the value ten digits; the extra digit is kept and
        // grouping goes on past the mask.
        QTest::newRow("more digits than the mask")
            << "###,###,##0.000" << 1234567890.123 << "1.234.567.890,123";
        QTest::newRow("money") << "###,###,##0.00" << 1500.0 << "1.500,00";
        QTest::newRow("no groups without comma") << "0.00" << 1234567.0 << "1234567,00";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007";
        // When every optional decimal falls away, the comma goes too.
        QTest::newRow("optional decimals dropped") << "0.##" << 1.0 << "1";
        QTest::newRow("optional decimals kept") << "0.##" << 1.5 << "1,5";
        QTest::newRow("no integer digit") << "#.##" << 0.5 << ",5";
        QTest::newRow("literal text") << "R$ #,##0.00" << 1234.5 << "R$ 1.234,50";
        // The second section brings its own mark for negatives, so -5 is laid out as 5,00 inside
        // the parentheses with no minus.
        QTest::newRow("negative section") << "#,##0.00;(#,##0.00)" << -5.0 << "(5,00)";
        QTest::newRow("zero section") << "#,##0.00;;'nada'" << 0.0 << "nada";
        QTest::newRow("empty mask") << "" << 1.5 << "1,5";
        // No digits to lay out: shown as FloatToStr shows them, whatever the mask.
        QTest::newRow("not a number") << "#,##0.00" << qQNaN() << "NAN";
        QTest::newRow("infinity") << "0.00;(0.00)" << qInf() << "INF";
        QTest::newRow("minus infinity") << "0.00" << -qInf() << "-INF";
    }
    void formatFloat() {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFloat(mask, value), expected);
    }

    void formatDateTime_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short date") << ShortDateFormat << "05/03/2024";
        QTest::newRow("date and time, mm after hh is minutes") << "dd/mm/yyyy hh:mm:ss"
                                                               << "05/03/2024 14:07:09";
        QTest::newRow("nn minutes") << "hh:nn"
                                    << "14:07";
        QTest::newRow("unpadded") << "d/m/yy"
                                  << "5/3/24";
        // Quotes keep the d of "de" from being read as a day.
        QTest::newRow("month name") << "d 'de' mmmm 'de' yyyy"
                                    << "5 de março de 2024";
    }
    void formatDateTime() {
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        // Day, month, minute and second are single digits, so padding shows, and month 3 differs
        // from minute 7, so a mixed-up mm shows as well.
        QCOMPARE(FormatDateTime(mask, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), expected);
    }
    // A date that is none (a null field's) shows nothing, names of days and months included.
    void formatDateTimeOfNoDate() {
        for (const QString& mask :
             {QStringLiteral("dddd, d 'de' mmmm"), QStringLiteral("ddd mmm yyyy"), ShortDateFormat})
            QCOMPARE(FormatDateTime(mask, QDateTime()), QString());
    }

    // Numbers typed the Brazilian way: a dot only groups thousands.
    void strToFloat_data() {
        // Rows with number set to false must raise an error; their expected value is only a
        // filler.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal comma") << "1,5" << true << 1.5;
        QTest::newRow("thousands dot") << "1.500" << true << 1500.0;
        QTest::newRow("two groups") << "12.345" << true << 12345.0;
        QTest::newRow("thousands and comma") << "1.500,25" << true << 1500.25;
        QTest::newRow("millions") << "1.234.567,5" << true << 1234567.5;
        QTest::newRow("negative") << " -2,25 " << true << -2.25;
        QTest::newRow("negative with thousands") << "-1.500,25" << true << -1500.25;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("zero with decimals") << "0,000" << true << 0.0;
        QTest::newRow("three decimals") << "1.234,567" << true << 1234.567;
        QTest::newRow("four decimals") << "0,1234" << true << 0.1234;
        QTest::newRow("without grouping") << "1500,25" << true << 1500.25;
        // A dot must be followed by a group of three digits, so "1.5" is refused rather than read
        // as 1.5 or 15.
        QTest::newRow("decimal point") << "1.5" << false << 0.0;
        QTest::newRow("misplaced group") << "1.50,2" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("digits and letters") << "12a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("space inside") << "1 500" << false << 0.0;
    }
    void strToFloat() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference, but a comparison with 0.0 has to
        // match exactly.
        if (number)
            QCOMPARE(StrToFloat(text), expected);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, StrToFloat(text));
    }

    void badTextsRaiseConversionErrors() {
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToFloat(QStringLiteral("12a")));
        // Well formed, but February has no such day; it must fail rather than roll over to 2
        // March.
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDateTime(QStringLiteral("31/02/2024")));
        QVERIFY_THROWS_EXCEPTION(EConvertError, VarToBool(QVariant(QStringLiteral("talvez"))));
        // A null is an error here, not false.
        QVERIFY_THROWS_EXCEPTION(EConvertError, VarToBool(QVariant()));
    }

    void conversions() {
        QCOMPARE(VarToStr(QVariant(1234.5)), QStringLiteral("1234,5"));
        QCOMPARE(VarToStr(QVariant(QDate(2024, 3, 5))), QStringLiteral("05/03/2024"));
        // A time of midnight is left out of the text, so this reads the same as the plain date
        // above.
        QCOMPARE(VarToStr(QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))), QStringLiteral("05/03/2024"));
        QCOMPARE(VarToStr(QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 1, 2)))),
                 QStringLiteral("05/03/2024 08:01:02"));
        QCOMPARE(StrToDateTime(QStringLiteral("05/03/2024 08:01")),
                 QDateTime(QDate(2024, 3, 5), QTime(8, 1)));
        // Halves go away from zero: truncation, or rounding to even, would give 2 and -2.
        QCOMPARE(VarToInt(QVariant(2.5)), 3);
        QCOMPARE(VarToInt(QVariant(-2.5)), -3);
        QVERIFY(VarToBool(QVariant(1)));
        QVERIFY(!VarToBool(QVariant(QStringLiteral("0"))));
        // This variant has a type but no value, and still has to count as null.
        QVERIFY(VarIsNull(QVariant(QMetaType::fromType<QString>())));
        const QDateTime moment(QDate(2024, 3, 5), QTime(12, 0));
        // Noon is exactly half a day, which a double holds without error, so the round trip can be
        // compared for equality.
        QCOMPARE(SerialToDateTime(DateTimeToSerial(moment)), moment);
        // Fixes the origin of the serials: 31/12/1899 is day 1, which makes 30/12/1899 day 0.
        QCOMPARE(DateTimeToSerial(QDateTime(QDate(1899, 12, 31), QTime(0, 0))), 1.0);
    }
};

// Runs without a GUI application. The moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
