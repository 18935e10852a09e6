// A dataset's stored rows kept column by column: every value reads back as the variant it was
// stored as (type, null or not, value), also in columns whose values are not all of one type,
// through changes, appended and dropped rows.
#include "platform/db/TDataSetCells.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// Same type, same null-ness and same value (a NaN is the same as a NaN).
bool Same(const QVariant& a, const QVariant& b) {
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    if (a.typeId() == QMetaType::Double)
        return std::signbit(a.toDouble()) == std::signbit(b.toDouble()) && a == b;
    return a == b;
}

QString Shown(const QVariant& v) {
    return QString("%1(%2%3)").arg(v.metaType().name(), v.isNull() ? "null " : "", v.toString());
}

} // namespace

class TestCells : public QObject {
    Q_OBJECT

private slots:
    void valuesReadBackAsStored_data() {
        QTest::addColumn<QVariantList>("column");
        const auto null = [](QMetaType::Type t) { return QVariant(QMetaType(t)); };
        QTest::newRow("integers") << QVariantList{1, null(QMetaType::Int), std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max(), 0};
        QTest::newRow("large integers") << QVariantList{qlonglong(1) << 40, null(QMetaType::LongLong),
                                                        std::numeric_limits<qlonglong>::min()};
        QTest::newRow("numbers") << QVariantList{
            1.5,   -0.0, null(QMetaType::Double), std::nan(""), std::numeric_limits<double>::infinity(),
            1e-300};
        QTest::newRow("dates") << QVariantList{QDate(2025, 1, 31), null(QMetaType::QDate), QDate(1, 1, 1),
                                               QDate(9999, 12, 31)};
        QTest::newRow("an invalid date") << QVariantList{QDate(2025, 1, 31), QVariant(QDate())};
        QTest::newRow("texts") << QVariantList{"Matriz", null(QMetaType::QString), QString(""),
                                               "São José ção ✓ 😀", QString(300, QChar(u'é'))};
        QTest::newRow("a text with a lone surrogate") << QVariantList{"a", QString(QChar(0xD800)), "b"};
        QTest::newRow("types mixed") << QVariantList{1, 2.5, "três", QVariant(), null(QMetaType::Int)};
        QTest::newRow("date and time")
            << QVariantList{QDateTime(QDate(2025, 1, 1), QTime(10, 0), Qt::UTC), null(QMetaType::QDateTime)};
        QTest::newRow("no type") << QVariantList{QVariant(), 1};
    }
    void valuesReadBackAsStored() {
        QFETCH(QVariantList, column);
        // Two columns: the one under test and a row number beside it.
        QList<QVariant> cells;
        for (int r = 0; r < column.size(); ++r)
            cells << column[r] << r;
        TDataSetCells store;
        store.Assign(cells, 2);
        QVERIFY(cells.isEmpty());
        QCOMPARE(store.Rows(), column.size());
        for (int r = 0; r < column.size(); ++r) {
            QVERIFY2(Same(store.Get(r, 0), column[r]),
                     qPrintable(Shown(store.Get(r, 0)) + " " + Shown(column[r])));
            QVERIFY(Same(store.Get(r, 1), r));
        }

        // Each row takes the value of the row after it, then the rows come back as they were.
        for (int r = 0; r < column.size(); ++r)
            store.Set(r, 0, column[(r + 1) % column.size()]);
        for (int r = 0; r < column.size(); ++r)
            QVERIFY2(Same(store.Get(r, 0), column[(r + 1) % column.size()]),
                     qPrintable(Shown(store.Get(r, 0))));
        for (int r = 0; r < column.size(); ++r)
            store.SetRow(r, {column[r], r});
        for (int r = 0; r < column.size(); ++r)
            QVERIFY(Same(store.Row(r)[0], column[r]));

        // A row appended with a value of another type, and dropped again.
        store.AppendRow({QVariant(QTime(12, 30)), -1});
        QCOMPARE(store.Rows(), column.size() + 1);
        QVERIFY(Same(store.Get(column.size(), 0), QTime(12, 30)));
        store.DropLastRow();
        QCOMPARE(store.Rows(), column.size());
        for (int r = 0; r < column.size(); ++r)
            QVERIFY(Same(store.Get(r, 0), column[r]) && Same(store.Get(r, 1), r));
    }

    void noColumnsOrNoRows() {
        TDataSetCells store;
        QList<QVariant> none;
        store.Assign(none, 3);
        QCOMPARE(store.Rows(), 0);
        store.AppendRow({1, "x", QDate(2025, 2, 1)});
        QCOMPARE(store.Rows(), 1);
        QVERIFY(Same(store.Get(0, 1), QString("x")));
        store.Clear();
        QCOMPARE(store.Rows(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCells)
#include "test_cells.moc"
