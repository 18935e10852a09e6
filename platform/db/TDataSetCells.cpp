/*
 * Turns a row-ordered result into per-column storage and hands it back as variants, by cell or by
 * row. Assign picks a column's kind from its cell in the first row, then sends the cells through
 * Column::Put, which Set, SetRow and AppendRow use too. Put asks Fits first, and a value the
 * packed form cannot hold turns the whole column into variants, which it stays until the next
 * Assign or Clear. Rows are found by index alone, so the columns must keep equal lengths, with
 * m_rows as their shared count.
 */
#include "TDataSetCells.h"

#include <QDate>
#include <QStringEncoder>
#include <cstring>
#include <limits>

TDataSetCells::Column::Kind TDataSetCells::KindOf(const QMetaType& type) {
    switch (type.id()) {
    case QMetaType::Int:
        return Column::Int;
    case QMetaType::LongLong:
        return Column::LongLong;
    case QMetaType::Double:
        return Column::Double;
    case QMetaType::QDate:
        return Column::Date;
    case QMetaType::QString:
        return Column::Text;
    default:
        return Column::Variants;
    }
}

bool TDataSetCells::Column::Fits(const QVariant& value) const {
    if (kind == Variants)
        return true;
    // The match is exact: a qlonglong 5 does not fit an Int column. Nulls are held to it too,
    // since Get rebuilds a null from the column's type alone.
    if (value.metaType() != type)
        return false;
    if (value.isNull())
        return true;
    switch (kind) {
    case Date:
        return value.toDate().isValid();
    case Text: {
        // UTF-8 holds every text but one with a lone surrogate; the block's offsets hold 4 GB.
        const QString& s = *static_cast<const QString*>(value.constData());
        // A UTF-16 unit takes at most 3 bytes in UTF-8, so 10 units are counted as 30 bytes. The
        // block's size includes replaced texts, so repeated edits use up the limit as well.
        return s.isValidUtf16() && text.size() + size_t(s.size()) * 3 < std::numeric_limits<quint32>::max();
    }
    default:
        return true;
    }
}

QVariant TDataSetCells::Column::Get(size_t row) const {
    if (kind == Variants)
        return values[row];
    if (null[row])
        return QVariant(type);
    const qint64 n = numbers[row];
    switch (kind) {
    case Int:
        return QVariant(int(n));
    case LongLong:
        return QVariant(qlonglong(n));
    case Double: {
        double d;
        std::memcpy(&d, &n, sizeof d);
        return QVariant(d);
    }
    case Date:
        return QVariant(QDate::fromJulianDay(n));
    case Text:
        // The unsigned shift keeps an offset of 2 GB or more from coming out negative.
        return QVariant(QString::fromUtf8(text.data() + (quint64(n) >> 32), qsizetype(n & 0xffffffff)));
    case Variants:
        break;
    }
    return {};
}

void TDataSetCells::Column::Put(size_t row, const QVariant& value) {
    if (!Fits(value))
        ToVariants();
    if (kind == Variants) {
        if (row == values.size())
            values.push_back(value);
        else
            values[row] = value;
        return;
    }
    qint64 n = 0;
    const bool isNull = value.isNull();
    if (!isNull) {
        switch (kind) {
        case Int:
            n = value.toInt();
            break;
        case LongLong:
            n = value.toLongLong();
            break;
        case Double: {
            const double d = value.toDouble();
            std::memcpy(&n, &d, sizeof n);
            break;
        }
        case Date:
            n = value.toDate().toJulianDay();
            break;
        case Text: {
            // A changed text goes to the end of the block; what it replaces stays unused.
            const QString& s = *static_cast<const QString*>(value.constData());
            const size_t at = text.size();
            // Grows by the worst case, then cuts back to what was written: a 3-unit text needing 4
            // bytes, put at offset 5, grows the block to 14, leaves it at 9 and is stored as 5 <<
            // 32 | 4.
            text.resize(at + size_t(s.size()) * 3);
            QStringEncoder utf8(QStringEncoder::Utf8);
            char* end = utf8.appendToBuffer(text.data() + at, s);
            text.resize(size_t(end - text.data()));
            n = qint64(quint64(at) << 32 | quint64(text.size() - at));
            break;
        }
        case Variants:
            break;
        }
    }
    if (row == null.size()) {
        null.push_back(isNull);
        numbers.push_back(n);
    } else {
        null[row] = isNull;
        numbers[row] = n;
    }
}

void TDataSetCells::Column::ToVariants() {
    if (kind == Variants)
        return;
    values.reserve(null.size());
    for (size_t row = 0; row < null.size(); ++row)
        values.push_back(Get(row));
    // Changed only after the loop, because Get chooses by kind where to read and must still find
    // the packed values.
    kind = Variants;
    null = {};
    numbers = {};
    text = {};
}

void TDataSetCells::Assign(QList<QVariant>& cells, size_t columns) {
    Clear();
    // The division drops an incomplete last row: 7 cells in 3 columns make 2 rows.
    m_rows = columns ? int(size_t(cells.size()) / columns) : 0;
    m_columns.resize(columns);
    for (size_t c = 0; c < columns; ++c) {
        Column& column = m_columns[c];
        // With no first row to judge by, the column stays at Variants, and rows appended later are
        // kept that way.
        if (m_rows > 0) {
            column.type = cells[qsizetype(c)].metaType();
            column.kind = KindOf(column.type);
        }
        if (column.kind == Column::Variants)
            column.values.reserve(size_t(m_rows));
        else {
            column.null.reserve(size_t(m_rows));
            column.numbers.reserve(size_t(m_rows));
        }
    }
    // Row after row, as the cells lie in memory.
    const QVariant* cell = cells.constData();
    for (int r = 0; r < m_rows; ++r)
        for (size_t c = 0; c < columns; ++c)
            m_columns[c].Put(size_t(r), *cell++);
    for (Column& column : m_columns) {
        column.text.shrink_to_fit();
        column.values.shrink_to_fit();
    }
    cells = {};
}

void TDataSetCells::Clear() {
    m_columns.clear();
    m_rows = 0;
}

QVariant TDataSetCells::Get(int row, int column) const {
    return m_columns[size_t(column)].Get(size_t(row));
}

void TDataSetCells::Set(int row, int column, const QVariant& value) {
    m_columns[size_t(column)].Put(size_t(row), value);
}

std::vector<QVariant> TDataSetCells::Row(int row) const {
    std::vector<QVariant> values;
    values.reserve(m_columns.size());
    for (const Column& column : m_columns)
        values.push_back(column.Get(size_t(row)));
    return values;
}

void TDataSetCells::SetRow(int row, const std::vector<QVariant>& values) {
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_columns[c].Put(size_t(row), values[c]);
}

void TDataSetCells::AppendRow(const std::vector<QVariant>& values) {
    // Index m_rows is one past the end of each column, so Put appends there. The count goes up
    // only afterwards, and values needs an entry for each column.
    SetRow(m_rows, values);
    ++m_rows;
}

// Undoes AppendRow. A dropped text's bytes stay in the column's block; only its mark and place go.
void TDataSetCells::DropLastRow() {
    if (m_rows == 0)
        return;
    --m_rows;
    for (Column& column : m_columns) {
        if (column.kind == Column::Variants) {
            column.values.pop_back();
        } else {
            column.null.pop_back();
            column.numbers.pop_back();
        }
    }
}
